// A bank's own COBOL program, compiled by GnuCOBOL with the copybooks, calls the module by name
// through GnuCOBOL's dynamic CALL and reads back the operations `cambio buy` and `cambio sell`
// stored: every amount, rate and name as the commands show them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "records/exchange_amounts.hpp"
#include "tests/apps/tool_run.hpp"
#include "tests/copybooks/cobol_build.hpp"
#include "tests/support/temp_root.hpp"

namespace {

namespace fs = std::filesystem;
using cambio::testing::ToolRun;

// The operations file's records in key order, read straight from the record manager.
std::vector<std::string> operations_of(const fs::path& root) {
  rt_set_root(root.c_str());
  std::array<char, RECMGR_POSITION_BLOCK_SIZE> block{};
  std::string path = "C:\\CAMBIO\\DATA\\ZUVOA02.DAT";
  path.resize(44, ' ');
  std::string record(cambio::records::exchange_amounts::kLength, ' ');
  std::string key(255, ' ');
  std::int16_t unused = 0, key_number = 0;
  auto call = [&](std::int16_t operation, char* key_buffer) {
    std::int16_t status = -1;
    auto length = static_cast<std::int16_t>(record.size());
    RECMGR(&operation, &status, block.data(), record.data(), &length, key_buffer, &key_number,
           &unused, &unused);
    return status;
  };
  std::vector<std::string> records;
  if (call(RECMGR_OP_OPEN, path.data()) != 0) return records;
  for (std::int16_t op = RECMGR_OP_GET_FIRST; call(op, key.data()) == 0; op = RECMGR_OP_GET_NEXT) {
    records.push_back(record);
  }
  call(RECMGR_OP_CLOSE, path.data());
  return records;
}

// A branch made by the real commands in a root of the test's own, the copybooks, and the
// environment a COBOL program needs to find the module, the host and the root.
class CobolCallerTest : public ::testing::Test {
 protected:
  static constexpr const char* kClock = "2026122210000000";

  void SetUp() override {
    if (!cambio::testing::have_cobc()) GTEST_SKIP() << "GnuCOBOL's cobc is not installed";
    root_ = work_.path() / "branch";
    // On the tests' server the branch takes the schema of the test's root.
    if (fs::exists(work_.path() / "recmgr.toml")) {
      fs::create_directories(root_);
      fs::copy_file(work_.path() / "recmgr.toml", root_ / "recmgr.toml");
    }
    ASSERT_EQ(
        cambio::testing::run_cambio({"--clock", kClock, "init", root_.string(), "--config",
                                     std::string(CAMBIO_SOURCE_DIR) + "/docs/branch.example.toml",
                                     "--for-demo-and-tests"})
            .exit_code,
        0);
    cambio::testing::write_copybooks(copybooks_);
  }

  ToolRun cambio(std::vector<std::string> words) {
    words.insert(words.begin(), {"--root", root_.string(), "--clock", kClock});
    return cambio::testing::run_cambio(words);
  }

  // Compiles the examples into a program of the test's folder; empty when cobc refused them.
  fs::path build(const std::string& name, const std::vector<std::string>& examples) {
    std::vector<fs::path> sources;
    for (const std::string& example : examples) {
      sources.push_back(fs::path(CAMBIO_SOURCE_DIR) / "examples" / "cobol" / example);
    }
    const fs::path program = work_.path() / name;
    const std::string said = cambio::testing::compile_cobol(program, sources, copybooks_);
    if (!fs::exists(program)) {
      ADD_FAILURE() << said;
      return {};
    }
    return program;
  }

  // Runs a program in a root (the test's branch unless named) with arguments (already quoted for
  // the shell); its output.
  std::string run(const fs::path& program, const std::string& arguments, fs::path root = {}) {
    if (root.empty()) root = root_;
    std::string environment = "CAMBIO_ROOT='" + root.string() + "' CAMBIO_CLOCK=" + kClock +
                              " CAMBIO_MODULE_PATH='" + CAMBIO_MODULE_DIR + "' COB_LIBRARY_PATH='" +
                              CAMBIO_MODULE_DIR +
                              "' COB_PRE_LOAD=trevandolimaxeur-01:libcambio-host";
#if defined(__SANITIZE_ADDRESS__)
    // The module of this build is made with the address sanitizer, which must come first.
    environment +=
        " LD_PRELOAD=\"$(gcc -print-file-name=libasan.so)\""
        " ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0";
#endif
    return cambio::testing::run_command(environment + " '" + program.string() + "' " + arguments);
  }

