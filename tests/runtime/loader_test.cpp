// Loading module libraries by the file name a module writes.
//
// Loaded libraries stay loaded for the life of a process, as they do in a host, so these cases
// expect the fresh process that ctest gives each of them.
#include "runtime/loader.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "cambio/runtime.h"
#include "tests/support/temp_root.hpp"

namespace {

class LoaderTest : public ::testing::Test {
 protected:
  // The module path is a colon-separated list. Its first folder does not exist, so a successful
  // load shows that the search goes on to the next entry.
  void SetUp() override { rt_set_module_path("/nonexistent/one:" CAMBIO_TEST_LIBRARY_DIR); }
};

TEST_F(LoaderTest, DllNameIsLoadedFromTheSharedObjectInTheModulePath) {
  void* handle = rt_load_library("libcambio-test-a.dll");
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(cambio::rt::locate_library("libcambio-test-a.dll"),
            std::string(CAMBIO_TEST_LIBRARY_DIR) + "/libcambio-test-a.so");
  // Letter case and the suffix do not matter, and repeated loads return the handle of the library
  // already loaded.
  for (const char* same : {"libcambio-test-a.dll", "LIBCAMBIO-TEST-A.DLL", "libcambio-test-a.so",
                           "libcambio-test-a"}) {
    EXPECT_EQ(rt_load_library(same), handle) << same;
  }
}

TEST_F(LoaderTest, ModulesTxtMapsAHostLibraryNameToASharedObject) {
  void* b = rt_load_library("libcambio-test-b.dll");
  ASSERT_NE(b, nullptr);
  // Getting the same handle as b shows that the alias resolves to the same library and not to a
  // second copy.
  EXPECT_EQ(rt_load_library("alias-of-b.dll"), b) << "aliases are matched in any case";
  EXPECT_EQ(rt_load_library("escape.dll"), nullptr)
      << "an alias may only name a file in its own folder";
}

// Names that contain a path, start with a dot or are empty give a null handle, as an unknown
// library does. Stderr is captured because a miss must also print nothing.
TEST_F(LoaderTest, UnknownOrMalformedNameLoadsNothingSilently) {
  ::testing::internal::CaptureStderr();
  for (const char* name : {"nosuchlib.dll", "", "../test_libraries/libcambio-test-a.dll",
                           "/usr/lib/libc.so.6", "sub\\libcambio-test-a.dll", ".hidden.dll"}) {
    EXPECT_EQ(rt_load_library(name), nullptr) << name;
  }
  EXPECT_EQ(rt_load_library(nullptr), nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The same name fails and then loads, so changing the module path has to discard the remembered
// miss. The first call replaces the path from SetUp so that the miss can happen.
TEST_F(LoaderTest, AMissRemembersUntilTheModulePathChanges) {
  rt_set_module_path("/nonexistent/one");
  EXPECT_EQ(rt_load_library("libcambio-test-a.dll"), nullptr);
  rt_set_module_path(CAMBIO_TEST_LIBRARY_DIR);
  EXPECT_NE(rt_load_library("libcambio-test-a.dll"), nullptr);
}

// A name taken from a fixed-width field arrives padded with spaces, and it has to reach the same
// library as the trimmed name.
TEST_F(LoaderTest, TrailingSpacesOfAFieldAreNotPartOfTheName) {
  void* handle = cambio::rt::load_library("libcambio-test-a.dll   ");
  EXPECT_NE(handle, nullptr);
  EXPECT_EQ(cambio::rt::load_library("libcambio-test-a.dll"), handle);
}

// A relative folder of the module path would be found from wherever the process was started:
// a library someone placed in ./modules there is never loaded, and each such folder is named.
TEST_F(LoaderTest, ARelativeFolderOfTheModulePathIsRefusedAndNotSearched) {
  const cambio::testing::TempRoot folder;
  const std::filesystem::path started_in = std::filesystem::current_path();
  std::filesystem::create_directory(folder.path() / "modules");
  std::filesystem::copy_file(std::string(CAMBIO_TEST_LIBRARY_DIR) + "/libcambio-test-a.so",
                             folder.path() / "modules" / "libcambio-test-a.so");
  std::filesystem::copy_file(std::string(CAMBIO_TEST_LIBRARY_DIR) + "/libcambio-test-a.so",
                             folder.path() / "libcambio-test-a.so");
  std::filesystem::current_path(folder.path());
  ::testing::internal::CaptureStderr();
  rt_set_module_path("modules:.:/nonexistent/one::./modules");
  const std::string refused = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(rt_load_library("libcambio-test-a.dll"), nullptr);
  EXPECT_EQ(cambio::rt::locate_library("libcambio-test-a.dll"), "");
  std::filesystem::current_path(started_in);
  EXPECT_EQ(refused,
            "cambio: the module path's folder 'modules' is not an absolute path: it is not "
            "searched for module libraries\n"
            "cambio: the module path's folder '.' is not an absolute path: it is not searched for "
            "module libraries\n"
            "cambio: the module path's folder './modules' is not an absolute path: it is not "
            "searched for module libraries\n");

  // The absolute folders beside it are searched as ever.
  ::testing::internal::CaptureStderr();
  rt_set_module_path("modules:" CAMBIO_TEST_LIBRARY_DIR);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(cambio::rt::locate_library("libcambio-test-a.dll"),
            std::string(CAMBIO_TEST_LIBRARY_DIR) + "/libcambio-test-a.so");
}

}  // namespace
