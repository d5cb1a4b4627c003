// What a teller and an auditor look at through the real `cambio` binary: the operations with
// their time, teller and a row for each reversal; each teller's till with the day's totals; the
// posting journal in words. Each on a branch made from docs/branch.example.toml, changed where
// a case needs it (opening floats, no journal).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/apps/example_branch_root.hpp"
#include "tests/support/temp_root.hpp"

namespace {

using cambio::testing::ToolRun;

// A case calls make_branch first, as nothing exists in the root before that. It then posts with
// exchange, through cambio at the fixture's time or cambio_at at another, and checks each answer
// with expect_posted before it reads a listing.
class TellerViewsTest : public cambio::testing::ExampleBranchRootTest {
 protected:
  // The branch is made by each case, from the example with its own changes.
  void SetUp() override {}

  // `cambio init` from docs/branch.example.toml with each (text, replacement) applied once.
  void make_branch(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::ifstream in(std::string(CAMBIO_SOURCE_DIR) + "/docs/branch.example.toml");
    std::string config((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The changes are applied in order, each to the result of the one before, and only the first
    // match is replaced. A text that is not found fails here, so an edit of the example cannot
    // leave a case testing an unchanged branch.
    for (const auto& [text, replacement] : changes) {
      const auto at = config.find(text);
      ASSERT_NE(at, std::string::npos) << text;
      config.replace(at, text.size(), replacement);
    }
    // The configuration is written outside the root because init refuses a folder that already
    // holds files.
    const std::string file = (elsewhere_.path() / "branch.toml").string();
    std::ofstream(file) << config;
    const ToolRun made = cambio({"init", root_.path().string(), "--config", file}, false);
    ASSERT_EQ(made.exit_code, 0) << made.out << made.err;
    // Rates are set for the fixture's day and for the dollar only, which is all that exchange
    // uses.
    ASSERT_EQ(cambio({"rates", "set", "USD", "--buy", "3.7410", "--sell", "3.7560"}).exit_code, 0);
  }

  // `cambio words...` in the root at another moment than the fixture's 10:00 of 20261222.
  ToolRun cambio_at(const std::string& clock, std::vector<std::string> words) {
    // The words are taken by value, so the options go in front of a copy. The clock is written as
    // date, time and hundredths: 2026122210300000 is 10:30:00.00 on 20261222.
    words.insert(words.begin(), {"--root", root_.path().string(), "--clock", clock});
    return cambio::testing::run_cambio(words);
  }

  // No rate is passed, so the day's rates apply: 3.7410 for a purchase and 3.7560 for a sale. The
  // counter is always named, as it decides both the number and the teller.
  static std::vector<std::string> exchange(const std::string& command, const std::string& amount,
                                           const std::string& customer, const std::string& document,
                                           int counter) {
    return {command,
            "--currency",
            "USD",
            "--amount",
            amount,
            "--customer",
            customer,
            "--document-type",
            "DNI",
            "--document",
            document,
            "--counter",
            std::to_string(counter)};
  }

  void expect_posted(const ToolRun& run, const std::string& transaction) {
    // The answer must begin with the number followed by a colon, so a number that merely starts
    // the same way does not pass.
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out.find("transaction " + transaction + ":"), 0u) << run.out;
  }

  cambio::testing::TempRoot elsewhere_;
};

TEST_F(TellerViewsTest, OperationsShowTimeTellerAndEachReversalAndKeepOneTeller) {
  make_branch({});
  expect_posted(cambio(exchange("buy", "100.00", "ANA PEREZ", "4711", 1)), "100001");
  expect_posted(cambio_at("2026122210300000", exchange("sell", "50.00", "LUIS GOMEZ", "4712", 2)),
                "200001");
  // Counter 2 reverses a purchase of counter 1: the number and the teller are those of the counter
  // that reverses, hence 200002 and CAJERO JOSÉ.
  expect_posted(
      cambio_at("2026122211153000", {"reverse", "--transaction", "100001", "--counter", "2"}),
      "200002");
  // The next day counter 1 numbers from 100001 again: the reversal of yesterday's sale is its
  // 100001 of 20261223, beside the purchase 100001 of 20261222.
  expect_posted(cambio_at("2026122309000000", {"reverse", "--date", "20261222", "--transaction",
                                               "200001", "--counter", "1"}),
                "100001");

  const std::string header =
      "date,transaction,type,currency,amount,rate,local,state,customer,time,teller,reverses\n";
  // The reversed purchase keeps its own time and teller; only its state tells that it was undone.
  // 100.00 at 3.7410 is 374.10.
  const std::string purchase =
      "20261222,100001,purchase,USD,100.00,3.74100,374.10,reversed,ANA PEREZ,10:00:00,"
      "CAJERA MARTA,\n";
  const std::string sale =
      "20261222,200001,sale,USD,50.00,3.75600,187.80,reversed,LUIS GOMEZ,10:30:00,CAJERO JOSÉ,\n";
  const std::string purchase_reversal =
      "20261222,200002,purchase reversal,USD,100.00,3.74100,374.10,in force,ANA PEREZ,11:15:30,"
      "CAJERO JOSÉ,100001\n";
  // No rates were set for 20261223, yet the reversal goes through and carries the rate and amount
  // of the sale it undoes: 50.00 at 3.75600 is 187.80.
  const std::string sale_reversal =
      "20261223,100001,sale reversal,USD,50.00,3.75600,187.80,in force,LUIS GOMEZ,09:00:00,"
      "CAJERA MARTA,200001\n";
  // Each expected listing is put together from the rows above in the order of date and number. A
  // teller can be given by counter, by user code or by name in either case, a customer by part of
  // the name, and two filters must both hold. Document 4711 also finds the reversal, though the
  // reverse command named no document.
  const struct {
    std::vector<std::string> filters;
    std::string expected;
  } kCases[] = {
      {{}, header + purchase + sale + purchase_reversal + sale_reversal},
      {{"--date", "20261223"}, header + sale_reversal},
      {{"--from", "20261222", "--to", "20261222"}, header + purchase + sale + purchase_reversal},
      {{"--transaction", "200002"}, header + purchase_reversal},
      {{"--teller", "1"}, header + purchase + sale_reversal},
      {{"--teller", "00000102"}, header + sale + purchase_reversal},
      {{"--teller", "cajero josé"}, header + sale + purchase_reversal},
      {{"--teller", "CAJERA MARTA", "--customer", "gomez"}, header + sale_reversal},
      {{"--document", "4711"}, header + purchase + purchase_reversal},
      {{"--currency", "EUR"}, header},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> words = {"operations", "--csv"};
    words.insert(words.end(), c.filters.begin(), c.filters.end());
    SCOPED_TRACE(::testing::PrintToString(words));
    const ToolRun listed = cambio(words);
    // A filter that matches nothing, like EUR here, is no error: the exit code stays 0 and the
    // header is printed alone.
    EXPECT_EQ(listed.exit_code, 0) << listed.err;
    EXPECT_EQ(listed.out, c.expected);
  }

  const ToolRun unknown = cambio({"operations", "--teller", "7"});
  EXPECT_EQ(unknown.exit_code, 2);
  // The whole message is compared, because it has to list each teller in the three forms the
  // filter accepts.
  EXPECT_EQ(unknown.err,
            "cambio: the branch has no teller '7': its tellers are 1 CAJERA MARTA (00000101), 2 "
            "CAJERO JOSÉ (00000102)\n");
  // One zero short of 00000101: a mistyped code is refused rather than matched to the nearest
  // teller, and not even a header is printed.
  const ToolRun slip = cambio({"operations", "--teller", "0000101"});
  EXPECT_EQ(slip.exit_code, 2);
  EXPECT_NE(slip.err.find("'0000101' is no teller"), std::string::npos) << slip.err;
  EXPECT_EQ(slip.out, "");
}

TEST_F(TellerViewsTest, TheTillShowsEachTellersCashAndTheDaysTotalsAndAReversalMovesItBack) {
  // The new line drops the euro, so no EUR row appears below, and the sums start from 20000.00
  // SOLES and 5000.00 USD at counter 1.
  make_branch({{"opening_float = { USD = \"5000.00\", EUR = \"3000.00\", local = \"50000.00\" }\n",
                "opening_float = { USD = \"5000.00\", local = \"20000.00\" }\n"}});
  expect_posted(cambio(exchange("buy", "100.00", "ANA PEREZ", "4711", 1)), "100001");
  expect_posted(cambio(exchange("sell", "40.00", "LUIS GOMEZ", "4712", 1)), "100002");
  expect_posted(cambio(exchange("buy", "200.00", "EVA DIAZ", "4713", 2)), "200001");

  const std::string header = "counter,teller,currency,opening,received,paid,net\n";
  ToolRun till = cambio({"till", "--csv"});
  EXPECT_EQ(till.exit_code, 0) << till.err;
  // The net is opening plus received minus paid: 20000.00 + 150.24 - 374.10 = 19776.14. Counter 2
  // has no float, so its opening stays blank and its net starts from zero, giving -748.20. The
  // last rows add up both tellers.
  EXPECT_EQ(till.out, header +
                          "1,CAJERA MARTA,SOLES,20000.00,150.24,374.10,19776.14\n"
                          "1,CAJERA MARTA,USD,5000.00,100.00,40.00,5060.00\n"
                          "2,CAJERO JOSÉ,SOLES,,0.00,748.20,-748.20\n"
                          "2,CAJERO JOSÉ,USD,,200.00,0.00,200.00\n"
                          ",all tellers,SOLES,20000.00,150.24,1122.30,19027.94\n"
                          ",all tellers,USD,5000.00,300.00,40.00,5260.00\n");

  // The reversal pays the dollars back and takes the soles in: the till is where the sale
  // alone would have left it.
  expect_posted(cambio({"reverse", "--transaction", "100001", "--counter", "1"}), "100003");
  // The reversal adds to the opposite side instead of reducing the first one: soles received grow
  // from 150.24 to 524.34 and dollars paid from 40.00 to 140.00, while the amounts of the purchase
  // itself stay.
  const std::string first_teller =
      "1,CAJERA MARTA,SOLES,20000.00,524.34,374.10,20150.24\n"
      "1,CAJERA MARTA,USD,5000.00,100.00,140.00,4960.00\n";
  for (const char* teller : {"1", "cajera marta", "00000101"}) {
    till = cambio({"till", "--teller", teller, "--csv"});
    EXPECT_EQ(till.exit_code, 0) << till.err;
    // With one teller chosen, the totals cover that teller alone and so repeat the two rows above
    // them.
    EXPECT_EQ(till.out, header + first_teller +
                            ",all tellers,SOLES,20000.00,524.34,374.10,20150.24\n"
                            ",all tellers,USD,5000.00,100.00,140.00,4960.00\n")
        << teller;
  }

  // A day without operations: the floats only.
  till = cambio({"till", "--date", "20261221", "--csv"});
  EXPECT_EQ(till.exit_code, 0) << till.err;
  // Counter 2 has neither a float nor a movement on this day, so it gets no row at all.
  EXPECT_EQ(till.out, header +
                          "1,CAJERA MARTA,SOLES,20000.00,0.00,0.00,20000.00\n"
                          "1,CAJERA MARTA,USD,5000.00,0.00,0.00,5000.00\n"
                          ",all tellers,SOLES,20000.00,0.00,0.00,20000.00\n"
                          ",all tellers,USD,5000.00,0.00,0.00,5000.00\n");
  const ToolRun json = cambio({"till", "--teller", "2", "--json"});
  // Amounts are written as JSON strings, and a missing float is an empty string, not a zero.
  EXPECT_NE(json.out.find("{\"counter\": \"2\", \"teller\": \"CAJERO JOSÉ\", \"currency\": "
                          "\"SOLES\", \"opening\": \"\", \"received\": \"0.00\", \"paid\": "
                          "\"748.20\", \"net\": \"-748.20\"}"),
            std::string::npos)
      << json.out;

  const ToolRun unknown = cambio({"till", "--teller", "PEDRO"});
  EXPECT_EQ(unknown.exit_code, 2);
  EXPECT_NE(unknown.err.find("the branch has no teller 'PEDRO': its tellers are 1 CAJERA MARTA"),
            std::string::npos)
      << unknown.err;
}

TEST_F(TellerViewsTest, TheJournalSaysInWordsWhatAPostingWrote) {
  make_branch({});
  expect_posted(cambio(exchange("buy", "100.00", "ANA PEREZ", "4711", 1)), "100001");
  const std::string header = "date,time,what,record,transaction,user,summary\n";
  // One purchase writes five records: the operation, a leg and a cash balance for the dollars, and
  // the same for the soles. The balances belong to no single transaction, so that column is empty.
  // Only summaries that contain a comma are put in quotes.
  const std::string entries =
      "20261222,10:00:00.00,inserted,operation (ZUVOA02),100001,00000101,\"purchase 100001 of "
      "100.00 USD at 3.74100 = 374.10 SOLES, in force\"\n"
      "20261222,10:00:00.00,inserted,movement leg (VANTA04),100001,00000101,purchase 100001: "
      "the teller receives 100.00 USD\n"
      "20261222,10:00:00.00,inserted,movement leg (VANTA04),100001,00000101,purchase 100001: "
      "the teller pays 374.10 SOLES\n"
      "20261222,10:00:00.00,inserted,cash balance (VANTA02),,00000101,\"USD at box 001 on "
      "20261222: received 100.00, paid 0.00\"\n"
      "20261222,10:00:00.00,inserted,cash balance (VANTA02),,00000101,\"SOLES at box 001 on "
      "20261222: received 0.00, paid 374.10\"\n";
  ToolRun journal = cambio({"journal", "--csv"});
  EXPECT_EQ(journal.exit_code, 0) << journal.err;
  // The full text is compared, so a posting that wrote one record more, or the same ones in
  // another order, would fail here.
  EXPECT_EQ(journal.out, header + entries);

  // The reversal marks the operation reversed: an update of its record, which holds its own
  // number; the reversal's legs hold the reversal's.
  expect_posted(cambio_at("2026122210153000", {"reverse", "--transaction", "100001"}), "100002");
  journal = cambio({"journal", "--transaction", "100001", "--csv"});
  EXPECT_EQ(journal.exit_code, 0) << journal.err;
  // The row is searched for rather than compared whole, because the entries of the purchase itself
  // carry the same number and are listed too.
  EXPECT_NE(journal.out.find(
                "\n20261222,10:15:30.00,updated,operation (ZUVOA02),100001,00000101,\"purchase "
                "100001 of 100.00 USD at 3.74100 = 374.10 SOLES, reversed\"\n"),
            std::string::npos)
      << journal.out;
  EXPECT_EQ(journal.out.find("VANTA02"), std::string::npos) << "a balance holds no transaction";
  journal = cambio({"journal", "--transaction", "100002", "--csv"});
  // Only the two legs carry the new number, with the directions of the purchase swapped: the
  // teller now pays the dollars and receives the soles.
  EXPECT_EQ(journal.out,
            header +
                "20261222,10:15:30.00,inserted,movement leg (VANTA04),100002,00000101,purchase "
                "reversal 100002: the teller pays 100.00 USD\n"
                "20261222,10:15:30.00,inserted,movement leg (VANTA04),100002,00000101,purchase "
                "reversal 100002: the teller receives 374.10 SOLES\n");
  // A day without postings lists the header alone, while a number that is not six digits is
  // refused with exit code 2.
  EXPECT_EQ(cambio({"journal", "--date", "20261221", "--csv"}).out, header);
  EXPECT_EQ(cambio({"journal", "--transaction", "1"}).exit_code, 2);
}

TEST_F(TellerViewsTest, ABranchWithoutAJournalListsNoneAndSaysSo) {
  make_branch({{"journal = true", "journal = false"}});
  // The posting goes through as usual, so the empty listing below comes from the setting and not
  // from a day without operations.
  expect_posted(cambio(exchange("buy", "100.00", "ANA PEREZ", "4711", 1)), "100001");
  const ToolRun journal = cambio({"journal", "--csv"});
  EXPECT_EQ(journal.exit_code, 0) << journal.err;
  // The listing stays valid CSV with its header, and the notice goes to the error output, so a
  // program reading the rows does not take it for data.
  EXPECT_EQ(journal.out, "date,time,what,record,transaction,user,summary\n");
  EXPECT_NE(journal.err.find("the branch keeps no posting journal (journal = false"),
            std::string::npos)
      << journal.err;
}

}  // namespace
