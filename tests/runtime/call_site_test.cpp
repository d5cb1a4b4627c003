// A call site keeps its entry point until the registration generation moves on; an
// unresolvable name takes the exception branch or ends the run loudly.
#include "runtime/call_site.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "cambio/runtime.h"

namespace {

// Two small routines are registered by name and reached through a CallSite, which resolves the
// name and keeps the entry point. The counters show which routine really ran, since a return value
// alone would not show an extra call. Counters and registrations belong to the process and outlive
// a test, so SetUp clears the former and the latter must be taken back.
int g_calls_first = 0;
int g_calls_second = 0;

// Needs two writable bytes at a and an int at b. Returning that int lets the caller choose the
// result, and swapped arguments would show.
int first(void* a, void* b) {
  ++g_calls_first;
  std::memcpy(a, "AB", 2);
  return *static_cast<int*>(b);
}
int second(void*, void*) {
  ++g_calls_second;
  return 2;
}

template <class Fn>
void* entry_of(Fn* fn) {
  void* entry = nullptr;
  // Copies the bits of the function pointer, as C++ does not guarantee a cast from it to void*.
  // Both pointers must have the same size.
  std::memcpy(&entry, &fn, sizeof entry);
  return entry;
}

class CallSiteTest : public ::testing::Test {
 protected:
  void SetUp() override { g_calls_first = g_calls_second = 0; }
  // Runs even after a failed assertion, but covers this one name; other names are unregistered by
  // the tests that use them.
  void TearDown() override { rt_unregister("SITETEST"); }
};

TEST_F(CallSiteTest, PassesArgumentsInOrderAndReturnsTheRoutinesCode) {
  ASSERT_EQ(rt_register("SITETEST", entry_of(&first)), RT_OK);
  // Spelled in mixed case while the registration is in capitals: the name must resolve all the
  // same.
  cambio::rt::CallSite site{"SiteTest"};
  char out[2] = {' ', ' '};
  int answer = 42;
  EXPECT_EQ(site(out, &answer), 42);
  EXPECT_EQ(std::string(out, 2), "AB");
}

TEST_F(CallSiteTest, CachedEntryIsKeptUntilARegistrationChanges) {
  ASSERT_EQ(rt_register("SITETEST", entry_of(&first)), RT_OK);
  cambio::rt::CallSite site{"SITETEST"};
  char out[2];
  int answer = 1;
  site(out, &answer);
  void* cached = site.entry();
  EXPECT_EQ(cached, entry_of(&first));

  // Another name changing moves the generation on: the site resolves again, to the same entry.
  ASSERT_EQ(rt_register("OTHERNAME", entry_of(&second)), RT_OK);
  EXPECT_EQ(site.entry(), cached);
  rt_unregister("OTHERNAME");

  ASSERT_EQ(rt_register("SITETEST", entry_of(&second)), RT_OK);
  EXPECT_EQ(site(out, &answer), 2) << "a replaced routine is reached on the next call";
  EXPECT_EQ(g_calls_first, 1);
  EXPECT_EQ(g_calls_second, 1);
}

TEST_F(CallSiteTest, UnresolvableNameTakesTheExceptionBranch) {
  cambio::rt::CallSite site{"NOSUCHRTN"};
  char out[2];
  int answer = 1;
  EXPECT_EQ(site.call_or_branch(out, &answer), std::nullopt);

  ASSERT_EQ(rt_register("NOSUCHRTN", entry_of(&first)), RT_OK);
  // The earlier failure must not be remembered as final.
  EXPECT_EQ(site.call_or_branch(out, &answer), std::optional<int>(1))
      << "once registered, the same site reaches it";
  rt_unregister("NOSUCHRTN");
  EXPECT_EQ(site.call_or_branch(out, &answer), std::nullopt)
      << "an unregistered routine is not reached through a stale cell";
  EXPECT_EQ(g_calls_first, 1);
}

TEST_F(CallSiteTest, UnresolvableNameWithoutBranchEndsTheRunNamingTheRoutine) {
  // The statement runs in a child process, so ending the run does not end the tests. The message
  // must keep the name as the call site spells it.
  EXPECT_EXIT(
      {
        cambio::rt::CallSite site{"Keplr974"};
        char out[2];
        site(out);
      },
      ::testing::ExitedWithCode(RT_EXIT_UNRESOLVED_CALL), "routine \"Keplr974\"");
}

}  // namespace
