// The file locations the reference host starts with, and the configuration it writes when an
// installation has none: every routine that looks its file up, with the record length and page
// size of that file and where it lies. A host file that is looked up by routine name is one
// line more in kDefaultLocations.
#ifndef CAMBIO_HOST_LOCATIONS_DEFAULT_LOCATIONS_HPP_
#define CAMBIO_HOST_LOCATIONS_DEFAULT_LOCATIONS_HPP_

#include <string>
#include <string_view>

namespace cambio::host::file_location {

struct DefaultLocation {
  std::string_view routine;
  int record_length;
  int page_size;
  std::string_view first_location;  // a path ending in '\' is a folder
};

inline constexpr DefaultLocation kDefaultLocations[] = {
    {"ZUVOA01", 461, 1024, "C:\\CAMBIO\\DATA\\ZUVOA01.DAT"},
    {"ZUVOA02", 149, 4096, "C:\\CAMBIO\\DATA\\ZUVOA02.DAT"},
    {"ZUVOA04", 267, 1024, "C:\\CAMBIO\\DATA\\ZUVOA04.DAT"},
    {"ZUVOA07", 267, 1024, "C:\\CAMBIO\\DATA\\ZUVOA07.DAT"},
    {"ZUVOA08", 267, 1024, "C:\\CAMBIO\\DATA\\ZUVOA08.DAT"},
    {"ZUVOA09", 267, 1024, "C:\\CAMBIO\\DATA\\ZUVOA09.DAT"},
    {"ZUVOA10", 267, 1024, "C:\\CAMBIO\\DATA\\ZUVOA10.DAT"},
    {"ZUVOA11", 267, 1024, "C:\\CAMBIO\\DATA\\ZUVOA11.DAT"},
    {"ZUVOA12", 267, 1024, "C:\\CAMBIO\\DATA\\ZUVOA12.DAT"},
    {"ZUVOA13", 267, 1024, "C:\\CAMBIO\\DATA\\ZUVOA13.DAT"},
    {"HUSKA01", 256, 1024, "C:\\CAMBIO\\QUEUE\\HUSKA01.DAT"},
    // A folder: the position report makes the names of its lines files itself.
    {"HUSKA02", 318, 4096, "C:\\CAMBIO\\QUEUE\\"},
    {"HUSKA03", 96, 1024, "C:\\CAMBIO\\QUEUE\\HUSKA03.DAT"},
    // The folder of a routine that has no entry of its own (KEPLR01).
    {"DEFAULT", 0, 0, "C:\\CAMBIO\\DATA\\"},
};

// The configuration text written when there is none: a commented header that tells an
// administrator the format, then one line per default location.
std::string default_configuration();

}  // namespace cambio::host::file_location

#endif  // CAMBIO_HOST_LOCATIONS_DEFAULT_LOCATIONS_HPP_
