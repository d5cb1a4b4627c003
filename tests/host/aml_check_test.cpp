// BIXUR03r: the local amount of an operation against the anti-money-laundering threshold of
// HOST\SETTINGS.CFG -- the default, a configured one, a bad one -- with the alert it writes to
// HOST\ALERTS.LOG, and an amount field that is no packed decimal.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "cambio/runtime.h"
#include "records/common_area.hpp"
#include "records/operation_context.hpp"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/temp_root.hpp"

// Every test drives BIXUR03R through the fixture and judges it by what it leaves behind: the error
// flag in the common area, the text on stderr and the files under HOST in a temporary root. The
// fixture fixes the clock, user, branch and transaction number, so whole log lines can be compared
// exactly. Tests call check with an amount, or put raw bytes in the context and call
// check_as_it_stands, which check itself ends in. Settings are written before the call that should
// see them, and the logs are read after it.
extern "C" int BIXUR03R(void* common, void* operation_context);

namespace {

namespace ca = cambio::records::common_area;
namespace oc = cambio::records::operation_context;

// Built from what SetUp puts in place: clock 2026122209300000 gives the date and time, user code
// 42 is padded to 00000042. Change one and the other must follow, or every expected log line
// fails.
const std::string kPrefix = "20261222 09300000 user=00000042 branch=0101 ";

class AmlCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt_set_clock("2026122209300000");
    cambio::fields::write(common_.record(), ca::user_code, 42);
    cambio::fields::write(common_.record(), ca::branch_code, "0101");
    cambio::fields::write(cambio::fields::Record(context_.data(), context_.size()),
                          cambio::fields::as_text(oc::transaction_number), "000123");
  }
  void TearDown() override { rt_clear_clock(); }

  // The error flag BIXUR03r leaves for a context amount; stderr in said_.
  char check(const char* amount) {
    // The parse result is dereferenced unchecked, so amount must be a valid decimal text.
    cambio::fields::write(cambio::fields::Record(context_.data(), context_.size()),
                          oc::context_amount, *cambio::fields::Decimal::parse(amount));
    return check_as_it_stands();
  }
  char check_as_it_stands() {
    // 9 is neither answer the tests expect, so a routine that left the flag alone could not pass
    // for one that set it.
    cambio::fields::write(common_.record(), ca::error_flag, "9");
    const std::string before = context_;
    ::testing::internal::CaptureStderr();
    BIXUR03R(common_.data(), context_.data());
    // Replaced on each call, so said_ holds the messages of the latest call only.
    said_ = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(context_, before) << "operation-context is read only";
    return common_.data()[ca::error_flag.offset];
  }

  // Replaces the whole file each time; binary mode keeps the \r\n and \n line ends exactly as the
  // test gives them.
  void write_settings(const std::string& text) {
    std::filesystem::create_directories(root_.path() / "HOST");
    std::ofstream(root_.path() / "HOST" / "SETTINGS.CFG", std::ios::binary) << text;
  }

  static std::string alert(const std::string& amount, const std::string& threshold) {
    return kPrefix + "transaction=000123 amount=" + amount + " threshold=" + threshold +
           " above the threshold: the operation is refused\n";
  }

  cambio::testing::TempRoot root_;
  cambio::testing::CommonAreaBuffer common_;
  std::string context_ = std::string(512, ' ');
  std::string said_;
};

// The first call finds no settings file and leaves a default one behind, which the later calls
// then read. The comparison is strict: 10000.00 passes and 10000.01, one cent more, is refused.
TEST_F(AmlCheckTest, TheDefaultThresholdRefusesWhatIsAboveIt) {
  EXPECT_EQ(check("9999.99"), '0');
  EXPECT_NE(said_.find("HOST\\SETTINGS.CFG was missing"), std::string::npos) << said_;
  const std::string settings = root_.read("HOST/SETTINGS.CFG");
  EXPECT_EQ(settings.substr(0, 2), "# ") << "a commented file an administrator can read";
  EXPECT_NE(settings.find("\naml-threshold = 10000.00\n"), std::string::npos) << settings;

  EXPECT_EQ(check("10000.00"), '0') << "at the threshold";
  EXPECT_EQ(check("0.00"), '0');
  EXPECT_EQ(root_.read("HOST/ALERTS.LOG"), "");
  EXPECT_EQ(check("10000.01"), '1');
  EXPECT_EQ(check("-25000.00"), '1') << "the size of the amount, whatever its sign";
  EXPECT_EQ(root_.read("HOST/ALERTS.LOG"),
            alert("10000.01", "10000.00") + alert("-25000.00", "10000.00"));
  EXPECT_EQ(said_, "");
  EXPECT_EQ(root_.read("HOST/ERRORS.LOG"), "");
}

