// What a posting leaves behind, through the real `cambio` binary: a step that fails stores nothing
// of the operation in any file and gives its number back; counters posting at once never take a
// number twice, and every answer is true to what is stored and names the counter's own vouchers;
// a voucher that cannot be written once the posting committed is said as such; a root numbered
// before the counters' numbers were kept goes on after the ledger's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "tests/apps/example_branch_root.hpp"
#include "tests/apps/tool_run.hpp"
#include "tests/support/postgresql_test_server.hpp"
#include "tests/support/private_mount.hpp"
#include "tests/support/temp_root.hpp"

namespace {

namespace fs = std::filesystem;
using cambio::testing::ToolRun;

// Every record file of the root with its records, each file read from one committed state.
using Records = std::map<std::string, std::multiset<std::string>>;

Records stored_records() {
  std::vector<std::string> paths;
  recmgr_list_files(
      [](const char* path, void* context) {
        static_cast<std::vector<std::string>*>(context)->emplace_back(path);
      },
      &paths);
  Records records;
  for (const std::string& path : paths) {
    std::string padded = path;
    padded.resize(44, ' ');
    auto& of_file = records[path];
    const int walked = recmgr_snapshot_walk(
        padded.c_str(), [](const void*, unsigned, void*) { return 0; },
        [](const void* record, unsigned length, void* context) {
          static_cast<std::multiset<std::string>*>(context)->emplace(
              static_cast<const char*>(record), length);
          return 0;
        },
        &of_file);
    EXPECT_EQ(walked, 0) << path;
  }
  return records;
}

// The files whose records differ between two states of the root.
std::string differences(const Records& before, const Records& after) {
  std::string changed;
  for (const auto& [path, records] : after) {
    const auto was = before.find(path);
    if (was == before.end() || was->second != records) changed += " " + path;
  }
  for (const auto& [path, records] : before) {
    if (after.count(path) == 0) changed += " " + path + " (gone)";
  }
  return changed;
}

std::string contents_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The transaction a "transaction T: ..." answer names; empty when it names none.
std::string answered_transaction(const std::string& out) {
  std::smatch match;
  static const std::regex kAnswer("^transaction (\\d{6}): ");
  return std::regex_search(out, match, kAnswer) ? match[1].str() : std::string();
}

// The spool files an answer names, as paths below the root.
std::vector<fs::path> named_vouchers(const fs::path& root, const std::string& answer) {
  std::vector<fs::path> named;
  for (auto at = answer.find("HOST\\SPOOL\\"); at != std::string::npos;
       at = answer.find("HOST\\SPOOL\\", at + 1)) {
    const auto end = answer.find_first_of(",: \n", at);
    named.push_back(root / "HOST" / "SPOOL" / answer.substr(at + 11, end - at - 11));
  }
  return named;
}

// One run of the binary, written by a child process and read by the test.
std::string written(const ToolRun& run) {
  std::string err = run.err;
  for (char& c : err) {
    if (c == '\n') c = '|';
  }
  std::string out = run.out.substr(0, run.out.find('\n'));
  return std::to_string(run.exit_code) + "\t" + out + "\t" + err + "\n";
}

ToolRun read_back(const std::string& line) {
  std::istringstream in(line);
  ToolRun run;
  std::string code;
  std::getline(in, code, '\t');
  std::getline(in, run.out, '\t');
  std::getline(in, run.err);
  run.exit_code = std::stoi(code);
  return run;
}

class PostingTransactionTest : public cambio::testing::ExampleBranchRootTest {
 protected:
  void SetUp() override {
    ExampleBranchRootTest::SetUp();
    // The record manager of this process reads the root under test, not the folder beside it.
    rt_set_root(root_.path().c_str());
    ASSERT_EQ(cambio({"rates", "set", "USD", "--buy", "3.7410", "--sell", "3.7560"}).exit_code, 0);
  }

