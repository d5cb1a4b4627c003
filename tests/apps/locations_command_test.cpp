// `cambio locations`: the file-location table listed (made from the default configuration when
// it is missing), and built again from an edited configuration, all or nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/apps/tool_run.hpp"
#include "tests/support/temp_root.hpp"

namespace {

using cambio::testing::ToolRun;

// Must stay above kDefaultListing, which is built from it: strings in one source file are
// initialized in the order they are defined.
const std::string kHeader =
    "routine  record  page  first location                                second location\n";

// The full listing of the default configuration. Rows are in text order of the routine name, not
// number order, so GLIRA133 comes before GLIRA15 and JAMBA216 before JAMBA90. DEFAULT and HUSKA02
// name a folder, ending in a backslash, where the others name a file. No row has a second
// location, and none ends in blanks. A change to the default configuration has to be repeated
// here, and the count of 42 also in the load test below.
const std::string kDefaultListing = kHeader +
                                    "CRIVA15     279  4096  HOST\\MOVES\\CRIVA15.DAT\n"
                                    "DEFAULT       0     0  C:\\CAMBIO\\DATA\\\n"
                                    "GLIRA133     64  1024  HOST\\ACCTCONF.DAT\n"
                                    "GLIRA141    279  4096  HOST\\MOVES\\GLIRA141.DAT\n"
                                    "GLIRA15      64  1024  HOST\\CURRENCY.DAT\n"
                                    "GLIRA16      64  1024  HOST\\ACCTRATE.DAT\n"
                                    "GLIRR04     425  4096  HOST\\LEDGER.DAT\n"
                                    "GLIRR96      64  1024  HOST\\VOUCHERS.DAT\n"
                                    "HUSKA01     256  1024  C:\\CAMBIO\\QUEUE\\HUSKA01.DAT\n"
                                    "HUSKA02     318  4096  C:\\CAMBIO\\QUEUE\\\n"
                                    "HUSKA03      96  1024  C:\\CAMBIO\\QUEUE\\HUSKA03.DAT\n"
                                    "JAMBA216    279  4096  HOST\\MOVES\\JAMBA216.DAT\n"
                                    "JAMBA90     279  4096  HOST\\MOVES\\JAMBA90.DAT\n"
                                    "JOURNAL    3571  4096  HOST\\JOURNAL.DAT\n"
                                    "KEPLA06     128  1024  HOST\\OPERATOR.DAT\n"
                                    "KEPLA118    151  1024  HOST\\PRTBOX.DAT\n"
                                    "KEPLA148    151  1024  HOST\\AMLPRT.DAT\n"
                                    "KEPLA149    151  1024  HOST\\AMLPRTBX.DAT\n"
                                    "KEPLA54     151  1024  HOST\\PRINTERS.DAT\n"
                                    "LUDGA15     279  4096  HOST\\MOVES\\LUDGA15.DAT\n"
                                    "MOZKA10     279  4096  HOST\\MOVES\\MOZKA10.DAT\n"
                                    "QOTSA04     279  4096  HOST\\MOVES\\QOTSA04.DAT\n"
                                    "VANTA02      94  1024  HOST\\CASHBAL.DAT\n"
                                    "VANTA04     279  4096  HOST\\MOVES\\VANTA04.DAT\n"
                                    "VANTA12     128  1024  HOST\\BRNOTES.DAT\n"
                                    "VANTA16     279  4096  HOST\\MOVES\\VANTA16.DAT\n"
                                    "VANTA42     279  4096  HOST\\MOVES\\VANTA42.DAT\n"
                                    "VANTA73     128  1024  HOST\\BRPARAMS.DAT\n"
                                    "VANTA87     567  4096  HOST\\PRTJRNL.DAT\n"
                                    "VANTA91      94  1024  HOST\\CASHBALC.DAT\n"
                                    "WEMBA02     279  4096  HOST\\MOVES\\WEMBA02.DAT\n"
                                    "YARFA02     279  4096  HOST\\MOVES\\YARFA02.DAT\n"
                                    "ZUVOA01     461  1024  C:\\CAMBIO\\DATA\\ZUVOA01.DAT\n"
                                    "ZUVOA02     149  4096  C:\\CAMBIO\\DATA\\ZUVOA02.DAT\n"
                                    "ZUVOA04     267  1024  C:\\CAMBIO\\DATA\\ZUVOA04.DAT\n"
                                    "ZUVOA07     267  1024  C:\\CAMBIO\\DATA\\ZUVOA07.DAT\n"
                                    "ZUVOA08     267  1024  C:\\CAMBIO\\DATA\\ZUVOA08.DAT\n"
                                    "ZUVOA09     267  1024  C:\\CAMBIO\\DATA\\ZUVOA09.DAT\n"
                                    "ZUVOA10     267  1024  C:\\CAMBIO\\DATA\\ZUVOA10.DAT\n"
                                    "ZUVOA11     267  1024  C:\\CAMBIO\\DATA\\ZUVOA11.DAT\n"
                                    "ZUVOA12     267  1024  C:\\CAMBIO\\DATA\\ZUVOA12.DAT\n"
                                    "ZUVOA13     267  1024  C:\\CAMBIO\\DATA\\ZUVOA13.DAT\n"
                                    "42 entries in HOST\\FILELOC.DAT\n";

class LocationsCommandTest : public ::testing::Test {
 protected:
  // Puts the root before the command's own words, so that every run in a test works on the same
  // temporary root.
  ToolRun cambio(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{"--root", root_.path().string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return cambio::testing::run_cambio(words);
  }

  // Replaces the whole configuration. Binary mode keeps line ends as the test wrote them. The
  // stream is a temporary, closed at the end of the statement, so the text is on disk before the
  // tool is run. HOST is made first because opening a stream does not create folders.
  void write_configuration(const std::string& text) {
    std::filesystem::create_directories(root_.path() / "HOST");
    std::ofstream(root_.path() / "HOST" / "FILELOC.CFG", std::ios::binary) << text;
  }

  cambio::testing::TempRoot root_;
};

// A folder that is no cambio root is refused, and nothing is made in it; once loaded, the
// default configuration's table is listed.
TEST_F(LocationsCommandTest, ListsTheTableMadeFromTheDefaultConfigurationOfACambioRootOnly) {
  // Listing alone must not turn just any folder into a root. The load further down does succeed in
  // this same folder, and only after it is the table there to list.
  const ToolRun refused = cambio({"locations"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("is not a cambio root"), std::string::npos) << refused.err;
  std::vector<std::string> made;
  for (const auto& entry : std::filesystem::directory_iterator(root_.path())) {
    // recmgr.toml is the one entry the check allows. The iterator does not go down into folders,
    // but a new HOST folder would itself show up here.
    if (entry.path().filename() != "recmgr.toml") made.push_back(entry.path().filename());
  }
  EXPECT_TRUE(made.empty()) << "nothing made in it";
  ASSERT_EQ(cambio({"locations", "load"}).exit_code, 0);
  const ToolRun run = cambio({"locations"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, kDefaultListing);
  // The default configuration opens with a comment line, so its first two characters are enough to
  // show that the file was written.
  EXPECT_EQ(root_.read("HOST/FILELOC.CFG").substr(0, 2), "# ") << "the default was written";
}

TEST_F(LocationsCommandTest, LoadBuildsTheTableAgainFromTheConfiguration) {
  // With no configuration in the root, load writes the default one first and says so, then builds
  // the table from it.
  ToolRun run = cambio({"locations", "load"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out,
            "HOST\\FILELOC.CFG was missing: the default configuration was written there\n"
            "42 entries loaded from HOST\\FILELOC.CFG into HOST\\FILELOC.DAT\n");

  // Two lines that try several rules of the format at once: a line that is only a comment, a
  // routine name in lower case, a second location, a comment after the values, and CR LF line
  // ends, which must not become part of a location.
  write_configuration(
      "# the branch's own\r\n"
      "zuvoa01 500 2048 D:\\MINE\\Z1.DAT D:\\MINE\\Z1B.DAT\r\n"
      "DEFAULT 0 0 D:\\MINE\\   # the rest\r\n");
  run = cambio({"locations", "load"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The line about a missing configuration is gone, since the file now exists. The count is 2 and
  // not 44, so load starts the table afresh and does not add to the 42 entries from before.
  EXPECT_EQ(run.out, "2 entries loaded from HOST\\FILELOC.CFG into HOST\\FILELOC.DAT\n");
  // The name comes back in upper case, and DEFAULT is listed first although the configuration has
  // it last. With a second location present, the first is padded so that the second begins under
  // its heading.
  EXPECT_EQ(cambio({"locations"}).out,
            kHeader +
                "DEFAULT       0     0  D:\\MINE\\\n"
                "ZUVOA01     500  2048  D:\\MINE\\Z1.DAT                                "
                "D:\\MINE\\Z1B.DAT\n"
                "2 entries in HOST\\FILELOC.DAT\n");
}

TEST_F(LocationsCommandTest, ABadLineIsReportedAndTheTableIsLeftAsItWas) {
  // A good table has to be there first; otherwise there would be nothing to show that it was left
  // alone.
  ASSERT_EQ(cambio({"locations", "load"}).exit_code, 0);
  ASSERT_EQ(cambio({"locations"}).out, kDefaultListing);
  write_configuration("ZUVOA01 461 1024 C:\\CAMBIO\\DATA\\ZUVOA01.DAT\nZUVOA02 149 4096\n");
  const ToolRun run = cambio({"locations", "load"});
  EXPECT_EQ(run.exit_code, 1);
  // The normal output stays empty, so a script does not take a failed load for a count of loaded
  // entries.
  EXPECT_EQ(run.out, "");
  // The message gives the line number in the configuration, counted from 1, so the user can go
  // straight to it.
  EXPECT_NE(run.err.find("HOST\\FILELOC.CFG line 2: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("HOST\\FILELOC.DAT is left as it was"), std::string::npos) << run.err;
  // All 42 entries must still be there. Had load emptied the table and stored entries as it read
  // them, only ZUVOA01 would be listed. The faulty configuration is still in place during this
  // run, so the listing comes from the table and not from the configuration.
  EXPECT_EQ(cambio({"locations"}).out, kDefaultListing);
}

}  // namespace
