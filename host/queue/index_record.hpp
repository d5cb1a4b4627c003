// The index file of the print queue, C:\CAMBIO\QUEUE\HUSKA03.DAT by default: one record per
// job, made by the position report with its job, naming the job's text copy.
//
// Its records are records/print_queue.hpp (index_record): the job record's key and the first 85
// characters of the text copy's host path, spaces when the run made none.
//
// Key 0, with duplicates and modifiable: positions 1 to 11. The file is looked up in the
// file-location table under HUSKA03; its record length is the entry's (96 by default).
#ifndef CAMBIO_HOST_QUEUE_INDEX_RECORD_HPP_
#define CAMBIO_HOST_QUEUE_INDEX_RECORD_HPP_

#include <cstddef>
#include <string_view>

#include "host/files/host_file_layout.hpp"
#include "records/print_queue.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::host::queue {

inline constexpr std::size_t kIndexLength = 96;

inline constexpr std::string_view kIndexFilePath = "C:\\CAMBIO\\QUEUE\\HUSKA03.DAT";
inline constexpr KeySegment kIndexKey[] = {{1, 11, 3}};
inline constexpr HostFileLayout kIndexFile{kIndexFilePath, kIndexLength, 1024,
                                           kIndexKey,      nullptr,      "HUSKA03"};

}  // namespace cambio::host::queue

#endif  // CAMBIO_HOST_QUEUE_INDEX_RECORD_HPP_
