// A closed day takes no posting until it is opened again, so its position report stays true;
// closing an empty day says so; every change is logged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/apps/example_branch_root.hpp"

namespace {

class DayCloseTest : public cambio::testing::ExampleBranchRootTest {
 protected:
  cambio::testing::ToolRun buy() {
    return cambio({"buy", "--currency", "USD", "--amount", "100.00", "--customer", "ANA",
                   "--document-type", "DNI", "--document", "4711"});
  }
};

TEST_F(DayCloseTest, AClosedDayTakesNoPostingUntilItIsOpenedAgain) {
  ASSERT_EQ(cambio({"rates", "set", "USD", "--buy", "3.7410", "--sell", "3.7560"}).exit_code, 0);
  const cambio::testing::ToolRun empty = cambio({"day", "close"});
  EXPECT_EQ(empty.exit_code, 0) << empty.err;
  EXPECT_NE(empty.out.find("the day 20261222 had no operations; it is closed"), std::string::npos)
      << empty.out;

  const std::string refusal =
      "the day 20261222 is closed: nothing is posted for it until it is "
      "opened again (cambio day reopen --date 20261222)";
  cambio::testing::ToolRun refused = buy();
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find(refusal), std::string::npos) << refused.err;
  EXPECT_EQ(
      cambio({"operations", "--csv"}).out,
      "date,transaction,type,currency,amount,rate,local,state,customer,time,teller,reverses\n");

  ASSERT_EQ(cambio({"day", "reopen"}).exit_code, 0);
  ASSERT_EQ(buy().exit_code, 0);
  const cambio::testing::ToolRun closed = cambio({"day", "close"});
  EXPECT_EQ(closed.exit_code, 0) << closed.err;
  EXPECT_NE(closed.out.find("the day 20261222 is closed: its position report is"),
            std::string::npos)
      << closed.out;

  // Closed again: no second close, no reversal of its operation (the report left it in).
  EXPECT_EQ(cambio({"day", "close"}).exit_code, 1);
  refused = cambio({"reverse", "--date", "20261222", "--transaction", "100001"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find(refusal), std::string::npos) << refused.err;
  EXPECT_EQ(cambio({"day", "reopen", "--date", "20261221"}).exit_code, 1) << "never closed";

  const std::string log = root_.read("HOST/DAYS.LOG");
  EXPECT_NE(log.find("day=20261222 closed\n"), std::string::npos) << log;
  EXPECT_NE(log.find("day=20261222 opened again\n"), std::string::npos) << log;
}

}  // namespace
