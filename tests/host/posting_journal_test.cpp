// The host's side of the posting journal: the journal made and named in the common area for the
// module, kept when it is there already, placed by the file-location table; and the entries the
// module writes read back in key order, decoded.
#include "host/journal/posting_journal.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "host/journal/journal_reader.hpp"
#include "records/common_area.hpp"
#include "tests/host/file_records.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/temp_root.hpp"

namespace {

namespace ca = cambio::records::common_area;
namespace rm = cambio::testing::recmgr;
using cambio::fields::Packed;
using cambio::fields::Record;
using cambio::fields::Text;

// Records of 3571 bytes on pages of 4096, with one key of 61 bytes starting at position 1, counted
// from one. That covers offsets 0 to 60, which are all the fields entry() writes before the data:
// 18 + 10 + 8 + 8 + 2 + 5 + 10 = 61. A change to those fields has to be made here too.
const rm::Layout kJournal{3571, 4096, 0, {{{1, 61, 0}}}, '\0'};

// Fills text with spaces to a fixed width, or cuts it if it is longer.
std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// An entry as the module writes it.
std::string entry(const std::string& target, const std::string& time, const std::string& kind,
                  const std::string& sequence, const std::string& data) {
  // The full record length: 61 bytes of key, 3500 of data and two packed numbers of 5 bytes each
  // make 3571.
  std::string record(3571, ' ');
  const Record out(record.data(), record.size());
  cambio::fields::write(out, Text{0, 18}, "AUDIT-0000000042");
  cambio::fields::write(out, Text{18, 10}, target);
  cambio::fields::write(out, Text{28, 8}, "20261222");
  cambio::fields::write(out, Text{36, 8}, time);
  cambio::fields::write(out, Text{44, 2}, kind);
  cambio::fields::write(out, Text{46, 5}, sequence);
  cambio::fields::write(out, Text{51, 10}, "ZUVOR04");
  cambio::fields::write(out, Text{61, 3500}, data);
  // Eight packed digits and a sign take nine half-bytes, rounded up to 5 bytes, so the next number
  // starts at 3566.
  cambio::fields::write(out, Packed{3561, 8}, 42);
  cambio::fields::write(out, Packed{3566, 8}, 7);
  return record;
}

class PostingJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // What a session left in the journal fields before.
    auto area = common_.record();
    // Each of these differs from what a successful call writes (switch 1, another path, key number
    // 0, length 3571), so a field that is missed keeps its old value and fails the comparison.
    cambio::fields::write(area, ca::journal_switch, "0");
    cambio::fields::write(area, ca::journal_path, "OLD\\PATH.DAT");
    cambio::fields::write(area, ca::journal_key_number, -1);
    cambio::fields::write(area, ca::journal_length, 99);
  }

  std::vector<char> common_bytes() const { return {common_.data(), common_.data() + ca::kLength}; }
  std::string journal_path() const {
    // All 44 characters are returned, trailing spaces included, so expected paths have to be
    // padded before they are compared.
    return std::string(common_.data() + ca::journal_path.offset, 44);
  }

  cambio::testing::TempRoot root_;
  // Mutable, so that the const helpers above can call its data().
  mutable cambio::testing::CommonAreaBuffer common_;
};

TEST_F(PostingJournalTest, TheJournalIsMadeAndNamedInTheCommonArea) {
  // The expected bytes start as a copy of the area before the call; only the four journal fields
  // are then changed by hand, so any other byte the call touches is noticed.
  std::vector<char> expected = common_bytes();
  ASSERT_EQ(cambio::host::prepare_posting_journal(common_.data()), RECMGR_STATUS_OK);

  const std::string path = padded("HOST\\JOURNAL.DAT", 44);
  std::copy(path.begin(), path.end(), expected.begin() + ca::journal_path.offset);
  expected[ca::journal_switch.offset] = '1';
  // Both bytes have to be set: the -1 from SetUp left 0xFF in each of them.
  expected[ca::journal_key_number.offset] = 0;
  expected[ca::journal_key_number.offset + 1] = 0;
  // 3571 is 0x0DF3, so the low byte F3 comes first and 0D follows.
  expected[ca::journal_length.offset] = static_cast<char>(3571 & 0xFF);  // little-endian
  expected[ca::journal_length.offset + 1] = static_cast<char>(3571 >> 8);
  EXPECT_TRUE(common_bytes() == expected)
      << "the four journal fields, and nothing else (the position block is the module's)";
  // The file must have been created with the layout the module expects, not just named in the
  // common area.
  EXPECT_EQ(cambio::testing::specification_of("HOST\\JOURNAL.DAT"),
            cambio::testing::specification_image(kJournal));
}

