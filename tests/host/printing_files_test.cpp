// The host files the voucher routines read and write: the operators (KEPLA06), the branch notes
// (VANTA12), the branch parameters (VANTA73), the four printer-assignment files (KEPLA54,
// KEPLA118, Kepla148, Kepla149, which never touch the caller's work area) and the print journal
// (Vanta87), each in its own file with its own key.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "tests/host/file_records.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/temp_root.hpp"

extern "C" {
// C linkage carries no parameter types, so a declaration with a wrong number or order of arguments
// would still link. These lists have to be kept in step with the routines by hand.
int KEPLA06(void* common, void* operation, void* record, void* status, void* key_number,
            void* open_mode);
int VANTA12(void* common, void* operation, void* record, void* status, void* key_number,
            void* open_mode);
int VANTA73(void* common, void* operation, void* record, void* status, void* key_number,
            void* open_mode);
int VANTA87(void* common, void* operation, void* record, void* status, void* key_number,
            void* open_mode);
// The printer routines take one argument more, the work area, between the record and the status.
// That is why Routine needs two pointer types.
#define PRINTER_ROUTINE(NAME)                                                          \
  int NAME(void* common, void* operation, void* record, void* work_area, void* status, \
           void* key_number, void* open_mode);
PRINTER_ROUTINE(KEPLA54)
PRINTER_ROUTINE(KEPLA118)
PRINTER_ROUTINE(KEPLA148)
PRINTER_ROUTINE(KEPLA149)
#undef PRINTER_ROUTINE
}

namespace {

namespace rm = cambio::testing::recmgr;

using PlainRoutine = int (*)(void*, void*, void*, void*, void*, void*);
using PrinterRoutine = int (*)(void*, void*, void*, void*, void*, void*, void*);

// A record of `length` spaces with the given texts at their offsets.
std::string image(std::size_t length,
                  std::initializer_list<std::pair<std::size_t, std::string>> at) {
  // The record keeps its length as long as each text ends inside it; one that ran past the end
  // would lengthen it, and an offset beyond the end throws.
  std::string record(length, ' ');
  for (const auto& [offset, text] : at) record.replace(offset, text.size(), text);
  return record;
}

// The caller's work area of a printer routine: a pattern no routine may change.
std::string work_pattern() {
  // The bytes run from 0x80 to 0xCF, so none is a space, a digit or a zero byte, and a routine
  // that cleared or filled any part of the area would be noticed.
  std::string area(80, ' ');
  for (std::size_t i = 0; i < area.size(); ++i) area[i] = static_cast<char>(0x80 + i);
  return area;
}

// What a call leaves behind: the status text up to its zero byte, and the record buffer as the
// routine returned it.
struct Answer {
  std::string status;
  std::string record;
};

// One routine of either form, called the host's way.
class Routine {
 public:
  // The type of the function given picks the constructor, so exactly one of the two pointers is
  // set, and the call operator goes by plain_ alone.
  explicit Routine(PlainRoutine plain) : plain_(plain) {}
  explicit Routine(PrinterRoutine printer) : printer_(printer) {}

  // The record is taken by value: the routine works on a copy, and the caller can compare its own
  // string with the one returned.
  Answer operator()(void* common, const char* operation, std::string record) {
    // The question marks make a status the routine did not write stand out. These are arrays and
    // not literals because the routine receives writable pointers.
    char op[6], status[8] = "???????", key[] = "0000", mode[] = "000";
    // Six bytes are five digits and the zero byte, so an operation must be given with exactly five
    // characters.
    std::memcpy(op, operation, 6);
    if (plain_ != nullptr) {
      plain_(common, op, record.data(), status, key, mode);
    } else {
      printer_(common, op, record.data(), work_.data(), status, key, mode);
      EXPECT_EQ(work_, work_pattern()) << "the work area is the caller's";
    }
    // Operation, key number and open mode are input for the routine and must come back as they
    // went in, whatever the status.
    EXPECT_STREQ(op, operation);
    EXPECT_STREQ(key, "0000");
    EXPECT_STREQ(mode, "000");
    return {status, record};
  }

