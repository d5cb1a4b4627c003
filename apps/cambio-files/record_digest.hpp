// What a record file holds, in two numbers that a copy must match: the records on key 0 and a
// CRC-32 (crc32.hpp) over each of them in the order of key 0, its length (4 bytes,
// little-endian) and then its bytes, so that records cut at other places do not agree.
#ifndef CAMBIO_APPS_CAMBIO_FILES_RECORD_DIGEST_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_RECORD_DIGEST_HPP_

#include <cstdint>
#include <string>

#include "apps/cambio-files/record_file.hpp"

namespace cambio::files {

struct RecordDigest {
  std::uint64_t records = 0;
  std::uint32_t crc = 0;
  bool operator==(const RecordDigest&) const = default;
};

// Walks key 0 of an open file; a status that stops the walk is thrown as a Failure that names
// the file and where (the root it is read in, say), ending with left_undone.
RecordDigest digest_by_key0(RecordFile& records, const std::string& where,
                            const std::string& left_undone);

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_RECORD_DIGEST_HPP_