TEST_F(PostingJournalTest, AJournalThatIsThereIsKept) {
  // The journal is prepared here through CAMBIO_HOST_PREPARE_JOURNAL, the entry point the module's
  // side can call by name, with the same status as result.
  ASSERT_EQ(CAMBIO_HOST_PREPARE_JOURNAL(common_.data()), RECMGR_STATUS_OK);
  const std::string written = entry("VANTA04", "10000000", "00", "00000", "LEG ONE");
  {
    // The block ends the client's use of the file before the journal is prepared a second time and
    // read back.
    rm::RecordFile journal(kJournal);
    ASSERT_EQ(journal.open(journal_path()), RECMGR_STATUS_OK);
    ASSERT_EQ(journal.insert(written), RECMGR_STATUS_OK);
    journal.close();
  }
  // Finding the file already there is a success, not an error.
  EXPECT_EQ(CAMBIO_HOST_PREPARE_JOURNAL(common_.data()), RECMGR_STATUS_OK);
  EXPECT_EQ(cambio::testing::records_of("HOST\\JOURNAL.DAT", kJournal),
            std::vector<std::string>{written})
      << "made with Create -1: never replaced";
}

TEST_F(PostingJournalTest, TheFileLocationTablePlacesTheJournal) {
  // Three characters, 37 and one more make 41. The folder is a valid location by itself, but
  // JOURNAL.DAT adds 11 and the 52 characters do not fit the 44 of the path field.
  const std::string folder41 = "D:\\" + std::string(37, 'F') + "\\";
  // A folder gets JOURNAL.DAT added, a location with a file name is used as it stands, and a
  // folder too long for the name is refused, with the old path left in place.
  const struct {
    std::string configuration;
    int status;
    std::string path;  // in the common area afterwards
  } kCases[] = {
      {"JOURNAL 3571 4096 D:\\AUDIT\\\n", RECMGR_STATUS_OK, "D:\\AUDIT\\JOURNAL.DAT"},
      {"JOURNAL 3571 4096 D:\\AUDIT\\POSTINGS.JNL\n", RECMGR_STATUS_OK, "D:\\AUDIT\\POSTINGS.JNL"},
      {"JOURNAL 3571 4096 " + folder41 + "\n", RECMGR_STATUS_INVALID_FILE_NAME, "OLD\\PATH.DAT"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.configuration);
    cambio::testing::TempRoot root;
    std::filesystem::create_directories(root.path() / "HOST");
    std::ofstream(root.path() / "HOST" / "FILELOC.CFG") << c.configuration;
    // The framework runs SetUp only once per test, so it is called again here. Otherwise the last
    // case would find the path of the case before it instead of OLD\PATH.DAT.
    SetUp();
    const std::vector<char> before = common_bytes();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(cambio::host::prepare_posting_journal(common_.data()), c.status);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(journal_path(), padded(c.path, 44));
    if (c.status == RECMGR_STATUS_OK) {
      // The specification is read at the path the table gave, which shows that the file was made
      // there and not only named.
      EXPECT_EQ(cambio::testing::specification_of(c.path),
                cambio::testing::specification_image(kJournal));
    } else {
      EXPECT_TRUE(common_bytes() == before) << "a journal that cannot be made changes nothing";
    }
    // Nothing may appear at the default place when the table has a JOURNAL entry, not even when
    // that entry cannot be used.
    EXPECT_FALSE(std::filesystem::exists(root.path() / "HOST" / "JOURNAL.DAT"));
  }
}

