// KEPLA02 over the file-location table HOST\FILELOC.DAT: the table made from the configuration
// HOST\FILELOC.CFG (the default one written first when there is none), the entries it answers,
// and a table built again from an edited configuration -- all or nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "host/locations/file_lookup.hpp"
#include "host/locations/location_table.hpp"
#include "host/locations/process_locations.hpp"
#include "host/queue/index_record.hpp"
#include "records/file_location.hpp"
#include "tests/recmgr/child_process.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/temp_root.hpp"

// Checks the file-location table from both sides: KEPLA02, which looks up one routine's entry, and
// fl::load_table, which builds the table. Tests write a configuration, or leave it out to get the
// default one, then look routines up and compare the whole record with one built by entry(). The
// first lookup makes a table that is not there yet; after that an edited configuration takes
// effect through a forced load. KEPLA02 keeps state between calls, so it is cancelled after each
// test. Two tests hold the table open, one of them from another process, and the last one puts
// locations given by the process in front of the table.
extern "C" int KEPLA02(void* common, void* operation, void* location_record, void* status,
                       void* key_number, void* open_mode);

namespace {

namespace flr = cambio::records::file_location;
namespace fl = cambio::host::file_location;

// An entry as the module's record layout has it.
std::string entry(const std::string& routine, const std::string& first, int length, int page,
                  const std::string& second = "") {
  // Starts as blanks, so each byte that no field below covers is expected to be blank in the
  // table's record as well.
  std::string record(flr::kLength, ' ');
  // A view over the string's own buffer: what is written through it lands in the record returned.
  const cambio::fields::Record out(record.data(), record.size());
  cambio::fields::write(out, flr::routine_name, routine);
  cambio::fields::write(out, flr::first_location, first);
  cambio::fields::write(out, flr::second_location, second);
  cambio::fields::write(out, flr::record_length, std::int64_t{length});
  cambio::fields::write(out, flr::page_size, std::int64_t{page});
  return record;
}

// What one call left behind: the seven-digit status and the whole record, changed or not.
struct Lookup {
  std::string status;
  std::string record;
};

class FileLocationTableTest : public ::testing::Test {
 protected:
  // Runs while the root folder still exists, so KEPLA02 lets go of the table before its files are
  // removed.
  void TearDown() override { rt_cancel("KEPLA02"); }

  // KEPLA02 as the module calls it: the routine name at the start of a record that holds what
  // the previous lookup left ('Z' here).
  Lookup lookup(const std::string& routine) {
    // With 'Z' everywhere after the name, a byte the routine failed to fill shows up in the
    // comparison with entry().
    std::string record(flr::kLength, 'Z');
    cambio::fields::write(cambio::fields::Record(record.data(), record.size()), flr::routine_name,
                          routine);
    // The status begins as question marks, so a call that answers nothing cannot pass for a good
    // one. The other three are inputs and are checked to come back unchanged.
    char operation[] = "00005", status[] = "???????", key_number[] = "0000", open_mode[] = "00r";
    KEPLA02(common_.data(), operation, record.data(), status, key_number, open_mode);
    EXPECT_STREQ(operation, "00005");
    EXPECT_STREQ(key_number, "0000");
    EXPECT_STREQ(open_mode, "00r");
    return {status, record};
  }

  std::string found(const std::string& routine) {
    const Lookup got = lookup(routine);
    // A failed check does not stop here: the record is still returned, and the caller's comparison
    // then shows what was in it.
    EXPECT_EQ(got.status, "0000000") << routine;
    return got.record;
  }

  void write_configuration(const std::string& text) {
    std::filesystem::create_directories(root_.path() / "HOST");
    // The text is written byte for byte, so each test chooses its own line ends. The stream closes
    // with the statement, before a lookup reads the file.
    std::ofstream(root_.path() / "HOST" / "FILELOC.CFG", std::ios::binary) << text;
  }

