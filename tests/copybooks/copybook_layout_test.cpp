// Each copybook, compiled by GnuCOBOL into a small program that shows where every field of it
// lies and how long it is, gives exactly the offsets and widths of the records layer's table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "records/boundary_layouts.hpp"
#include "tests/copybooks/cobol_build.hpp"
#include "tests/support/temp_root.hpp"
#include "tools/copybooks/copybook_text.hpp"

namespace {

namespace fs = std::filesystem;
using cambio::copybooks::cobol_name;

// A program that shows "NAME OFFSET LENGTH" for every field of the copybook, then the record's.
std::string layout_program(const cambio::records::RecordLayout& layout, const char* file,
                           const char* prefix) {
  // The generated lines start with seven or eleven blanks, since fixed-format COBOL puts division
  // headers and level numbers from column 8 and statements from column 12.
  const std::string record = cambio::copybooks::record_name(layout, prefix);
  // Each pointer is redefined as a native binary number, because the program has to subtract one
  // address from another to get an offset.
  std::string text =
      "       IDENTIFICATION DIVISION.\n"
      "       PROGRAM-ID. LAYOUTCHK.\n"
      "       DATA DIVISION.\n"
      "       WORKING-STORAGE SECTION.\n"
      "       01  BASE-P USAGE POINTER.\n"
      "       01  BASE-N REDEFINES BASE-P PIC S9(18) COMP-5.\n"
      "       01  FIELD-P USAGE POINTER.\n"
      "       01  FIELD-N REDEFINES FIELD-P PIC S9(18) COMP-5.\n"
      "       01  OFS PIC 9(9).\n"
      "       01  LEN PIC 9(9).\n";
  text += std::string("       COPY \"") + file + "\".\n";
  text += "       PROCEDURE DIVISION.\n";
  text += "           SET BASE-P TO ADDRESS OF " + record + "\n";
  // A field 3 bytes long that lies 4 bytes into the record shows as its name, 000000004 and
  // 000000003.
  for (const auto& field : layout.fields) {
    const std::string name = cobol_name(prefix, field.name);
    text += "           SET FIELD-P TO ADDRESS OF " + name + "\n";
    text += "           COMPUTE OFS = FIELD-N - BASE-N\n";
    text += "           MOVE LENGTH OF " + name + " TO LEN\n";
    text += "           DISPLAY \"" + name + " \" OFS \" \" LEN\n";
  }
  // The record's line has the same three parts as a field's, so the test reads both with one loop.
  text += "           MOVE LENGTH OF " + record + " TO LEN\n";
  text += "           DISPLAY \"RECORD 000000000 \" LEN\n";
  text += "           STOP RUN.\n";
  return text;
}

// Compiles and runs one small program per copybook, then compares what it shows with the layout
// table in both offset and width.
TEST(CopybookLayoutTest, EveryFieldLiesWhereTheRecordsLayerSays) {
  if (!cambio::testing::have_cobc()) GTEST_SKIP() << "GnuCOBOL's cobc is not installed";
  cambio::testing::TempRoot work;
  for (const auto& copybook : cambio::records::layouts::kCopybooks) {
    SCOPED_TRACE(copybook.file);
    const auto& layout = *copybook.layout;
    // Written into the folder that compile_cobol gets as its copybook folder, so the COPY
    // statement finds it under the same file name.
    std::ofstream(work.path() / copybook.file)
        << cambio::copybooks::copybook_text(layout, copybook.file, copybook.prefix);
    const fs::path program = work.path() / "layoutchk.cob";
    std::ofstream(program) << layout_program(layout, copybook.file, copybook.prefix);
    const fs::path binary = work.path() / "layoutchk";
    const std::string compiled = cambio::testing::compile_cobol(binary, {program}, work.path());
    // The compile returns only messages, so the program file is the proof that it worked; cobc's
    // text explains a failure.
    ASSERT_TRUE(fs::exists(binary)) << compiled;
    std::map<std::string, std::pair<std::size_t, std::size_t>> shown;
    // The numbers are read as decimal in spite of their leading zeros, so 000000004 becomes 4.
    std::istringstream lines(cambio::testing::run_command("'" + binary.string() + "'"));
    std::string name;
    std::size_t offset = 0, length = 0;
    while (lines >> name >> offset >> length) shown[name] = {offset, length};
    // Each copybook reuses the same program name. Without this, a failed compile would pass the
    // check above on the program left by the copybook before it.
    fs::remove(binary);
    // A missing RECORD line gives a length of 0 here, which differs from the length of a real
    // record.
    EXPECT_EQ(shown["RECORD"].second, layout.length) << "the record's length";
    for (const auto& field : layout.fields) {
      const std::string cobol = cobol_name(copybook.prefix, field.name);
      // Checked before the lookup below, which would add a missing name with zeros and hide that
      // the program never showed it.
      ASSERT_TRUE(shown.count(cobol)) << cobol;
      EXPECT_EQ(shown[cobol], std::make_pair(field.offset, field.width)) << cobol;
    }
  }
}

// The copybooks keep to the fixed format: nothing past column 72, comments marked in column 7.
TEST(CopybookLayoutTest, LinesKeepToTheFixedFormat) {
  for (const auto& copybook : cambio::records::layouts::kCopybooks) {
    std::istringstream text(
        cambio::copybooks::copybook_text(*copybook.layout, copybook.file, copybook.prefix));
    std::string line;
    while (std::getline(text, line)) {
      EXPECT_LE(line.size(), 72u) << copybook.file << ": " << line;
      // Stops the test on a short line, since the checks below index into it; an empty line fails
      // here too.
      ASSERT_GE(line.size(), 8u) << line;
      EXPECT_EQ(line.substr(0, 6), "      ") << line;
      // Index 6 is column 7, where a star marks a comment and a blank an ordinary line.
      EXPECT_TRUE(line[6] == '*' || line[6] == ' ') << line;
    }
  }
}

}  // namespace
