// Module libraries come only from absolute folders: a relative folder of the module path is
// refused, and without the link to its own executable cambio searches no folder at all, never
// one found from the folder it was started in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "apps/cambio/installation.hpp"
#include "tests/apps/tool_run.hpp"
#include "tests/support/temp_root.hpp"

namespace {

namespace fs = std::filesystem;
using cambio::testing::ToolRun;

// A library someone placed in ./modules of the folder cambio is started in is not loaded, however
// the module path names that folder; the refusal names it.
TEST(ModulePathTest, ARelativeFolderIsRefusedAndItsLibrariesAreNotLoaded) {
  const cambio::testing::TempRoot started_in;
  fs::create_directory(started_in.path() / "modules");
  for (const auto& library : fs::directory_iterator(CAMBIO_MODULE_DIR)) {
    fs::create_symlink(library.path(), started_in.path() / "modules" / library.path().filename());
  }
  const fs::path test_folder = fs::current_path();
  fs::current_path(started_in.path());
  const ToolRun by_setting =
      cambio::testing::run_cambio({"check"}, {{"CAMBIO_MODULE_PATH", "modules"}});
  const ToolRun by_option = cambio::testing::run_cambio({"--module-path", "modules", "check"});
  fs::current_path(test_folder);
  for (const ToolRun* run : {&by_setting, &by_option}) {
    EXPECT_EQ(run->exit_code, 1);
    EXPECT_NE(run->out.find("trevandolimaxeur-01.dll: not found\n"), std::string::npos) << run->out;
    EXPECT_NE(run->out.find("keplservice.dll: not found\n"), std::string::npos) << run->out;
    EXPECT_NE(run->err.find("cambio: the module path's folder 'modules' is not an absolute path: "
                            "it is not searched for module libraries\n"),
              std::string::npos)
        << run->err;
  }
}

// Without the link to its own executable cambio searches no folder rather than one found from
// the current folder.
TEST(ModulePathTest, TheDefaultIsTheModulesFolderBesideTheProgramOrNone) {
  EXPECT_EQ(cambio::app::default_module_path("/nonexistent/exe"), "");
  const std::string beside = cambio::app::default_module_path();
  EXPECT_TRUE(fs::path(beside).is_absolute()) << beside;
  EXPECT_EQ(fs::path(beside).filename(), "modules");
}

}  // namespace
