// GLIRA15, the host's currency table: currencies inserted by branch and code, a currency's name
// read by its key as the position report reads it (open mode "00r", the caller's work area
// passed along and never touched), a missing currency answered with the record as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cambio/runtime.h"
#include "tests/host/file_records.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/temp_root.hpp"

extern "C" int GLIRA15(void* common, void* operation, void* record, void* work_area, void* status,
                       void* key_number, void* open_mode);

namespace {

namespace rm = cambio::testing::recmgr;

// A currency of the table: branch, code, name, symbol, spaces after.
std::string currency(const std::string& branch, const std::string& code, const std::string& name,
                     const std::string& symbol) {
  std::string record(64, ' ');
  record.replace(0, 4, branch);
  record.replace(4, 3, code);
  record.replace(7, name.size(), name);
  record.replace(27, symbol.size(), symbol);
  return record;
}

// The caller's work area: a pattern the routine may not change.
std::string work_pattern() {
  std::string area(80, ' ');
  for (std::size_t i = 0; i < area.size(); ++i) area[i] = static_cast<char>(0xA0 + i % 32);
  return area;
}

class CurrencyTableTest : public ::testing::Test {
 protected:
  ~CurrencyTableTest() override { rt_cancel("GLIRA15"); }

  struct Answer {
    std::string status;
    std::string record;
  };

  Answer call(const char* operation, std::string record, const char* open_mode = "000") {
    char op[6], status[8] = "???????", key[] = "0000", mode[4];
    std::memcpy(op, operation, 6);
    std::memcpy(mode, open_mode, 4);
    std::string work = work_pattern();
    GLIRA15(common_.data(), op, record.data(), work.data(), status, key, mode);
    EXPECT_EQ(work, work_pattern()) << "the work area is the caller's";
    EXPECT_STREQ(op, operation);
    EXPECT_STREQ(key, "0000");
    EXPECT_STREQ(mode, open_mode);
    return {status, record};
  }

  cambio::testing::TempRoot root_;
  cambio::testing::CommonAreaBuffer common_;
};

TEST_F(CurrencyTableTest, ACurrencyIsReadByBranchAndCodeAsTheReportAsksForItsName) {
  const std::string dollar = currency("0101", "840", "DOLAR ESTADOUNIDENSE", "USD");
  const std::string euro = currency("0101", "978", "EURO", "EUR");
  const std::string other_branch = currency("0202", "840", "DOLAR", "US$");
  EXPECT_EQ(call("00002", dollar).status, "0000000");
  EXPECT_EQ(call("00002", euro).status, "0000000");
  EXPECT_EQ(call("00002", other_branch).status, "0000000");
  EXPECT_EQ(call("00002", currency("0101", "978", "EURO OTRA VEZ", "EU")).status, "0000005")
      << "one currency per branch and code";

  // The report fills in branch and code, the code and 17 spaces as the name, and reads.
  std::string asked = currency("0101", "978", "978", "");
  asked.replace(30, 34, std::string(34, 'Q'));
  const Answer found = call("00005", asked, "00r");
  EXPECT_EQ(found.status, "0000000");
  EXPECT_EQ(found.record, euro) << "the whole record comes back";
  EXPECT_EQ(call("00005", currency("0202", "840", "840", ""), "00r").record, other_branch);

  std::string missing = currency("0101", "392", "392", "");
  missing.replace(30, 34, std::string(34, 'Z'));
  const Answer not_found = call("00005", missing, "00r");
  EXPECT_EQ(not_found.status, "0000004");
  EXPECT_EQ(not_found.record, missing) << "the caller's record as it was: the name stays the code";

  EXPECT_EQ(call("00003", currency("0101", "840", "DOLAR", "USD")).status, "0000001")
      << "names are given when a currency is added";
  EXPECT_EQ(call("00001", std::string(64, ' ')).status, "0000000");

  const rm::Layout layout{64, 1024, 0, {{{1, 7, 0}}}, '\0'};
  EXPECT_EQ(cambio::testing::specification_of("HOST\\CURRENCY.DAT"),
            cambio::testing::specification_image(layout));
  EXPECT_EQ(cambio::testing::records_of("HOST\\CURRENCY.DAT", layout),
            (std::vector<std::string>{dollar, euro, other_branch}))
      << "in key order, the update refused";
}

TEST_F(CurrencyTableTest, AReadBeforeAnyCurrencyFindsAnEmptyTable) {
  std::string asked = currency("0101", "840", "840", "");
  const Answer read = call("00005", asked, "00r");
  EXPECT_EQ(read.status, "0000004");
  EXPECT_EQ(read.record, asked);
  EXPECT_EQ(call("00001", asked).status, "0000000");
  EXPECT_TRUE(
      cambio::testing::records_of("HOST\\CURRENCY.DAT", {64, 1024, 0, {{{1, 7, 0}}}}).empty())
      << "the table is made empty";
}

}  // namespace