  std::string settings() const { return contents_of(root_.path() / "recmgr.toml"); }
  bool on_server() const { return settings().find("postgresql") != std::string::npos; }
  // The root keeps its record files in its one store (what `cambio init` makes).
  bool in_one_store() const { return settings().find("one-store") != std::string::npos; }

  std::vector<std::string> buy_words(int counter, const std::string& customer = "ANA") {
    return {"buy",
            "--currency",
            "USD",
            "--amount",
            "100.00",
            "--customer",
            customer,
            "--document-type",
            "DNI",
            "--document",
            "1",
            "--counter",
            std::to_string(counter)};
  }

  // The transactions of the operations file, each with how often it is there.
  std::map<std::string, int> operations_on_file() {
    std::map<std::string, int> on_file;
    std::istringstream csv(cambio({"operations", "--csv"}).out);
    std::string line;
    std::getline(csv, line);
    while (std::getline(csv, line)) ++on_file[line.substr(9, 6)];
    return on_file;
  }

  // The ledger's lines of each voucher.
  std::map<std::string, int> ledger_lines() {
    std::map<std::string, int> lines;
    std::istringstream csv(cambio({"ledger", "--csv"}).out);
    std::string line;
    std::getline(csv, line);
    while (std::getline(csv, line)) ++lines[line.substr(0, 6)];
    return lines;
  }

  // The answer names the vouchers of its own transaction: the wide one shows the number as
  // 100,001, the narrow copies as 100001 after the box.
  void expect_vouchers_of(const std::string& transaction, const std::string& answer) {
    const auto named = named_vouchers(root_.path(), answer);
    EXPECT_FALSE(named.empty()) << answer;
    for (const fs::path& voucher : named) {
      const std::string text = contents_of(voucher);
      const bool wide = voucher.filename().string().find("-0138-") != std::string::npos;
      const std::string shown =
          wide ? transaction.substr(0, 3) + "," + transaction.substr(3) : "-" + transaction;
      EXPECT_NE(text.find(shown), std::string::npos) << voucher << " holds\n" << text;
    }
  }

  // `cambio words` run while the record file at `relative` (below the root) cannot be written: on
  // LMDB files in a mount namespace of the run's own, where the file is bound read-only (in one
  // store the store itself, so every file of the root); on a server with a trigger on the file's
  // table that refuses every write meanwhile. nullopt when this machine cannot.
  std::optional<ToolRun> with_file_unusable(const std::string& relative,
                                            const std::vector<std::string>& words) {
    if (on_server()) return with_writes_refused(relative, words);
    const fs::path file = root_.path() / (in_one_store() ? "recmgr.mdb" : relative);
    const fs::path result = elsewhere_.path() / "result";
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
      if (!cambio::testing::mount_private_read_only(file.string())) {
        ::_exit(cambio::testing::kNoPrivateMount);
      }
      std::ofstream(result) << written(cambio(words));
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return read_back(contents_of(result));
  }

  std::optional<ToolRun> with_writes_refused(const std::string& relative,
                                             const std::vector<std::string>& words) {
    const std::string settings = contents_of(root_.path() / "recmgr.toml");
    const auto at = settings.find("schema = \"") + 10;
    const std::string schema = "\"" + settings.substr(at, settings.find('"', at) - at) + "\"";
    auto on_table = [&](const std::string& statement) {
      std::string problem;
      const bool ran = cambio::testing::run_on_test_server(
          "CREATE OR REPLACE FUNCTION " + schema +
              ".refuse_writes() RETURNS trigger LANGUAGE plpgsql AS $f$ BEGIN RAISE EXCEPTION "
              "'this test refuses the write'; END $f$; "
              "DO $$ DECLARE n bigint; BEGIN SELECT file_no INTO STRICT n FROM " +
              schema + ".recmgr_files WHERE path = convert_to('" + relative +
              "', 'UTF8'); EXECUTE format('" + statement + "', 'rec_' || n); END $$",
          &problem);
      EXPECT_TRUE(ran) << problem;
      return ran;
    };
    if (!on_table("CREATE TRIGGER refuse_writes BEFORE INSERT OR UPDATE OR DELETE ON " + schema +
                  ".%I FOR EACH ROW EXECUTE FUNCTION " + schema + ".refuse_writes()")) {
      return std::nullopt;
    }
    const ToolRun run = cambio(words);
    if (!on_table("DROP TRIGGER refuse_writes ON " + schema + ".%I")) return std::nullopt;
    return run;
  }

