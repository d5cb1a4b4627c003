// The frame: the usage trace as it starts and as the host receives it, and the exit sequence.
#include "module/frame/frame.hpp"

#include <gtest/gtest.h>

#include <string>

#include "cambio/runtime.h"
#include "records/common_area.hpp"
#include "runtime/private_data.hpp"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/host_double.hpp"

namespace {

using cambio::fx::Frame;
using cambio::fx::UsageTrace;
namespace common = cambio::records::common_area;
namespace trace = cambio::fx::usage_trace;
namespace fields = cambio::fields;

// The first eight digits are the date and the last eight the time, which the trace keeps as
// separate fields: 20261222 and 16551299.
constexpr const char* kClock = "2026122216551299";

// Gives the frame a common area with known contents and a fixed clock, so the entire trace record
// can be predicted. A Frame fills the record when constructed; exit completes it, hands it to
// Keplr974 and then calls Tobra04. The tests look at the record in between and at what both
// doubles received.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt_set_clock(kClock);
    auto area = common_.record();
    fields::write(area, common::audit_id, "AUDIT-0000000000017");
    fields::write(area, common::user_code, 42);
    fields::write(area, common::audit_text, "POSICION DE CAMBIOS");
    fields::write(area, common::branch_code, "0101");
    fields::write(area, common::audit_code, 1234);
    fields::write(area, common::run_mode, "2");
    host_.fake("Keplr974", {0, trace::kLength});
    host_.fake("Tobra04", {0, 5, trace::kLength, trace::kExtensionLength, 7, 4, 3});
  }
  void TearDown() override { rt_clear_clock(); }

  // The trace as the routine hands it over: every field from its descriptor.
  std::string expected_trace(std::string_view trace_name, int inserts, int updates, int deletes,
                             bool ended) const {
    // Starting from a byte that no field is expected to hold makes a gap between the descriptors
    // show up as a difference when the whole record is compared.
    std::string image(trace::kLength, '\xEE');  // every byte must be written
    fields::Record record(image.data(), image.size());
    fields::write(record, trace::audit_id, "AUDIT-0000000000017");
    // Numeric fields are written through their text view, so the expected digits are spelled out
    // with leading zeros: user code 42 appears as 00000042.
    fields::write(record, fields::as_text(trace::user_code), "00000042");
    fields::write(record, fields::as_text(trace::start_date), "20261222");
    fields::write(record, fields::as_text(trace::start_time), "16551299");
    // Until the exit the end fields are zeros. Afterwards they equal the start fields, because the
    // clock stands still.
    fields::write(record, fields::as_text(trace::end_date), ended ? "20261222" : "00000000");
    fields::write(record, fields::as_text(trace::end_time), ended ? "16551299" : "00000000");
    fields::write(record, trace::audit_text, "POSICION DE CAMBIOS");
    fields::write(record, trace::reserved_text, "");
    fields::write(record, trace::branch_code, "0101");
    fields::write(record, trace::trace_name, trace_name);
    fields::write(record, fields::as_text(trace::audit_code), "00001234");
    fields::write(record, fields::as_text(trace::reserved_code), "00");
    fields::write(record, fields::as_text(trace::reserved_count), "0000000");
    fields::write(record, trace::reserved_flags, "");
    fields::write(record, trace::inserts, inserts);
    fields::write(record, trace::updates, updates);
    fields::write(record, trace::deletes, deletes);
    fields::write(record, trace::run_mode, "2");
    fields::write(record, trace::filler, "");
    return image;
  }

  cambio::testing::CommonAreaBuffer common_;
  cambio::testing::HostDouble host_;
};

// An operation code with the name and the three counters it should leave in the trace; at most one
// counter is 1.
struct TraceCase {
  const char* operation;
  const char* trace_name;  // in the record
  int inserts, updates, deletes;
};

// Each case takes a new UsageTrace and compares the full record twice, after construction and as
// Keplr974 received it. The counters are there from the start, so they follow from the operation
// code and not from how the call went.
TEST_F(FrameTest, TraceRecordByteForByteByOperation) {
  const TraceCase kCases[] = {
      {"00002", "ZUVOA01", 1, 0, 0},  // Insert
      {"00003", "ZUVOA01", 0, 1, 0},  // Update
      {"00004", "ZUVOA01", 0, 0, 1},  // Delete
      {"00005", "ZUVOA01", 0, 0, 0},  // Get Equal
      {"00006", "", 0, 0, 0},         // Get Next: no trace name
      {"00001", "ZUVOA01", 0, 0, 0},  // Close
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.operation);
    host_.clear_events();
    UsageTrace usage;
    char operation[6];
    std::memcpy(operation, c.operation, 5);
    char status[] = "0000000";
    char key_number[] = "0001";
    char open_mode[] = "00r";

    Frame frame(common_.data(), usage, "ZUVOA01", operation);
    EXPECT_EQ(std::string(usage.record.data(), trace::kLength),
              expected_trace(c.trace_name, c.inserts, c.updates, c.deletes, false))
        << "while the call runs, the end date and time are zeros";

    // Operation, key number and open mode are changed by the exit, which is why the arrays are set
    // up anew for each case.
    frame.exit(operation, status, key_number, open_mode);
    ASSERT_EQ(host_.call_count("Keplr974"), 1u);
    EXPECT_EQ(host_.calls("Keplr974")[0].arguments[1],
              expected_trace(c.trace_name, c.inserts, c.updates, c.deletes, true));
  }
}

