// Keplr974 and Tobra04: the usage trace appended below the root, arguments left as found.
#include <gtest/gtest.h>

#include <string>

#include "cambio/runtime.h"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/temp_root.hpp"

extern "C" {
int KEPLR974(void* common, void* usage_trace);
int TOBRA04(void* common, void* operation, void* usage_trace, void* extension, void* status,
            void* key_number, void* open_mode);
int cambio_host_flush(void);
}

namespace {

class UsageTraceLogTest : public ::testing::Test {
 protected:
  // One routine's end of call, as the frame makes it; returns whether every argument came back
  // unchanged.
  bool end_of_call(char fill) {
    // Trace and extension go over as bare pointers, so their 328 and 172 bytes must match what the
    // routines expect; the copy in `before` is what reveals a change to the trace.
    std::string trace(328, fill);
    std::string before = trace;
    std::string extension(172, ' ');
    // The terminating zeros of these arrays let the comparisons below build strings from them. The
    // status starts at a nonzero value, so a routine that reset it to zeros would be noticed.
    char operation[] = "00002", status[] = "0000004", key[] = "0000", mode[] = "000";
    KEPLR974(common_.data(), trace.data());
    TOBRA04(common_.data(), operation, trace.data(), extension.data(), status, key, mode);
    return trace == before && std::string(status) == "0000004" &&
           std::string(operation) == "00002" && std::string(key) == "0000" &&
           std::string(mode) == "000" && extension == std::string(172, ' ');
  }

  cambio::testing::TempRoot root_;
  cambio::testing::CommonAreaBuffer common_;
};

TEST_F(UsageTraceLogTest, AppendsEachTraceAsOneLineAndLeavesArgumentsAsFound) {
  EXPECT_TRUE(end_of_call('A'));
  EXPECT_TRUE(end_of_call('B'));
  EXPECT_EQ(root_.read("HOST/TRACE.DAT"), "") << "buffered until flushed";
  EXPECT_EQ(cambio_host_flush(), 0);
  // Each trace takes 329 bytes in the file: the 328 of the trace and a line feed.
  EXPECT_EQ(root_.read("HOST/TRACE.DAT"),
            std::string(328, 'A') + "\n" + std::string(328, 'B') + "\n");
}

TEST_F(UsageTraceLogTest, WritesInBlocksAndOnCancel) {
  // The 64th line completes a block, so 64 * 329 = 21056 bytes are in the file without a flush.
  // The 65th then waits in the buffer until the cancel.
  for (int i = 0; i < 64; ++i) end_of_call('C');
  EXPECT_EQ(root_.read("HOST/TRACE.DAT").size(), 64u * 329u) << "a full block is written";
  end_of_call('D');
  rt_cancel("Tobra04");
  EXPECT_EQ(root_.read("HOST/TRACE.DAT").size(), 65u * 329u) << "a cancel writes what waits";
}

// Runs in the child process of the exit test, because rt_stop_run ends the process it is called
// in.
void trace_one_call_and_end_the_run() {
  cambio::testing::CommonAreaBuffer common;
  std::string trace(328, 'E');
  std::string extension(172, ' ');
  char operation[] = "00002", status[] = "0000000", key[] = "0000", mode[] = "000";
  TOBRA04(common.data(), operation, trace.data(), extension.data(), status, key, mode);
  rt_stop_run(0);
}

TEST(UsageTraceLogExitTest, WhatWaitsIsWrittenWhenTheProcessEnds) {
  // The root belongs to the parent process, so the file can still be read after the child has
  // ended.
  cambio::testing::TempRoot root;
  EXPECT_EXIT(trace_one_call_and_end_the_run(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(root.read("HOST/TRACE.DAT"), std::string(328, 'E') + "\n");
}

}  // namespace
