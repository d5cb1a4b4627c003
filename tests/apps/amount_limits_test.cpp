// Amounts whose value does not fit the books are refused before the posting, with the largest
// a posting holds named, and nothing is stored: the operations record and the ledger keep 13
// digits before the point, the rate 10, and a value with more would be stored cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/apps/example_branch_root.hpp"

namespace {

class AmountLimitsTest : public cambio::testing::ExampleBranchRootTest {};

TEST_F(AmountLimitsTest, AnAmountWhoseValueDoesNotFitIsRefusedAndNothingIsStored) {
  ASSERT_EQ(cambio({"rates", "set", "USD", "--buy", "3.7410", "--sell", "3.7560"}).exit_code, 0);
  const std::string before = cambio({"operations", "--csv"}).out;
  const struct {
    const char* kind;
    const char* amount;
    const char* rate;  // empty: the day's
    const char* reason;
  } kCases[] = {
      {"buy", "2500000001250.00", "4",
       "the amount 2,500,000,001,250.00 at 4 is 10,000,000,005,000.00 in local currency, more than "
       "a posting holds (at most 9,999,999,999,999.99)"},
      {"buy", "9999999999999.99", "",
       "the amount 9,999,999,999,999.99 at 3.74100 is 37,409,999,999,999.96 in local currency"},
      {"sell", "3000000000000.00", "", "is 11,268,000,000,000.00 in local currency"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.amount);
    std::vector<std::string> words = {c.kind,   "--currency", "USD", "--amount",
                                      c.amount, "--customer", "ANA", "--document-type",
                                      "DNI",    "--document", "4711"};
    if (*c.rate != '\0') words.insert(words.end(), {"--rate", c.rate});
    const cambio::testing::ToolRun run = cambio(words);
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("nothing was stored"), std::string::npos) << run.err;
  }
  EXPECT_EQ(cambio({"operations", "--csv"}).out, before) << "no operation stored";
  EXPECT_EQ(cambio({"ledger"}).out.find("100001"), std::string::npos) << "no ledger line";
}

}  // namespace
