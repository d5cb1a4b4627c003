/*
 * Finds the configuration file's host path, puts the default there if nothing exists, and reads
 * the file. Each failure returns early with ok still false and the reason in problem.
 */
#include "host/locations/configuration_file.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>

#include "host/locations/default_locations.hpp"
#include "host/system/host_file.hpp"
#include "host/system/plain_file.hpp"

namespace cambio::host::file_location {

ConfigurationText read_configuration_file() {
  ConfigurationText result;
  const std::string path = host_file(kConfigurationPath);
  if (path.empty()) {
    result.problem = fmt::format("{} cannot be had below the data root", kConfigurationPath);
    return result;
  }
  struct stat info {};
  // Only a missing file leads to the default; after another stat failure the read below is still
  // tried.
  if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) {
    const std::string problem = place_new_file(path, default_configuration());
    if (!problem.empty()) {
      result.problem = fmt::format("{} is missing and the default cannot be written there: {}",
                                   kConfigurationPath, problem);
      return result;
    }
    result.wrote_default = true;
  }
  // Read from disk even when the default was just written, so the text answered is what the file
  // holds, not the copy in memory.
  PlainFileText read = read_plain_file(path);
  if (!read.ok) {
    result.problem = fmt::format("{} cannot be read{}", kConfigurationPath,
                                 read.not_plain_file ? ": it is not a plain file" : "");
    return result;
  }
  result.text = std::move(read.text);
  result.ok = true;
  return result;
}

}  // namespace cambio::host::file_location
