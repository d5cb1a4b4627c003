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

// The counter program in COBOL posts a purchase through ZUVOR02, with the accounting rate it
// reads through the host's GLIRA16; what it stores is, byte for byte, what `cambio buy` stores
// for the same purchase, but for the transaction number.
TEST(CobolCallerTest, ACounterProgramInCobolStoresWhatCambioBuyStores) {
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
  ASSERT_EQ(
      cambio::testing::run_cambio({"--clock", clock, "init", root.string(), "--config",
                                   std::string(CAMBIO_SOURCE_DIR) + "/docs/branch.example.toml"})
          .exit_code,
      0);
  ASSERT_EQ(
      cambio::testing::run_cambio({"--root", root.string(), "--clock", clock, "buy", "--currency",
                                   "USD", "--amount", "1234.56", "--rate", "3.741", "--customer",
                                   "ANA PEREZ", "--document-type", "CI", "--document", "4711"})
          .exit_code,
      0);
  const fs::path books = work.path() / "copybooks";
  fs::create_directories(books);
  for (const auto& copybook : cambio::records::layouts::kCopybooks) {
    std::ofstream(books / copybook.file)
        << cambio::copybooks::copybook_text(*copybook.layout, copybook.file, copybook.prefix);
  }
  const fs::path program = work.path() / "postbuy";
  const std::string compiled = run("cobc -x -o '" + program.string() + "' -I '" + books.string() +
                                   "' '" + CAMBIO_SOURCE_DIR + "/examples/cobol/POSTBUY.cob' '" +
                                   CAMBIO_SOURCE_DIR + "/examples/cobol/BIXUR03R.cob' 2>&1");
  ASSERT_TRUE(fs::exists(program)) << compiled;
  std::string environment = "CAMBIO_ROOT='" + root.string() + "' CAMBIO_CLOCK=" + clock +
                            " CAMBIO_MODULE_PATH='" + CAMBIO_MODULE_DIR + "' COB_LIBRARY_PATH='" +
                            CAMBIO_MODULE_DIR + "' COB_PRE_LOAD=trevandolimaxeur-01:libcambio-host";
#if defined(__SANITIZE_ADDRESS__)
  environment +=
      " LD_PRELOAD=\"$(gcc -print-file-name=libasan.so)\""
      " ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0";
#endif
  EXPECT_EQ(run(environment + " '" + program.string() +
                "' 900001 840 1234.56 3.741 CI 4711 'ANA PEREZ' 20261222 2>&1"),
            "posted 900001\non file 900001 state 1\n");

  // The bank's own money-laundering check, in COBOL, called by the module in place of the
  // reference host's: it refuses what the host's would let through, and nothing is stored.
  const std::string refused = run(environment + " '" + program.string() +
                                  "' 900002 840 2000.00 3.741 CI 4711 'JUAN SOSA' 20261222 "
                                  "OWN-AML 2>&1");
  EXPECT_NE(refused.find("BIXUR03r of the bank: 7482.00 is above the bank's own threshold"),
            std::string::npos)
      << refused;
  EXPECT_NE(refused.find("refused 900002"), std::string::npos) << refused;

  const std::vector<std::string> stored = operations_of(root);
  ASSERT_EQ(stored.size(), 2u) << "the refused purchase is not on file";
  namespace ea = cambio::records::exchange_amounts;
  std::string by_cambio = stored[0], by_cobol = stored[1];
  EXPECT_EQ(by_cambio.substr(ea::transaction_number.offset, 6), "100001");
  EXPECT_EQ(by_cobol.substr(ea::transaction_number.offset, 6), "900001");
  by_cobol.replace(ea::transaction_number.offset, 6, "100001");
  EXPECT_EQ(by_cobol, by_cambio) << "the same purchase, the same bytes";

  // The counter's day in COBOL: a purchase and its reversal, each with its voucher, then the
  // day's position report through the print queue.
  auto spool_files = [&] {
    const std::string out = cambio::testing::run_cambio({"--root", root.string(), "spool"}).out;
    const auto at = out.rfind(" spool files");
    const auto start = out.rfind('\n', at);
    return at == std::string::npos ? 0 : std::stoi(out.substr(start + 1, at - start - 1));
  };
  const int vouchers_before = spool_files();
  EXPECT_EQ(run(environment + " '" + program.string() +
                "' 900010 840 100.00 3.741 CI 4711 'EVA DIAZ' 20261222 REVERSE REPORT 2>&1"),
            "posted 900010\nposted 900011\non file 900010 state 2\n"
            "position report of 20261222\n");
  const std::vector<std::string> day = operations_of(root);
  ASSERT_EQ(day.size(), 3u);
  EXPECT_EQ(day[2].substr(ea::transaction_number.offset, 6), "900010");
  EXPECT_EQ(day[2][ea::operation_state.offset], '2') << "the purchase is reversed";
  const ToolRun queue = cambio::testing::run_cambio({"--root", root.string(), "queue"});
  EXPECT_NE(queue.out.find("1 job in"), std::string::npos) << queue.out;
  EXPECT_GE(spool_files(), vouchers_before + 2) << "a voucher of each operation";
}

}  // namespace
