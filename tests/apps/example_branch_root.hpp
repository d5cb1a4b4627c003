// A fixture for the commands through the real `cambio` binary: a root of the test's own, made by
// `cambio init --for-demo-and-tests` from docs/branch.example.toml, and every command run in it
// at a fixed clock.
#ifndef CAMBIO_TESTS_APPS_EXAMPLE_BRANCH_ROOT_HPP_
#define CAMBIO_TESTS_APPS_EXAMPLE_BRANCH_ROOT_HPP_

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/apps/tool_run.hpp"
#include "tests/support/temp_root.hpp"

namespace cambio::testing {

class ExampleBranchRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ToolRun made = cambio({"init", root_.path().string(), "--config",
                                 std::string(CAMBIO_SOURCE_DIR) + "/docs/branch.example.toml"},
                                false);
    ASSERT_EQ(made.exit_code, 0) << made.out << made.err;
  }

  // `cambio words...` at the fixed clock, with --root naming the test's root unless in_root is
  // false.
  ToolRun cambio(std::vector<std::string> words, bool in_root = true) {
    return run_cambio(command_line(std::move(words), in_root));
  }

  // The arguments of `cambio words...` as cambio() runs it; a root it makes is one for tests,
  // which takes the fixed clock.
  std::vector<std::string> command_line(std::vector<std::string> words, bool in_root = true) {
    std::vector<std::string> all{"--clock", "2026122210000000"};
    if (in_root) all.insert(all.begin(), {"--root", root_.path().string()});
    all.insert(all.end(), words.begin(), words.end());
    if (!words.empty() && words.front() == "init") all.push_back("--for-demo-and-tests");
    return all;
  }

  TempRoot root_;
};

}  // namespace cambio::testing

#endif  // CAMBIO_TESTS_APPS_EXAMPLE_BRANCH_ROOT_HPP_
