// The record writes one purchase posting makes, by the shapes of the files it writes, for the
// benchmarks that set a posting's bare writes beside the posting itself: the same records with
// the same keys, whichever store they go to (the record manager, SQLite).
//
//   the operations record (149 bytes, five keys, every one allowing duplicates), six journal
//   entries (3571, key of 61), four ledger lines (425, key of 21), one voucher (64, key of 18),
//   two movement legs (279, duplicates key of 32) and two cash balances read and updated (94,
//   key of 31).
//
// Every record is spaces with a 16-digit serial in front, which lies inside every key, so that
// every inserted record is new on every key; the two cash balances (serials 1 and 2) exist
// before the first posting, as they do from a teller's first posting of the day on.
#ifndef CAMBIO_BENCH_POSTING_FILES_HPP_
#define CAMBIO_BENCH_POSTING_FILES_HPP_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ops_records.hpp"
#include "cambio/recmgr.h"

namespace cambio::bench {

struct PostingFile {
  const char* name;       // a short name, for tables and messages
  const char* host_path;  // where the bare run keeps it below the root
  std::uint16_t length;
  std::vector<Segment> segments;  // every key's segments, key 0 first
};

inline constexpr std::uint16_t kPostingDuplicates = RECMGR_KEY_DUPLICATES | RECMGR_KEY_MODIFIABLE;
inline constexpr std::uint16_t kPostingSegmented = RECMGR_KEY_SEGMENTED;

enum PostingFileIndex : std::size_t {
  kOperationsFile,
  kJournalFile,
  kLedgerFile,
  kVouchersFile,
  kMovementsFile,
  kBalancesFile
};

inline const std::vector<PostingFile>& posting_files() {
  constexpr std::uint16_t kDup = kPostingDuplicates;
  constexpr std::uint16_t kSeg = kPostingSegmented;
  static const std::vector<PostingFile> files = {
      {"operations",
       "BARE\\OPERATIONS.DAT",
       149,
       {{1, 21, kDup},
        {1, 4, kDup | kSeg},
        {47, 12, kDup},
        {1, 4, kDup | kSeg},
        {47, 12, kDup | kSeg},
        {5, 17, kDup},
        {1, 4, kDup | kSeg},
        {59, 30, kDup | kSeg},
        {5, 17, kDup},
        {1, 4, kDup | kSeg},
        {13, 3, kDup | kSeg},
        {5, 8, kDup | kSeg},
        {123, 6, kDup}}},
      {"journal", "BARE\\JOURNAL.DAT", 3571, {{1, 61, 0}}},
      {"ledger", "BARE\\LEDGER.DAT", 425, {{1, 21, 0}}},
      {"vouchers", "BARE\\VOUCHERS.DAT", 64, {{1, 18, 0}}},
      {"movements", "BARE\\MOVES.DAT", 279, {{1, 32, RECMGR_KEY_DUPLICATES}}},
      {"balances", "BARE\\CASHBAL.DAT", 94, {{1, 31, 0}}},
  };
  return files;
}

// One step of a posting's writes: count inserts of new records, or count reads of an existing
// record by key 0 followed by an update of it (the serials 1 .. count of the file).
struct PostingWrite {
  std::size_t file;
  enum Kind { kInsert, kReadAndUpdate } kind;
  int count;
};

inline const std::vector<PostingWrite>& posting_writes() {
  static const std::vector<PostingWrite> writes = {
      {kOperationsFile, PostingWrite::kInsert, 1}, {kJournalFile, PostingWrite::kInsert, 6},
      {kLedgerFile, PostingWrite::kInsert, 4},     {kVouchersFile, PostingWrite::kInsert, 1},
      {kMovementsFile, PostingWrite::kInsert, 2},  {kBalancesFile, PostingWrite::kReadAndUpdate, 2},
  };
  return writes;
}

// The serials of the records that exist before the first posting, by file.
inline int posting_records_before(std::size_t file) { return file == kBalancesFile ? 2 : 0; }

// The record of serial s: spaces, the serial's digits in front.
inline void stamp_posting_record(std::string& record, std::uint64_t serial) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%016llu", static_cast<unsigned long long>(serial));
  std::memcpy(record.data(), digits, 16);
}

// What an update changes: the last byte, so that every update writes a new image.
inline void change_posting_record(std::string& record, std::uint64_t round) {
  record.back() = static_cast<char>('A' + round % 26);
}

// The keys of a file: each key's segments (the flag kPostingSegmented joins a segment to the
// next).
inline std::vector<std::vector<Segment>> keys_of(const PostingFile& file) {
  std::vector<std::vector<Segment>> keys(1);
  for (const Segment& segment : file.segments) {
    keys.back().push_back(segment);
    if ((segment.flags & kPostingSegmented) == 0) keys.emplace_back();
  }
  keys.pop_back();
  return keys;
}

inline std::string key_value(const std::vector<Segment>& key, const std::string& record) {
  std::string value;
  for (const Segment& segment : key) value.append(record, segment.position - 1, segment.length);
  return value;
}

}  // namespace cambio::bench

#endif  // CAMBIO_BENCH_POSTING_FILES_HPP_