  std::set<std::string> host_folder() const {
    std::set<std::string> names;
    // The HOST folder must exist, or the iterator throws; callers have written a configuration or
    // made a lookup first.
    for (const auto& item : std::filesystem::directory_iterator(root_.path() / "HOST"))
      names.insert(item.path().filename().string());
    return names;
  }

  cambio::testing::TempRoot root_;
  cambio::testing::CommonAreaBuffer common_;
};

TEST_F(FileLocationTableTest, AMissingTableIsMadeFromTheDefaultConfigurationWrittenFirst) {
  ::testing::internal::CaptureStderr();
  // This single call writes the default configuration, builds the table from it and answers the
  // entry. Standard error is captured around it to catch the notice about the configuration.
  const Lookup first = lookup("ZUVOA01 ");
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(first.status, "0000000");
  EXPECT_EQ(first.record, entry("ZUVOA01", "C:\\CAMBIO\\DATA\\ZUVOA01.DAT", 461, 1024));
  EXPECT_NE(said.find("HOST\\FILELOC.CFG was missing"), std::string::npos) << said;

  // These 41 rows and ZUVOA01 above make up the 42 entries that a later test expects from a load
  // of the defaults, so a new default entry changes both places.
  const struct {
    const char* routine;
    int length, page;
    const char* first;
  } kDefaults[] = {
      {"ZUVOA02", 149, 4096, "C:\\CAMBIO\\DATA\\ZUVOA02.DAT"},
      {"ZUVOA04", 267, 1024, "C:\\CAMBIO\\DATA\\ZUVOA04.DAT"},
      {"ZUVOA07", 267, 1024, "C:\\CAMBIO\\DATA\\ZUVOA07.DAT"},
      {"ZUVOA08", 267, 1024, "C:\\CAMBIO\\DATA\\ZUVOA08.DAT"},
      {"ZUVOA09", 267, 1024, "C:\\CAMBIO\\DATA\\ZUVOA09.DAT"},
      {"ZUVOA10", 267, 1024, "C:\\CAMBIO\\DATA\\ZUVOA10.DAT"},
      {"ZUVOA11", 267, 1024, "C:\\CAMBIO\\DATA\\ZUVOA11.DAT"},
      {"ZUVOA12", 267, 1024, "C:\\CAMBIO\\DATA\\ZUVOA12.DAT"},
      {"ZUVOA13", 267, 1024, "C:\\CAMBIO\\DATA\\ZUVOA13.DAT"},
      {"HUSKA01", 256, 1024, "C:\\CAMBIO\\QUEUE\\HUSKA01.DAT"},
      {"HUSKA02", 318, 4096, "C:\\CAMBIO\\QUEUE\\"},
      {"HUSKA03", 96, 1024, "C:\\CAMBIO\\QUEUE\\HUSKA03.DAT"},
      {"DEFAULT", 0, 0, "C:\\CAMBIO\\DATA\\"},
      // The host's own files.
      {"CRIVA15", 279, 4096, "HOST\\MOVES\\CRIVA15.DAT"},
      {"GLIRA133", 64, 1024, "HOST\\ACCTCONF.DAT"},
      {"GLIRA141", 279, 4096, "HOST\\MOVES\\GLIRA141.DAT"},
      {"GLIRA15", 64, 1024, "HOST\\CURRENCY.DAT"},
      {"GLIRA16", 64, 1024, "HOST\\ACCTRATE.DAT"},
      {"GLIRR04", 425, 4096, "HOST\\LEDGER.DAT"},
      {"GLIRR96", 64, 1024, "HOST\\VOUCHERS.DAT"},
      {"JAMBA216", 279, 4096, "HOST\\MOVES\\JAMBA216.DAT"},
      {"JAMBA90", 279, 4096, "HOST\\MOVES\\JAMBA90.DAT"},
      {"JOURNAL", 3571, 4096, "HOST\\JOURNAL.DAT"},
      {"KEPLA06", 128, 1024, "HOST\\OPERATOR.DAT"},
      {"KEPLA118", 151, 1024, "HOST\\PRTBOX.DAT"},
      {"KEPLA148", 151, 1024, "HOST\\AMLPRT.DAT"},
      {"KEPLA149", 151, 1024, "HOST\\AMLPRTBX.DAT"},
      {"KEPLA54", 151, 1024, "HOST\\PRINTERS.DAT"},
      {"LUDGA15", 279, 4096, "HOST\\MOVES\\LUDGA15.DAT"},
      {"MOZKA10", 279, 4096, "HOST\\MOVES\\MOZKA10.DAT"},
      {"QOTSA04", 279, 4096, "HOST\\MOVES\\QOTSA04.DAT"},
      {"VANTA02", 94, 1024, "HOST\\CASHBAL.DAT"},
      {"VANTA04", 279, 4096, "HOST\\MOVES\\VANTA04.DAT"},
      {"VANTA12", 128, 1024, "HOST\\BRNOTES.DAT"},
      {"VANTA16", 279, 4096, "HOST\\MOVES\\VANTA16.DAT"},
      {"VANTA42", 279, 4096, "HOST\\MOVES\\VANTA42.DAT"},
      {"VANTA73", 128, 1024, "HOST\\BRPARAMS.DAT"},
      {"VANTA87", 567, 4096, "HOST\\PRTJRNL.DAT"},
      {"VANTA91", 94, 1024, "HOST\\CASHBALC.DAT"},
      {"WEMBA02", 279, 4096, "HOST\\MOVES\\WEMBA02.DAT"},
      {"YARFA02", 279, 4096, "HOST\\MOVES\\YARFA02.DAT"},
  };
  for (const auto& d : kDefaults) {
    // The names are passed without a trailing blank; writing the field fills it up, so they find
    // the same entry as the padded form.
    EXPECT_EQ(found(d.routine), entry(d.routine, d.first, d.length, d.page)) << d.routine;
  }

  const std::string configuration = root_.read("HOST/FILELOC.CFG");
  EXPECT_EQ(configuration.substr(0, 2), "# ") << "a commented file an administrator can read";
  // The line feed in front ties the match to the start of a line, and the one behind shows that
  // nothing follows the first location. The spacing has to match exactly too.
  EXPECT_NE(configuration.find("\nHUSKA02    318  4096  C:\\CAMBIO\\QUEUE\\\n"), std::string::npos)
      << configuration;
  // The two lock names stay beside the table after use, so they belong to the expected set.
  EXPECT_EQ(host_folder(), (std::set<std::string>{"FILELOC.CFG", "FILELOC.DAT", "FILELOC.DAT-lock",
                                                  "FILELOC.DAT-locks"}))
      << "nothing of the build is left behind";
}

TEST_F(FileLocationTableTest, ARoutineWithoutAnEntryIsNotFoundAndItsRecordLeftAsItWas) {
  // The default table does have a DEFAULT entry, but KEPLA02 does not put it in place of an absent
  // routine: the answer is status 4.
  const Lookup missing = lookup("ZUVOA99 ");
  EXPECT_EQ(missing.status, "0000004");
  std::string expected(flr::kLength, 'Z');
  // Eight characters replace eight, so the expected record keeps its length and the 'Z' filling
  // after the name.
  expected.replace(0, 8, "ZUVOA99 ");
  EXPECT_EQ(missing.record, expected);
}

TEST_F(FileLocationTableTest, AnEditedConfigurationIsWhatTheTableHolds) {
  // Each line tests one more freedom of the format: carriage returns, an empty line, a tab between
  // fields, a name in small letters, a remark after the fields, a second location, and a last line
  // without a line end.
  write_configuration(
      "# this branch keeps its files on D:\r\n"
      "\r\n"
      "zuvoa01\t500 2048 D:\\BRANCH\\Z1.DAT   D:\\COPY\\Z1.DAT  # lower case is upper-cased\r\n"
      "ZUVOA02 149 4096 D:\\BRANCH\\\r\n"
      "DEFAULT 0 0 D:\\BRANCH\\");
  EXPECT_EQ(found("ZUVOA01 "),
            entry("ZUVOA01", "D:\\BRANCH\\Z1.DAT", 500, 2048, "D:\\COPY\\Z1.DAT"));
  // A single location leaves the second one blank, and a closing backslash is kept as written.
  EXPECT_EQ(found("ZUVOA02 "), entry("ZUVOA02", "D:\\BRANCH\\", 149, 4096));
  EXPECT_EQ(found("DEFAULT "), entry("DEFAULT", "D:\\BRANCH\\", 0, 0));
  // The configuration stands alone: the defaults are not mixed in for routines it leaves out.
  EXPECT_EQ(lookup("ZUVOA04 ").status, "0000004") << "not in this configuration";
}

TEST_F(FileLocationTableTest, ABadLineMakesNoTableAndSaysWhichLine) {
  // The bad entry is the third line of the file because the comment line is counted too. That
  // matches an editor's line number, which is what the message is for.
  write_configuration(
      "ZUVOA01 461 1024 C:\\CAMBIO\\DATA\\ZUVOA01.DAT\n"
      "# the next line has lost its location\n"
      "ZUVOA02 149 4096\n");
  ::testing::internal::CaptureStderr();
  const Lookup got = lookup("ZUVOA01 ");
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(got.status, "0000012") << "the table is not there";
  EXPECT_NE(said.find("HOST\\FILELOC.CFG line 3: "), std::string::npos) << said;
  EXPECT_NE(said.find("KEPLA02"), std::string::npos) << said;
  // The good first line does not lead to a table of one entry, and neither a half-built table nor
  // a lock file remains.
  EXPECT_EQ(host_folder(), std::set<std::string>{"FILELOC.CFG"});
}

TEST_F(FileLocationTableTest, ALoadWithABadLineLeavesTheTableAsItWas) {
  const std::string zuvoa01 = found("ZUVOA01 ");
  // The first line is valid and would move ZUVOA01, so finding the old entry afterwards proves
  // that nothing of a refused configuration gets in. The second line fails because its path steps
  // upwards with "..".
  write_configuration("ZUVOA01 461 1024 D:\\NEW\\Z1.DAT\nZUVOA02 149 4096 D:\\..\\ESCAPE.DAT\n");
  // Passing true asks for a new table although there is one already.
  const fl::TableLoad refused = fl::load_table(common_.data(), true);
  EXPECT_FALSE(refused.ok());
  EXPECT_NE(refused.problem.find("HOST\\FILELOC.CFG line 2: "), std::string::npos)
      << refused.problem;
  EXPECT_EQ(found("ZUVOA01 "), zuvoa01);
  // This routine is not in the refused configuration, so an answer here means that the old table
  // is still whole.
  EXPECT_EQ(found("ZUVOA04 ").substr(0, 8), "ZUVOA04 ");

  write_configuration("ZUVOA01 461 1024 D:\\NEW\\Z1.DAT\n");
  const fl::TableLoad loaded = fl::load_table(common_.data(), true);
  EXPECT_TRUE(loaded.ok()) << loaded.problem;
  // One entry replaces the 42 of the defaults: a load exchanges the table and does not merge into
  // it.
  EXPECT_EQ(loaded.entries, 1u);
  EXPECT_EQ(found("ZUVOA01 "), entry("ZUVOA01", "D:\\NEW\\Z1.DAT", 461, 1024))
      << "KEPLA02's own handle was let go, and the new table read";
  EXPECT_EQ(lookup("ZUVOA04 ").status, "0000004");
  EXPECT_EQ(host_folder(), (std::set<std::string>{"FILELOC.CFG", "FILELOC.DAT", "FILELOC.DAT-lock",
                                                  "FILELOC.DAT-locks"}));
}

TEST_F(FileLocationTableTest, ATableOpenElsewhereIsNotReplaced) {
  const std::string zuvoa01 = found("ZUVOA01 ");
  cambio::testing::recmgr::RecordFile reader;
  // A second handle, opened through the test client for reading, is enough to block the exchange.
  // KEPLA02's own handle from the lookup above does not count, since a load makes it let go.
  ASSERT_EQ(reader.open("HOST\\FILELOC.DAT", RECMGR_MODE_READ_ONLY), RECMGR_STATUS_OK);
  write_configuration("ZUVOA01 461 1024 D:\\NEW\\Z1.DAT\n");
  const fl::TableLoad refused = fl::load_table(common_.data(), true);
  EXPECT_EQ(refused.status, RECMGR_STATUS_INCOMPATIBLE_MODE);
  EXPECT_NE(refused.problem.find("open elsewhere"), std::string::npos) << refused.problem;
  // After the refusal KEPLA02 still answers from the old table, so the failed load has not cost it
  // its access.
  EXPECT_EQ(found("ZUVOA01 "), zuvoa01);
  reader.close();
  // The same call succeeds once the reader is closed, so the open handle was the one obstacle.
  EXPECT_TRUE(fl::load_table(common_.data(), true).ok());
}

TEST_F(FileLocationTableTest, ATableThatIsNoRecordFileIsReportedAndReplacedByALoad) {
  std::filesystem::create_directories(root_.path() / "HOST");
  // A file under the table's name that the record manager cannot open as one of its own. A lookup
  // reports it and does not build over it; that takes an explicit load.
  std::ofstream(root_.path() / "HOST" / "FILELOC.DAT") << "not a table";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(lookup("ZUVOA01 ").status, "0000030");
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("KEPLA02: the file-location table HOST\\FILELOC.DAT cannot be used"),
            std::string::npos)
      << said;

