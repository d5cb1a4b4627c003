/*
 * Tells folders from files by the last character before the padding, and appends the routine's
 * file name to a folder inside the same fixed-width field.
 */
#include "host/locations/location_completion.hpp"

#include <algorithm>

#include "host/locations/file_location_record.hpp"

namespace cambio::host::file_location {

bool names_folder(std::string_view location) {
  location = trimmed(location);
  return !location.empty() && (location.back() == '\\' || location.back() == '/');
}

Completion complete_location(std::span<char> location, std::string_view routine_name) {
  const std::string_view folder = trimmed({location.data(), location.size()});
  if (!names_folder(folder)) return Completion::kFile;
  const std::string_view name = trimmed(routine_name);
  constexpr std::string_view kExtension = ".DAT";
  // Checked before anything is written, so a refusal leaves the field unchanged. In 44 characters,
  // 32 + 8 + 4 just fits; a folder of 33 does not.
  if (name.empty() || folder.size() + name.size() + kExtension.size() > location.size()) {
    return Completion::kNoRoom;
  }
  auto at = location.begin() + static_cast<std::ptrdiff_t>(folder.size());
  at = std::copy(name.begin(), name.end(), at);
  std::copy(kExtension.begin(), kExtension.end(), at);
  return Completion::kCompleted;
}

}  // namespace cambio::host::file_location