  cambio::testing::TempRoot elsewhere_;
};

// Each file a purchase writes, made unusable in turn: the purchase answers what failed and that
// nothing was stored, every record file holds exactly what it held before, and the purchase
// posted afterwards takes the number the failed ones would have had.
TEST_F(PostingTransactionTest, AFailingStepStoresNothingAndItsNumberIsTakenAgain) {
  const ToolRun first = cambio(buy_words(1));
  ASSERT_EQ(answered_transaction(first.out), "100001") << first.out << first.err;
  struct Case {
    const char* what;
    const char* file;
    const char* said;
    const char* or_said = nullptr;  // where the file is refused at another step
  };
  const Case kCases[] = {
      {"the ledger", "HOST/LEDGER.DAT", "GLIRR04: "},
      {"the movements", "HOST/MOVES/VANTA04.DAT", "VANTA04: "},
      // Counter 1's till has an opening float: its balance is read for the till before the
      // posting writes it; a file that can be read but not written fails at the write.
      {"the cash balances", "HOST/CASHBAL.DAT",
       "VANTA02: ", "the teller's cash balances cannot be read"},
      {"the posting journal", "HOST/JOURNAL.DAT", "INTEGRA1: "},
      {"the accounting vouchers", "HOST/VOUCHERS.DAT", "GLIRR96: "},
      {"the operations file", "C/CAMBIO/DATA/ZUVOA02.DAT", "ZUVOA02"},
      {"the transaction numbers", "HOST/TRANSNUM.DAT", "HOST\\TRANSNUM.DAT"},
  };
  const Records before = stored_records();
  ASSERT_EQ(before.at("C:\\CAMBIO\\DATA\\ZUVOA02.DAT").size(), 1u) << "the first purchase";
  // In one store a file cannot be made unusable alone: the store is, once.
  const Case kStore[] = {{"the root's store", "recmgr.mdb", ""}};
  const std::span<const Case> cases =
      in_one_store() ? std::span<const Case>(kStore) : std::span<const Case>(kCases);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<ToolRun> failed = with_file_unusable(c.file, buy_words(1));
    if (!failed) GTEST_SKIP() << "no way to make a file unusable on this machine";
    EXPECT_EQ(failed->exit_code, 1) << failed->out << failed->err;
    EXPECT_EQ(failed->out, "") << "nothing reads as posted";
    if (in_one_store()) {
      // A store that cannot be written stops the command before the posting begins.
      EXPECT_NE(failed->err.find("cannot be"), std::string::npos) << failed->err;
    } else {
      EXPECT_NE(failed->err.find("cambio: purchase not posted: "), std::string::npos)
          << failed->err;
      EXPECT_TRUE(failed->err.find(c.said) != std::string::npos ||
                  (c.or_said != nullptr && failed->err.find(c.or_said) != std::string::npos))
          << failed->err;
      EXPECT_NE(failed->err.find("; nothing was stored"), std::string::npos) << failed->err;
    }
    EXPECT_EQ(differences(before, stored_records()), "") << "files the failed purchase changed";
  }
  const ToolRun next = cambio(buy_words(1));
  EXPECT_EQ(answered_transaction(next.out), "100002") << next.out << next.err;
  EXPECT_EQ(operations_on_file(), (std::map<std::string, int>{{"100001", 1}, {"100002", 1}}));
}

