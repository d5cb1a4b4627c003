// Private data: built on the first call, kept between calls, back to initial values after a
// cancel, with what it held released.
#include "runtime/private_data.hpp"

#include <gtest/gtest.h>

#include <string>

#include "cambio/runtime.h"

namespace {

int g_open_files = 0;

// Stands for a routine's working storage: initial values, and a file it holds open.
struct Working {
  Working() { ++g_open_files; }
  ~Working() { --g_open_files; }
  Working(const Working&) = delete;
  Working& operator=(const Working&) = delete;

  char file_open_flag = '0';
  int calls = 0;
  std::string name = "ZUVOA01 ";
};

class PrivateDataTest : public ::testing::Test {
 protected:
  void SetUp() override { g_open_files = 0; }
  cambio::rt::PrivateData<Working> data_{"TESTP01"};

  int call() {
    return data_.run([](Working& w) {
      w.file_open_flag = '1';
      return ++w.calls;
    });
  }
};

TEST_F(PrivateDataTest, FirstCallSetsUpAndLaterCallsFindThePreviousValues) {
  EXPECT_FALSE(data_.is_set_up());
  EXPECT_EQ(call(), 1);
  EXPECT_EQ(call(), 2);
  EXPECT_EQ(call(), 3);
  EXPECT_EQ(g_open_files, 1);
}

TEST_F(PrivateDataTest, CancelReturnsToInitialValuesAndReleasesWhatWasHeld) {
  call();
  call();
  rt_cancel("testp01");
  EXPECT_FALSE(data_.is_set_up());
  EXPECT_EQ(g_open_files, 0) << "the cancel released what the routine held";
  EXPECT_EQ(data_.run([](Working& w) { return w.file_open_flag == '0' ? w.calls : -1; }), 0);
  EXPECT_EQ(call(), 1);
}

TEST_F(PrivateDataTest, CancelDuringTheCallTakesEffectWhenItReturns) {
  const int seen = data_.run([](Working& w) {
    rt_cancel("TESTP01");
    w.calls = 7;  // still the routine's own data: nothing was freed under it
    return w.calls;
  });
  EXPECT_EQ(seen, 7);
  EXPECT_FALSE(data_.is_set_up());
  EXPECT_EQ(g_open_files, 0);
}

TEST_F(PrivateDataTest, CancelOfARoutineThatNeverRanOrIsUnknownDoesNothing) {
  rt_cancel("TESTP01");
  rt_cancel("UNKNOWN1");
  rt_cancel(nullptr);
  rt_cancel("");
  EXPECT_EQ(call(), 1);
}

}  // namespace

// A routine that gives something back to another library when it is cancelled.
int g_released = 0;
struct Holding {
  void release() { ++g_released; }
};

TEST(PrivateDataReleaseTest, CancelReleasesTheEndOfTheDataDoesNot) {
  g_released = 0;
  {
    cambio::rt::PrivateData<Holding> data{"TESTP02"};
    data.run([](Holding&) { return 0; });
    rt_cancel("TESTP02");
    EXPECT_EQ(g_released, 1);
    data.run([](Holding&) {
      rt_cancel("TESTP02");  // during the call: released when it returns
      return 0;
    });
    EXPECT_EQ(g_released, 2);
    data.run([](Holding&) { return 0; });
  }
  EXPECT_EQ(g_released, 2) << "going away with the process releases nothing";
}
