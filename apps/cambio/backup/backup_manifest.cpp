/*
 * Turns a backup's manifest into text and back, and settles the names of the files within a
 * backup. manifest_text writes a header, one line per file and an end line with both counts and a
 * CRC of all text before it. parse_manifest takes that text apart through ManifestReader, checks
 * each entry as it is read, and returns a manifest only once the end line agrees; every refusal is
 * a files::Failure. The two directions mirror each other, so a change to a field, its order or the
 * path encoding has to be made in both.
 */
#include "apps/cambio/backup/backup_manifest.hpp"

#include <fmt/format.h>

#include <charconv>
#include <filesystem>
#include <set>
#include <system_error>

#include "apps/cambio-files/cambio_files.hpp"

namespace cambio::app {
namespace {

// Compared as the whole first line, so a manifest with a different number here is refused.
constexpr std::string_view kHeader = "cambio backup 1";

// Keeps an entry on one line: a newline becomes %0A, and '%' itself becomes %25, so "a%b" is
// written "a%25b". Spaces stay, which is why a path must be the last field of its line.
std::string encoded(std::string_view path) {
  std::string out;
  for (const char c : path) {
    // Where char is signed, a byte such as 0xE9 would otherwise be negative and be formatted as a
    // negative number.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '%') {
      out += fmt::format("%{:02X}", byte);
    } else {
      out += c;
    }
  }
  return out;
}

// Takes both cases, though encoded writes capitals only; -1 marks any other character.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The lines of a manifest, each checked as it is read.
class ManifestReader {
 public:
  // The text is held as a view, and the lines and fields handed out point into it, so it must
  // outlive them all.
  ManifestReader(std::string_view text, std::string name) : text_(text), name_(std::move(name)) {}

  [[noreturn]] void refuse(const std::string& what) const {
    throw files::Failure(fmt::format("{}: damaged: line {}: {}", name_, number_, what));
  }

  // The next line, without its newline; false at the end of the text.
  bool next(std::string_view& line) {
    // At the end, line and line_start_ keep their old values. A last line without a newline is
    // refused, since it may have been cut short.
    if (at_ >= text_.size()) return false;
    const std::size_t end = text_.find('\n', at_);
    if (end == std::string_view::npos) {
      ++number_;
      refuse("it does not end with a newline");
    }
    line = text_.substr(at_, end - at_);
    line_start_ = at_;
    at_ = end + 1;
    ++number_;
    return true;
  }
  // Every byte before the current line.
  std::string_view before_line() const { return text_.substr(0, line_start_); }

  // The next field, up to a single space; the rest of the line when it is the last.
  std::string_view field(std::string_view& line, const char* what, bool last = false) {
    // Takes the field off the front of line: "12 ab x" gives "12" and leaves "ab x". A field that
    // is not the last needs a space after it, and two spaces in a row count as a missing field.
    if (line.empty()) refuse(fmt::format("it has no {}", what));
    if (last) {
      const std::string_view all = line;
      line = {};
      return all;
    }
    const std::size_t space = line.find(' ');
    if (space == 0 || space == std::string_view::npos) refuse(fmt::format("it has no {}", what));
    const std::string_view value = line.substr(0, space);
    line.remove_prefix(space + 1);
    return value;
  }

  // The whole text must be digits of the base: "12x" is refused because parsing stops before its
  // end, and a value beyond 64 bits is refused as out of range.
  std::uint64_t number(std::string_view text, const char* what, int base = 10) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size())
      refuse(fmt::format("its {} '{}' is not a number", what, text));
    return value;
  }

  std::uint32_t crc(std::string_view text) {
    // Eight hex digits reach ffffffff at most, so the cast to 32 bits below loses nothing.
    if (text.size() != 8) refuse(fmt::format("its CRC '{}' is not 8 hex digits", text));
    return static_cast<std::uint32_t>(number(text, "CRC", 16));
  }

  // Undoes encoded: in "a%25b" the digits 2 and 5 give 2 * 16 + 5 = 37, which is '%'. The result
  // can hold any byte, NUL included, so callers check the decoded path.
  std::string path(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '%') {
        out += text[i];
        continue;
      }
      // Both digits must lie within the text; a path ending in "%2" gives -1 and is refused, not
      // read past its end.
      const int high = i + 2 < text.size() ? hex_digit(text[i + 1]) : -1;
      const int low = i + 2 < text.size() ? hex_digit(text[i + 2]) : -1;
      if (high < 0 || low < 0) refuse("a path holds a '%' that is not %XX");
      out += static_cast<char>(high * 16 + low);
      i += 2;
    }
    return out;
  }

 private:
  std::string_view text_;
  std::string name_;
  std::size_t at_ = 0;
  // Where the current line begins, which is also where the text covered by the end line's checksum
  // stops.
  std::size_t line_start_ = 0;
  std::size_t number_ = 0;
};

bool is_save_file_name(std::string_view name) {
  const std::string prefix = std::string(kSaveFolder) + "/";
  if (!name.starts_with(prefix) || !name.ends_with(".save")) return false;
  // The 5 is the length of ".save". The prefix ends in '/', which ".save" does not contain, so the
  // two cannot overlap and the length cannot go below zero. Digits alone are allowed between them,
  // which keeps out further folders and "..".
  const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - 5);
  return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

// An absolute second part would replace dir altogether, which is one reason plain_path_refusal
// turns away a leading '/'.
std::string in_backup(const std::string& dir, std::string_view relative) {
  return (std::filesystem::path(dir) / relative).string();
}

std::string plain_copy(const std::string& dir, const PlainFileEntry& entry) {
  return in_backup(dir, std::string(kPlainFolder) + "/" + entry.path);
}