// Two processes posting on counter 1 and one on counter 2, all at once: every purchase is
// posted under a number no other took, on file once with its four ledger lines, and its answer
// names the vouchers that hold its number.
TEST_F(PostingTransactionTest, CountersPostingAtOnceNeverShareANumberAndNameTheirOwnVouchers) {
  constexpr int kEach = 10;
  const int kCounters[] = {1, 1, 2};
  std::vector<pid_t> children;
  std::vector<fs::path> results;
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  for (const int counter : kCounters) {
    results.push_back(elsewhere_.path() / ("posted-" + std::to_string(results.size())));
    const fs::path result = results.back();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(go[1]);
      char byte = 0;
      if (::read(go[0], &byte, 1) != 0) ::_exit(2);  // all start when the pipe closes
      {
        std::ofstream out(result);
        for (int n = 0; n < kEach; ++n) out << written(cambio(buy_words(counter)));
      }
      ::_exit(0);
    }
    children.push_back(child);
  }
  ::close(go[0]);
  ::close(go[1]);
  for (const pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  std::map<std::string, int> answered;
  std::multiset<std::string> named;
  for (std::size_t i = 0; i < results.size(); ++i) {
    std::istringstream lines(contents_of(results[i]));
    std::string line;
    int runs = 0;
    while (std::getline(lines, line)) {
      ++runs;
      const ToolRun run = read_back(line);
      SCOPED_TRACE(run.out + " " + run.err);
      EXPECT_EQ(run.exit_code, 0);
      const std::string transaction = answered_transaction(run.out);
      ASSERT_EQ(transaction.size(), 6u);
      EXPECT_EQ(transaction[0], static_cast<char>('0' + kCounters[i])) << "the counter's own";
      ++answered[transaction];
      expect_vouchers_of(transaction, run.out);
      for (const fs::path& voucher : named_vouchers(root_.path(), run.out)) {
        named.insert(voucher.filename().string());
      }
    }
    EXPECT_EQ(runs, kEach);
  }
  EXPECT_EQ(answered.size(), 3u * kEach) << "no number answered twice";
  std::multiset<std::string> spooled;
  for (const auto& entry : fs::directory_iterator(root_.path() / "HOST" / "SPOOL")) {
    if (entry.path().extension() == ".TXT") spooled.insert(entry.path().filename().string());
  }
  EXPECT_EQ(named, spooled) << "every voucher in the spool named once, by its own answer";
  EXPECT_EQ(operations_on_file(), answered) << "on file once each, as answered";
  std::map<std::string, int> four_each;
  for (const auto& [transaction, times] : answered) four_each[transaction] = 4;
  EXPECT_EQ(ledger_lines(), four_each);
}

// Two counters reversing one purchase at the same moment: one reversal is posted, the other is
// refused with nothing stored, and the ledger holds one reversal voucher.
TEST_F(PostingTransactionTest, TwoCountersReversingOnePurchaseAtOnceReverseItOnce) {
  ASSERT_EQ(answered_transaction(cambio(buy_words(1)).out), "100001");
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> children;
  for (const int counter : {1, 2}) {
    const fs::path result = elsewhere_.path() / ("reversal-" + std::to_string(counter));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(go[1]);
      char byte = 0;
      if (::read(go[0], &byte, 1) != 0) ::_exit(2);
      std::ofstream(result) << written(cambio({"reverse", "--date", "20261222", "--transaction",
                                               "100001", "--counter", std::to_string(counter)}));
      ::_exit(0);
    }
    children.push_back(child);
  }
  ::close(go[0]);
  ::close(go[1]);
  for (const pid_t child : children) ::waitpid(child, nullptr, 0);
  int posted = 0;
  for (const int counter : {1, 2}) {
    const ToolRun run =
        read_back(contents_of(elsewhere_.path() / ("reversal-" + std::to_string(counter))));
    if (run.exit_code == 0) {
      ++posted;
      continue;
    }
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_NE(run.err.find("is reversed already"), std::string::npos) << run.err;
  }
  EXPECT_EQ(posted, 1);
  const auto lines = ledger_lines();
  EXPECT_EQ(lines.size(), 2u) << "the purchase's voucher and one reversal's";
}