  cambio::testing::TempRoot work_;
  fs::path root_;
  fs::path copybooks_ = work_.path() / "copybooks";
};

TEST_F(CobolCallerTest, AProgramOfTheBanksReadsTheOperationsBackThroughZuvoa02) {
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
  const fs::path program = build("readops", {"READOPS.cob"});
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(run(program, ""),
            "20261222 100001 01 840 1000.00 3.74100 3741.00 1 ANA PEREZ\n"
            "20261222 200001 02 978 2345.67 4.10000 9617.24 1 LUIS GOMEZ\n");
}

// The counter program in COBOL posts a purchase through ZUVOR02, with the accounting rate it
// reads through the host's GLIRA16; what it stores is, byte for byte, what `cambio buy` stores
// for the same purchase, but for the transaction number.
TEST_F(CobolCallerTest, ACounterProgramInCobolStoresWhatCambioBuyStores) {
  ASSERT_EQ(cambio({"buy", "--currency", "USD", "--amount", "1234.56", "--rate", "3.741",
                    "--customer", "ANA PEREZ", "--document-type", "CI", "--document", "4711"})
                .exit_code,
            0);
  const fs::path program = build("postbuy", {"POSTBUY.cob", "BIXUR03R.cob"});
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(run(program, "900001 840 1234.56 3.741 CI 4711 'ANA PEREZ' 20261222"),
            "posted 900001\non file 900001 state 1\n");

  // The bank's own money-laundering check, in COBOL, called by the module in place of the
  // reference host's: it refuses what the host's would let through, and nothing is stored.
  const std::string refused =
      run(program, "900002 840 2000.00 3.741 CI 4711 'JUAN SOSA' 20261222 OWN-AML");
  EXPECT_NE(refused.find("BIXUR03r of the bank: 7482.00 is above the bank's own threshold"),
            std::string::npos)
      << refused;
  EXPECT_NE(refused.find("not posted 900002: the host's error flag is set; nothing was stored"),
            std::string::npos)
      << refused;

  // A purchase the module records and the host's ledger then refuses (a line below zero): the
  // program aborts its transaction, and the operation the module had added is undone with it.
  EXPECT_EQ(run(program, "900003 840 -10.00 3.741 CI 4711 'EVA DIAZ' 20261222"),
            "not posted 900003: the host's error flag is set; nothing was stored\n");

  const std::vector<std::string> stored = operations_of(root_);
  ASSERT_EQ(stored.size(), 2u) << "neither the refused purchase nor the failed one is on file";
  namespace ea = cambio::records::exchange_amounts;
  std::string by_cambio = stored[0], by_cobol = stored[1];
  EXPECT_EQ(by_cambio.substr(ea::transaction_number.offset, 6), "100001");
  EXPECT_EQ(by_cobol.substr(ea::transaction_number.offset, 6), "900001");
  by_cobol.replace(ea::transaction_number.offset, 6, "100001");
  EXPECT_EQ(by_cobol, by_cambio) << "the same purchase, the same bytes";

  // The counter's day in COBOL: a purchase and its reversal, each with its voucher, then the
  // day's position report through the print queue.
  auto spool_files = [&] {
    const std::string out = cambio({"spool"}).out;
    const auto at = out.rfind(" spool files");
    const auto start = out.rfind('\n', at);
    return at == std::string::npos ? 0 : std::stoi(out.substr(start + 1, at - start - 1));
  };
  const int vouchers_before = spool_files();
  EXPECT_EQ(run(program, "900010 840 100.00 3.741 CI 4711 'EVA DIAZ' 20261222 REVERSE REPORT"),
            "posted 900010\nposted 900011\non file 900010 state 2\n"
            "position report of 20261222\n");
  const std::vector<std::string> day = operations_of(root_);
  ASSERT_EQ(day.size(), 3u);
  EXPECT_EQ(day[2].substr(ea::transaction_number.offset, 6), "900010");
  EXPECT_EQ(day[2][ea::operation_state.offset], '2') << "the purchase is reversed";
  const ToolRun queue = cambio({"queue"});
  EXPECT_NE(queue.out.find("1 job in"), std::string::npos) << queue.out;
  EXPECT_GE(spool_files(), vouchers_before + 2) << "a voucher of each operation";
}

// CAMBIO_CLOCK is taken in a root for demonstration and tests only: the bank's own program run
// with it in a branch's root ends before it reads or posts anything.
TEST_F(CobolCallerTest, AProgramGivenAFixedClockInABranchsOwnRootEndsBeforeItPostsAnything) {
  cambio::testing::TempRoot elsewhere;
  const fs::path branch = elsewhere.path() / "branch";
  if (fs::exists(elsewhere.path() / "recmgr.toml")) {
    fs::create_directories(branch);
    fs::copy_file(elsewhere.path() / "recmgr.toml", branch / "recmgr.toml");
  }
  ASSERT_EQ(
      cambio::testing::run_cambio({"init", branch.string(), "--config",
                                   std::string(CAMBIO_SOURCE_DIR) + "/docs/branch.example.toml"})
          .exit_code,
      0);
  const fs::path program = build("postbuy", {"POSTBUY.cob", "BIXUR03R.cob"});
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(run(program, "900001 840 1234.56 3.741 CI 4711 'ANA PEREZ' 20261222 2>&1; echo exit $?",
                branch),
            "cambio: a fixed clock (CAMBIO_CLOCK=" + std::string(kClock) +
                ") is refused: " + branch.string() +
                " was not made for demonstration or tests, and any other root keeps the real "
                "time; such a root is made by `cambio init ROOT --config branch.toml "
                "--for-demo-and-tests` (or `cambio demo`); the run ends\n"
                "exit 2\n");
  EXPECT_TRUE(operations_of(branch).empty());
  EXPECT_FALSE(fs::exists(branch / "FIXED-CLOCK.LOG"));
}

}  // namespace
