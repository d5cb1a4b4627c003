// Which routine a name reaches: registered, then loaded libraries in load order, then the
//
// Loaded libraries stay loaded for the life of a process, as they do in a host, so these cases
// expect the fresh process that ctest gives each of them.
// global scope, then the run-time's own; names in any case.
#include <gtest/gtest.h>

#include <cstring>

#include "cambio/runtime.h"
#include "runtime/call_site.hpp"

// In the test executable's global scope (it exports its symbols).
extern "C" CAMBIO_RT_API int TESTG01(void*) { return 1; }
extern "C" CAMBIO_RT_API int TESTONLYG(void*) { return 2; }

namespace {

int registered_answer(void*) { return 3; }

template <class Fn>
void* entry_of(Fn* fn) {
  void* entry = nullptr;
  std::memcpy(&entry, &fn, sizeof entry);
  return entry;
}

int call(const char* name) {
  using Routine = int (*)(void*);
  void* entry = rt_resolve(name);
  if (entry == nullptr) return -1;
  Routine routine;
  std::memcpy(&routine, &entry, sizeof routine);
  return routine(nullptr);
}

class ResolutionTest : public ::testing::Test {
 protected:
  void SetUp() override { rt_set_module_path(CAMBIO_TEST_LIBRARY_DIR); }
  void TearDown() override {
    rt_unregister("TESTR01");
    rt_unregister("TESTG01");
  }
};

TEST_F(ResolutionTest, FirstHitWinsInResolutionOrder) {
  // Only the global scope has TESTONLYG; library A also has TESTG01 once it is loaded.
  EXPECT_EQ(call("TESTONLYG"), 2);
  EXPECT_EQ(call("TESTG01"), 1);
  EXPECT_EQ(call("TESTR01"), -1);

  ASSERT_NE(rt_load_library("libcambio-test-a.dll"), nullptr);
  ASSERT_NE(rt_load_library("libcambio-test-b.dll"), nullptr);
  EXPECT_EQ(call("TESTG01"), 102) << "a loaded library comes before the global scope";
  EXPECT_EQ(call("TESTR01"), 101) << "libraries are searched in load order";
  EXPECT_EQ(call("TESTB99"), 299);

  ASSERT_EQ(rt_register("TESTR01", entry_of(&registered_answer)), RT_OK);
  EXPECT_EQ(call("TESTR01"), 3) << "a registered routine comes first";
  ASSERT_EQ(rt_unregister("TESTR01"), RT_OK);
  EXPECT_EQ(call("TESTR01"), 101);
}

TEST_F(ResolutionTest, NamesAreCaseInsensitive) {
  ASSERT_NE(rt_load_library("libcambio-test-a.dll"), nullptr);
  for (const char* name : {"TESTA99", "testa99", "TestA99", "TESTA99   "}) {
    EXPECT_EQ(call(name), 199) << name;
  }
  ASSERT_EQ(rt_register("zuvor12", entry_of(&registered_answer)), RT_OK);
  EXPECT_EQ(call("ZUVOR12"), 3);
  EXPECT_EQ(rt_unregister("Zuvor12"), RT_OK);
  EXPECT_EQ(call("zuvor12"), -1);
}

TEST_F(ResolutionTest, RunTimeRoutinesAreFoundByName) {
  for (const char* name : {"RT_TOUPPER", "rt_create_dir", "RT_TEXT_FILE"}) {
    EXPECT_NE(rt_resolve(name), nullptr) << name;
  }
}

TEST_F(ResolutionTest, RegistrationRefusesWhatIsNoName) {
  void* entry = entry_of(&registered_answer);
  const std::string too_long(65, 'A');
  for (const char* name : {static_cast<const char*>(nullptr), "", "   ", "TWO WORDS", "TAB\tNAME",
                           "NON\x80"
                           "ASCII",
                           too_long.c_str()}) {
    EXPECT_EQ(rt_register(name, entry), RT_INVALID_NAME) << (name ? name : "(null)");
  }
  EXPECT_EQ(rt_register("GOODNAME", nullptr), RT_INVALID_ARGUMENT);
  EXPECT_EQ(rt_unregister("NEVERREGISTERED"), RT_NOT_FOUND);
  EXPECT_EQ(rt_resolve(nullptr), nullptr);
}

TEST_F(ResolutionTest, ALaterRegistrationReplacesTheEarlier) {
  ASSERT_EQ(rt_register("TESTR01", entry_of(&registered_answer)), RT_OK);
  ASSERT_EQ(rt_register("TESTR01", entry_of(&TESTONLYG)), RT_OK);
  EXPECT_EQ(call("TESTR01"), 2);
  ASSERT_EQ(rt_unregister("TESTR01"), RT_OK);
  EXPECT_EQ(call("TESTR01"), -1) << "the replaced registration is gone, not stacked";
}

}  // namespace
