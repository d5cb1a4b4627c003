// A bank's own COBOL program, compiled by GnuCOBOL with the copybooks, calls the module by name
// through GnuCOBOL's dynamic CALL and reads back the operations `cambio buy` and `cambio sell`
// stored: every amount, rate and name as the commands show them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "records/boundary_layouts.hpp"
#include "tests/apps/tool_run.hpp"
#include "tests/support/temp_root.hpp"
#include "tools/copybooks/copybook_text.hpp"

namespace {

namespace fs = std::filesystem;
using cambio::testing::ToolRun;

std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  ::pclose(pipe);
  return out;
}

TEST(CobolCallerTest, AProgramOfTheBanksReadsTheOperationsBackThroughZuvoa02) {
  if (std::system("cobc --version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "GnuCOBOL's cobc is not installed";
  }
  cambio::testing::TempRoot work;
  const fs::path root = work.path() / "branch";
  if (fs::exists(work.path() / "recmgr.toml")) {
    fs::create_directories(root);
    fs::copy_file(work.path() / "recmgr.toml", root / "recmgr.toml");
  }
  const std::string clock = "2026122210000000";
  auto cambio = [&](std::vector<std::string> words) {
    words.insert(words.begin(), {"--root", root.string(), "--clock", clock});
    return cambio::testing::run_cambio(words);
  };
  ASSERT_EQ(
      cambio::testing::run_cambio({"--clock", clock, "init", root.string(), "--config",
                                   std::string(CAMBIO_SOURCE_DIR) + "/docs/branch.example.toml"})
          .exit_code,
      0);
  ASSERT_EQ(cambio({"rates", "set", "USD", "--buy", "3.7410", "--sell", "3.7560"}).exit_code, 0);
  ASSERT_EQ(cambio({"rates", "set", "EUR", "--buy", "4.01", "--sell", "4.10"}).exit_code, 0);
  ASSERT_EQ(cambio({"buy", "--currency", "USD", "--amount", "1000.00", "--customer", "ANA PEREZ",
                    "--document-type", "DNI", "--document", "1"})
                .exit_code,
            0);
  ASSERT_EQ(cambio({"sell", "--currency", "EUR", "--amount", "2345.67", "--customer", "LUIS GOMEZ",
                    "--document-type", "CE", "--document", "2", "--counter", "2"})
                .exit_code,
            0);

  const fs::path books = work.path() / "copybooks";
  fs::create_directories(books);
  for (const auto& copybook : cambio::records::layouts::kCopybooks) {
    std::ofstream(books / copybook.file)
        << cambio::copybooks::copybook_text(*copybook.layout, copybook.file, copybook.prefix);
  }
  const fs::path program = work.path() / "readops";
  const std::string compiled = run("cobc -x -o '" + program.string() + "' -I '" + books.string() +
                                   "' '" + CAMBIO_SOURCE_DIR + "/examples/cobol/READOPS.cob' 2>&1");
  ASSERT_TRUE(fs::exists(program)) << compiled;

  std::string environment = "CAMBIO_ROOT='" + root.string() + "' CAMBIO_CLOCK=" + clock +
                            " CAMBIO_MODULE_PATH='" + CAMBIO_MODULE_DIR + "' COB_LIBRARY_PATH='" +
                            CAMBIO_MODULE_DIR + "' COB_PRE_LOAD=trevandolimaxeur-01";
#if defined(__SANITIZE_ADDRESS__)
  // The module of this build is made with the address sanitizer, which must come first.
  environment +=
      " LD_PRELOAD=\"$(gcc -print-file-name=libasan.so)\""
      " ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0";
#endif
  const std::string shown = run(environment + " '" + program.string() + "' 2>&1");
  EXPECT_EQ(shown,
            "20261222 100001 01 840 1000.00 3.74100 3741.00 1 ANA PEREZ\n"
            "20261222 200001 02 978 2345.67 4.10000 9617.24 1 LUIS GOMEZ\n");
}

}  // namespace
