// `cambio spool` and `cambio reprint`: the documents the printer routine spooled, listed and
// shown in UTF-8, and a voucher printed again from the print journal as a new spool file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cambio/runtime.h"
#include "tests/apps/tool_run.hpp"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/temp_root.hpp"

extern "C" {
// Puts documents into a temporary root by calling the two routines declared here directly, then
// runs the command-line tool on that root and compares its output and exit code exactly. The
// fixture's print goes through FENDRALOCK into the spool, its journal through VANTA87 into the
// print journal, and both pass the same common area. The routines run at 10:30 and the tool at
// 11:00, so the time in a spool file's name tells which of them made it.
int FENDRALOCK(void* common, void* print_request);
int VANTA87(void* common, void* operation, void* record, void* status, void* key_number,
            void* open_mode);
}

namespace {

using cambio::testing::ToolRun;

class PrintingCommandTest : public ::testing::Test {
 protected:
  // The root is made before a routine is called. The station at offset 11 is the CAJA0001 that
  // begins the names of the spool files; the business date goes to offset 98.
  PrintingCommandTest() {
    cambio::testing::make_cambio_root(root_.path().string());
    rt_set_clock("2026122210300000");
    std::memcpy(common_.data() + 11, "CAJA0001", 8);
    std::memcpy(common_.data() + 98, "20261222", 8);
  }
  // Takes back the fixed time, which would otherwise stay set for the tests that follow in the
  // same process.
  ~PrintingCommandTest() override { rt_clear_clock(); }

  ToolRun cambio(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{"--root", root_.path().string(), "--clock", "2026122211000000"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return cambio::testing::run_cambio(words);
  }

  // One document through the printer routine, as the module prints it.
  void print(const std::string& document, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) call("01", document, line);
    call("98", document, "");
    rt_cancel("Fendralock");
  }

  void call(const std::string& function, const std::string& document, const std::string& line) {
    // The buffer keeps its 748 bytes because each replace puts in as many as it takes out. The
    // line starts at 200 and the function at 500, so a line has room for 300 bytes before the
    // function would overwrite its end.
    std::string request(748, ' ');
    request.replace(200, line.size(), line);
    request.replace(500, 2, function);
    request.replace(502, 4, document);
    FENDRALOCK(common_.data(), request.data());
  }

  // The journal's lines of one voucher of transaction 000123.
  void journal(const std::string& layout, const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string record(567, ' ');
      record.replace(0, 4, "0101");
      record.replace(4, 8, "20261222");
      record.replace(34, 8, "00000123");
      const std::string counter = std::to_string(i);
      record.replace(58, 8, std::string(8 - counter.size(), '0') + counter);
      record.replace(101, 2, layout);
      record.replace(211, 4, layout == "NT" ? "0138" : "0038");
      record.replace(215, lines[i].size(), lines[i]);
      // These are writable arrays, made anew for each line, because the routine takes plain
      // pointers to them. The status starts as seven question marks, so the seven zeros expected
      // afterwards must come from the call.
      char op[] = "00002", status[8] = "???????", key[] = "0000", mode[] = "000";
      VANTA87(common_.data(), op, record.data(), status, key, mode);
      ASSERT_STREQ(status, "0000000");
    }
    rt_cancel("VANTA87");
  }

  cambio::testing::TempRoot root_;
  cambio::testing::CommonAreaBuffer common_;
};

const std::string kHeader = "file                                         lines  document\n";

