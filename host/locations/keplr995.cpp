// Keplr995: completes both locations of a found file-location entry in place, by the folder rule
// of location_completion.hpp: a location ending in '\' names a folder and gets the routine's
// file name (the routine name without trailing spaces, then ".DAT"); any other location is left
// as it is.
//
// (common area, routine name of 8, first location of 44, second location of 44). The routine
// keeps no data, so the module's cancel after every call ("keplr995") is harmless. A folder with
// no room for the file name (or a blank routine name) is left as it is
// and said on stderr.
#include <fmt/format.h>

#include <span>
#include <string_view>

#include "cambio/runtime.h"
#include "host/locations/file_location_record.hpp"
#include "host/locations/location_completion.hpp"
#include "host/system/error_log_line.hpp"

namespace {

namespace fl = cambio::host::file_location;

void complete(void* field, std::string_view routine_name) {
  const std::span<char> location(static_cast<char*>(field), fl::kMaxLocation);
  if (fl::complete_location(location, routine_name) == fl::Completion::kNoRoom) {
    fmt::print(stderr,
               "cambio: Keplr995: the folder {} cannot take the file name of routine '{}' within "
               "{} characters; it is left as it is\n",
               cambio::host::printable(fl::trimmed({location.data(), location.size()})),
               cambio::host::printable(fl::trimmed(routine_name)), fl::kMaxLocation);
  }
}

}  // namespace

extern "C" CAMBIO_RT_API int KEPLR995(void* /*common*/, void* routine_name, void* first_location,
                                      void* second_location) {
  const std::string_view name(static_cast<const char*>(routine_name), fl::kMaxRoutineName);
  complete(first_location, name);
  complete(second_location, name);
  return 0;
}
