// What the books hold after a day's postings through the real binary, where a rule or the
// branch's set-up once made them wrong: a reversal's cash, a layout-2 branch's accounts.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/apps/example_branch_root.hpp"

namespace {

class BooksRulesTest : public cambio::testing::ExampleBranchRootTest {
 protected:
  void open_the_day() {
    ASSERT_EQ(cambio({"rates", "set", "USD", "--buy", "3.7410", "--sell", "3.7560"}).exit_code, 0);
  }
  cambio::testing::ToolRun post(const char* kind) {
    return cambio({kind, "--currency", "USD", "--amount", "1000.00", "--customer", "ANA",
                   "--document-type", "DNI", "--document", "4711"});
  }
};

// A purchase or a sale and its reversal leave the teller's cash as it was: received and paid
// alike in both currencies.
TEST_F(BooksRulesTest, AReversalTakesItsOperationsCashBackOut) {
  open_the_day();
  ASSERT_EQ(post("buy").exit_code, 0);
  ASSERT_EQ(cambio({"reverse", "--date", "20261222", "--transaction", "100001"}).exit_code, 0);
  ASSERT_EQ(post("sell").exit_code, 0);
  ASSERT_EQ(cambio({"reverse", "--date", "20261222", "--transaction", "100003"}).exit_code, 0);
  EXPECT_EQ(cambio({"balances", "--csv"}).out,
            "date,user,box,currency,received,paid\n"
            "20261222,00000101,001,local,7497.00,7497.00\n"
            "20261222,00000101,001,USD,2000.00,2000.00\n");
}

// A buying rate above the selling rate is refused with both named; equal rates are taken.
TEST_F(BooksRulesTest, ABuyingRateAboveTheSellingRateIsRefused) {
  const cambio::testing::ToolRun refused =
      cambio({"rates", "set", "USD", "--buy", "3.7560", "--sell", "3.7410"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err,
            "cambio: the buying rate 3.7560 is above the selling rate 3.7410: the branch buys at "
            "the lower one\n");
  EXPECT_EQ(cambio({"rates", "set", "USD", "--buy", "3.7500", "--sell", "3.7500"}).exit_code, 0);
}

// A branch that posts with account layout 2 posts to the accounts its configuration names, as
// one on layout 1 does.
class LayoutTwoBranchTest : public BooksRulesTest {
 protected:
  void SetUp() override {
    std::ifstream example(std::string(CAMBIO_SOURCE_DIR) + "/docs/branch.example.toml");
    std::stringstream text;
    text << example.rdbuf();
    std::string config = text.str();
    const std::string layout_one = "accounting_layout = \"01\"";
    const auto at = config.find(layout_one);
    ASSERT_NE(at, std::string::npos);
    config.replace(at, layout_one.size(), "accounting_layout = \"11\"");
    // Beside the root: a root that holds anything but its storage settings is not made.
    config_ = root_.path().string() + "-layout-2.toml";
    std::ofstream(config_) << config;
    const cambio::testing::ToolRun made =
        cambio({"init", root_.path().string(), "--config", config_}, false);
    ASSERT_EQ(made.exit_code, 0) << made.out << made.err;
  }
  void TearDown() override { std::remove(config_.c_str()); }
  std::string config_;
};

TEST_F(LayoutTwoBranchTest, PostsToTheAccountsTheBranchConfigured) {
  open_the_day();
  ASSERT_EQ(post("buy").exit_code, 0);
  const std::string ledger = cambio({"ledger"}).out;
  EXPECT_NE(ledger.find("112840"), std::string::npos) << ledger;
  EXPECT_EQ(ledger.find("112101"), std::string::npos) << "no default account: " << ledger;
}

}  // namespace