TEST_F(PrintingCommandTest, TheSpoolIsListedAndAFileShownInUtf8) {
  ToolRun run = cambio({"spool"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, kHeader + "0 spool files in HOST\\SPOOL\\\n");

  // A hex escape in a literal runs on for as long as hex digits follow. Here a space or the letter
  // O ends it; a letter from A to F straight after the escape would be taken into it.
  print("0138", {"\xDA\xC4\xC4\xBF", "\xB3 A\xA5O \xB3", "\xC0\xC4\xC4\xD9"});
  print("0038", {"NARROW"});
  run = cambio({"spool"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The list goes by name and not by time of printing: 0038 was printed second but sorts before
  // 0138.
  EXPECT_EQ(run.out, kHeader +
                         "CAJA0001-20261222-10300000-0038-000002.TXT       1  0038\n"
                         "CAJA0001-20261222-10300000-0138-000001.TXT       3  0138\n"
                         "2 spool files in HOST\\SPOOL\\\n");

  // The bare name, the same in lower case and the name with its directory all lead to the same
  // file.
  for (const char* name :
       {"CAJA0001-20261222-10300000-0138-000001.TXT", "caja0001-20261222-10300000-0138-000001.txt",
        "HOST\\SPOOL\\CAJA0001-20261222-10300000-0138-000001.TXT"}) {
    run = cambio({"spool", "show", name});
    EXPECT_EQ(run.exit_code, 0) << name << run.err;
    EXPECT_EQ(run.out, "┌──┐\n│ AÑO │\n└──┘\n") << name;
  }
}

TEST_F(PrintingCommandTest, ANameOutsideTheSpoolShowsNothing) {
  print("0138", {"LINE"});
  const struct {
    const char* name;
    // The first name has the right form but no file, and gets its own message. The other three are
    // refused as names, '..' among them although it has no separator.
    const char* said;
  } kCases[] = {
      {"CAJA0001-20261222-10300000-0138-000009.TXT",
       "cambio: there is no spool file HOST\\SPOOL\\CAJA0001-20261222-10300000-0138-000009.TXT\n"},
      {"..\\FILELOC.CFG", "cambio: '..\\FILELOC.CFG' is not the name of a file in HOST\\SPOOL\\\n"},
      {"../../etc/passwd",
       "cambio: '../../etc/passwd' is not the name of a file in HOST\\SPOOL\\\n"},
      {"..", "cambio: '..' is not the name of a file in HOST\\SPOOL\\\n"},
  };
  for (const auto& c : kCases) {
    const ToolRun run = cambio({"spool", "show", c.name});
    EXPECT_EQ(run.exit_code, 1) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_EQ(run.err, c.said);
  }
}

// Both layouts are stored for the same transaction, so the line counts show that they are kept
// apart: 3 lines for the wide voucher and 2 for the narrow one, not 5.
TEST_F(PrintingCommandTest, AReprintIsTheJournalsLinesAsANewSpoolFile) {
  journal("NT", {"COPIA", "COMPRA DE DIVISAS \xA5", "\xC4\xC4\xC4"});
  journal("TI", {"COPIA", "NARROW"});
  // The number may be given without leading zeros: 123 finds what was stored as 00000123, just as
  // 000123 does below.
  ToolRun run = cambio({"reprint", "0101", "20261222", "123"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out,
            "reprinted to HOST\\SPOOL\\REPRINT-20261222-11000000-0138-000001.TXT, 3 lines\n"
            "COPIA\nCOMPRA DE DIVISAS Ñ\n───\n");
  // The tool prints the voucher in UTF-8, but the file must keep the single bytes, such as A5 for
  // Ñ.
  EXPECT_EQ(root_.read("HOST/SPOOL/REPRINT-20261222-11000000-0138-000001.TXT"),
            "COPIA\nCOMPRA DE DIVISAS \xA5\n\xC4\xC4\xC4\n")
      << "the host's bytes in the spool";

  // The clock stands still between the two runs, so the running number goes on to 000002 for the
  // second file.
  run = cambio({"reprint", "0101", "20261222", "000123", "--narrow"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out,
            "reprinted to HOST\\SPOOL\\REPRINT-20261222-11000000-0038-000002.TXT, 2 lines\n"
            "COPIA\nNARROW\n");
  EXPECT_EQ(cambio({"spool"}).out, kHeader +
                                       "REPRINT-20261222-11000000-0038-000002.TXT        2  0038\n"
                                       "REPRINT-20261222-11000000-0138-000001.TXT        3  0138\n"
                                       "2 spool files in HOST\\SPOOL\\\n");

  // The message shows the number filled up to six digits and says wide, since --narrow was not
  // given.
  run = cambio({"reprint", "0101", "20261222", "124"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "cambio: no reprint: there is no wide voucher of transaction 000124 of branch 0101 on "
            "20261222 in the print journal HOST\\PRTJRNL.DAT\n");
}

}  // namespace
