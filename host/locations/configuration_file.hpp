// The configuration file HOST\FILELOC.CFG below the data root, read whole. When it is missing
// the default configuration (default_locations.hpp) is written there first, under a temporary
// name and then linked into place, so a reader never sees it half written and an administrator's
// file that appears meanwhile is kept.
#ifndef CAMBIO_HOST_LOCATIONS_CONFIGURATION_FILE_HPP_
#define CAMBIO_HOST_LOCATIONS_CONFIGURATION_FILE_HPP_

#include <string>
#include <string_view>

namespace cambio::host::file_location {

inline constexpr std::string_view kConfigurationPath = "HOST\\FILELOC.CFG";

struct ConfigurationText {
  bool ok = false;
  bool wrote_default = false;  // it was missing, and the default was written
  std::string text;
  std::string problem;  // why it could not be had, when not ok
};

ConfigurationText read_configuration_file();

}  // namespace cambio::host::file_location

#endif  // CAMBIO_HOST_LOCATIONS_CONFIGURATION_FILE_HPP_
