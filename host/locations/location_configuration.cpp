/*
 * Turns configuration text into entries and an entry back into a line. parse_configuration cuts
 * the text into lines, strips comments and splits the rest into words, which entry_problem checks
 * and stores in an Entry. The checking helpers share one convention: they return an empty string
 * for success, otherwise the reason, to which the parser adds the line number. The first problem
 * ends the parse.
 */
#include "host/locations/location_configuration.hpp"

#include <fmt/format.h>

#include <map>

#include "runtime/host_path.hpp"

namespace cambio::host::file_location {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The words are views into the line, so the text behind it must outlive them.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && is_blank(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !is_blank(line[at])) ++at;
    // Blanks at the end of a line leave at equal to start, and no empty word is added.
    if (at > start) words.push_back(line.substr(start, at - start));
  }
  return words;
}

// Shown in a message: control and non-ASCII bytes as '?'.
std::string shown(std::string_view text) {
  // The limit of 60 counts bytes, and the dots are added only when something was cut.
  std::string out(text.substr(0, 60));
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) c = '?';
  }
  return text.size() > 60 ? out + "..." : out;
}

// On a bad character, routine keeps the part converted so far, so callers must drop it when a
// reason comes back.
std::string routine_problem(std::string_view word, std::string& routine) {
  if (word.size() > kMaxRoutineName) {
    return fmt::format("the routine name '{}' is longer than {} characters", shown(word),
                       kMaxRoutineName);
  }
  routine.clear();
  for (char c : word) {
    // Compared as unsigned, since a plain char may be negative for bytes from 0x80 up.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x21 || byte > 0x7E) {
      return fmt::format("the routine name '{}' holds a character that is not plain printable",
                         shown(word));
    }
    // Only a to z are changed, whatever the locale. Upper-casing here also makes "abc" and "ABC"
    // the same routine in the duplicate check.
    routine += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return {};
}

std::string number_problem(std::string_view word, std::string_view what, int& value) {
  // The limit of four digits keeps the value within 9999 and the sum below from overflowing:
  // "0042" gives 42, while "00042" is refused although its value is small.
  bool digits = !word.empty() && word.size() <= 4;
  for (char c : word) digits = digits && c >= '0' && c <= '9';
  if (!digits) {
    return fmt::format("the {} '{}' is not a number from 0 to {}", what, shown(word), kMaxNumber);
  }
  value = 0;
  for (char c : word) value = value * 10 + (c - '0');
  return {};
}

std::string location_problem(std::string_view word, std::string_view what) {
  if (word.size() > kMaxLocation) {
    return fmt::format("the {} '{}' is longer than {} characters", what, shown(word), kMaxLocation);
  }
  // The mapping serves only as a check; the entry stores the word as it was written.
  const rt::MappedPath mapped = rt::map_host_path(word);
  if (!mapped.ok()) {
    return fmt::format("the {} '{}' is no host path below the data root: {}", what, shown(word),
                       rt::describe(mapped.error));
  }
  return {};
}

std::string entry_problem(const std::vector<std::string_view>& words, Entry& entry) {
  if (words.size() < 4) {
    return "an entry is ROUTINE RECORD-LENGTH PAGE-SIZE FIRST-LOCATION [SECOND-LOCATION]; "
           "this line has " +
           std::to_string(words.size()) + (words.size() == 1 ? " field" : " fields");
  }
  if (words.size() > 5) {
    return fmt::format(
        "an entry has at most 5 fields; this line has {} (a location holds no "
        "spaces)",
        words.size());
  }
  // Each check runs only while no problem is known, so the leftmost bad field is the one reported.
  std::string problem = routine_problem(words[0], entry.routine);
  if (problem.empty()) problem = number_problem(words[1], "record length", entry.record_length);
  if (problem.empty()) problem = number_problem(words[2], "page size", entry.page_size);
  if (problem.empty()) problem = location_problem(words[3], "first location");
  if (problem.empty() && words.size() == 5) problem = location_problem(words[4], "second location");
  if (!problem.empty()) return problem;
  entry.first_location = words[3];
  entry.second_location = words.size() == 5 ? std::string(words[4]) : std::string();
  return {};
}

}  // namespace

Configuration parse_configuration(std::string_view text) {
  Configuration configuration;
  std::map<std::string, std::size_t> line_of_routine;
  std::size_t number = 0;
  while (!text.empty()) {
    // Counted before blank and comment lines are skipped, so the number matches what an editor
    // shows.
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a line feed takes all the remaining text, which ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    line = line.substr(0, line.find('#'));
    const std::vector<std::string_view> words = fields_of(line);
    if (words.empty()) continue;

    Entry entry;
    std::string problem = entry_problem(words, entry);
    if (problem.empty()) {
      // emplace leaves an existing routine's value alone, so at->second is the line of the first
      // entry.
      const auto [at, added] = line_of_routine.emplace(entry.routine, number);
      if (!added)
        problem = fmt::format("{} has an entry already, on line {}", entry.routine, at->second);
    }
    if (!problem.empty()) {
      // Entries from earlier good lines are dropped too, so a bad configuration never hands out a
      // partial list.
      configuration.entries.clear();
      configuration.error = fmt::format("line {}: {}", number, problem);
      return configuration;
    }
    configuration.entries.push_back(std::move(entry));
  }
  return configuration;
}

std::string configuration_line(const Entry& entry) {
  // The widths are minimums: "ABC" is padded to 8, while longer values are printed whole and shift
  // the columns.
  std::string line = fmt::format("{:<8} {:>5} {:>5}  {}", entry.routine, entry.record_length,
                                 entry.page_size, entry.first_location);
  if (!entry.second_location.empty()) line += "  " + entry.second_location;
  return line + '\n';
}

}  // namespace cambio::host::file_location
