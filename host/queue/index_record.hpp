// The index file of the print queue, C:\CAMBIO\QUEUE\HUSKA03.DAT by default: one record per
// job, made by the position report with its job, naming the job's text copy.
//
//   offset 0    width 11   the key of the job record (job_record.hpp)
//          11         85   the first 85 characters of the host path of the job's text copy;
//                          spaces when the run made none
//          96              spaces up to the record length
//
// Key 0, with duplicates and modifiable: positions 1 to 11. The file is looked up in the
// file-location table under HUSKA03; its record length is the entry's (96 by default).
#ifndef CAMBIO_HOST_QUEUE_INDEX_RECORD_HPP_
#define CAMBIO_HOST_QUEUE_INDEX_RECORD_HPP_

#include <cstddef>
#include <string_view>

#include "host/files/host_file_layout.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::host::queue {

inline constexpr std::size_t kIndexLength = 96;

inline constexpr fields::Text kIndexedJob{0, 11};
inline constexpr fields::Text kTextCopy{11, 85};

inline constexpr std::string_view kIndexFilePath = "C:\\CAMBIO\\QUEUE\\HUSKA03.DAT";
inline constexpr KeySegment kIndexKey[] = {{1, 11, 3}};
inline constexpr HostFileLayout kIndexFile{kIndexFilePath, kIndexLength, 1024,
                                           kIndexKey,      nullptr,      "HUSKA03"};

}  // namespace cambio::host::queue

#endif  // CAMBIO_HOST_QUEUE_INDEX_RECORD_HPP_
