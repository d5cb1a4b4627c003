/*
 * Reads an open record file along key 0, counting the records and folding them into one checksum,
 * so that two files can be compared without holding their records in memory.
 */
#include "apps/cambio-files/record_digest.hpp"

#include <fmt/format.h>

#include <array>

#include "apps/cambio-files/counted.hpp"
#include "apps/cambio-files/crc32.hpp"
#include "apps/cambio-files/failure.hpp"
#include "apps/cambio-files/little_endian.hpp"
#include "apps/cambio-files/status_words.hpp"

namespace cambio::files {

RecordDigest digest_by_key0(RecordFile& records, const std::string& where,
                            const std::string& left_undone) {
  Crc32 crc;
  RecordDigest digest;
  int status = records.get(RECMGR_OP_GET_FIRST, 0);
  for (; status == RECMGR_STATUS_OK; status = records.get(RECMGR_OP_GET_NEXT, 0)) {
    std::array<char, 4> length{};
    // The length keeps record borders in the sum: "AB", "C" and "A", "BC" have the same bytes but
    // lengths 2, 1 and 1, 2.
    put_le(length.data(), length.size(), records.record().size());
    crc.add({length.data(), length.size()});
    crc.add(records.record());
    ++digest.records;
  }
  // End of file is the normal end, also for an empty file, which gives 0 records.
  if (status != RECMGR_STATUS_END_OF_FILE)
    throw Failure(fmt::format("{} in {}: key 0, after {}: {}{}", records.host_path(), where,
                              counted(digest.records, "record"), describe_status(status),
                              left_undone));
  digest.crc = crc.value();
  return digest;
}

}  // namespace cambio::files
