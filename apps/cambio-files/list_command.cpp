// list: the record files of the data root, with their record counts.
#include <fmt/format.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "apps/cambio-files/commands.hpp"
#include "apps/cambio-files/counted.hpp"
#include "apps/cambio-files/failure.hpp"
#include "apps/cambio-files/json_string.hpp"
#include "apps/cambio-files/record_file.hpp"
#include "apps/cambio-files/root_listing.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::files {
namespace {

// Holds one of two states: records has a value and problem is empty, or records is empty and
// problem gives the reason. The code below tells them apart by records alone.
struct Listed {
  std::string file;
  std::optional<std::uint32_t> records;  // Stat's count, saturating at 0xFFFFFFFF
  std::string problem;                   // why there is no count
};

// Turns a Failure from opening or Stat into a row of its own, so one unreadable file does not end
// the listing. Any other exception passes through.
Listed look_at(const std::string& file) {
  try {
    RecordFile records(file);
    records.open_or_fail(RECMGR_MODE_READ_ONLY);
    return {file, records.stat().record_count, {}};
  } catch (const Failure& failure) {
    // The message starts with the file's name, which the line shows already.
    std::string problem = failure.what();
    // Cuts the file name, the colon and the space: for C:\X.DAT, "C:\X.DAT: file not found (status
    // 12)" becomes "file not found (status 12)". A message that starts otherwise stays whole.
    if (problem.starts_with(file + ": ")) problem.erase(0, file.size() + 2);
    return {file, std::nullopt, problem};
  }
}

std::string count_words(std::uint32_t records) {
  // A saturated count is only a lower bound, so it must not be shown as exact.
  return records == 0xFFFFFFFFu ? fmt::format("{} records or more", records)
                                : counted(records, "record");
}

void print_text(const std::vector<Listed>& listed, std::ostream& out) {
  // The width is taken from the text as terminal_text gives it, because that form is printed and
  // may differ in length from the raw name.
  std::size_t width = 0;
  for (const Listed& file : listed) {
    width = std::max(width, rt::terminal_text(file.file).size());
  }
  for (const Listed& file : listed) {
    out << fmt::format("{:<{}}  {}\n", rt::terminal_text(file.file), width,
                       file.records ? count_words(*file.records)
                                    : "cannot be read: " + rt::terminal_text(file.problem));
  }
}

void print_json(const std::vector<Listed>& listed, std::ostream& out) {
  out << "[";
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const Listed& file = listed[i];
    // The comma goes before each element but the first, so none trails the last. An empty list
    // prints "[]".
    out << (i == 0 ? "\n  " : ",\n  ") << "{\"file\": " << json_string(file.file);
    if (file.records) {
      out << ", \"records\": " << *file.records;
      if (*file.records == 0xFFFFFFFFu) out << ", \"records_or_more\": true";
    } else {
      out << ", \"error\": " << json_string(file.problem);
    }
    out << "}";
  }
  out << (listed.empty() ? "]\n" : "\n]\n");
}

}  // namespace

int run_list(const ListOptions& options, std::ostream& out) {
  std::vector<Listed> listed;
  std::vector<std::string> unreadable;
  for (const std::string& file : record_files_of_root()) {
    listed.push_back(look_at(file));
    if (!listed.back().records) unreadable.push_back(file);
  }
  // The listing is written in full before the failure below is thrown, so the readable files are
  // reported even when the command ends in an error.
  if (options.json) {
    print_json(listed, out);
  } else {
    print_text(listed, out);
  }
  if (unreadable.empty()) return kExitDone;
  std::string names;
  for (const std::string& file : unreadable) names += (names.empty() ? "" : ", ") + file;
  throw Failure(
      fmt::format("{} cannot be read: {}", counted(unreadable.size(), "record file"), names));
}

}  // namespace cambio::files
