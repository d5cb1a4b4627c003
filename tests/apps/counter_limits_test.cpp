// The counter's limits through the real binary, on the example branch: counter 1 opens its till
// with 5,000.00 USD, 3,000.00 EUR and 50,000.00 local; counter 2 has no opening float; a typed
// rate may be 5% from the day's; the third purchase of a day by one document between 90% of the
// money-laundering threshold and the threshold is a possible structuring. Every refusal names
// its limit and stores nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/apps/example_branch_root.hpp"

namespace {

class CounterLimitsTest : public cambio::testing::ExampleBranchRootTest {
 protected:
  void SetUp() override {
    ExampleBranchRootTest::SetUp();
    ASSERT_EQ(cambio({"rates", "set", "USD", "--buy", "3.7410", "--sell", "3.7560"}).exit_code, 0);
  }

  cambio::testing::ToolRun exchange(const std::string& kind, const std::string& amount,
                                    std::vector<std::string> more = {},
                                    const std::string& document = "4711") {
    std::vector<std::string> words = {kind,   "--currency", "USD",   "--amount",
                                      amount, "--customer", "ANA",   "--document-type",
                                      "DNI",  "--document", document};
    words.insert(words.end(), more.begin(), more.end());
    return cambio(words);
  }

  void set_threshold(const std::string& amount) {
    std::ofstream(root_.path() / "HOST" / "SETTINGS.CFG") << "aml-threshold = " << amount << "\n";
  }

  std::string alerts() {
    std::ifstream in(root_.path() / "HOST" / "ALERTS.LOG");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string operations() { return cambio({"operations", "--csv"}).out; }
};

TEST_F(CounterLimitsTest, ARateTooFarFromTheDaysIsRefusedWithTheSpreadNamed) {
  const struct {
    const char* kind;
    const char* rate;
    const char* refusal;  // empty: posted
  } kCases[] = {
      {"buy", "3.92", ""},  // 4.78% above the buying rate
      {"buy", "3.93",
       "the rate 3.93000 is 5.05% from the day's buying rate 3.74100 of USD, and "
       "the branch allows 5% (rate_spread_percent in branch.toml)"},
      {"buy", "37410", "is 999900.00% from the day's buying rate"},
      {"sell", "3.57", ""},  // 4.95% below the selling rate
      {"sell", "3.56", "the rate 3.56000 is 5.21% from the day's selling rate 3.75600 of USD"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.kind) + " at " + c.rate);
    const std::string before = operations();
    const cambio::testing::ToolRun run = exchange(c.kind, "10.00", {"--rate", c.rate});
    if (*c.refusal == '\0') {
      EXPECT_EQ(run.exit_code, 0) << run.err;
      continue;
    }
    EXPECT_EQ(run.exit_code, 1) << run.out;
    EXPECT_NE(run.err.find(c.refusal), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("nothing was stored"), std::string::npos) << run.err;
    EXPECT_EQ(operations(), before);
  }
}

TEST_F(CounterLimitsTest, APaymentBeyondTheTillIsRefusedUntilTheTillHoldsIt) {
  set_threshold("1000000.00");
  // Counter 1: 50,000.00 local and 5,000.00 USD to begin with.
  const struct {
    const char* kind;
    const char* amount;
    const char* refusal;  // empty: posted
  } kCases[] = {
      {"buy", "13400.00",
       "the purchase pays out 50,129.40 SOLES, and CAJERA MARTA's till holds 50,000.00 SOLES "
       "(opening float 50,000.00, received 0.00, paid 0.00)"},
      {"sell", "4000.00", ""},
      {"sell", "1000.01",
       "the sale pays out 1,000.01 USD, and CAJERA MARTA's till holds 1,000.00 USD (opening "
       "float 5,000.00, received 0.00, paid 4,000.00)"},
      {"sell", "1000.00", ""},  // the till's last dollar
      {"buy", "100.00", ""},    // 100 USD come in
      {"sell", "100.00", ""},
      {"sell", "0.01", "the sale pays out 0.01 USD, and CAJERA MARTA's till holds 0.00 USD"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.amount);
    const std::string before = operations();
    const cambio::testing::ToolRun run = exchange(c.kind, c.amount);
    if (*c.refusal == '\0') {
      EXPECT_EQ(run.exit_code, 0) << run.err;
      continue;
    }
    EXPECT_EQ(run.exit_code, 1) << run.out;
    EXPECT_NE(run.err.find(c.refusal), std::string::npos) << run.err;
    EXPECT_EQ(operations(), before);
  }
  // A reversal of a sale (the first, 100001) brings its dollars back into the till.
  ASSERT_EQ(cambio({"reverse", "--transaction", "100001"}).exit_code, 0);
  EXPECT_EQ(exchange("sell", "4000.00").exit_code, 0);
  // Counter 2 has no opening float: its payments are not held to a till.
  EXPECT_EQ(exchange("sell", "9000.00", {"--counter", "2"}).exit_code, 0);
}

TEST_F(CounterLimitsTest, TheThirdPurchaseJustUnderTheThresholdByOneDocumentRaisesTheAlert) {
  // Threshold 10,000.00: a purchase of 9,000.00 to 10,000.00 local is just under it. Counter 2,
  // whose till is not held, so that only structuring refuses.
  const std::vector<std::string> counter_2 = {"--counter", "2"};
  // Documents before and after this one in the file's order of documents.
  ASSERT_EQ(exchange("buy", "2500.00", counter_2, "0001").exit_code, 0);  // 200001
  ASSERT_EQ(exchange("buy", "2500.00", counter_2).exit_code, 0);          // 9,352.50: 200002
  ASSERT_EQ(exchange("buy", "1000.00", counter_2).exit_code, 0);  // far under it: not counted
  ASSERT_EQ(exchange("buy", "2600.00", counter_2).exit_code, 0);  // 9,726.60: 200004
  ASSERT_EQ(exchange("buy", "2500.00", counter_2, "9999").exit_code, 0);  // another document
  const std::string before = operations();
  const cambio::testing::ToolRun third = exchange("buy", "2450.00", counter_2);  // 9,165.45
  EXPECT_EQ(third.exit_code, 1) << third.out;
  EXPECT_NE(third.err.find("this is purchase 3 today by document CI 4711 just under the "
                           "money-laundering threshold of 10,000.00 (transactions "
                           "200002,200004): a possible structuring; the alert is in "
                           "HOST\\ALERTS.LOG"),
            std::string::npos)
      << third.err;
  EXPECT_EQ(operations(), before);
  EXPECT_NE(alerts().find("user=00000102 branch=0001 document=CI 4711 amount=9165.45 "
                          "threshold=10000.00 earlier=200002,200004 purchase 3 of the day just "
                          "under the threshold by one document (structuring): the operation is "
                          "refused"),
            std::string::npos)
      << alerts();
  // A reversed purchase no longer counts.
  ASSERT_EQ(cambio({"reverse", "--transaction", "200004", "--counter", "2"}).exit_code, 0);
  EXPECT_EQ(exchange("buy", "2450.00", counter_2).exit_code, 0);
}

}  // namespace

