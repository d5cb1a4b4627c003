// The reference host's settings as an administrator writes them in HOST\SETTINGS.CFG:
//
//   # a comment
//   aml-threshold = 10000.00
//
// One setting per line, NAME = VALUE. '#' starts a comment that runs to the end of the line;
// blank lines are skipped; spaces and tabs around the name and the value, and a carriage return
// at the end of the line, are not part of them. Names are matched in any case. A setting that
// is not on any line keeps its default. A line that is not NAME = VALUE, a name that is no
// setting, a setting given a second time and a bad value are problems: each one names its line
// and what is wrong, and changes nothing (a bad value leaves the default in force).
//
// The settings:
//   aml-threshold  the local amount above which BIXUR03r refuses an operation: an amount of at
//                  most 13 digits before the point and 2 after it, not below zero. 10000.00.
//   log-limit      the size past which HOST\ERRORS.LOG and HOST\TRACE.DAT are rotated
//                  (log_rotation.hpp): a number of bytes, or of KiB, MiB or GiB, from 1 KiB to
//                  1 TiB. 10 MiB.
//   log-keep       how many rotated logs are kept besides the current one, 1 to 99. 3.
#ifndef CAMBIO_HOST_SYSTEM_SETTINGS_TEXT_HPP_
#define CAMBIO_HOST_SYSTEM_SETTINGS_TEXT_HPP_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/fields/decimal.hpp"

namespace cambio::host {

struct HostSettings {
  fields::Decimal aml_threshold = fields::Decimal::from_units(1'000'000, 2);
  std::uint64_t log_limit = std::uint64_t{10} << 20;
  int log_keep = 3;
};

struct SettingsReading {
  HostSettings settings;
  std::vector<std::string> problems;  // "line 3: ...", in the order of the lines
};

SettingsReading parse_settings(std::string_view text);

// The text written when there is no settings file: a commented header that tells the format,
// then every setting at its default with a comment saying what it does.
std::string default_settings_text();

}  // namespace cambio::host

#endif  // CAMBIO_HOST_SYSTEM_SETTINGS_TEXT_HPP_
