// GLIRA133 and GLIRA16, the access routines of the accounting configuration and the accounting
// rates: each over its own file with its own key, serving insert, read, update and close.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "tests/host/file_records.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/temp_root.hpp"

extern "C" {
// Both routines take the same six pointers, so one function type and one helper can drive either
// of them.
int GLIRA133(void* common, void* operation, void* record, void* status, void* key_number,
             void* open_mode);
int GLIRA16(void* common, void* operation, void* record, void* status, void* key_number,
            void* open_mode);
}

namespace {

namespace rm = cambio::testing::recmgr;
using cambio::fields::Packed;
using cambio::fields::Record;
using cambio::fields::Text;
using cambio::fields::Zoned;

using Routine = int (*)(void*, void*, void*, void*, void*, void*);

// The accounting configuration of a branch, 64 bytes.
std::string configuration(const std::string& branch, const std::string& name,
                          const std::string& layout) {
  // Starts from blanks, so the bytes after the two of layout stay spaces. The branch in the first
  // 4 bytes is the whole key.
  std::string record(64, ' ');
  cambio::fields::write(Record(record.data(), 64), Text{0, 4}, branch);
  cambio::fields::write(Record(record.data(), 64), Text{4, 22}, name);
  cambio::fields::write(Record(record.data(), 64), Text{26, 2}, layout);
  return record;
}

// The accounting rate of a branch and currency, 64 bytes.
std::string rate(const std::string& branch, int currency, int date, const char* value) {
  // Branch and currency fill bytes 0 to 6, the 7-byte key; date and value lie outside it. The
  // value must be a decimal that parses, as the result is used without a check.
  std::string record(64, ' ');
  const Record out(record.data(), 64);
  cambio::fields::write(out, Text{0, 4}, branch);
  cambio::fields::write(out, Zoned{4, 3}, currency);
  cambio::fields::write(out, Zoned{7, 8}, date);
  cambio::fields::write(out, Packed{15, 11, 6}, *cambio::fields::Decimal::parse(value));
  return record;
}

// What the routine left in its status and record buffers.
struct Answer {
  std::string status;
  std::string record;
};

// The record comes by value, so the routine works on a copy and the caller's string stays fit for
// later comparison. The operation must be five characters, which with the closing null fill op.
// Status starts as question marks, so a routine that never sets it cannot pass for a success.
// Operation, key number and open mode must come back unchanged.
Answer call(Routine routine, void* common, const char* operation, std::string record) {
  char op[6], status[8] = "???????", key[] = "0000", mode[] = "000";
  std::memcpy(op, operation, 6);
  routine(common, op, record.data(), status, key, mode);
  EXPECT_STREQ(op, operation);
  EXPECT_STREQ(key, "0000");
  EXPECT_STREQ(mode, "000");
  return {status, record};
}

// Runs one script over both routines: insert two records, have a third refused, read, update, then
// look at the file itself. The cases differ in path, key length and records.
TEST(AccountingFilesTest, EachRoutineKeepsItsRecordsInItsOwnFile) {
  const struct {
    const char* name;
    Routine routine;
    const char* path;
    rm::Layout layout;
    std::string first, second, second_later, missing;
  } kCases[] = {
      {"GLIRA133", &GLIRA133, "HOST\\ACCTCONF.DAT", rm::Layout{64, 1024, 0, {{{1, 4, 0}}}, '\0'},
       configuration("0101", "CENTRAL", "01"), configuration("0202", "NORTH", "11"),
       configuration("0202", "NORTH BRANCH", "01"), configuration("0303", "", "")},
      {"GLIRA16", &GLIRA16, "HOST\\ACCTRATE.DAT", rm::Layout{64, 1024, 0, {{{1, 7, 0}}}, '\0'},
       rate("0101", 840, 20261222, "3.45"), rate("0101", 978, 20261222, "3.951250"),
       rate("0101", 978, 20261223, "3.960000"), rate("0101", 392, 0, "0")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case gets a root of its own, so no file of the case before is in the way.
    cambio::testing::TempRoot root;
    cambio::testing::CommonAreaBuffer common;
    EXPECT_EQ(call(c.routine, common.data(), "00002", c.first).status, "0000000");
    EXPECT_EQ(call(c.routine, common.data(), "00002", c.second).status, "0000000");
    // The later record has the key of the second one and differs only behind it: for GLIRA16 both
    // are branch 0101 and currency 978, with another date and rate.
    EXPECT_EQ(call(c.routine, common.data(), "00002", c.second_later).status, "0000005")
        << "one record per key";

    // Keeps the key and overwrites the rest with Q, 60 bytes for GLIRA133 and 57 for GLIRA16.
    // Getting the second record back whole then proves that those bytes came from the file.
    std::string probe = c.second;
    probe.replace(c.layout.key_length(0), std::string::npos,
                  std::string(64 - c.layout.key_length(0), 'Q'));
    Answer read = call(c.routine, common.data(), "00005", probe);
    EXPECT_EQ(read.status, "0000000");
    EXPECT_EQ(read.record, c.second) << "the record is filled in from its key";
    read = call(c.routine, common.data(), "00005", c.missing);
    EXPECT_EQ(read.status, "0000004");
    EXPECT_EQ(read.record, c.missing) << "a missing record leaves the caller's as it was";

    // The same record that the insert refused is accepted as an update, because its key is already
    // on file.
    EXPECT_EQ(call(c.routine, common.data(), "00003", c.second_later).status, "0000000");
    EXPECT_EQ(call(c.routine, common.data(), "00001", std::string(64, ' ')).status, "0000000");
    // The file's specification has to match the layout of the case, key included.
    EXPECT_EQ(cambio::testing::specification_of(c.path),
              cambio::testing::specification_image(c.layout));
    // Exactly two records remain: the refused insert left nothing behind, and the update replaced
    // the second record instead of adding a third.
    EXPECT_EQ(cambio::testing::records_of(c.path, c.layout),
              (std::vector<std::string>{c.first, c.second_later}));
    rt_cancel(c.name);
  }
}

}  // namespace