namespace {

std::string example_branch() {
  std::ifstream in(std::string(CAMBIO_SOURCE_DIR) + "/docs/branch.example.toml");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(CounterLimitsTest, ALimitThatCannotBeUsedIsRefusedWhereItIsWritten) {
  const struct {
    const char* from;
    const char* to;
    const char* refusal;
  } kCases[] = {
      {"USD = \"5000.00\"", "GBP = \"5000.00\"",
       "counter 1's opening_float names 'GBP', which is neither a currency of the branch nor "
       "\"local\""},
      {"USD = \"5000.00\"", "USD = \"5000.00\", 840 = \"1.00\"",
       "counter 1's opening_float names currency 840 twice"},
      {"USD = \"5000.00\"", "USD = \"-5.00\"", "'USD' must be an amount"},
      {"structuring_share = \"90\"", "structuring_share = \"120\"",
       "'structuring_share' is a percent, at most 100"},
      {"rate_spread_percent = \"5\"", "rate_spread_percent = \"five\"",
       "'rate_spread_percent' must be an amount"},
      {"structuring_count = 3", "structuring_count = -1",
       "'structuring_count' must be a whole number from 0 to 99"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.to);
    std::string text = example_branch();
    ASSERT_NE(text.find(c.from), std::string::npos);
    text.replace(text.find(c.from), std::string(c.from).size(), c.to);
    cambio::testing::TempRoot other;
    const std::filesystem::path config = other.path() / "branch.toml";
    std::ofstream(config) << text;
    const cambio::testing::ToolRun made =
        cambio({"init", (other.path() / "root").string(), "--config", config.string()}, false);
    EXPECT_EQ(made.exit_code, 1);
    EXPECT_NE(made.err.find(c.refusal), std::string::npos) << made.err;
    EXPECT_FALSE(std::filesystem::exists(other.path() / "root")) << "nothing is made";
  }
}

}  // namespace