 private:
  PlainRoutine plain_ = nullptr;
  PrinterRoutine printer_ = nullptr;
  std::string work_ = work_pattern();
};

// The test relies on how the four records relate: second has a lower key than first, second_again
// has the key of second with other contents, and missing has a key that is not inserted.
struct FileCase {
  const char* name;
  Routine routine;
  const char* path;
  rm::Layout layout;
  std::string first, second, second_again, missing;
};

// An operator: user code, a space, printer type, name.
std::string user(const std::string& code, const std::string& type, const std::string& name) {
  // The code fills bytes 0 to 7 and is the key; byte 8 stays a space.
  return image(128, {{0, code}, {9, type}, {10, name}});
}

// A printer assignment whose key has key_length characters; the code comes right after the
// 35 characters of description.
std::string printer(std::size_t key_length, const std::string& key, const std::string& name,
                    const std::string& code) {
  // With a key of 8 characters the name begins at 8 and the code at 43; with 12 they begin at 12
  // and 47.
  return image(151, {{0, key}, {key_length, name}, {key_length + 35, code}});
}

std::vector<FileCase> file_cases() {
  // Key positions in a layout count from 1, while the offsets given to image count from 0. The two
  // layouts differ just in the length of the key.
  const rm::Layout by8{151, 1024, 0, {{{1, 8, 0}}}, '\0'};
  const rm::Layout by12{151, 1024, 0, {{{1, 12, 0}}}, '\0'};
  std::vector<FileCase> cases;
  cases.push_back({"KEPLA06", Routine(&KEPLA06), "HOST\\OPERATOR.DAT",
                   rm::Layout{128, 1024, 0, {{{1, 8, 0}}}, '\0'},
                   user("00000042", "4", "ANA PEREZ"), user("00000007", "5", "EVA DIAZ"),
                   user("00000007", "7", "EVA DIAZ ROJAS"), user("00000099", "", "")});
  cases.push_back({"VANTA12", Routine(&VANTA12), "HOST\\BRNOTES.DAT",
                   rm::Layout{128, 1024, 0, {{{1, 4, 0}}}, '\0'},
                   image(128, {{0, "0101"}, {4, "CONSERVE ESTE COMPROBANTE"}}),
                   image(128, {{0, "0001"}, {4, "GRACIAS POR SU VISITA"}}),
                   image(128, {{0, "0001"}, {4, "OTRA NOTA"}}), image(128, {{0, "0303"}})});
  cases.push_back({"VANTA73", Routine(&VANTA73), "HOST\\BRPARAMS.DAT",
                   rm::Layout{128, 1024, 0, {{{1, 4, 0}}}, '\0'},
                   image(128, {{0, "0101"}, {4, "CENTRAL"}, {24, "02"}}),
                   image(128, {{0, "0001"}, {4, "NORTE"}, {24, "03"}}),
                   image(128, {{0, "0001"}, {4, "NORTE"}, {24, "09"}}), image(128, {{0, "0303"}})});
  const struct {
    const char* name;
    PrinterRoutine routine;
    const char* path;
    std::size_t key_length;
  } kPrinters[] = {{"KEPLA54", &KEPLA54, "HOST\\PRINTERS.DAT", 8},
                   {"KEPLA118", &KEPLA118, "HOST\\PRTBOX.DAT", 12},
                   {"KEPLA148", &KEPLA148, "HOST\\AMLPRT.DAT", 8},
                   {"KEPLA149", &KEPLA149, "HOST\\AMLPRTBX.DAT", 12}};
  for (const auto& p : kPrinters) {
    const std::size_t k = p.key_length;
    // A 12-character key is the eight digits with these four added, so the same user codes serve
    // both key lengths.
    const std::string box = k == 12 ? "0001" : "";
    cases.push_back({p.name, Routine(p.routine), p.path, k == 8 ? by8 : by12,
                     printer(k, "00000042" + box, "CAJA 1 ANCHA", "P1"),
                     printer(k, "00000000" + box, "IMPRESORA POR OMISION", "P0"),
                     printer(k, "00000000" + box, "OTRA", "P9"),
                     printer(k, "00000099" + box, "", "")});
  }
  return cases;
}

TEST(PrintingFilesTest, EachRoutineKeepsItsRecordsInItsOwnFileByItsKey) {
  // Each case has a data root and a common area of its own, so no file of one routine can be seen
  // by the next.
  for (FileCase& c : file_cases()) {
    SCOPED_TRACE(c.name);
    cambio::testing::TempRoot root;
    cambio::testing::CommonAreaBuffer common;
    const std::size_t length = static_cast<std::size_t>(c.layout.record_length);
    const std::size_t key = c.layout.key_length(0);
    // The higher key goes in first, so that the order of the records read back below shows the key
    // at work and not the order of insertion.
    EXPECT_EQ(c.routine(common.data(), "00002", c.first).status, "0000000");
    EXPECT_EQ(c.routine(common.data(), "00002", c.second).status, "0000000");
    EXPECT_EQ(c.routine(common.data(), "00002", c.second_again).status, "0000005")
        << "one record per key";

    // The probe has the key of second and Q in the bytes after it. Getting second back whole
    // proves that the routine found it by the key and replaced the rest.
    std::string probe = c.second;
    probe.replace(key, std::string::npos, std::string(length - key, 'Q'));
    Answer read = c.routine(common.data(), "00005", probe);
    EXPECT_EQ(read.status, "0000000");
    EXPECT_EQ(read.record, c.second) << "the record is filled in from its key";
    // The Z bytes after the key would show any clearing or filling of the buffer on a failed read.
    std::string missing = c.missing;
    missing.replace(key, std::string::npos, std::string(length - key, 'Z'));
    read = c.routine(common.data(), "00005", missing);
    EXPECT_EQ(read.status, "0000004");
    EXPECT_EQ(read.record, missing) << "a missing record leaves the caller's as it was";

    EXPECT_EQ(c.routine(common.data(), "00001", std::string(length, ' ')).status, "0000000");
    EXPECT_EQ(cambio::testing::specification_of(c.path),
              cambio::testing::specification_image(c.layout));
    // Two records also prove that the refused second_again left nothing behind and did not
    // overwrite second.
    EXPECT_EQ(cambio::testing::records_of(c.path, c.layout),
              (std::vector<std::string>{c.second, c.first}))
        << "in key order";
    // The name is more than a label for the trace: it is passed to the runtime here and so must be
    // the routine's own.
    rt_cancel(c.name);
  }
}

// A print-journal line of 567 bytes: the fields a reprint and a reader go by, the rest the
// module's bytes.
std::string journal_line(const std::string& transaction, const std::string& layout,
                         const std::string& counter, const std::string& text) {
  // The letters run through the alphabet by position, so a byte lost, moved or blanked anywhere in
  // the line shows in the comparison. The transaction must have six digits to fill its eight bytes
  // with the two zeros, and the text at most 220 characters, since the padding is 220 minus its
  // length.
  std::string record(567, ' ');
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<char>('a' + i % 26);
  const std::pair<std::size_t, std::string> fields[] = {
      {0, "0101"},   {4, "20261222"}, {34, "00" + transaction},
      {58, counter}, {101, layout},   {215, text + std::string(220 - text.size(), ' ')}};
  for (const auto& [offset, value] : fields) record.replace(offset, value.size(), value);
  return record;
}

TEST(PrintJournalTest, EveryLineIsKeptAndAVouchersLinesListTogetherInTheOrderWritten) {
  cambio::testing::TempRoot root;
  cambio::testing::CommonAreaBuffer common;
  Routine vanta87(&VANTA87);
  // The transactions and layouts are mixed and the last two lines are equal byte for byte, so
  // neither the grouping nor the keeping of duplicates can happen by chance.
  const std::string lines[] = {
      journal_line("000124", "NT", "00000000", "COPIA 124"),
      journal_line("000123", "TI", "00000000", "COPIA 123 TI"),
      journal_line("000123", "NT", "00000000", "COPIA 123"),
      journal_line("000124", "NT", "00000001", "SEGUNDA 124"),
      journal_line("000123", "NT", "00000001", "SEGUNDA 123"),
      journal_line("000123", "NT", "00000001", "SEGUNDA 123"),  // the same line again
  };
  for (const std::string& line : lines) {
    ASSERT_EQ(vanta87(common.data(), "00002", line).status, "0000000");
  }
  // The counter 99999999 is in none of the lines, yet the read succeeds: the counter is not part
  // of the key. Of the three lines with this key, lines[2] was written first.
  Answer read = vanta87(common.data(), "00005", journal_line("000123", "NT", "99999999", ""));
  EXPECT_EQ(read.status, "0000000");
  EXPECT_EQ(read.record, lines[2]) << "the first line of the key";
  // Even a line that exists and is passed unchanged is refused.
  EXPECT_EQ(vanta87(common.data(), "00003", lines[2]).status, "0000001")
      << "the journal's lines are never changed";
  EXPECT_EQ(vanta87(common.data(), "00001", lines[0]).status, "0000000");

  // The four key segments are branch, date, transaction and layout, 22 bytes together. Their
  // positions 1, 5, 35 and 102 are the offsets 0, 4, 34 and 101 of journal_line.
  const rm::Layout layout{567, 4096, 0, {{{1, 4, 17}, {5, 8, 17}, {35, 8, 17}, {102, 2, 1}}}, '\0'};
  EXPECT_EQ(cambio::testing::specification_of("HOST\\PRTJRNL.DAT"),
            cambio::testing::specification_image(layout));
  // Transaction 000123 comes before 000124, and within it NT before TI; lines with the same key
  // stay in the order written. That gives 2, 4, 5, then 1, then 0 and 3.
  EXPECT_EQ(cambio::testing::records_of("HOST\\PRTJRNL.DAT", layout),
            (std::vector<std::string>{lines[2], lines[4], lines[5], lines[1], lines[0], lines[3]}));
}

}  // namespace