std::string backup_contents(const BackupManifest& manifest) {
  std::uint64_t records = 0;
  for (const RecordFileEntry& entry : manifest.record_files) records += entry.records;
  return fmt::format("{} ({}) and {}", files::counted(manifest.record_files.size(), "record file"),
                     files::counted(records, "record"),
                     files::counted(manifest.plain_files.size(), "plain file"));
}

// Four digits is a minimum width: 7 gives 0007 and 12345 stays whole. is_save_file_name accepts
// any number of digits to match.
std::string save_file_name(std::size_t n) { return fmt::format("{}/{:04}.save", kSaveFolder, n); }

// Gives the reason a path must not be restored, or an empty string when it may be.
std::string plain_path_refusal(std::string_view path) {
  if (path.empty()) return "it is empty";
  if (path.front() == '/') return "it does not lie below the root";
  if (path == kStorageSettingsName) return "it is the root's storage settings";
  std::string_view rest = path;
  // Checks one part between slashes at a time: "a/../b" passes "a" and fails on "..". "a//b" and
  // "a/" fail on an empty part.
  while (true) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part.empty() || part == "." || part == "..") return "it climbs out of its folder";
    if (part.find('\0') != std::string_view::npos) return "it holds a NUL byte";
    if (slash == std::string_view::npos) return {};
    rest.remove_prefix(slash + 1);
  }
}

std::string manifest_text(const BackupManifest& manifest) {
  std::string text = std::string(kHeader) + "\n";
  for (const RecordFileEntry& entry : manifest.record_files) {
    text += fmt::format("record-file {} {:08x} {} {}\n", entry.records, entry.crc, entry.save_file,
                        encoded(entry.host_path));
  }
  for (const PlainFileEntry& entry : manifest.plain_files) {
    text += fmt::format("plain-file {} {:08x} {:04o} {}\n", entry.bytes, entry.crc, entry.mode,
                        encoded(entry.path));
  }
  // The CRC is taken before the end line is added, since a line cannot cover its own checksum.
  files::Crc32 crc;
  crc.add(text);
  text += fmt::format("end {} {} {:08x}\n", manifest.record_files.size(),
                      manifest.plain_files.size(), crc.value());
  return text;
}

BackupManifest parse_manifest(std::string_view text, const std::string& name) {
  ManifestReader reader(text, name);
  std::string_view line;
  if (!reader.next(line) || line != kHeader)
    throw files::Failure(
        fmt::format("{}: not the manifest of a backup of cambio (it does not "
                    "start with '{}')",
                    name, kHeader));
  BackupManifest manifest;
  // Hold decoded names, so two spellings of one path, such as "A" and "%41", count as the same.
  std::set<std::string> host_paths, save_files, plain_paths;
  while (reader.next(line)) {
    const std::string_view kind = reader.field(line, "kind of entry");
    if (kind == "record-file") {
      RecordFileEntry entry;
      entry.records = reader.number(reader.field(line, "record count"), "record count");
      entry.crc = reader.crc(reader.field(line, "CRC"));
      entry.save_file = reader.field(line, "save file");
      entry.host_path = reader.path(reader.field(line, "host path", true));
      if (!is_save_file_name(entry.save_file))
        reader.refuse(fmt::format("the save file '{}' is not records/NNNN.save", entry.save_file));
      if (!host_paths.insert(entry.host_path).second || !save_files.insert(entry.save_file).second)
        reader.refuse(fmt::format("{} is there twice", entry.host_path));
      manifest.record_files.push_back(std::move(entry));
    } else if (kind == "plain-file") {
      PlainFileEntry entry;
      entry.bytes = reader.number(reader.field(line, "size"), "size");
      entry.crc = reader.crc(reader.field(line, "CRC"));
      const std::uint64_t mode = reader.number(reader.field(line, "mode"), "mode", 8);
      // 07777 covers the permission bits with setuid, setgid and sticky. The test comes before the
      // narrowing to 32 bits, which could otherwise turn a huge number into a small mode.
      if (mode > 07777) reader.refuse("its mode is more than a file's mode");
      entry.mode = static_cast<std::uint32_t>(mode);
      entry.path = reader.path(reader.field(line, "path", true));
      if (const std::string refusal = plain_path_refusal(entry.path); !refusal.empty())
        reader.refuse(
            fmt::format("the plain file '{}' cannot be restored: {}", entry.path, refusal));
      if (!plain_paths.insert(entry.path).second)
        reader.refuse(fmt::format("{} is there twice", entry.path));
      manifest.plain_files.push_back(std::move(entry));
    } else if (kind == "end") {
      const std::uint64_t records = reader.number(reader.field(line, "count"), "count");
      const std::uint64_t plain = reader.number(reader.field(line, "count"), "count");
      const std::uint32_t expected = reader.crc(reader.field(line, "CRC", true));
      files::Crc32 crc;
      // Must come before the next call of next, which would move the start of the current line and
      // so the text being summed.
      crc.add(reader.before_line());
      if (crc.value() != expected) reader.refuse("its checksum does not match the lines before it");
      if (records != manifest.record_files.size() || plain != manifest.plain_files.size())
        reader.refuse("its counts are not those of the entries before it");
      // The end line has to be the last; next itself refuses leftover bytes that lack a newline.
      if (reader.next(line)) reader.refuse("lines follow the end");
      return manifest;
    } else {
      reader.refuse(fmt::format("'{}' is no kind of entry", kind));
    }
  }
  // Reached when the text stops after a whole line but before any end line, as when a file was cut
  // at a line break.
  throw files::Failure(fmt::format("{}: truncated: it has no end line", name));
}

}  // namespace cambio::app