TEST_F(AmlCheckTest, AConfiguredThresholdTakesEffectOnTheNextCall) {
  write_settings("# the branch's own\r\naml-threshold = 500\r\n");
  EXPECT_EQ(check("500.00"), '0');
  EXPECT_EQ(check("500.01"), '1');
  // The same setting in another form: capitals, a tab, extra spaces and a trailing comment.
  // 1000000.5 is taken as 1000000.50, so 1000000.51 is the first amount refused.
  write_settings("AML-THRESHOLD\t=  1000000.5   # for the head office\n");
  EXPECT_EQ(check("500.01"), '0');
  EXPECT_EQ(check("1000000.51"), '1');
  EXPECT_EQ(root_.read("HOST/ALERTS.LOG"),
            alert("500.01", "500.00") + alert("1000000.51", "1000000.50"));
  EXPECT_EQ(root_.read("HOST/ERRORS.LOG"), "");
}

TEST_F(AmlCheckTest, ABadSettingIsReportedOnceAndTheDefaultUsed) {
  write_settings("aml-threshold = 10,000.00\n");
  EXPECT_EQ(check("10000.01"), '1');
  const std::string problem =
      "HOST\\SETTINGS.CFG line 1: the aml-threshold '10,000.00' is not an amount of at most 13 "
      "digits and 2 decimals, not below zero; 10000.00 is used";
  EXPECT_EQ(said_, "cambio: " + problem + "\n");
  EXPECT_EQ(root_.read("HOST/ERRORS.LOG"), kPrefix + "routine=BIXUR03r " + problem + "\n");
  EXPECT_EQ(root_.read("HOST/ALERTS.LOG"), alert("10000.01", "10000.00"));

  // 9000.00 passing shows that the default still holds although this call reports nothing.
  EXPECT_EQ(check("9000.00"), '0');
  EXPECT_EQ(said_, "") << "the same file is not reported again";
  write_settings("\naml-threshold = -5\n");
  EXPECT_EQ(check("9000.00"), '0');
  EXPECT_NE(said_.find("line 2: the aml-threshold '-5' is not an amount"), std::string::npos)
      << said_;
  const std::string log = root_.read("HOST/ERRORS.LOG");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
}

TEST_F(AmlCheckTest, ASettingsFileThatCannotBeReadLeavesTheDefaultInForce) {
  // A directory under the file's name cannot be read as a file, whatever rights the user running
  // the test has.
  std::filesystem::create_directories(root_.path() / "HOST" / "SETTINGS.CFG");
  EXPECT_EQ(check("10000.00"), '0');
  EXPECT_EQ(said_,
            "cambio: HOST\\SETTINGS.CFG cannot be read: it is not a plain file; every setting "
            "takes its default\n");
  EXPECT_EQ(check("10000.01"), '1');
  EXPECT_EQ(said_, "") << "reported once";
  EXPECT_EQ(root_.read("HOST/ALERTS.LOG"), alert("10000.01", "10000.00"));
  const std::string log = root_.read("HOST/ERRORS.LOG");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

TEST_F(AmlCheckTest, AnAmountThatIsNoPackedDecimalIsRefused) {
  const struct {
    const char* what;
    // The explicit length of 8 is needed because the bytes begin with zeros, at which a plain
    // literal would end. The last half-byte is the sign: C in the first case, but 1 in the second
    // and 0 in the spaces, neither of which is a sign.
    std::string bytes;
    const char* shown;
  } kCases[] = {
      {"a digit above 9", std::string("\x00\x00\x00\x00\x00\x1A\x00\x0C", 8),
       "00 00 00 00 00 1A 00 0C"},
      {"no sign", std::string("\x00\x00\x00\x00\x00\x10\x00\x01", 8), "00 00 00 00 00 10 00 01"},
      {"spaces", std::string(8, ' '), "20 20 20 20 20 20 20 20"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    context_.replace(oc::context_amount.offset, 8, c.bytes);
    // Leaves one line to compare in each case; removing a file that is not there yet is no error.
    std::filesystem::remove(root_.path() / "HOST" / "ERRORS.LOG");
    EXPECT_EQ(check_as_it_stands(), '1');
    EXPECT_EQ(root_.read("HOST/ERRORS.LOG"),
              kPrefix +
                  "routine=BIXUR03r the context amount of transaction 000123 is no packed "
                  "decimal (bytes " +
                  c.shown + "); the operation is refused\n");
  }
  // An amount that cannot be read is refused through the error log alone, with no alert.
  EXPECT_EQ(root_.read("HOST/ALERTS.LOG"), "");
}

}  // namespace
