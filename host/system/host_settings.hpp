// The settings file of the reference host, HOST\SETTINGS.CFG below the data root (its format
// and settings: settings_text.hpp).
//
// The file is read afresh on every call, so an edit takes effect on the next operation. When it
// is missing the default settings are written there first (plain_file.hpp), and stderr says
// so. Problems in the file -- and a file that cannot be read or written, in which case every
// setting takes its default -- go to stderr and to the error log, each once for each content
// of the file: the same file read again says nothing more, an edited one is judged anew.
#ifndef CAMBIO_HOST_SYSTEM_HOST_SETTINGS_HPP_
#define CAMBIO_HOST_SYSTEM_HOST_SETTINGS_HPP_

#include <string_view>

#include "cambio/runtime.h"
#include "host/system/settings_text.hpp"

namespace cambio::host {

inline constexpr std::string_view kSettingsPath = "HOST\\SETTINGS.CFG";

// common: the caller's common area, for the error log's lines (or nullptr); routine: the name
// the lines are written under.
CAMBIO_RT_API HostSettings read_host_settings(const void* common, std::string_view routine);

}  // namespace cambio::host

#endif  // CAMBIO_HOST_SYSTEM_HOST_SETTINGS_HPP_