  // Puts KEPLA02 back to its starting state after the failed lookup, before the file under it is
  // exchanged.
  rt_cancel("KEPLA02");
  const fl::TableLoad loaded = fl::load_table(common_.data(), true);
  EXPECT_TRUE(loaded.ok()) << loaded.problem;
  EXPECT_EQ(loaded.entries, 42u);
  // Still true at this point, so the failed lookup above had not written a configuration.
  EXPECT_TRUE(loaded.wrote_default);
  EXPECT_EQ(found("ZUVOA01 "), entry("ZUVOA01", "C:\\CAMBIO\\DATA\\ZUVOA01.DAT", 461, 1024));
}

TEST(FileLocationTableHoldTest, ATableHeldExclusiveElsewhereIsAnsweredAsLocked) {
  namespace rm = cambio::testing::recmgr;
  // Made before the child process starts, so that both work on the same folder.
  cambio::testing::TempRoot root;
  // Another process makes the table and holds it exclusive until it is told to let go, then lets
  // go a little later.
  rm::Child holder([](rm::Channel& channel) {
    // Runs in the child, without a common area. The numbers 1, 2 and 3 tell which step failed; the
    // parent expects 0 at the end.
    if (!fl::load_table(nullptr, false).ok()) return 1;
    rm::RecordFile table;
    if (table.open("HOST\\FILELOC.DAT", RECMGR_MODE_EXCLUSIVE) != rm::kOk) return 2;
    channel.send("held");
    if (!channel.receive()) return 3;
    ::usleep(100'000);
    table.close();
    return 0;
  });
  // Waits for the child to hold the table; without this the lookup could come first and find it
  // free.
  ASSERT_EQ(holder.channel().receive(), "held");
  cambio::testing::CommonAreaBuffer common;
  std::string record(flr::kLength, ' ');
  record.replace(0, 8, "ZUVOA01 ");
  char operation[] = "00005", status[] = "???????", key_number[] = "0000", open_mode[] = "00r";
  KEPLA02(common.data(), operation, record.data(), status, key_number, open_mode);
  // The hold lasts until the parent sends its message, so waiting cannot help and the call has to
  // come back with the locked status.
  EXPECT_STREQ(status, "0000084") << "the module asks again";

  // The child keeps the table another 100 milliseconds after this message, so the next call
  // normally begins while it is still locked. It reuses the same record, which works because the
  // locked answer left the routine name in place.
  holder.channel().send("let go");
  KEPLA02(common.data(), operation, record.data(), status, key_number, open_mode);
  EXPECT_STREQ(status, "0000000") << "a short hold is waited out";
  EXPECT_EQ(record, entry("ZUVOA01", "C:\\CAMBIO\\DATA\\ZUVOA01.DAT", 461, 1024));
  EXPECT_EQ(holder.wait(), 0);
  // This test has no fixture to cancel KEPLA02 for it.
  rt_cancel("KEPLA02");
}

}  // namespace