TEST_F(PostingJournalTest, TheEntriesAreReadBackInKeyOrder) {
  std::vector<cambio::host::journal::Entry> seen;
  // Keeps a copy of each entry and returns true, which asks for the next one.
  auto collect = [&](const cambio::host::journal::Entry& e) {
    seen.push_back(e);
    return true;
  };
  EXPECT_EQ(cambio::host::for_each_journal_entry(common_.data(), collect),
            RECMGR_STATUS_FILE_NOT_FOUND)
      << "no journal yet";
  EXPECT_FALSE(std::filesystem::exists(root_.path() / "HOST" / "JOURNAL.DAT"))
      << "reading makes no journal";

  ASSERT_EQ(cambio::host::prepare_posting_journal(common_.data()), RECMGR_STATUS_OK);
  {
    // The module's way: Open on the common area's path, Inserts of journal-length bytes.
    rm::RecordFile journal(kJournal);
    ASSERT_EQ(journal.open(journal_path()), RECMGR_STATUS_OK);
    // The order of insertion and the order by time both differ from the key order. VANTA02 has the
    // latest time but must come first, and sequence 00001 of VANTA04 is inserted before 00000.
    ASSERT_EQ(journal.insert(entry("VANTA02", "10000001", "01", "00000", "BALANCE")), 0);
    ASSERT_EQ(journal.insert(entry("VANTA04", "10000000", "00", "00001", "LEG TWO")), 0);
    ASSERT_EQ(journal.insert(entry("VANTA04", "10000000", "00", "00000", "LEG ONE")), 0);
    journal.close();
  }
  EXPECT_EQ(cambio::host::for_each_journal_entry(common_.data(), collect), RECMGR_STATUS_OK);
  ASSERT_EQ(seen.size(), 3u);
  // The audit id leads the key, but it is the same in all three entries, so the target is the
  // first field to decide.
  EXPECT_EQ(seen[0].target, "VANTA02") << "by target first, then date, time, kind, sequence";
  EXPECT_EQ(seen[1].data.substr(0, 8), "LEG ONE ");
  EXPECT_EQ(seen[2].sequence, "00001");
  const cambio::host::journal::Entry& e = seen[1];
  EXPECT_EQ(e.audit_id, "AUDIT-0000000042");
  // The target comes back without the spaces that fill its ten-byte field, while the data below
  // keeps its full 3500 characters.
  EXPECT_EQ(e.target, "VANTA04");
  EXPECT_EQ(e.date, "20261222");
  EXPECT_EQ(e.time, "10000000");
  EXPECT_EQ(e.kind, "00");
  EXPECT_EQ(e.sequence, "00000");
  EXPECT_EQ(e.writer, "ZUVOR04");
  EXPECT_EQ(e.data, padded("LEG ONE", 3500));
  // The two packed numbers come back as decimals: 42 from offset 3561 and 7 from offset 3566.
  EXPECT_EQ(e.user_code, cambio::fields::Decimal::from_int(42));
  EXPECT_EQ(e.audit_code, cambio::fields::Decimal::from_int(7));
  // The description shows kind 00 as inserted and drops the spaces after the data.
  EXPECT_EQ(cambio::host::journal::describe(e),
            "20261222 10000000 00000 ZUVOR04 wrote through VANTA04 (inserted): LEG ONE");

  seen.clear();
  EXPECT_EQ(cambio::host::for_each_journal_entry(common_.data(),
                                                 [&](const cambio::host::journal::Entry& entry) {
                                                   seen.push_back(entry);
                                                   // Returning false after the first entry ends the
                                                   // walk early; the status is still OK, so a caller
                                                   // cannot tell from it whether all entries were
                                                   // visited.
                                                   return false;
                                                 }),
            RECMGR_STATUS_OK);
  EXPECT_EQ(seen.size(), 1u) << "the visitor stops the walk";
}

}  // namespace
