// Every record of a host file in the order of one of its keys, for listings a person reads
// (the demo's ledger, movements, balances and journal). The file is opened read-only where the
// engine finds it (keyed_file.hpp) through a handle of the walk's own, and closed afterwards; a
// missing file is not made.
#ifndef CAMBIO_HOST_FILES_RECORD_WALK_HPP_
#define CAMBIO_HOST_FILES_RECORD_WALK_HPP_

#include <functional>
#include <span>

#include "cambio/runtime.h"
#include "host/files/host_file_layout.hpp"

namespace cambio::host {

// visit sees each record, of the layout's record length, and returns false to stop. Answers 0
// when every record was visited or visit stopped, 12 when there is no file, else the
// record-manager status that stopped the walk.
CAMBIO_RT_API int for_each_record(void* common, const HostFileLayout& layout, int key,
                                  const std::function<bool(std::span<const char>)>& visit);

}  // namespace cambio::host

#endif  // CAMBIO_HOST_FILES_RECORD_WALK_HPP_