// A name of eight characters is followed by twelve spaces, so the field holds no leftovers from
// before.
TEST_F(FrameTest, TraceNameIsCutToTwentyCharacters) {
  UsageTrace usage;
  char operation[] = "00005";
  Frame frame(common_.data(), usage, "Zuvot02a", operation);
  EXPECT_EQ(std::string(usage.record.data() + trace::trace_name.offset, 20),
            "Zuvot02a            ");
}

TEST_F(FrameTest, ExitHandsTheTraceOverThenResetsTheFieldsThenCallsTobra04) {
  // Gives a single answer of 17, a value the frame would not return by itself, so the return code
  // can be traced to Tobra04.
  host_.script("Tobra04", {[](const cambio::testing::Arguments&) { return 17; }});
  UsageTrace usage;
  char operation[] = "00005";
  char status[] = "0000004";
  char key_number[] = "0002";
  char open_mode[] = "00r";

  Frame frame(common_.data(), usage, "ZUVOA01", operation);
  const int return_code = frame.exit(operation, status, key_number, open_mode);

  const auto& events = host_.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "Keplr974");
  EXPECT_EQ(events[1].name, "Tobra04");
  const auto& tobra = events[1].arguments;
  // The operation passed on is 00002, not the caller's 00005. The equality below shows that this
  // reset leaves the trace record alone: it is the one Keplr974 has already received.
  EXPECT_EQ(tobra[1], "00002");
  EXPECT_EQ(tobra[2], events[0].arguments[1]) << "the same trace record";
  EXPECT_EQ(tobra[3], std::string(trace::kExtensionLength, ' '));
  EXPECT_EQ(tobra[4], "0000004") << "the status as the routine left it";
  EXPECT_EQ(tobra[5], "0000");
  EXPECT_EQ(tobra[6], "000");

  EXPECT_EQ(return_code, 17) << "the return code is Tobra04's";
  // The reset values stay in the caller's fields after the exit, so a routine must not rely on its
  // operation, key number or open mode from here on. The status is the exception.
  EXPECT_STREQ(operation, "00002");
  EXPECT_STREQ(key_number, "0000");
  EXPECT_STREQ(open_mode, "000");
  EXPECT_STREQ(status, "0000004");
}

// A routine on the frame, registered as ZUVOA01, for the main-program case.
struct TestRoutine {
  UsageTrace usage;
};
// Holds the routine's data under its program name and passes it to the function given to run, so
// the trace lives outside the stack of a single call.
cambio::rt::PrivateData<TestRoutine> g_test_routine{"ZUVOA01"};

// A routine reduced to the frame: construct, then exit, with nothing in between. The record
// argument has no name because it is not used, but it must keep its place in the six-argument
// call.
int test_routine(void* common, void* operation, void*, void* status, void* key_number,
                 void* open_mode) {
  return g_test_routine.run([&](TestRoutine& self) {
    Frame frame(common, self.usage, "ZUVOA01", static_cast<char*>(operation));
    return frame.exit(static_cast<char*>(operation), static_cast<char*>(status),
                      static_cast<char*>(key_number), static_cast<char*>(open_mode));
  });
}

TEST_F(FrameTest, AsTheMainProgramTheRoutineEndsTheRunWithTobra04sCode) {
  using Entry = int (*)(void*, void*, void*, void*, void*, void*);
  // A function pointer is not portably convertible to void*, so its bytes are copied instead. The
  // type alias must match the routine's six arguments.
  Entry entry = &test_routine;
  void* address = nullptr;
  std::memcpy(&address, &entry, sizeof address);
  ASSERT_EQ(rt_register("ZUVOA01", address), RT_OK);
  host_.fake("Tobra04", {0, 5, trace::kLength, trace::kExtensionLength, 7, 4, 3},
             [](const cambio::testing::Arguments&) { return 5; });

  char operation[] = "00005";
  char record[16] = {};
  char status[] = "0000000";
  char key_number[] = "0000";
  char open_mode[] = "000";
  void* arguments[] = {common_.data(), operation, record, status, key_number, open_mode};
  // The direct call comes first because it returns to the test. The same routine started as the
  // main program ends the process with that code, so it has to run in a child process.
  EXPECT_EQ(test_routine(common_.data(), operation, record, status, key_number, open_mode), 5)
      << "called as a routine, it returns";
  // The lower-case name must find the routine registered in upper case.
  EXPECT_EXIT(rt_run_main("zuvoa01", 6, arguments), ::testing::ExitedWithCode(5), "");
  // The registration belongs to the process and not to the fixture, so it is taken back here to
  // keep later tests from finding this routine.
  rt_unregister("ZUVOA01");
}

}  // namespace
