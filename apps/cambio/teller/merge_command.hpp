// `cambio merge TRANSFER-FILE`: hands a transfer file (a host path, below the data root) to the
// module's transfer-file merge ZUVOR11, as the host's own program would, showing the progress
// of a large merge on stderr and afterwards how many records the operations file gained. The
// merge is all or nothing: when it fails, the operations file is as it was and the transfer
// file stays for another try. A disk too small for it is named with its free room and about
// what the merge needs: before anything is written when the disk cannot hold even the records'
// bytes (merge_room.hpp), else after the record manager ran out of room. Exit code 0 when the
// transfer file was merged and removed.
#ifndef CAMBIO_APPS_CAMBIO_TELLER_MERGE_COMMAND_HPP_
#define CAMBIO_APPS_CAMBIO_TELLER_MERGE_COMMAND_HPP_

#include <string>

namespace cambio::app {

int merge_transfer_file(const std::string& host_path);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_TELLER_MERGE_COMMAND_HPP_
