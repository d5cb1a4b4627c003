// The operations a teller or an auditor looks for: by transaction, by a text of the customer's
// name (any case), by document number; each filter alone and together.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/apps/example_branch_root.hpp"

namespace {

class OperationsFiltersTest : public cambio::testing::ExampleBranchRootTest {};

TEST_F(OperationsFiltersTest, EachFilterKeepsTheOperationsItNames) {
  ASSERT_EQ(cambio({"rates", "set", "USD", "--buy", "3.7410", "--sell", "3.7560"}).exit_code, 0);
  // Two of the three purchases share a customer but differ in document, so the name filter must
  // keep two rows, the document filter one, and both together just the row that meets both.
  for (const auto& [customer, document] : std::vector<std::pair<const char*, const char*>>{
           {"ANA PEREZ", "4711"}, {"LUIS GOMEZ", "4712"}, {"ANA PEREZ", "4713"}}) {
    ASSERT_EQ(cambio({"buy", "--currency", "USD", "--amount", "100.00", "--customer", customer,
                      "--document-type", "DNI", "--document", document})
                  .exit_code,
              0);
  }
  const std::string header =
      "date,transaction,type,currency,amount,rate,local,state,customer,time,teller,reverses\n";
  // A pattern with two `{}` marks: the first completes the transaction number, so `02` gives
  // 100002, and the second takes the customer. The local amount is 100.00 at the buy rate of
  // 3.7410, which is 374.10.
  const std::string row =
      "20261222,1000{},purchase,USD,100.00,3.74100,374.10,in force,{},10:00:00,CAJERA MARTA,\n";
  // The number has to go in before the name, because each `find` stops at the leftmost mark still
  // there.
  auto line = [&](const char* n, const char* name) {
    std::string out = row;
    out.replace(out.find("{}"), 2, n);
    out.replace(out.find("{}"), 2, name);
    return out;
  };
  const struct {
    std::vector<std::string> filters;
    std::string expected;
  } kCases[] = {
      {{"--transaction", "100002"}, header + line("02", "LUIS GOMEZ")},
      {{"--customer", "perez"}, header + line("01", "ANA PEREZ") + line("03", "ANA PEREZ")},
      {{"--document", "4713"}, header + line("03", "ANA PEREZ")},
      {{"--customer", "PEREZ", "--document", "4711"}, header + line("01", "ANA PEREZ")},
      {{"--customer", "NADIE"}, header},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.filters[0] + " " + c.filters[1]);
    std::vector<std::string> words = {"operations", "--csv"};
    words.insert(words.end(), c.filters.begin(), c.filters.end());
    const cambio::testing::ToolRun listed = cambio(words);
    EXPECT_EQ(listed.exit_code, 0) << listed.err;
    EXPECT_EQ(listed.out, c.expected);
  }
  // A two-digit number is refused with exit code 2, while a name nobody has is a valid search that
  // ends with 0 and the header alone.
  const cambio::testing::ToolRun refused = cambio({"operations", "--transaction", "12"});
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_NE(refused.err.find("'12' is no transaction"), std::string::npos) << refused.err;
}

}  // namespace
