// The print journal, HOST\PRTJRNL.DAT, written through Vanta87: one record of 567 bytes for
// every line a voucher routine prints, so that a voucher can be printed again as it was.
//
// Its fields are records/print_journal.hpp.
//
// Key 0, with duplicates, 22 bytes: branch (1, 4), business date (5, 8), transaction
// (35, 8), layout (102, 2). The lines of one transaction's vouchers of one layout list
// together in the order they were written; each voucher call starts at line counter
// "00000000". The file is looked up in the file-location table under VANTA87.
#ifndef CAMBIO_HOST_PRINTING_PRINT_JOURNAL_RECORD_HPP_
#define CAMBIO_HOST_PRINTING_PRINT_JOURNAL_RECORD_HPP_

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "cambio/recmgr.h"
#include "host/files/host_file_layout.hpp"
#include "records/print_journal.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::host::print_journal {

inline constexpr std::size_t kLength = records::print_journal::kLength;

inline constexpr std::string_view kWideLayout = "NT";
inline constexpr std::string_view kNarrowLayout = "TI";
inline constexpr std::string_view kFirstLine = "00000000";

inline constexpr std::uint16_t kPart = RECMGR_KEY_DUPLICATES | RECMGR_KEY_SEGMENTED;
inline constexpr KeySegment kKey[] = {
    {1, 4, kPart}, {5, 8, kPart}, {35, 8, kPart}, {102, 2, RECMGR_KEY_DUPLICATES}};
inline constexpr std::size_t kKeyLength = 22;

inline constexpr std::string_view kPath = "HOST\\PRTJRNL.DAT";
inline constexpr HostFileLayout kFile{kPath, kLength, 4096, kKey, nullptr, "VANTA87"};

// The key value of a voucher's lines: branch (4), business date (8), transaction as in the
// record ("00" and six digits), layout (2); each space-padded or cut to its width.
std::string voucher_key(std::string_view branch, std::string_view business_date,
                        std::string_view transaction, std::string_view layout);

// One line for a person:
//   0101 20261222 00000123 NT 0138 00000000 ZUVOR08: COPIA
std::string describe(std::span<const char> record);

}  // namespace cambio::host::print_journal

#endif  // CAMBIO_HOST_PRINTING_PRINT_JOURNAL_RECORD_HPP_
