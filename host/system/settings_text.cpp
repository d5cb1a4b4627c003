/*
 * Turns the text of the settings file into settings and a list of problems, and makes the text of
 * the default file. Both work from the table kSettings: parse_settings finds a line's row by name
 * and lets the row's take function check and store the value, and default_settings_text prints
 * each row's comment, name and default. A bad line adds a problem and the parse goes on. Nothing
 * is read from or written to a file here; the caller does that and reports the problems.
 */
#include "host/system/settings_text.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "host/system/error_log_line.hpp"

namespace cambio::host {
namespace {

// An amount a threshold may be: 13 digits before the point, 2 after it, not below zero.
constexpr int kAmountDecimals = 2;
constexpr int kAmountWholeDigits = 13;

// Counts in hundredths: the limit is 10 to the power 13 + 2, so 9999999999999.99 is the largest
// amount taken and 10000000000000 is refused.
std::optional<fields::Decimal> amount_of(std::string_view value) {
  const auto parsed = fields::Decimal::parse(value);
  if (!parsed || parsed->is_negative() || parsed->scale() > kAmountDecimals) return std::nullopt;
  // Brought to two decimals first, so that the units compared with the limit are hundredths
  // whatever the text had.
  const fields::Decimal amount = parsed->rescaled(kAmountDecimals);
  fields::Int128 limit = 1;
  for (int i = 0; i < kAmountWholeDigits + kAmountDecimals; ++i) limit *= 10;
  if (amount.units() >= limit) return std::nullopt;
  return amount;
}

// A size: a number of bytes, or of KiB, MiB or GiB (in any case, a space before the unit
// allowed), from 1 KiB to 1 TiB.
constexpr std::uint64_t kLeastLogLimit = std::uint64_t{1} << 10;
constexpr std::uint64_t kMostLogLimit = std::uint64_t{1} << 40;

// Reads digits, then an optional unit, which becomes a left shift: "10 MiB" gives 10 and shift 20,
// so 10485760 bytes. No digits, an unknown unit or a size out of range gives nullopt.
std::optional<std::uint64_t> size_of(std::string_view value) {
  std::size_t digits = 0;
  std::uint64_t number = 0;
  while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9') {
    number = number * 10 + static_cast<std::uint64_t>(value[digits] - '0');
    // Checked after each digit, so number is at most 2^40 before the next multiplication and
    // cannot overflow 64 bits, however many digits follow.
    if (number > kMostLogLimit) return std::nullopt;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  std::string_view unit = value.substr(digits);
  while (!unit.empty() && unit.front() == ' ') unit.remove_prefix(1);
  std::string lower_unit(unit);
  for (char& c : lower_unit) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // Stays -1 for an unknown unit, which must be refused before it is used as a shift count.
  int shift = -1;
  if (lower_unit.empty() || lower_unit == "b") shift = 0;
  if (lower_unit == "kib") shift = 10;
  if (lower_unit == "mib") shift = 20;
  if (lower_unit == "gib") shift = 30;
  // The limit is shifted down instead of the number up, so the test itself cannot overflow: for
  // GiB it allows 1024 and refuses 1025.
  if (shift < 0 || number > (kMostLogLimit >> shift)) return std::nullopt;
  const std::uint64_t bytes = number << shift;
  if (bytes < kLeastLogLimit) return std::nullopt;
  return bytes;
}

// At most two characters, all digits, so stoi below can neither throw nor overflow. "07" gives 7;
// "0", "00" and "100" are refused.
std::optional<int> log_keep_of(std::string_view value) {
  if (value.empty() || value.size() > 2 || value.find_first_not_of("0123456789") != value.npos)
    return std::nullopt;
  const int keep = std::stoi(std::string(value));
  if (keep < 1) return std::nullopt;
  return keep;
}

// One row of the settings table. default_value is only text, for the default file and for
// messages; the parser does not apply it. After a bad value the setting keeps what HostSettings
// started with, so the two must agree.
struct Setting {
  std::string_view name;
  std::string_view default_value;
  std::string_view comment;  // the lines above it in the default file, each starting "# "
  // Takes a value: false when it is bad.
  bool (*take)(std::string_view value, HostSettings& settings);
  std::string_view wanted;  // what a good value is, for the message about a bad one
};

// Names are in lower case because the parser lowers a line's name before it compares. Each take
// function stores only a good value and otherwise leaves the settings as they were. A default must
// pass its own take function, or the default file would be reported as faulty.
constexpr Setting kSettings[] = {
    {"aml-threshold", "10000.00",
     "# The local amount above which BIXUR03r refuses an operation and writes an alert to\n"
     "# HOST\\ALERTS.LOG, for the compliance officer. An amount with at most two decimals.\n",
     [](std::string_view value, HostSettings& settings) {
       const auto amount = amount_of(value);
       if (amount) settings.aml_threshold = *amount;
       return amount.has_value();
     },
     "an amount of at most 13 digits and 2 decimals, not below zero"},
    {"log-limit", "10 MiB",
     "# The size past which HOST\\ERRORS.LOG and HOST\\TRACE.DAT are renamed to NAME.1 (NAME.1 to\n"
     "# NAME.2, and so on) and started anew. Bytes, or KiB, MiB or GiB: 1 KiB to 1 TiB.\n",
     [](std::string_view value, HostSettings& settings) {
       const auto bytes = size_of(value);
       if (bytes) settings.log_limit = *bytes;
       return bytes.has_value();
     },
     "a size from 1 KiB to 1 TiB: a number of bytes, or of KiB, MiB or GiB"},
    {"log-keep", "3", "# How many of those renamed logs are kept; the oldest goes. 1 to 99.\n",
     [](std::string_view value, HostSettings& settings) {
       const auto keep = log_keep_of(value);
       if (keep) settings.log_keep = *keep;
       return keep.has_value();
     },
     "a number from 1 to 99"},
};

// '\r' is among the blanks, so a file with CRLF line ends reads the same as one with LF.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Shown in a message: at most 60 characters, nothing unprintable.
std::string shown(std::string_view text) {
  return text.size() > 60 ? printable(text.substr(0, 60)) + "..." : printable(text);
}

}  // namespace

SettingsReading parse_settings(std::string_view text) {
  SettingsReading reading;
  std::map<std::string, std::size_t> line_of_setting;
  std::size_t number = 0;
  while (!text.empty()) {
    // Blank and comment lines count too, so the number in a message is the line's number in an
    // editor.
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // The comment is cut off before the line is split, so a value cannot contain '#'.
    line = trimmed(line.substr(0, line.find('#')));
    if (line.empty()) continue;

    auto problem = [&](const std::string& what) {
      reading.problems.push_back(fmt::format("line {}: {}", number, what));
    };
    const std::size_t equals = line.find('=');
    const std::string name = lower(trimmed(line.substr(0, equals)));
    // Must come before the value is taken: without a '=' there is no position to go on from.
    if (equals == std::string_view::npos || name.empty()) {
      problem(fmt::format("'{}' is not NAME = VALUE", shown(line)));
      continue;
    }
    const std::string_view value = trimmed(line.substr(equals + 1));
    const Setting* setting = nullptr;
    for (const Setting& known : kSettings) {
      if (known.name == name) setting = &known;
    }
    if (setting == nullptr) {
      problem(fmt::format("'{}' is no setting; the line is ignored", shown(name)));
      continue;
    }
    const auto [at, first] = line_of_setting.emplace(name, number);
    if (!first) {
      problem(fmt::format("{} is set already, on line {}; this line is ignored", name, at->second));
      continue;
    }
    if (!setting->take(value, reading.settings)) {
      problem(fmt::format("the {} '{}' is not {}; {} is used", name, shown(value), setting->wanted,
                          setting->default_value));
    }
  }
  return reading;
}

std::string default_settings_text() {
  std::string text =
      "# HOST\\SETTINGS.CFG: settings of the reference host.\n"
      "#\n"
      "# One setting per line: NAME = VALUE. '#' starts a comment. A setting that is missing\n"
      "# keeps its default; a bad value is reported on stderr and in HOST\\ERRORS.LOG, and the\n"
      "# default is used. The file is read again on every call that uses a setting.\n";
  for (const Setting& setting : kSettings) {
    // Each comment ends with its own newline, so the setting starts a line of its own below it.
    text += fmt::format("\n{}{} = {}\n", setting.comment, setting.name, setting.default_value);
  }
  return text;
}

}  // namespace cambio::host
