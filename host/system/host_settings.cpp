#include "host/system/host_settings.hpp"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "host/system/error_log_line.hpp"
#include "host/system/host_file.hpp"
#include "host/system/plain_file.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::host {
namespace {

// What was last reported: the file's path and its content (or the problem that kept it from
// being read). Plain process state: a cancel of the calling routine does not reset it. Never
// destroyed: the usage trace is written, and the settings read, as the process ends.
std::string& last_reported() {
  static auto* reported = new std::string;
  return *reported;
}

void report(const void* common, std::string_view routine, const std::string& said_of,
            const std::vector<std::string>& problems) {
  if (said_of == last_reported()) return;
  last_reported() = said_of;
  for (const std::string& problem : problems) {
    const std::string text = fmt::format("{} {}", kSettingsPath, problem);
    fmt::print(stderr, "cambio: {}\n", rt::terminal_text(text));
    write_error_log_line(common, routine, text);
  }
}

}  // namespace

HostSettings read_host_settings(const void* common, std::string_view routine) {
  const std::string path = host_file(kSettingsPath);
  if (path.empty()) {
    report(common, routine, "no path",
           {"cannot be had below the data root; every setting takes its default"});
    return {};
  }
  PlainFileText file = read_plain_file(path);
  if (file.missing) {
    const std::string problem = place_new_file(path, default_settings_text());
    if (!problem.empty()) {
      report(common, routine, path + '\n' + problem,
             {fmt::format("is missing and the default cannot be written there: {}; every setting "
                          "takes its default",
                          problem)});
      return {};
    }
    fmt::print(stderr, "cambio: {} was missing; the default settings were written there\n",
               kSettingsPath);
    file = read_plain_file(path);
  }
  if (!file.ok) {
    report(common, routine, path + '\n' + file.problem,
           {fmt::format("cannot be read: {}; every setting takes its default", file.problem)});
    return {};
  }
  SettingsReading reading = parse_settings(file.text);
  report(common, routine, path + '\n' + file.text, reading.problems);
  return reading.settings;
}

}  // namespace cambio::host
