// The posting journal HOST\JOURNAL.DAT: a copy of every record the posting routines write, one
// entry of 3571 bytes each. The module writes the entries itself, through the record manager,
// with the journal fields of the common area that the host prepares (posting_journal.hpp).
//
//   offset 0     width 18    audit-id of the session
//          18          10    journal-target: the routine the record was written through
//          28          8     date YYYYMMDD, zoned
//          36          8     time HHMMSScc, zoned
//          44          2     kind: "00" inserted, "01" updated
//          46          5     sequence, zoned: entries of the same hundredth of a second
//          51          10    journal-writer: the routine that wrote the entry
//          61          3500  the record written, space-padded
//          3561        5     user code, packed 8 digits
//          3566        5     audit code, packed 8 digits
//
// Key 0, unique: positions 1 to 61, audit-id to journal-writer. The file is looked up in the
// file-location table under JOURNAL.
#ifndef CAMBIO_HOST_JOURNAL_JOURNAL_RECORD_HPP_
#define CAMBIO_HOST_JOURNAL_JOURNAL_RECORD_HPP_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "cambio/runtime.h"
#include "host/files/host_file_layout.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::host::journal {

inline constexpr std::size_t kLength = 3571;

inline constexpr fields::Text kAuditId{0, 18};
inline constexpr fields::Text kTarget{18, 10};
inline constexpr fields::Zoned kDate{28, 8};
inline constexpr fields::Zoned kTime{36, 8};
inline constexpr fields::Zoned kKind{44, 2};
inline constexpr fields::Zoned kSequence{46, 5};
inline constexpr fields::Text kWriter{51, 10};
inline constexpr fields::Text kData{61, 3500};
inline constexpr fields::Packed kUserCode{3561, 8};
inline constexpr fields::Packed kAuditCode{3566, 8};

static_assert(kAuditCode.offset + kAuditCode.width() == kLength);

inline constexpr std::size_t kKeyLength = 61;
inline constexpr std::string_view kInserted = "00";
inline constexpr std::string_view kUpdated = "01";

inline constexpr std::string_view kPath = "HOST\\JOURNAL.DAT";
inline constexpr KeySegment kKey[] = {{1, kKeyLength, 0}};
inline constexpr HostFileLayout kFile{kPath, kLength, 4096, kKey, nullptr, "JOURNAL"};

// An entry with its fields as text, trailing spaces removed; data as written, all 3500 bytes.
struct Entry {
  std::string audit_id;
  std::string target;
  std::string date;
  std::string time;
  std::string kind;
  std::string sequence;
  std::string writer;
  std::string data;
  fields::Decimal user_code;
  fields::Decimal audit_code;
};

// record: kLength bytes.
Entry decode(std::span<const char> record);

// One line for a person, with the start of the data:
//   20261222 10000000 00000 ZUVOR04 wrote through VANTA04 (inserted): 0101001202612220000...
CAMBIO_RT_API std::string describe(const Entry& entry);

}  // namespace cambio::host::journal

#endif  // CAMBIO_HOST_JOURNAL_JOURNAL_RECORD_HPP_