// Locations the process gives routines of its own: KEPLA02 answers the table's entry with its
// first location replaced and its record length and page size kept, makes an entry for a routine
// the table has none for, leaves every other routine to the table, and the table is left as it
// was; the host's own lookup gives the same place. Taken back, the table answers again.
TEST_F(FileLocationTableTest, LocationsTheProcessGivesAreAnsweredInPlaceOfTheTables) {
  // HUSKA01 has a length, a page size and a second location that differ from what the process
  // gives below, so the answer shows where each value came from. HUSKA03 has no line at all.
  write_configuration(
      "HUSKA01 300 2048 C:\\CAMBIO\\QUEUE\\HUSKA01.DAT D:\\COPY\\\n"
      "ZUVOA02 149 4096 C:\\CAMBIO\\DATA\\ZUVOA02.DAT\n");
  // Given in small letters and found in capitals. The 256 and 1024 are not used here, because the
  // table has an entry with 300 and 2048.
  fl::give_process_location("huska01", {"READING-T1\\HUSKA01.DAT", 256, 1024});
  fl::give_process_location("HUSKA03", {"READING-T1\\HUSKA03.DAT", 96, 1024});
  EXPECT_EQ(found("HUSKA01 "), entry("HUSKA01", "READING-T1\\HUSKA01.DAT", 300, 2048));
  // With no entry in the table, length and page size are the ones given with the location, 96 and
  // 1024.
  EXPECT_EQ(found("HUSKA03 "), entry("HUSKA03", "READING-T1\\HUSKA03.DAT", 96, 1024));
  EXPECT_EQ(found("ZUVOA02 "), entry("ZUVOA02", "C:\\CAMBIO\\DATA\\ZUVOA02.DAT", 149, 4096));
  EXPECT_EQ(lookup("ZUVOA04 ").status, "0000004");

  const cambio::host::HostFileLayout& kIndex = cambio::host::queue::kIndexFile;
  std::string path;
  EXPECT_EQ(fl::locate_host_file(common_.data(), kIndex, path), RECMGR_STATUS_OK);
  EXPECT_EQ(path, "READING-T1\\HUSKA03.DAT");

  // Given locations hold for the whole process, so leaving them in place would change the answers
  // in tests that run afterwards.
  fl::take_back_process_locations();
  EXPECT_EQ(found("HUSKA01 "),
            entry("HUSKA01", "C:\\CAMBIO\\QUEUE\\HUSKA01.DAT", 300, 2048, "D:\\COPY\\"));
  EXPECT_EQ(lookup("HUSKA03 ").status, "0000004");
  // KEPLA02 has just answered "not found" for this routine, but the host's own lookup still
  // succeeds and gives the usual place in the queue folder.
  EXPECT_EQ(fl::locate_host_file(common_.data(), kIndex, path), RECMGR_STATUS_OK);
  EXPECT_EQ(path, "C:\\CAMBIO\\QUEUE\\HUSKA03.DAT");
}
