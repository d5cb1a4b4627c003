// A record cut into named fields: each field's bytes read by its coding, damaged bytes told
// apart from values, text that gives back its bytes, every byte of a record shown once whatever
// its length, and the layout chosen by the file's host path and by nothing else.
#include "apps/cambio-files/record_fields.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "apps/cambio-files/field_value.hpp"
#include "apps/cambio-files/file_layouts.hpp"
#include "apps/cambio-files/record_layouts.hpp"
#include "apps/cambio-files/shown_text.hpp"

namespace {

using namespace std::string_literals;
using cambio::files::FieldValue;
using cambio::files::LayoutField;
using cambio::files::named;
namespace fields = cambio::fields;
namespace layouts = cambio::files::layouts;

// Code page 850, whatever the environment of the test says.
class RecordFieldsTest : public ::testing::Test {
 protected:
  // Runs before each test. The last argument, 1, makes setenv replace a value that is already set,
  // so the code page of the calling shell cannot change the expected texts.
  void SetUp() override { ::setenv("CAMBIO_HOST_CODE_PAGE", "CP850", 1); }
};

// Each case hands a field and its bytes to field_value and compares all three parts of the answer.
// Bytes that do not fit the coding come back as spaced hex with raw set and a fault text, so a
// damaged amount can never pass for a number.
TEST_F(RecordFieldsTest, EachCodingGivesItsValueAndBytesThatAreNoneGiveTheirFault) {
  // Fifteen digits and a sign half-byte fill 8 bytes, and the last two digits are decimals. 00 00
  // 00 00 01 00 00 0c holds the digits 100000 and the sign c, shown as 1000.00.
  const LayoutField amount = named("amount", fields::Packed{0, 15, 2});
  // Eight digits and a sign make nine half-bytes, so the field takes 5 bytes and the first
  // half-byte is spare. It must be 0: 02 02 61 22 2c gives 20261222, while a first byte of 12 is a
  // fault.
  const LayoutField date = named("date", fields::Packed{0, 8});  // even: a leading pad half-byte
  const LayoutField rate = named("rate", fields::Packed{0, 15, 3, fields::PackedSign::kUnsigned});
  const LayoutField code = named("code", fields::Zoned{0, 3});
  const LayoutField price = named("price", fields::Zoned{0, 5, 2});
  // The sign travels in the last byte: r is 0x72, whose low half is the digit 2 and whose high
  // half marks it negative, so 00r is -2.
  const LayoutField balance = named("balance", fields::SignedZoned{0, 3});
  const LayoutField name = named("name", fields::Text{0, 6});
  // A field of plain bytes is shown as hex with raw set but an empty fault, so raw alone does not
  // mean damage.
  const LayoutField filler = named("filler", fields::Bytes{0, 2});
  // Binary numbers are read low byte first: fe ff is 0xfffe, which is -2 in 16 signed bits, and 40
  // 42 0f 00 in the next field is 0x000f4240, or 1000000.
  const LayoutField count = named("count", fields::Binary16{0});
  const LayoutField total = named("total", fields::Binary32{0});
  const struct {
    LayoutField field;
    std::string bytes;
    FieldValue shown;
  } kCases[] = {
      {amount, "\x00\x00\x00\x00\x01\x00\x00\x0c"s, {"1000.00", false, {}}},
      {amount, "\x00\x00\x00\x00\x00\x00\x05\x0d"s, {"-0.50", false, {}}},
      {amount, "\x00\x00\x00\x00\x00\x00\x00\x0c"s, {"0.00", false, {}}},
      {amount, "@@@@@@@@", {"40 40 40 40 40 40 40 40", true, "not packed"}},
      {amount,
       "\x00\x00\x00\x00\x00\x00\x0a\x0c"s,
       {"00 00 00 00 00 00 0a 0c", true, "not packed"}},
      {amount,
       "\x00\x00\x00\x00\x00\x00\x01\x05"s,
       {"00 00 00 00 00 00 01 05", true, "not packed"}},
      {date, "\x02\x02\x61\x22\x2c"s, {"20261222", false, {}}},
      {date, "\x12\x02\x61\x22\x2c"s, {"12 02 61 22 2c", true, "not packed"}},  // the pad is 1
      {rate, "\x00\x00\x00\x00\x00\x03\x70\x0f"s, {"3.700", false, {}}},
      {code, "840", {"840", false, {}}},
      {code, "000", {"0", false, {}}},
      {code, "84 ", {"38 34 20", true, "not zoned"}},
      {code, "84r", {"38 34 72", true, "not zoned"}},  // a negative digit, in an unsigned field
      {price, "01250", {"12.50", false, {}}},
      {balance, "00r", {"-2", false, {}}},
      {balance, "0r0", {"30 72 30", true, "not zoned"}},  // a sign only the last byte may carry
      {name, "ANA   ", {"ANA", false, {}}},
      {name, "  ANA ", {"  ANA", false, {}}},
      {name, "      ", {"", false, {}}},
      {filler, "\x00\x1c"s, {"00 1c", true, {}}},
      {count, "\xfe\xff", {"-2", false, {}}},
      {total, "\x40\x42\x0f\x00"s, {"1000000", false, {}}},
  };
  for (const auto& c : kCases) {
    const FieldValue shown = cambio::files::field_value(c.field, c.bytes);
    // The message carries the field name and the expected value because several cases share one
    // field, and the name alone would not tell which of them failed.
    EXPECT_EQ(shown.value, c.shown.value) << c.field.name << " " << c.shown.value;
    EXPECT_EQ(shown.raw, c.shown.raw) << c.field.name << " " << c.shown.value;
    EXPECT_EQ(shown.fault, c.shown.fault) << c.field.name << " " << c.shown.value;
  }
}

TEST_F(RecordFieldsTest, TextReadsInTheHostsCodePageAndEscapesWhatShowsNoCharacter) {
  // Some literals are split in two because a C++ hex escape takes every hex digit that follows:
  // "\xa5A" in one piece would be a single escape. The s suffix keeps the bytes after an embedded
  // zero, which a plain literal turned into a string would lose.
  const struct {
    std::string bytes;
    std::string shown;
  } kCases[] = {
      {"PE\xa5"
       "A",
       "PE\u00d1A"},  // Ñ in code page 850
      {"\xb5"
       "NGEL",
       "\u00c1NGEL"},  // Á
      {"A\x00"
       "B\x1f\x7f"s,
       "A\\x00B\\x1f\\x7f"},  // controls and DEL
      {"HOST\\MOVES\\VANTA04.DAT", "HOST\\MOVES\\VANTA04.DAT"},
      {"C:\\", "C:\\"},
      {"\\x41", "\\\\x41"},      // text that would read as an escape
      {"a\\\\b", "a\\\\\\b"},    // two backslashes: the first doubled, the second as it is
      {"\\\x01"s, "\\\\\\x01"},  // a backslash before an escape
      {"AB  ", "AB"},
  };
  // A backslash is doubled only where what follows would make it read as an escape, so ordinary
  // host paths stay as they are. Trailing blanks are dropped.
  for (const auto& c : kCases) EXPECT_EQ(cambio::files::shown_text(c.bytes), c.shown) << c.bytes;
}

// Reads shown text back by its rule: "\\" a backslash, "\xNN" a byte, any other backslash
// itself.
std::string told_back(const std::string& shown) {
  std::string bytes;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // The doubled backslash has to be tried before the \x form. In \\x41 the first two characters
    // give one backslash and x41 then follows as plain letters; a reader that looked for \x at the
    // second backslash would make an A of it.
    if (shown[i] == '\\' && i + 1 < shown.size() && shown[i + 1] == '\\') {
      bytes += '\\';
      ++i;
    } else if (shown[i] == '\\' && i + 1 < shown.size() && shown[i + 1] == 'x') {
      // Takes exactly two hex digits after the x. std::stoi throws when it finds none, so a
      // backslash left single before an ordinary x ends the test with an error or gives a wrong
      // byte.
      bytes += static_cast<char>(std::stoi(shown.substr(i + 2, 2), nullptr, 16));
      // With the loop's own ++i this passes over the four characters of \xNN.
      i += 3;
    } else {
      // A single backslash before any other character, or at the very end, lands here and stands
      // for itself.
      bytes += shown[i];
    }
  }
  return bytes;
}

