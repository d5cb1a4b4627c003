// The posting journal HOST\JOURNAL.DAT: a copy of every record the posting routines write, one
// entry of 3571 bytes each. The module writes the entries itself, through the record manager,
// with the journal fields of the common area that the host prepares (posting_journal.hpp).
//
// Its fields are records/journal_entry.hpp.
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
#include "records/journal_entry.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::host::journal {

inline constexpr std::size_t kLength = records::journal_entry::kLength;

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
