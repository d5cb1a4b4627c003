// The print journal, HOST\PRTJRNL.DAT, written through Vanta87: one record of 567 bytes for
// every line a voucher routine prints, so that a voucher can be printed again as it was.
//
//   offset 0    width 4    branch
//          4          8    business date YYYYMMDD
//          12         6    "000" and the box
//          18         2    routing letter and a space
//          20         4    "0" and the movement group
//          24         6    "0" and the movement code
//          30         4    "00" and the operation type
//          34         8    "00" and the transaction number
//          42         16   zeros
//          58         8    line counter, zoned: "00000000" for the first line of a voucher,
//                          then one more per line, across every copy of one voucher call
//          66         35   operation description
//          101        2    layout: "NT" the wide voucher, "TI" the narrow one
//          103        6    what the printer routine left in the print request after the
//          109        2    voucher's first line (Fendralock, docs/printing.md), three fields
//          111        100
//          211        4    document code: "0138" wide, "0038" narrow
//          215        220  the first 220 characters of the printed line
//          435        35   the routine that wrote it ("ZUVOR08", "ZUVOR12")
//          470        60   customer name
//          530        4    "0" and the currency
//          534        8    local amount, packed 15 digits, 2 decimals
//          542        5    spaces
//          547        5    user code, packed 8 digits
//          552        5    audit code, packed 8 digits
//          557        5    time of the write HHMMSScc, packed 8 digits
//          562        5    date of the write YYYYMMDD, packed 8 digits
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
#include "runtime/fields/fields.hpp"

namespace cambio::host::print_journal {

inline constexpr std::size_t kLength = 567;

inline constexpr fields::Text kBranch{0, 4};
inline constexpr fields::Text kBusinessDate{4, 8};
inline constexpr fields::Text kBox{12, 6};
inline constexpr fields::Text kRouting{18, 2};
inline constexpr fields::Text kMovementCode{24, 6};
inline constexpr fields::Text kTransaction{34, 8};
inline constexpr fields::Text kLineCounter{58, 8};
inline constexpr fields::Text kDescription{66, 35};
inline constexpr fields::Text kLayout{101, 2};
inline constexpr fields::Text kPrinterSequence{103, 6};
inline constexpr fields::Text kPrinterMark{109, 2};
inline constexpr fields::Text kPrinterText{111, 100};
inline constexpr fields::Text kDocumentCode{211, 4};
inline constexpr fields::Text kLine{215, 220};
inline constexpr fields::Text kWriter{435, 35};
inline constexpr fields::Text kCustomer{470, 60};
inline constexpr fields::Packed kLocalAmount{534, 15, 2};
inline constexpr fields::Packed kUserCode{547, 8};
inline constexpr fields::Packed kAuditCode{552, 8};
inline constexpr fields::Packed kWriteTime{557, 8};
inline constexpr fields::Packed kWriteDate{562, 8};

static_assert(kWriteDate.offset + kWriteDate.width() == kLength);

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