// A spool on a disk that is full: the purchase is posted, and the answer says that its voucher
// could not be written and how to print it again, with an exit code of its own; the spool keeps
// no empty or half-written voucher, and the reprint prints it once there is room.
TEST_F(PostingTransactionTest, AVoucherThatCannotBeWrittenIsSaidAfterThePostingCommitted) {
  const fs::path spool = root_.path() / "HOST" / "SPOOL";
  fs::create_directories(spool);
  const fs::path result = elsewhere_.path() / "result";
  const fs::path left = elsewhere_.path() / "left";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!cambio::testing::mount_private_tmpfs(spool.string(), "64k")) {
      ::_exit(cambio::testing::kNoPrivateMount);
    }
    // The spool's sequence file is there; the rest of the disk is taken.
    std::ofstream(spool / "SEQUENCE") << "000000\n";
    {
      std::ofstream filler(spool / "FILLER", std::ios::binary);
      const std::string block(4096, 'x');
      while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
      }
    }
    std::ofstream(result) << written(cambio(buy_words(1)));
    {
      std::ofstream names(left);
      for (const auto& entry : fs::directory_iterator(spool)) {
        names << entry.path().filename().string() << "\n";
      }
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no small disk of its own for this test";
  ASSERT_EQ(WEXITSTATUS(status), 0);

  const ToolRun run = read_back(contents_of(result));
  EXPECT_EQ(run.exit_code, 3) << run.out << run.err;
  EXPECT_EQ(run.out,
            "transaction 100001: purchase 100.00 USD at 3.74100 = 374.10 SOLES, no voucher");
  EXPECT_NE(run.err.find("cambio: transaction 100001 is posted; its voucher could not be "
                         "written: "),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("the disk is full"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("; print it again with `cambio reprint 0001 20261222 100001`"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(contents_of(left).find(".TXT"), std::string::npos)
      << "no voucher file is left in the spool:\n"
      << contents_of(left);
  EXPECT_EQ(operations_on_file(), (std::map<std::string, int>{{"100001", 1}}));

  // With room again, the reprint prints the voucher as the posting would have, wide and narrow;
  // from then on it is in the print journal, whole, like every other.
  const ToolRun printed = cambio({"reprint", "0001", "20261222", "100001"});
  EXPECT_EQ(printed.exit_code, 0) << printed.err;
  EXPECT_EQ(printed.out.rfind("printed to HOST\\SPOOL\\", 0), 0u) << printed.out;
  expect_vouchers_of("100001", printed.out);
  EXPECT_EQ(named_vouchers(root_.path(), printed.out).size(), 3u) << printed.out;
  const ToolRun again = cambio({"reprint", "0001", "20261222", "100001"});
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(again.out.rfind("reprinted to HOST\\SPOOL\\", 0), 0u) << again.out;
}

// A root whose counters were numbered from the ledger, before their numbers were kept: each
// counter goes on after the highest number the ledger holds for it that day.
TEST_F(PostingTransactionTest, ARootWithoutKeptNumbersGoesOnAfterTheLedger) {
  for (const int counter : {1, 1, 2}) ASSERT_EQ(cambio(buy_words(counter)).exit_code, 0);
  if (on_server()) {
    ASSERT_EQ(recmgr_remove_server_file("HOST\\TRANSNUM.DAT"), 0);
  } else {
    for (const char* name : {"TRANSNUM.DAT", "TRANSNUM.DAT-lock", "TRANSNUM.DAT-locks"}) {
      fs::remove(root_.path() / "HOST" / name);
    }
  }
  EXPECT_EQ(answered_transaction(cambio(buy_words(2)).out), "200002");
  EXPECT_EQ(answered_transaction(cambio(buy_words(1)).out), "100003");
  EXPECT_EQ(answered_transaction(cambio(buy_words(1)).out), "100004");
}

}  // namespace
