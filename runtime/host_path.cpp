/*
 * Maps host paths in two steps: path_below_root checks and folds the text without touching the
 * disk, then map_host_path picks the base, a lent folder if one matches and the data root
 * otherwise. Lending and taking back fold their argument through the same function, so a folder is
 * found again however its name was spelled. The root override and the list of lent folders are
 * process-wide state with no locking of their own.
 */
#include "runtime/host_path.hpp"

#include <cstdlib>
#include <optional>
#include <vector>

#include "runtime/clock.hpp"

namespace cambio::rt {
namespace {

std::optional<std::string>& root_override() {
  // Never destroyed: host data is written out while the process ends.
  static auto* root = new std::optional<std::string>;
  return *root;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string_view describe(PathError error) {
  switch (error) {
    case PathError::kNone:
      return "valid";
    case PathError::kEmpty:
      return "the path is empty";
    case PathError::kTooLong:
      return "the path is too long";
    case PathError::kControlCharacter:
      return "the path holds a NUL byte or another control character";
    case PathError::kAbsolute:
      return "the path names no drive but starts at a folder outside the data root";
    case PathError::kParent:
      return "the path climbs out of its folder with '..'";
    case PathError::kBadDrive:
      return "the drive is not a single letter followed by ':'";
  }
  return "unknown path error";
}

std::string configured_data_root() {
  // An override wins over the environment. CAMBIO_ROOT is looked up at each call, and an empty
  // value counts as unset.
  if (root_override()) return *root_override();
  const char* root = std::getenv("CAMBIO_ROOT");
  if (root != nullptr && *root != '\0') return root;
  return "./cambio-data";
}

std::string data_root() {
  std::string root = configured_data_root();
  admit_environment_clock(root);
  return root;
}

void set_data_root(const char* directory) {
  if (directory == nullptr || *directory == '\0') {
    // Null or empty drops the override, so CAMBIO_ROOT or the default applies again.
    root_override().reset();
  } else {
    root_override() = directory;
  }
}

std::string_view host_path_in_field(const char* field, std::size_t max_length) {
  // The bound is tested before the byte, so a field filled to its end needs no terminator. The
  // view returned points into the field and lives no longer than it.
  std::size_t length = 0;
  while (length < max_length && field[length] != ' ' && field[length] != '\0') ++length;
  return {field, length};
}

namespace {

struct LentFolder {
  std::string below_root;  // the host folder as a path below the root: READING-1A2B3C, Z
  std::string directory;
};

std::vector<LentFolder>& lent_folders() {
  // Never destroyed: host data is written out while the process ends.
  static auto* folders = new std::vector<LentFolder>;
  return *folders;
}

// The host path as a path below the root, folded ("C/DATA/F.DAT"; empty for the root itself).
PathError path_below_root(std::string_view host_path, std::string& below) {
  while (!host_path.empty() && host_path.back() == ' ') host_path.remove_suffix(1);
  if (host_path.empty()) return PathError::kEmpty;
  // Measured after the padding is gone, so a short name in a very wide field passes.
  if (host_path.size() > kMaxHostPathLength) return PathError::kTooLong;
  for (char c : host_path) {
    // Where char is signed, a byte above 0x7F would be negative and pass for a control character
    // without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return PathError::kControlCharacter;
  }

  below.clear();
  std::string_view rest = host_path;
  // A separator after the drive stays in rest and yields an empty component, dropped below:
  // "C:F.DAT" and "C:\F.DAT" both become C/F.DAT.
  if (rest.size() >= 2 && rest[1] == ':') {
    if (!is_letter(rest[0])) return PathError::kBadDrive;
    below += upper(rest[0]);
    rest.remove_prefix(2);
  } else if (is_separator(rest.front())) {
    return PathError::kAbsolute;
  }
  // The drive's own colon is already removed, so one found here is misplaced, as in "AB:\F.DAT".
  if (rest.find(':') != std::string_view::npos) return PathError::kBadDrive;

  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    const std::string_view component = rest.substr(0, end);
    rest.remove_prefix(end == rest.size() ? end : end + 1);
    if (component.empty() || component == ".") continue;
    // Refused even where the path would stay inside, as in "A\..\B".
    if (component == "..") return PathError::kParent;
    if (!below.empty()) below += '/';
    for (char c : component) below += upper(c);
  }
  return PathError::kNone;
}

}  // namespace

MappedPath map_host_path(std::string_view host_path) {
  std::string below;
  if (const PathError error = path_below_root(host_path, below); error != PathError::kNone) {
    return {error, {}};
  }
  // Folders are tried in the order they were lent, so where one lies within another the earlier
  // entry that matches answers.
  for (const LentFolder& lent : lent_folders()) {
    if (below.compare(0, lent.below_root.size(), lent.below_root) != 0) continue;
    if (below.size() == lent.below_root.size()) return {PathError::kNone, lent.directory, true};
    // The match must end at a component: a lent READ takes READ/F.DAT but not READER/F.DAT.
    if (below[lent.below_root.size()] == '/') {
      return {PathError::kNone, lent.directory + below.substr(lent.below_root.size()), true};
    }
  }
  // Asked for only when no lent folder matched, so a path in a lent folder does not set off the
  // clock check in data_root.
  std::string mapped = data_root();
  if (!below.empty()) mapped += '/' + below;
  return {PathError::kNone, std::move(mapped)};
}

bool lend_host_folder(std::string_view host_folder, const std::string& directory) {
  std::string below;
  if (path_below_root(host_folder, below) != PathError::kNone || below.empty()) return false;
  if (directory.empty() || directory.front() != '/') return false;
  // Keeps one entry per folder. An older entry left in place would be found first and hide the new
  // one.
  take_back_host_folder(host_folder);
  lent_folders().push_back({std::move(below), directory});
  return true;
}

void take_back_host_folder(std::string_view host_folder) {
  std::string below;
  if (path_below_root(host_folder, below) != PathError::kNone) return;
  // Only the exact folder goes: taking back A leaves a separately lent A/B in place.
  std::erase_if(lent_folders(), [&](const LentFolder& lent) { return lent.below_root == below; });
}

}  // namespace cambio::rt
