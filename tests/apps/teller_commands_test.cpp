// A day at a counter through the real `cambio` binary: a branch made from its configuration,
// the day's rates, two purchases, a sale, a reversal, the operations as a teller reads them, and
// the input a teller can get wrong refused with its reason and nothing stored.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/apps/example_branch_root.hpp"
#include "tests/apps/tool_run.hpp"
#include "tests/support/temp_root.hpp"

namespace {

using cambio::testing::ToolRun;

// The spool files an answer names ("voucher HOST\SPOOL\A" or "vouchers HOST\SPOOL\A, ..."), as
// paths below the root.
std::vector<std::filesystem::path> named_vouchers(const std::filesystem::path& root,
                                                  const std::string& answer) {
  // The answer is searched as plain text, so one voucher or several separated by commas are both
  // found; an answer that names none gives an empty list, which expect_vouchers_of treats as a
  // failure.
  std::vector<std::filesystem::path> named;
  for (auto at = answer.find("HOST\\SPOOL\\"); at != std::string::npos;
       at = answer.find("HOST\\SPOOL\\", at + 1)) {
    // A name ends at a comma, a blank or a line end. When the name closes the answer there is no
    // such character, and substr then simply takes everything up to the end of the string.
    const auto end = answer.find_first_of(", \n", at);
    named.push_back(root / "HOST" / "SPOOL" / answer.substr(at + 11, end - at - 11));
  }
  return named;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as empty, so
// a voucher that was named but never written fails the search for its number.
std::string contents_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TellerCommandsTest : public cambio::testing::ExampleBranchRootTest {
 protected:
  // Only the standard output is returned, so a listing that failed shows up as a difference in the
  // text compared. The cases use it to prove what a command stored or left alone.
  std::string operations_csv() { return cambio({"operations", "--csv"}).out; }

  // The answer names the vouchers of its own transaction: the wide one shows the number as
  // 100,001, the narrow copies as 100001 after the box.
  void expect_vouchers_of(const std::string& transaction, const std::string& answer) {
    const auto named = named_vouchers(root_.path(), answer);
    // Without this check an answer naming no voucher would pass, as the loop below would have
    // nothing to look at.
    EXPECT_FALSE(named.empty()) << answer;
    for (const auto& voucher : named) {
      const std::string text = contents_of(voucher);
      // The file name tells the two layouts apart, and each writes the number its own way: for
      // 100001 the text looked for is "100,001" in a wide voucher and "-100001" in a narrow one.
      // The split after three digits relies on numbers of six digits.
      const bool wide = voucher.filename().string().find("-0138-") != std::string::npos;
      const std::string shown =
          wide ? transaction.substr(0, 3) + "," + transaction.substr(3) : "-" + transaction;
      EXPECT_NE(text.find(shown), std::string::npos) << voucher << " holds\n" << text;
    }
  }
};

// The steps depend on their order, as each counter numbers its own transactions: counter 1 gives
// 100001 to 100003 and counter 2 gives 200001. A posting added in between shifts the numbers
// expected after it.
TEST_F(TellerCommandsTest, ADayAtTheCounter) {
  // The rates come first and are asserted, because the postings below need an open day for their
  // currency and would otherwise fail for an unrelated reason.
  ASSERT_EQ(cambio({"rates", "set", "USD", "--buy", "3.7410", "--sell", "3.7560"}).exit_code, 0);
  // The euro is given by its numeric code and with two decimals; the listing below must show it as
  // EUR, with the rate filled up to five decimals.
  ASSERT_EQ(cambio({"rates", "set", "978", "--buy", "4.01", "--sell", "4.10"}).exit_code, 0);
  const ToolRun rates = cambio({"rates", "show", "--csv"});
  EXPECT_EQ(rates.out,
            "date,currency,iso,buy,sell\n20261222,840,USD,3.74100,3.75600\n"
            "20261222,978,EUR,4.01000,4.10000\n");

  const ToolRun first = cambio({"buy", "--currency", "USD", "--amount", "1000.00", "--customer",
                                "ANA PÉREZ", "--document-type", "DNI", "--document", "12345678"});
  EXPECT_EQ(first.exit_code, 0) << first.err;
  // Comparing the position with 0 demands that the answer begins with this text. The rest of the
  // voucher's file name is left open.
  EXPECT_EQ(first.out.find("transaction 100001: purchase 1,000.00 USD at 3.74100 = 3,741.00 SOLES, "
                           "vouchers HOST\\SPOOL\\CAJA0001-"),
            0u)
      << first.out;
  expect_vouchers_of("100001", first.out);
  // The currency in lower case and a rate agreed with the customer are both accepted: 250.00 at
  // 3.75 gives 937.50, where the day's 3.7410 would give 935.25.
  const ToolRun second =
      cambio({"buy", "--currency", "usd", "--amount", "250.00", "--rate", "3.75", "--customer",
              "EVA DIAZ", "--document-type", "PA", "--document", "X99"});
  EXPECT_EQ(second.exit_code, 0) << second.err;
  // A sale takes the day's selling rate, so 200.00 at 4.10 is 820.00. Counter 2 starts its own
  // series at 200001.
  const ToolRun sale =
      cambio({"sell", "--currency", "EUR", "--amount", "200.00", "--customer", "LUIS GOMEZ",
              "--document-type", "CE", "--document", "77", "--counter", "2"});
  EXPECT_EQ(sale.exit_code, 0) << sale.err;
  EXPECT_NE(sale.out.find("transaction 200001: sale 200.00 EUR at 4.10000 = 820.00 SOLES"),
            std::string::npos)
      << sale.out;
  expect_vouchers_of("200001", sale.out);
  // The reversal is a transaction of its own and takes counter 1's next number, 100003. The
  // purchase keeps its row and only its state changes.
  const ToolRun reversal = cambio({"reverse", "--date", "20261222", "--transaction", "100001"});
  EXPECT_EQ(reversal.exit_code, 0) << reversal.err;
  EXPECT_NE(reversal.out.find("transaction 100003: reversal of the purchase 1,000.00 USD"),
            std::string::npos)
      << reversal.out;
  expect_vouchers_of("100003", reversal.out);

  // Rows come by date and number, not by the order of posting: 200001 was posted before 100003 but
  // stands after it. Only the reversal fills the last column, with the number it reverses.
  EXPECT_EQ(operations_csv(),
            "date,transaction,type,currency,amount,rate,local,state,customer,time,teller,reverses\n"
            "20261222,100001,purchase,USD,1000.00,3.74100,3741.00,reversed,ANA PÉREZ,10:00:00,"
            "CAJERA MARTA,\n"
            "20261222,100002,purchase,USD,250.00,3.75000,937.50,in force,EVA DIAZ,10:00:00,"
            "CAJERA MARTA,\n"
            "20261222,100003,purchase reversal,USD,1000.00,3.74100,3741.00,in force,ANA PÉREZ,"
            "10:00:00,CAJERA MARTA,100001\n"
            "20261222,200001,sale,EUR,200.00,4.10000,820.00,in force,LUIS GOMEZ,10:00:00,"
            "CAJERO JOSÉ,\n")
      << "the accented name comes back as it was typed";
  const ToolRun json = cambio({"operations", "--currency", "EUR", "--json"});
  EXPECT_NE(json.out.find("\"customer\": \"LUIS GOMEZ\""), std::string::npos) << json.out;
  EXPECT_EQ(json.out.find("EVA DIAZ"), std::string::npos) << "only the euro's operations";

  // The day's report, then the root backed up and restored elsewhere, the same on both.
  const ToolRun report = cambio({"report", "position", "--from", "20261222", "--to", "20261222"});
  EXPECT_EQ(report.exit_code, 0) << report.err;
  EXPECT_NE(report.out.find("LUIS GOMEZ"), std::string::npos) << report.out;
  EXPECT_NE(report.out.find("EVA DIAZ"), std::string::npos) << report.out;
  // The backup and the restored copy live in a folder of their own, apart from the root being
  // saved.
  cambio::testing::TempRoot elsewhere;
  const std::string backup = (elsewhere.path() / "backup").string();
  const ToolRun saved = cambio({"backup", "--quiet", backup});
  ASSERT_EQ(saved.exit_code, 0) << saved.err;
  const std::string restored_root = (elsewhere.path() / "restored").string();
  // The folder is made before the restore so that the storage settings can be put into it first.
  std::filesystem::create_directories(restored_root);
  if (std::filesystem::exists(root_.path() / "recmgr.toml")) {
    // A root on a server gets a schema of its own for the copy; one in one store keeps its
    // layout.
    std::ifstream in(root_.path() / "recmgr.toml");
    std::string settings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto at = settings.find("schema = \"");
    // The 10 characters skipped are those of the text searched for, so the letter lands just
    // inside the opening quote: a schema "abc" becomes "rabc". Without it both roots would use the
    // same schema on the server.
    if (at != std::string::npos) settings.insert(at + 10, "r");
    // The stream is a temporary, closed at the end of this statement, so the settings are complete
    // on disk before the restore reads them.
    std::ofstream(std::filesystem::path(restored_root) / "recmgr.toml") << settings;
  }
  const ToolRun put_back =
      cambio::testing::run_cambio({"--root", restored_root, "restore", backup});
  ASSERT_EQ(put_back.exit_code, 0) << put_back.err;
  EXPECT_EQ(cambio::testing::run_cambio({"--root", restored_root, "operations", "--csv"}).out,
            operations_csv());
  // This run is given no --clock, so it has to name the day; the branch's own run below takes
  // 20261222 from the fixture's clock.
  EXPECT_EQ(cambio::testing::run_cambio(
                {"--root", restored_root, "ledger", "--date", "20261222", "--csv"})
                .out,
            cambio({"ledger", "--csv"}).out);
}

// Input a teller can get wrong: each refused with its reason, nothing posted.
TEST_F(TellerCommandsTest, WrongInputIsRefusedWithItsReasonAndPostsNothing) {
  ASSERT_EQ(cambio({"rates", "set", "USD", "--buy", "3.7410", "--sell", "3.7560"}).exit_code, 0);
  // Taken after the rates are set and before the first refusal, so any row added by a case shows
  // as a difference at the end.
  const std::string before = operations_csv();
  // The reason is a part of the error text, not the whole message, so its wording around that part
  // may change freely.
  struct Case {
    std::vector<std::string> words;
    int exit_code;
    std::string reason;
  };
  // The base holds all a purchase needs except currency and amount, so each case built on it adds
  // those two and is wrong in one point only.
  const std::vector<std::string> buy = {"buy", "--customer", "X", "--document-type",
                                        "DNI", "--document", "1"};
  auto with = [&](std::vector<std::string> extra, const std::vector<std::string>& base) {
    std::vector<std::string> words = base;
    words.insert(words.end(), extra.begin(), extra.end());
    return words;
  };
  // Exit code 2 goes with a missing option, a transaction number that is not six digits and an
  // impossible date such as 20261399, whose month is 13. The other refusals, of amounts, rates,
  // names or an operation that does not exist, end with 1.
  const std::vector<Case> cases = {
      {with({"--currency", "JPY", "--amount", "10.00"}, buy), 1, "changes no currency 'JPY'"},
      {with({"--currency", "USD", "--amount", "10.001"}, buy), 1, "more than 2 decimals"},
      {with({"--currency", "USD", "--amount", "-5"}, buy), 1, "not an amount such as 1000.50"},
      {with({"--currency", "USD", "--amount", "0.00"}, buy), 1, "not above zero"},
      {with({"--currency", "USD", "--amount", "12345678901234.00"}, buy), 1, "more than 13 digits"},
      {with({"--currency", "USD", "--amount", "5000.00"}, buy), 1,
       "above the money-laundering threshold"},
      {with({"--currency", "USD", "--amount", "1.00", "--rate", "abc"}, buy), 1,
       "not an amount such as 3.75600"},
      {with({"--currency", "USD", "--amount", "1.00", "--counter", "7"}, buy), 1,
       "has no counter 7"},
      {{"buy", "--currency", "USD", "--amount", "1.00", "--customer",
        "A NAME MUCH LONGER THAN THIRTY CHARACTERS", "--document-type", "DNI", "--document", "1"},
       1,
       "longer than its 30 characters"},
      {{"buy", "--currency", "USD", "--amount", "1.00", "--customer", "X\xF0\x9F\x98\x80",
        "--document-type", "DNI", "--document", "1"},
       1,
       "code page cannot hold"},
      {{"buy", "--currency", "USD", "--amount", "1.00", "--customer", "X", "--document-type",
        "LICENCIA", "--document", "1"},
       1,
       "document type 'LICENCIA'"},
      {{"buy", "--currency", "USD", "--amount", "1.00"}, 2, "buy needs --customer"},
      {{"reverse", "--date", "20261222", "--transaction", "123456"},
       1,
       "no operation 123456 of 20261222"},
      {{"reverse", "--date", "20261222", "--transaction", "1"}, 2, "six digits"},
      {{"rates", "set", "USD", "--buy", "3.1234567", "--sell", "3"}, 1, "more than 5 decimals"},
      {{"rates", "show", "--date", "20261399"}, 2, "no date"},
  };
  for (const Case& c : cases) {
    const ToolRun run = cambio(c.words);
    std::string line;
    for (const auto& w : c.words) line += w + " ";
    // The trace puts the command line beside a failure, since all cases share the same two checks.
    SCOPED_TRACE(line);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.out << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  }
  // One comparison after the loop covers all the cases together; the trace of a single case is
  // gone by then.
  EXPECT_EQ(operations_csv(), before) << "nothing was posted";
  // Unlike JPY above, the euro is a currency the branch changes, but no rates were set for it
  // today, so the reason differs.
  const ToolRun no_day = cambio({"buy", "--currency", "EUR", "--amount", "1.00", "--customer", "X",
                                 "--document-type", "DNI", "--document", "1"});
  EXPECT_EQ(no_day.exit_code, 1);
  EXPECT_NE(no_day.err.find("is not opened for EUR"), std::string::npos) << no_day.err;
}

// A posting of the automatic day-end close writes its accounting lines but no movement and no
// cash balance; closing the day leaves its position report as a PDF below the root.
TEST_F(TellerCommandsTest, TheDayEndClosePostsNoCashAndClosingTheDayPrintsItsReport) {
  ASSERT_EQ(cambio({"rates", "set", "USD", "--buy", "3.7410", "--sell", "3.7560"}).exit_code, 0);
  ASSERT_EQ(cambio({"buy", "--currency", "USD", "--amount", "100.00", "--customer", "ANA",
                    "--document-type", "DNI", "--document", "1"})
                .exit_code,
            0);
  // Read after an ordinary purchase, so that the comparison is made against balances that already
  // hold cash.
  const std::string balances = cambio({"balances", "--csv"}).out;
  const ToolRun day_end =
      cambio({"buy", "--currency", "USD", "--amount", "50.00", "--customer", "CIERRE",
              "--document-type", "DNI", "--document", "2", "--day-end"});
  EXPECT_EQ(day_end.exit_code, 0) << day_end.err;
  EXPECT_EQ(cambio({"balances", "--csv"}).out, balances) << "no cash moved";
  const std::string ledger = cambio({"ledger", "--csv"}).out;
  std::size_t lines = 0;
  // The line break before the number ties it to the start of a row, so the same digits elsewhere
  // in a row are not counted. The header takes the first line, so no row is missed.
  for (std::size_t at = ledger.find("\n100002,"); at != std::string::npos;
       at = ledger.find("\n100002,", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 4u) << ledger;

  const ToolRun closed = cambio({"day", "close"});
  EXPECT_EQ(closed.exit_code, 0) << closed.err;
  const auto pdf = root_.path() / "HOST" / "REPORTS" / "POSITION-20261222.PDF";
  // The checks below read the file, so the case stops here if it is not there.
  ASSERT_TRUE(std::filesystem::exists(pdf)) << closed.out;
  std::ifstream in(pdf, std::ios::binary);
  // A PDF begins with these five characters. A shorter file leaves NUL bytes in the buffer and
  // fails the comparison.
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
}

// A rates file cut short is reported as what it is, never taken for a day whose rates are not
// set; nothing is posted.
TEST_F(TellerCommandsTest, ACutRatesFileIsReportedAndNothingIsPosted) {
  const std::string settings = root_.read("recmgr.toml");
  // With the data on a server there is no local file to cut, so the case is skipped before it
  // changes anything.
  if (settings.find("postgresql") != std::string::npos) {
    GTEST_SKIP() << "the files of this run are on a server";
  }
  // The day is opened properly before the cut, so the damage is the only thing that can stop the
  // purchase.
  ASSERT_EQ(cambio({"rates", "set", "USD", "--buy", "3.7410", "--sell", "3.7560"}).exit_code, 0);
  const bool one_store = settings.find("one-store") != std::string::npos;
  if (!one_store) {
    std::filesystem::resize_file(root_.path() / "HOST" / "DAYRATES.DAT", 5000);
  } else {
    // In one store, a cut store leaves the whole root unread: nothing is posted, and every
    // command says so.
    std::filesystem::resize_file(root_.path() / "recmgr.mdb", 5 * 4096);
  }
  const ToolRun shown = cambio({"rates", "show"});
  EXPECT_EQ(shown.exit_code, 1);
  EXPECT_NE(shown.err.find("cannot be"), std::string::npos) << shown.err;
  const ToolRun bought = cambio({"buy", "--currency", "USD", "--amount", "10.00", "--customer", "X",
                                 "--document-type", "CI", "--document", "1"});
  EXPECT_EQ(bought.exit_code, 1);
  // The cut store also stops the operations from being listed, so the check for an empty listing
  // further down cannot be made and the case ends here.
  if (one_store) {
    EXPECT_NE(bought.err.find("cannot be"), std::string::npos) << bought.err;
    EXPECT_EQ(cambio({"operations", "--csv"}).exit_code, 1);
    return;
  }
  EXPECT_NE(bought.err.find("cannot be read from HOST\\DAYRATES.DAT"), std::string::npos)
      << bought.err;
  // Only the rates file was cut, so the operations can still be read; the header alone shows that
  // the refused purchase left no row.
  EXPECT_EQ(
      operations_csv(),
      "date,transaction,type,currency,amount,rate,local,state,customer,time,teller,reverses\n");
}

TEST_F(TellerCommandsTest, ABranchIsMadeOnlyFromASoundConfigurationInAnEmptyFolder) {
  // The fixture has already made a branch in this folder, so a second init with a sound
  // configuration must be refused because of the files alone.
  const ToolRun again = cambio({"init", root_.path().string(), "--config",
                                std::string(CAMBIO_SOURCE_DIR) + "/docs/branch.example.toml"},
                               false);
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_NE(again.err.find("holds files already"), std::string::npos) << again.err;

  cambio::testing::TempRoot other;
  const std::filesystem::path config = other.path() / "bad.toml";
  std::ofstream(config) << "[institution]\nname = \"B\"\nruc = \"1\"\n[branch]\ncode = \"12\"\n";
  const ToolRun bad =
      cambio({"init", (other.path() / "root").string(), "--config", config.string()}, false);
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_NE(bad.err.find("bad.toml line 5: 'code' must be 4 digits"), std::string::npos) << bad.err;
  // The configuration is checked before the folder is created, so a refused init leaves nothing to
  // clear away.
  EXPECT_FALSE(std::filesystem::exists(other.path() / "root")) << "nothing is made";

  // The branch refused a second init above still answers, with its own configuration and the
  // accent in the teller's name intact.
  const ToolRun shown = cambio({"config", "show"});
  EXPECT_EQ(shown.exit_code, 0);
  EXPECT_NE(shown.out.find("teller = \"CAJERO JOSÉ\""), std::string::npos) << shown.out;
}

}  // namespace