// Tries every text of up to four characters from the alphabet, 1 + 7 + 49 + 343 + 2401 = 2801 of
// them, so that each mix of backslashes, escape look-alikes and real control bytes is met.
TEST_F(RecordFieldsTest, EveryTextOfBackslashesEscapesAndLettersIsToldBackExactly) {
  // Seven characters, all ASCII, so the code page plays no part. A blank is left out on purpose of
  // the round trip: shown_text drops trailing blanks, and told_back could not restore them.
  const std::string kAlphabet = "\\x01a\x01\x7f"s;
  std::vector<std::string> texts{""};
  for (int length = 1; length <= 4; ++length) {
    // The new texts are gathered apart because adding to texts while the loop walks it could move
    // its storage and leave the loop's reference dangling. The size check extends only the texts
    // of the round before, so none is made twice.
    std::vector<std::string> longer;
    for (const std::string& text : texts)
      if (text.size() == static_cast<std::size_t>(length - 1))
        for (const char c : kAlphabet) longer.push_back(text + c);
    texts.insert(texts.end(), longer.begin(), longer.end());
  }
  for (const std::string& text : texts) {
    const std::string shown = cambio::files::shown_text(text);
    ASSERT_EQ(told_back(shown), text) << shown;
  }
}

// Where a shown field lies, without its value. The defaulted comparison lets whole vectors be
// compared, and PrintTo, which GoogleTest finds through the type, prints a piece as name
// offset+width, such as (rest) 37+3.
struct Piece {
  std::string name;
  std::size_t offset, width;
  bool operator==(const Piece&) const = default;
  friend void PrintTo(const Piece& piece, std::ostream* out) {
    *out << piece.name << " " << piece.offset << "+" << piece.width;
  }
};

