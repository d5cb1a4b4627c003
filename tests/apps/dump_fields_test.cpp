// dump --fields, run as the operator runs it: the records of the demonstration's operations
// file and ledger shown field by field, as text and as JSON; a file whose layout is not known
// refused; damaged bytes and records of another length than their layout's shown for what they
// are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/branch_note.hpp"
#include "records/exchange_amounts.hpp"
#include "records/file_specification.hpp"
#include "runtime/fields/fields.hpp"
#include "tests/apps/fixture_files.hpp"
#include "tests/apps/json_reader.hpp"
#include "tests/apps/tool_run.hpp"
#include "tests/support/temp_root.hpp"

namespace {

using cambio::testing::Json;
using cambio::testing::read_json;
using cambio::testing::ToolRun;
namespace ea = cambio::records::exchange_amounts;
namespace fields = cambio::fields;

// Runs dump --fields on temporary roots and checks what it prints against records whose content is
// known. DumpFieldsTest runs the tool; one fixture derived from it fills the root by running the
// demonstration, the other writes its own records, so that they can be damaged or of the wrong
// length. Text is compared whole or cut into one block a record, and JSON is parsed before its
// members are looked up. The test of clashing options uses the base fixture, whose root holds none
// of these files.
constexpr const char* kOperations = "C:\\CAMBIO\\DATA\\ZUVOA02.DAT";
constexpr const char* kLedger = "HOST\\LEDGER.DAT";

// The lines of record number's block in the text of dump --fields, its header line included.
std::string block(const std::string& out, int number) {
  // The comma ends the number, so that a search for record 1 does not stop at record 16.
  const std::string header = "record " + std::to_string(number) + ",";
  // The newline ties the match to the start of a line. The first record has one before it too,
  // because the line naming the layout precedes it.
  std::size_t start = out.find("\n" + header);
  if (start == std::string::npos) return {};
  ++start;
  const std::size_t end = out.find("\nrecord ", start);
  // end + 1 keeps the newline that closes the block, so a search for a line with its "\n" also
  // finds the block's last one. The last record has no successor and runs to the end of the
  // output.
  return out.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

class DumpFieldsTest : public ::testing::Test {
 protected:
  // The arguments start with the file: the root and the subcommand are put before them here.
  ToolRun dump(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {"--root", root_.path().string(), "dump"});
    // The code page is set for the run, so that the expected names do not depend on the
    // environment of whoever runs the tests.
    return cambio::testing::run_cambio_files(arguments, {{"CAMBIO_HOST_CODE_PAGE", "CP850"}});
  }
  cambio::testing::TempRoot root_;
};

class DumpFieldsOfTheDemoTest : public DumpFieldsTest {
 protected:
  void SetUp() override {
    // The fixed clock makes the stored values predictable: its first eight digits appear as
    // operation_date 20261222, its last eight as posting_time 10000000.
    const ToolRun demo = cambio::testing::run_cambio(
        {"--root", root_.path().string(), "--clock", "2026122210000000", "demo"});
    // A fatal failure in SetUp keeps the test body from running, so a broken demonstration is
    // reported once and not as a series of wrong dumps.
    ASSERT_EQ(demo.exit_code, 0) << demo.out << demo.err;
  }
};

TEST_F(DumpFieldsOfTheDemoTest, TheOperationsFileShowsThePurchaseFieldByField) {
  // The purchase of 1,000.00 USD at 3.75600, reversed later in the day.
  const ToolRun run = dump({kOperations, "--fields", "--limit", "1"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The whole text is compared, which also fixes the layout: values start two columns after the
  // longest name, operation_date_packed, and an empty text such as constant_text leaves no
  // trailing spaces. Decimals keep every place of their field, so the rate is 3.75600.
  EXPECT_EQ(run.out,
            "C:\\CAMBIO\\DATA\\ZUVOA02.DAT: exchange-amounts, 149 bytes a record "
            "(records/exchange_amounts.hpp)\n"
            "record 1, 149 bytes\n"
            "  operation_branch       0001\n"
            "  operation_date         20261222\n"
            "  currency_code          840\n"
            "  operation_type         1\n"
            "  movement_number        1\n"
            "  foreign_amount         1000.00\n"
            "  exchange_rate          3.75600\n"
            "  unused_37              <hex: 20>\n"
            "  local_amount           3756.00\n"
            "  document_type          CI\n"
            "  document_number        4711000001\n"
            "  customer_name          ANA PEREZ\n"
            "  unused_88              <hex: 20>\n"
            "  constant_code          0\n"
            "  constant_text\n"
            "  constant_number        0\n"
            "  transaction_number     101\n"
            "  user_code              101\n"
            "  audit_code             1\n"
            "  posting_time           10000000\n"
            "  operation_state        2\n"
            "  operation_date_packed  20261222\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(DumpFieldsOfTheDemoTest, TheLedgerShowsTheVoucherKeyAndThePostingLineBehindIt) {
  const ToolRun run = dump({kLedger, "--fields"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with("HOST\\LEDGER.DAT: ledger line, 425 bytes a record")) << run.out;
  const struct {
    int record;
    std::vector<std::string> lines;
  } kCases[] = {
      // Voucher 000101, the purchase: the local cash paid out, then its foreign counterpart.
      {1,
       {"  voucher_branch              0001\n", "  voucher_business_date       20261222\n",
        "  voucher_transaction_number  101\n", "  line_number                 1\n",
        "  currency_code               0\n", "  account                     111101\n",
        "  debit_credit                2\n", "  description                 COMPRA M.E.\n",
        "  amount                      3756.00\n", "  rate                        0.000\n"}},
      // Leading spaces of a text are its own; only the padding on the right goes.
      {2,
       {"  line_number                 2\n", "  account                     1915030840\n",
        "  description                       1,000.00    3.75600\n"}},
      {3,
       {"  line_number                 3\n", "  currency_code               840\n",
        "  account                     112840\n", "  debit_credit                1\n",
        "  amount                      1000.00\n", "  rate                        3.700\n"}},
      // The last line: the reversal's, voucher 000104.
      {16,
       {"  voucher_transaction_number  104\n", "  line_number                 4\n",
        "  account                     2825030840\n", "  debit_credit                1\n",
        "  amount                      1000.00\n"}},
  };
  for (const auto& c : kCases) {
    const std::string record = block(run.out, c.record);
    // block gives an empty string for a record that is not there, so this stops the test before
    // its lines are searched in vain.
    ASSERT_TRUE(record.starts_with("record " + std::to_string(c.record) + ", 425 bytes\n"))
        << c.record << "\n"
        << run.out;
    // Each expected line carries its indent and its newline, so a value must match to its end:
    // line_number 1 would not be satisfied by 16.
    for (const std::string& line : c.lines)
      EXPECT_NE(record.find(line), std::string::npos) << line << record;
  }
  EXPECT_EQ(block(run.out, 17), "") << "the ledger holds 16 lines";
}

TEST_F(DumpFieldsOfTheDemoTest, JsonIsAnArrayOfOneObjectARecordWithExactDecimalsAsStrings) {
  const ToolRun run = dump({kOperations, "--fields", "--json"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::optional<Json> json = read_json(run.out);
  // read_json gives no value for text it cannot parse; the assertion must come before json is
  // dereferenced.
  ASSERT_TRUE(json) << run.out;
  ASSERT_EQ(json->kind, Json::Kind::kArray);
  ASSERT_EQ(json->items.size(), 3u);
  for (const Json& record : json->items) {
    ASSERT_EQ(record.kind, Json::Kind::kObject);
    // The count together with the first and last names guards against a field dropped or repeated;
    // the same 22 names appear in the text form.
    ASSERT_EQ(record.members.size(), 22u) << "every field of the layout, once";
    EXPECT_EQ(record.members.front().first, "operation_branch");
    EXPECT_EQ(record.members.back().first, "operation_date_packed");
  }
  // Records count from 0 here and from 1 in the text, so {0, ...} is the text's record 1.
  const struct {
    std::size_t record;
    const char* field;
    const char* value;
  } kCases[] = {
      {0, "foreign_amount", "1000.00"},   {0, "exchange_rate", "3.75600"},
      {0, "local_amount", "3756.00"},     {0, "customer_name", "ANA PEREZ"},
      {0, "operation_state", "2"},        {1, "foreign_amount", "250.00"},
      {1, "customer_name", "EVA DIAZ"},   {2, "currency_code", "978"},
      {2, "exchange_rate", "4.10000"},    {2, "local_amount", "820.00"},
      {2, "customer_name", "LUIS GOMEZ"}, {2, "constant_text", ""},
  };
  for (const auto& c : kCases) {
    const Json* value = json->items[c.record].member(c.field);
    ASSERT_NE(value, nullptr) << c.field;
    // Whole numbers such as operation_state are strings too. As a JSON number, 3.75600 could lose
    // its closing zeros or be rounded by the reader.
    EXPECT_EQ(value->kind, Json::Kind::kString) << c.field;
    EXPECT_EQ(value->text, c.value) << c.record << " " << c.field;
  }
  // A field of raw bytes is an object of its hex.
  const Json* unused = json->items[0].member("unused_37");
  ASSERT_NE(unused, nullptr);
  ASSERT_EQ(unused->kind, Json::Kind::kObject);
  ASSERT_NE(unused->member("hex"), nullptr);
  EXPECT_EQ(unused->member("hex")->text, "20");

  // For these files it is enough that the output parses. Among them are other layouts and a dump
  // in the order of a key.
  for (const auto& arguments :
       std::vector<std::vector<std::string>>{{kLedger, "--fields", "--json"},
                                             {kOperations, "--fields", "--json", "--key", "3"},
                                             {"HOST\\FILELOC.DAT", "--fields", "--json"},
                                             {"HOST\\JOURNAL.DAT", "--fields", "--json"}}) {
    const ToolRun other = dump(arguments);
    EXPECT_EQ(other.exit_code, 0) << other.err;
    EXPECT_TRUE(read_json(other.out)) << arguments[0] << "\n" << other.out;
  }
  // With no record to show, the output must still be a complete JSON array, not empty text.
  const ToolRun none = dump({kLedger, "--fields", "--json", "--limit", "0"});
  EXPECT_EQ(none.out, "[]\n");
}

TEST_F(DumpFieldsOfTheDemoTest, AFileWithoutAKnownLayoutIsRefusedNeverGuessed) {
  // The account file's records are the host's, and ZUVOA07's file is one of the host's too.
  for (const char* file : {"C:\\CAMBIO\\DATA\\ZUVOA01.DAT", "C:\\CAMBIO\\DATA\\ZUVOA07.DAT"}) {
    for (const auto& options :
         std::vector<std::vector<std::string>>{{"--fields"}, {"--fields", "--json"}}) {
      std::vector<std::string> arguments{file};
      arguments.insert(arguments.end(), options.begin(), options.end());
      const ToolRun run = dump(arguments);
      EXPECT_EQ(run.exit_code, 2) << file;
      // The refusal comes before any output, so a JSON reader is not left with an opened array.
      EXPECT_EQ(run.out, "") << file;
      // The message must name the operations file first among the known layouts. The ledger is
      // looked for between two commas, so other layouts can join the list without breaking the
      // test, as long as it stays neither first nor last.
      EXPECT_TRUE(run.err.starts_with(std::string("cambio-files: ") + file +
                                      ": no record layout is known for this file; --fields "
                                      "knows the layouts of C:\\CAMBIO\\DATA\\ZUVOA02.DAT, "))
          << run.err;
      EXPECT_NE(run.err.find(", HOST\\LEDGER.DAT, "), std::string::npos) << run.err;
      EXPECT_TRUE(run.err.ends_with("; dump without --fields shows its records as they are\n"))
          << run.err;
    }
    // A plain dump succeeds, which shows that the refusal above is about the layout and not about
    // a file that is missing or unreadable.
    EXPECT_EQ(dump({file}).exit_code, 0) << "the file itself can be dumped";
  }
}

TEST_F(DumpFieldsTest, OptionsThatDoNotGoTogetherAreRefusedBeforeAnythingIsRead) {
  const struct {
    std::vector<std::string> arguments;
    const char* err;
  } kCases[] = {
      {{kOperations, "--json"}, "--json requires --fields"},
      {{kOperations, "--fields", "--hex"}, "--hex excludes --fields"},
  };
  for (const auto& c : kCases) {
    const ToolRun run = dump(c.arguments);
    EXPECT_EQ(run.exit_code, 2) << c.err;
    EXPECT_EQ(run.out, "");
    // The exit code alone would prove little, since a missing file also gives 2. The text shows
    // that it was the options that were refused.
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
  }
}

// A file of a known layout whose records the test writes through RECMGR as they come.
class DumpFieldsOfWrittenRecordsTest : public DumpFieldsTest {
 protected:
  // The record length is given apart from the layout, so a test can make a file whose records are
  // shorter or longer than its name calls for. Each record passed must have that length.
  static void make_file(const std::string& path, std::uint16_t record_length,
                        const std::vector<std::string>& records) {
    namespace spec = cambio::records::file_specification;
    // Duplicates must be allowed: the records of the damage test carry the same branch and would
    // clash on a unique key.
    const spec::Segment key[] = {{1, 4, spec::kDuplicates}};
    cambio::testing::make_record_file(path, spec::image(record_length, 4096, 0, key), records);
    // The tool opens the file next, so it is closed here first.
    cambio::testing::close_record_files();
  }
  static std::string operation(std::string_view customer) {
    std::string record(ea::kLength, ' ');
    // The view writes straight into the string's buffer, so record must not be resized while it is
    // in use.
    const fields::Record r(record.data(), record.size());
    fields::write(r, ea::operation_branch, "0001");
    fields::write(r, ea::operation_date, 20261222);
    fields::write(r, ea::currency_code, 840);
    fields::write(r, ea::operation_type, 1);
    fields::write(r, ea::movement_number, 7);
    // The amounts agree apart from the sign: 12.50 x 3.756 = 46.95. The negative one shows that
    // the sign reaches the output. The values parsed here are valid literals, so the results can
    // be dereferenced unchecked.
    fields::write(r, ea::foreign_amount, *fields::Decimal::parse("-12.50"));
    fields::write(r, ea::exchange_rate, *fields::Decimal::parse("3.756"));
    fields::write(r, ea::local_amount, *fields::Decimal::parse("46.95"));
    fields::write(r, ea::customer_name, customer);
    fields::write(r, ea::transaction_number, 42);
    // Left as spaces these would be shown as faults: bytes of 20 end in half-byte 0, which is no
    // packed sign.
    for (const auto packed :
         {ea::user_code, ea::audit_code, ea::posting_time, ea::operation_date_packed})
      fields::write(r, packed, 1);
    return record;
  }
};

TEST_F(DumpFieldsOfWrittenRecordsTest, BytesThatAreNoValidNumberAreShownRawWithTheirFault) {
  // The literal is split because a hex escape takes every hex digit that follows: in one piece,
  // the A would be read as part of \xa5.
  const std::string sound = operation(
      "PE\xa5"
      "A");  // PEÑA in code page 850
  std::string damaged = sound;
  // Every half-byte here is a valid digit, 4 or 0; the field is at fault only because its last
  // one, 0, stands where the sign belongs. The eight bytes replace eight, so the fields behind it
  // stay in place.
  damaged.replace(ea::foreign_amount.offset, ea::foreign_amount.width(), 8, '\x40');
  // A space in place of the fifth digit, the 20 in the expected hex, makes the zoned date invalid.
  damaged.replace(ea::operation_date.offset, ea::operation_date.width(), "2026 222");
  // 46.95 is stored with the digits 04 69 5 and a sign half-byte. Overwriting the last byte gives
  // 04 69 45, where 5 is no sign.
  damaged[ea::local_amount.offset + ea::local_amount.width() - 1] = '\x45';  // sign half-byte 5
  make_file(kOperations, ea::kLength, {sound, damaged});

  const ToolRun text = dump({kOperations, "--fields"});
  // Damage is shown, not treated as an error: the run still succeeds.
  EXPECT_EQ(text.exit_code, 0) << text.err;
  // In record 2 the currency and the rate lie among the damaged fields and must still read
  // correctly, since a fault is confined to its own field.
  const struct {
    int record;
    const char* line;
  } kCases[] = {
      {1, "  operation_date         20261222\n"},
      {1, "  foreign_amount         -12.50\n"},
      {1, "  local_amount           46.95\n"},
      {1, "  customer_name          PE\u00d1A\n"},
      {2, "  operation_date         <not zoned: 32 30 32 36 20 32 32 32>\n"},
      {2, "  currency_code          840\n"},
      {2, "  foreign_amount         <not packed: 40 40 40 40 40 40 40 40>\n"},
      {2, "  exchange_rate          3.75600\n"},
      {2, "  local_amount           <not packed: 00 00 00 00 00 04 69 45>\n"},
  };
  for (const auto& c : kCases)
    EXPECT_NE(block(text.out, c.record).find(c.line), std::string::npos) << c.line << text.out;

  const ToolRun json = dump({kOperations, "--fields", "--json"});
  EXPECT_EQ(json.exit_code, 0) << json.err;
  const std::optional<Json> parsed = read_json(json.out);
  ASSERT_TRUE(parsed && parsed->items.size() == 2) << json.out;
  const Json& record = parsed->items[1];
  const Json* amount = record.member("foreign_amount");
  // A valid amount is a string; a damaged one is an object holding the fault and the bytes, so a
  // reader can tell them apart by kind.
  ASSERT_TRUE(amount != nullptr && amount->kind == Json::Kind::kObject) << json.out;
  ASSERT_TRUE(amount->member("fault") && amount->member("hex")) << json.out;
  EXPECT_EQ(amount->member("fault")->text, "not packed");
  EXPECT_EQ(amount->member("hex")->text, "40 40 40 40 40 40 40 40");
  ASSERT_NE(parsed->items[0].member("customer_name"), nullptr);
  EXPECT_EQ(parsed->items[0].member("customer_name")->text, "PE\u00d1A");
}

TEST_F(DumpFieldsOfWrittenRecordsTest, ARecordOfAnotherLengthShowsTheFieldsThatFitThenTheRest) {
  namespace bn = cambio::records::branch_note;
  // The operations file made with 27-byte records cuts the foreign amount at offset 21; a
  // branch note of 130 bytes runs 2 bytes past its layout.
  make_file(kOperations, 27, {operation("ANA").substr(0, 27)});
  std::string note(bn::kLength, ' ');
  note.replace(0, 4, "0001");
  // The backslash is printed as it is in text but has to be escaped in JSON, or the parse below
  // fails.
  note.replace(bn::note.offset, 5, "HOLA\\");
  make_file("HOST\\BRNOTES.DAT", 130, {note + "\x01\xff"});
  // The foreign amount needs bytes 21 to 28 but the record ends at 26, so its 6 remaining bytes go
  // to (rest): 12.50 is packed as 00 00 00 00 00 01 25 and a sign byte, and the cut falls after
  // the 01. Names are padded only to the longest one shown, which is why the columns are narrower
  // than in a full record.
  const struct {
    const char* file;
    std::string out;
  } kCases[] = {
      {kOperations,
       "C:\\CAMBIO\\DATA\\ZUVOA02.DAT: exchange-amounts, 149 bytes a record "
       "(records/exchange_amounts.hpp)\n"
       "record 1, 27 bytes (the layout has 149: the fields that fit, then the rest)\n"
       "  operation_branch  0001\n"
       "  operation_date    20261222\n"
       "  currency_code     840\n"
       "  operation_type    1\n"
       "  movement_number   7\n"
       "  (rest)            <6 bytes: 00 00 00 00 00 01>\n"},
      {"HOST\\BRNOTES.DAT",
       "HOST\\BRNOTES.DAT: branch note, 128 bytes a record (records/branch_note.hpp)\n"
       "record 1, 130 bytes (the layout has 128: the fields that fit, then the rest)\n"
       "  branch_code  0001\n"
       "  note         HOLA\\\n"
       "  spaces_64\n"
       "  (rest)       <2 bytes: 01 ff>\n"},
  };
  for (const auto& c : kCases) {
    const ToolRun run = dump({c.file, "--fields"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    const ToolRun json = dump({c.file, "--fields", "--json"});
    const std::optional<Json> parsed = read_json(json.out);
    ASSERT_TRUE(parsed && parsed->items.size() == 1) << json.out;
    const Json& record = parsed->items[0];
    ASSERT_FALSE(record.members.empty());
    // The length comes first only for a record that differs from its layout; in the
    // demonstration's records the first member is a field.
    EXPECT_EQ(record.members.front().first, "(length)");
    ASSERT_NE(record.member("(rest)"), nullptr) << json.out;
    EXPECT_NE(record.member("(rest)")->member("hex"), nullptr) << json.out;
  }
}

}  // namespace
