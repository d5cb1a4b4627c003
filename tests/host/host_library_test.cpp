// The host library as a host process finds it: by the module's library name, through
// modules.txt, with its routines under their upper-case names.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <utility>

#include "cambio/runtime.h"

namespace {

// Loads the host library through the runtime and compares two ways to a routine: dlsym on the
// returned handle and rt_resolve by name. Both must give the same address, whatever letter case
// the caller writes. The module path has to be set before the library is loaded, and each test
// does both steps itself.
TEST(HostLibraryTest, SystemServicesLibraryProvidesTheHostRoutines) {
  rt_set_module_path(CAMBIO_MODULE_DIR);
  void* library = rt_load_library("keplservice.dll");
  // A null handle has to end the test here: glibc's dlsym takes null as RTLD_DEFAULT and searches
  // the whole process, so later lookups could succeed without the library.
  ASSERT_NE(library, nullptr);
  for (const char* name :
       {"KEPLR31",  "KEPLR974", "TOBRA04",  "EXIST",    "REMOVE",     "KEPLA02",  "KEPLR995",
        "KEPLR01",  "QUITA",    "KEPLR776", "VANTR51",  "BIXUR03R",   "KEPLR999", "GLIRA133",
        "GLIRA16",  "GLIRR04",  "GLIRR96",  "VANTA04",  "VANTA16",    "JAMBA90",  "CRIVA15",
        "MOZKA10",  "GLIRA141", "WEMBA02",  "JAMBA216", "YARFA02",    "VANTA42",  "LUDGA15",
        "QOTSA04",  "VANTA02",  "VANTA91",  "KEPLA06",  "VANTA12",    "VANTA73",  "KEPLA54",
        "KEPLA118", "KEPLA148", "KEPLA149", "VANTA87",  "FENDRALOCK", "GLIRA15"}) {
    EXPECT_NE(::dlsym(library, name), nullptr) << name;
    // Two null results would compare equal, so this check means something only together with the
    // one above.
    EXPECT_EQ(rt_resolve(name), ::dlsym(library, name)) << name << " is reached by name";
  }
  EXPECT_EQ(rt_resolve("Keplr974"), ::dlsym(library, "KEPLR974"));
  EXPECT_EQ(rt_resolve("keplr995"), ::dlsym(library, "KEPLR995"));
  EXPECT_EQ(rt_resolve("BIXUR03r"), ::dlsym(library, "BIXUR03R")) << "as the module writes it";
  for (const auto& [as_written, exported] : {std::pair{"Kepla148", "KEPLA148"},
                                             {"Kepla149", "KEPLA149"},
                                             {"Vanta87", "VANTA87"},
                                             {"Fendralock", "FENDRALOCK"}}) {
    EXPECT_EQ(rt_resolve(as_written), ::dlsym(library, exported)) << as_written;
  }
  EXPECT_NE(::dlsym(library, "CAMBIO_HOST_PREPARE_JOURNAL"), nullptr);
}

TEST(HostLibraryTest, TheRecordManagerIsReachedThroughTheHostLibrary) {
  rt_set_module_path(CAMBIO_MODULE_DIR);
  void* library = rt_load_library("keplservice.dll");
  ASSERT_NE(library, nullptr);
  // dlsym on a handle also searches the library's dependencies, so RECMGR need not be defined in
  // the host library itself.
  EXPECT_NE(::dlsym(library, "RECMGR"), nullptr) << "the host library brings the record manager";
}

}  // namespace