std::vector<Piece> pieces_of(const cambio::files::RecordLayout& layout, std::size_t length) {
  // The content is arbitrary, since only names, offsets and widths are kept from the result.
  const std::string record(length, '0');
  std::vector<Piece> pieces;
  for (const auto& field : cambio::files::shown_record(layout, record).fields)
    pieces.push_back({field.name, field.offset, field.width});
  return pieces;
}

// In each expected list a piece starts where the one before ends and the last one ends at the
// record's length, so no byte is missing or repeated.
TEST_F(RecordFieldsTest, EveryByteOfARecordIsShownOnceWhateverItsLength) {
  // Account configuration: a sparse layout of 267 bytes, its bytes 67 to 126 and 187 to 266
  // described by no field.
  const Piece branch{"operation_branch", 0, 4};
  const Piece currency{"currency_code", 4, 3};
  const Piece local_position{"local_position_account", 7, 30};
  const Piece foreign_position{"foreign_position_account", 37, 30};
  // Bytes that no field describes get a piece named after their offset: the field before ends at
  // 67 and the next starts at 127, which leaves 60 bytes.
  const Piece between{"bytes_67", 67, 60};
  const Piece local_cash{"local_cash_account", 127, 30};
  const Piece foreign_cash{"foreign_cash_account", 157, 30};
  // A field is shown only when it fits whole, and what is left becomes (rest). With 40 bytes the
  // third field ends at 37 and the fourth would need 67, so 3 bytes remain. With 100 bytes the gap
  // at 67 is cut short too and counts as (rest), since fields of the layout still follow it.
  const struct {
    std::size_t length;
    std::vector<Piece> pieces;
  } kCases[] = {
      {267,
       {branch,
        currency,
        local_position,
        foreign_position,
        between,
        local_cash,
        foreign_cash,
        {"bytes_187", 187, 80}}},
      {0, {}},
      {5, {branch, {"(rest)", 4, 1}}},
      {40, {branch, currency, local_position, {"(rest)", 37, 3}}},
      {100, {branch, currency, local_position, foreign_position, {"(rest)", 67, 33}}},
      {200,  // every field fits, the bytes after them are the layout's as far as they go
       {branch,
        currency,
        local_position,
        foreign_position,
        between,
        local_cash,
        foreign_cash,
        {"bytes_187", 187, 13}}},
      {270,
       {branch,
        currency,
        local_position,
        foreign_position,
        between,
        local_cash,
        foreign_cash,
        {"bytes_187", 187, 80},
        {"(rest)", 267, 3}}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(pieces_of(layouts::kAccountConfiguration, c.length), c.pieces) << c.length;
    EXPECT_EQ(
        cambio::files::shown_record(layouts::kAccountConfiguration, std::string(c.length, '0'))
            .length_differs,
        c.length != 267)
        << c.length;
  }
}

TEST_F(RecordFieldsTest, TwoReadingsOfTheSameBytesAreBothShownAndLeaveNoGap) {
  // The record has the layout's own length, so no piece is cut short.
  const std::vector<Piece> pieces = pieces_of(layouts::kJob, layouts::kJob.length);
  // Gives the first piece of that name, or an empty one when there is none, so a missing field
  // fails its comparison below.
  const auto at = [&pieces](std::string_view name) {
    for (const Piece& piece : pieces)
      if (piece.name == name) return piece;
    return Piece{};
  };
  EXPECT_EQ(at("last_job_number"), (Piece{"last_job_number", 120, 5}));
  EXPECT_EQ(at("job_date"), (Piece{"job_date", 120, 5}));
  EXPECT_EQ(at("restart_mark"), (Piece{"restart_mark", 189, 3}));
  EXPECT_EQ(at("line_width"), (Piece{"line_width", 189, 3}));
  for (const Piece& piece : pieces) {
    // Any filler piece must be the one at 208. If the second reading of shared bytes upset the
    // count of covered bytes, a filler would turn up at another offset.
    if (piece.name.starts_with("bytes_")) {
      EXPECT_EQ(piece, (Piece{"bytes_208", 208, 48}));
    }
  }
}

// Letter case, the kind of slash, a . folder and doubled separators do not matter, but the folder
// does. A queue line needs its folder and a name of the right shape: seven digits, or two after
// the dot, give no layout.
TEST_F(RecordFieldsTest, TheLayoutComesFromTheFilesHostPathAndNeverFromItsNameAlone) {
  const struct {
    const char* path;
    const cambio::files::RecordLayout* layout;
  } kCases[] = {
      {"C:\\CAMBIO\\DATA\\ZUVOA02.DAT", &layouts::kExchangeAmounts},
      {"c:/cambio/data/zuvoa02.dat", &layouts::kExchangeAmounts},  // the same file
      {"C:\\CAMBIO\\.\\DATA\\\\ZUVOA02.DAT", &layouts::kExchangeAmounts},
      {"C:\\DATA\\ZUVOA02.DAT", nullptr},  // the module's file name in another folder
      {"C:\\CAMBIO\\DATA\\ZUVOA01.DAT", nullptr},
      {"C:\\CAMBIO\\DATA\\ZUVOA08.DAT", &layouts::kAccountConfiguration},
      {"HOST\\LEDGER.DAT", &layouts::kLedger},
      {"HOST\\MOVES\\QOTSA04.DAT", &layouts::kMovement},
      {"HOST\\MOVES\\OTHER.DAT", nullptr},
      {"HOST\\PRINTERS.DAT", &layouts::kStationPrinter},
      {"HOST\\AMLPRTBX.DAT", &layouts::kBoxPrinter},
      {"HOST\\FILELOC.DAT", &layouts::kFileLocation},
      {"C:\\CAMBIO\\QUEUE\\00000123.1", &layouts::kQueueLine},
      {"C:\\CAMBIO\\QUEUE\\0000123.1", nullptr},
      {"C:\\CAMBIO\\QUEUE\\00000123.12", nullptr},
      {"C:\\CAMBIO\\DATA\\00000123.1", nullptr},
      {"C:\\CAMBIO\\QUEUE\\HUSKA03.DAT", &layouts::kQueueIndex},
      {"C:\\..\\CAMBIO\\DATA\\ZUVOA02.DAT", nullptr},  // a path the run-time refuses
  };
  // Compares addresses, so the answer must be the very layout object named in the case, or null
  // where no layout applies.
  for (const auto& c : kCases) EXPECT_EQ(cambio::files::layout_of_file(c.path), c.layout) << c.path;
}

}  // namespace
