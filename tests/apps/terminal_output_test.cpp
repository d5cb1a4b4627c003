// Output that cannot be turned against its reader: a listing's cell that a spreadsheet would take
// for a formula is written as text, and text from outside -- a customer's name, a path, a
// manifest's entry, a code page's C1 control -- reaches the terminal with its controls escaped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "apps/cambio/teller/listing.hpp"
#include "tests/apps/example_branch_root.hpp"
#include "tests/apps/tool_run.hpp"

namespace {

namespace fs = std::filesystem;
using cambio::app::ListFormat;
using cambio::app::print_rows;
using cambio::testing::ToolRun;

std::string printed(const std::string& cell, ListFormat format) {
  ::testing::internal::CaptureStdout();
  print_rows({"cell"}, {{cell}}, format);
  return ::testing::internal::GetCapturedStdout();
}

// Each cell as the three forms of a listing write it.
TEST(ListingCellsTest, FormulasAreWrittenAsTextAndControlsNeverReachTheTerminal) {
  const struct {
    std::string cell;
    std::string text, csv, json;  // the row's line of each form
  } kCases[] = {
      {"=HYPERLINK(\"http://e.vl\",\"X\")", "=HYPERLINK(\"http://e.vl\",\"X\")",
       "\"'=HYPERLINK(\"\"http://e.vl\"\",\"\"X\"\")\"",
       "{\"cell\": \"=HYPERLINK(\\\"http://e.vl\\\",\\\"X\\\")\"}"},
      {"+1+2", "+1+2", "\"'+1+2\"", "{\"cell\": \"+1+2\"}"},
      {"-2+3", "-2+3", "\"'-2+3\"", "{\"cell\": \"-2+3\"}"},
      {"-.5", "-.5", "\"'-.5\"", "{\"cell\": \"-.5\"}"},
      {"@SUM(A1)", "@SUM(A1)", "\"'@SUM(A1)\"", "{\"cell\": \"@SUM(A1)\"}"},
      {"\t=1", "\\x09=1", "\"'\\x09=1\"", "{\"cell\": \"\\u0009=1\"}"},
      {"\r=1", "\\x0d=1", "\"'\\x0d=1\"", "{\"cell\": \"\\u000d=1\"}"},
      // A plain number cannot be a formula: a till's net stays a number.
      {"-748.20", "-748.20", "-748.20", "{\"cell\": \"-748.20\"}"},
      {"-5", "-5", "-5", "{\"cell\": \"-5\"}"},
      {"A=B", "A=B", "A=B", "{\"cell\": \"A=B\"}"},
      {"A,B", "A,B", "\"A,B\"", "{\"cell\": \"A,B\"}"},
      {"\x1b]0;owned\x07\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J",
       "{\"cell\": \"\\u001b]0;owned\\u0007\\u001b[2J\"}"},
      {"\xc2\x9b"
       "31mRED",
       "\\xc2\\x9b31mRED", "\\xc2\\x9b31mRED", "{\"cell\": \"\\u009b31mRED\"}"},
      {"ANA P\xc3\x89REZ", "ANA PÉREZ", "ANA PÉREZ", "{\"cell\": \"ANA PÉREZ\"}"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(printed(c.cell, ListFormat::text), "cell\n" + c.text + "\n") << c.text;
    EXPECT_EQ(printed(c.cell, ListFormat::csv), "cell\n" + c.csv + "\n") << c.text;
    EXPECT_EQ(printed(c.cell, ListFormat::json), "[\n  " + c.json + "\n]\n") << c.text;
  }
}

class TerminalOutputTest : public cambio::testing::ExampleBranchRootTest {
 protected:
  void open_the_day() {
    ASSERT_EQ(cambio({"rates", "set", "USD", "--buy", "3.7410", "--sell", "3.7560"}).exit_code, 0);
  }
  ToolRun post(const std::string& kind, const std::string& amount, const std::string& customer,
               const std::string& counter = "1",
               const std::map<std::string, std::string>& environment = {}) {
    return cambio::testing::run_cambio(
        command_line({"--counter", counter, kind, "--currency", "USD", "--amount", amount,
                      "--customer", customer, "--document-type", "DNI", "--document", "4711"}),
        environment);
  }
};

TEST_F(TerminalOutputTest, ACustomerNamedAsAFormulaIsTextInTheOperationsCsv) {
  open_the_day();
  ASSERT_EQ(post("buy", "100.00", "=HYPERLINK(\"http://e.vl\",\"X\")").exit_code, 0);
  ASSERT_EQ(post("sell", "50.00", "@SUM(1+1)*cmd|'/C calc'!A0", "2").exit_code, 0);
  EXPECT_EQ(cambio({"operations", "--csv"}).out,
            "date,transaction,type,currency,amount,rate,local,state,customer,time,teller,"
            "reverses\n"
            "20261222,100001,purchase,USD,100.00,3.74100,374.10,in force,"
            "\"'=HYPERLINK(\"\"http://e.vl\"\",\"\"X\"\")\",10:00:00,CAJERA MARTA,\n"
            "20261222,200001,sale,USD,50.00,3.75600,187.80,in force,"
            "\"'@SUM(1+1)*cmd|'/C calc'!A0\",10:00:00,CAJERO JOSÉ,\n");
  // The net of a till that paid out more than it had is a number a spreadsheet sums.
  const std::string till = cambio({"till", "--teller", "2", "--csv"}).out;
  EXPECT_NE(till.find("\n2,CAJERO JOSÉ,USD,,0.00,50.00,-50.00\n"), std::string::npos) << till;
}

// 0x9B is ø in code page 850 and the C1 control CSI in ISO-8859-1: read with the latter, the
// name shows the character that stands for no character, in every form of the listing.
TEST_F(TerminalOutputTest, AC1ControlOfTheCodePageNeverReachesTheListing) {
  open_the_day();
  ASSERT_EQ(post("buy", "100.00", "\xc3\xb8[2J").exit_code, 0);
  const std::map<std::string, std::string> latin1 = {{"CAMBIO_HOST_CODE_PAGE", "ISO-8859-1"}};
  const ToolRun text = cambio::testing::run_cambio(command_line({"operations"}), latin1);
  const ToolRun csv = cambio::testing::run_cambio(command_line({"operations", "--csv"}), latin1);
  const ToolRun json = cambio::testing::run_cambio(command_line({"operations", "--json"}), latin1);
  EXPECT_EQ(text.out.substr(text.out.find('\n') + 1),
            "20261222  100001       purchase  USD       100.00  3.74100  374.10  in force  "
            "\xef\xbf\xbd[2J      10:00:00  CAJERA MARTA\n");
  EXPECT_EQ(csv.out.substr(csv.out.find('\n') + 1),
            "20261222,100001,purchase,USD,100.00,3.74100,374.10,in force,\xef\xbf\xbd[2J,10:00:00,"
            "CAJERA MARTA,\n");
  EXPECT_NE(json.out.find("\"customer\": \"\xef\xbf\xbd[2J\""), std::string::npos) << json.out;
  for (const ToolRun* run : {&text, &csv, &json}) {
    EXPECT_EQ(run->out.find("\xc2\x9b"), std::string::npos);
    EXPECT_EQ(run->err, "");
  }
  // Nor may an operator's text bring one in.
  const ToolRun refused = post("buy", "10.00",
                               "\xc2\x9b"
                               "2J",
                               "1", latin1);
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err,
            "cambio: the customer's name holds '\\xc2\\x9b', which the host's code page cannot "
            "hold\n");
}

// Paths, names and a backup's manifest entries in error messages: ESC, BEL, NUL and a C1 CSI
// come out escaped, the message whole around them.
TEST_F(TerminalOutputTest, ErrorMessagesShowOutsideTextWithItsControlsEscaped) {
  const fs::path backup = root_.path().parent_path() / (root_.path().filename().string() + "-bk");
  fs::create_directory(backup);
  std::ofstream(backup / "MANIFEST")
      << "cambio backup 1\nplain-file 3 00000000 0644 HOST/%1B]0;owned%07%00.CFG\n";
  const fs::path odd_root = root_.path() / "x\x1b[2J";
  fs::create_directory(odd_root);
  const std::string root = root_.path().string();
  const struct {
    std::vector<std::string> words;
    bool cambio_files;
    int exit_code;
    std::string err;
  } kCases[] = {
      {{"merge", "C:\\\x1b[2J\x07.DAT"},
       false,
       2,
       "cambio merge: C:\\\\x1b[2J\\x07.DAT is no host path below the data root (44 characters at "
       "most)\n"},
      {{"operations", "--currency",
        "\xc2\x9b"
        "31m"},
       false,
       1,
       "cambio: the branch changes no currency '\\xc2\\x9b31m'\n"},
      {{"restore", backup.string()},
       false,
       1,
       "cambio: " + backup.string() +
           "/MANIFEST: damaged: line 2: the plain file 'HOST/\\x1b]0;owned\\x07\\x00.CFG' cannot "
           "be restored: it holds a NUL byte; nothing restored, the root is as it was\n"},
      {{"stat", "C:\\DATA\\\x1b]0;owned\x07.DAT"},
       true,
       2,
       "cambio-files: C:\\DATA\\\\x1b]0;owned\\x07.DAT: invalid file name (status 11): the path "
       "holds a NUL byte or another control character\n"},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> words = {"--root", root};
    words.insert(words.end(), c.words.begin(), c.words.end());
    const ToolRun run = c.cambio_files ? cambio::testing::run_cambio_files(words)
                                       : cambio::testing::run_cambio(words);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.err;
    EXPECT_EQ(run.err, c.err);
  }
  const ToolRun elsewhere = cambio::testing::run_cambio({"--root", odd_root.string(), "spool"});
  EXPECT_EQ(elsewhere.exit_code, 1);
  EXPECT_EQ(elsewhere.err.substr(0, elsewhere.err.find(" is not a cambio root")),
            "cambio: " + root + "/x\\x1b[2J");
  fs::remove_all(backup);
}

}  // namespace
