/*
 * Lists the documents in the spool folder and reads one back by name. Both map the host path
 * first, read through read_plain_file and split the text with the same lines_of, so a listing's
 * line count agrees with the lines read from an unchanged file. Results carry an ok flag that is
 * set only on success, with the reason for a failure in problem.
 */
#include "host/printing/spool_folder.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "host/printing/spool_name.hpp"
#include "host/system/error_log_line.hpp"
#include "host/system/plain_file.hpp"
#include "runtime/host_path.hpp"

namespace cambio::host::spool {
namespace {

// A newline ends a line rather than starting another: "A\nB\n" gives two lines, "A\n\nB" three
// with an empty one in the middle. Text after the last newline counts as a line, and an empty text
// has none.
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Folds only a to z, independent of the locale; other bytes must match exactly.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
           return upper(x) == upper(y);
         });
}

// The plain name a spool file is given by: its own, or the rest of its host path.
std::string_view plain_name(std::string_view name) {
  for (const std::string_view folder :
       {std::string_view("HOST\\SPOOL\\"), std::string_view("HOST/SPOOL/")}) {
    // The name must be longer than the folder, so the bare folder is returned unchanged and then
    // refused for its separators.
    if (name.size() > folder.size() && equal_ignoring_case(name.substr(0, folder.size()), folder)) {
      return name.substr(folder.size());
    }
  }
  return name;
}

}  // namespace

SpoolListing list_spool_files() {
  SpoolListing listing;
  const rt::MappedPath folder = rt::map_host_path(kFolder);
  if (!folder.ok()) {
    listing.problem = fmt::format("{} cannot be used: {}", kFolder, rt::describe(folder.error));
    return listing;
  }
  std::error_code error;
  // A folder not made yet is a good, empty listing. exists() answers false on an error too, so the
  // error code tells the two apart.
  if (!std::filesystem::exists(folder.path, error)) {
    listing.ok = !error;
    if (error) listing.problem = fmt::format("{} cannot be read: {}", kFolder, error.message());
    return listing;
  }
  std::filesystem::directory_iterator item(folder.path, error);
  // A failed increment also ends the loop, which is why the error is looked at again after it.
  for (; !error && item != std::filesystem::directory_iterator(); item.increment(error)) {
    const std::string name = item->path().filename().string();
    std::error_code kind;
    if (!item->is_regular_file(kind) || name.size() <= kExtension.size() ||
        !name.ends_with(kExtension)) {
      continue;
    }
    const PlainFileText text = read_plain_file(item->path().string());
    const auto parts = parse_file_name(name);
    // A file that cannot be read stays in the list with 0 lines, and one whose name does not parse
    // gets "?" as its document code.
    listing.files.push_back(
        {name, text.ok ? lines_of(text.text).size() : 0, parts ? parts->document_code : "?"});
  }
  if (error) {
    listing.problem = fmt::format("{} cannot be read: {}", kFolder, error.message());
    // A listing broken off halfway is emptied, so it cannot pass for the whole folder.
    listing.files.clear();
    return listing;
  }
  // Directory order is unspecified; sorting by name keeps the listing the same from one call to
  // the next.
  std::sort(listing.files.begin(), listing.files.end(),
            [](const SpoolFile& a, const SpoolFile& b) { return a.name < b.name; });
  listing.ok = true;
  return listing;
}

SpoolText read_spool_file(std::string_view name) {
  SpoolText spool_text;
  const std::string_view plain = plain_name(name);
  // Tested after the folder prefix is gone, so a separator still present means some other folder.
  if (plain.empty() || plain == "." || plain == ".." ||
      plain.find_first_of("\\/") != std::string_view::npos) {
    spool_text.problem =
        fmt::format("'{}' is not the name of a file in {}", printable(name), kFolder);
    return spool_text;
  }
  spool_text.host_path = std::string(kFolder) + std::string(plain);
  // Names are looked up in capitals, so one typed in small letters finds the same file.
  for (char& c : spool_text.host_path) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  const rt::MappedPath mapped = rt::map_host_path(spool_text.host_path);
  if (!mapped.ok()) {
    spool_text.problem = fmt::format("'{}' is not the name of a file in {}: {}", printable(name),
                                     kFolder, rt::describe(mapped.error));
    return spool_text;
  }
  const PlainFileText text = read_plain_file(mapped.path);
  if (!text.ok) {
    // A file that is not there gets its own message, apart from one that exists but cannot be
    // read.
    spool_text.problem =
        text.missing
            ? fmt::format("there is no spool file {}", printable(spool_text.host_path))
            : fmt::format("{} cannot be read: {}", printable(spool_text.host_path), text.problem);
    return spool_text;
  }
  spool_text.lines = lines_of(text.text);
  spool_text.ok = true;
  return spool_text;
}

}  // namespace cambio::host::spool
