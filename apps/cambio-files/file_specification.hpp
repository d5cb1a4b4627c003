// The file specification of a record file as Stat returns it (docs/recmgr.md), read into
// numbers: record length, page size, record count, file flags, and each key with its segments.
// parse_file_spec never reads outside the bytes it is given: a short or inconsistent image is
// refused with the reason. key_value extracts a key's bytes from a record, if the record holds
// them.
#ifndef CAMBIO_APPS_CAMBIO_FILES_FILE_SPECIFICATION_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_FILE_SPECIFICATION_HPP_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cambio::files {

inline constexpr std::size_t kFilePartLength = 16;
inline constexpr std::size_t kSegmentLength = 16;
inline constexpr std::size_t kMaxKeys = 24;
inline constexpr std::size_t kMaxSegments = 64;
inline constexpr std::size_t kMaxKeyLength = 255;

inline constexpr std::uint16_t kKeyDuplicates = 1;
inline constexpr std::uint16_t kKeyModifiable = 2;
inline constexpr std::uint16_t kKeySegmented = 16;
inline constexpr std::uint16_t kFileVariableLength = 1;

struct Segment {
  std::uint16_t position = 0;  // in the record, counting from 1
  std::uint16_t length = 0;
  std::uint16_t flags = 0;
};

struct Key {
  std::vector<Segment> segments;
  bool duplicates = false;  // flag 1 of its first segment
  bool modifiable = false;  // flag 2 of its first segment
  std::size_t length = 0;   // the sum of its segment lengths
};

struct FileSpec {
  std::uint16_t record_length = 0;
  std::uint16_t page_size = 0;
  std::uint32_t record_count = 0;  // saturating at 0xFFFFFFFF
  std::uint16_t file_flags = 0;
  std::vector<Key> keys;
  std::string image;  // the bytes as given, exactly the file specification's length

  bool variable_length() const { return (file_flags & kFileVariableLength) != 0; }
};

struct ParsedSpec {
  std::optional<FileSpec> spec;
  std::string refusal;  // why the bytes are no file specification, when spec is empty
};

// Reads the file specification at the start of bytes; bytes may run on past its end.
ParsedSpec parse_file_spec(std::string_view bytes);

// "duplicates, modifiable, segmented"; "none" for 0; other bits as "other bits 0x0040, kept without
// effect".
std::string key_flag_words(std::uint16_t flags);
// "variable-length records"; "none" for 0; unknown bits as above.
std::string file_flag_words(std::uint16_t flags);

// The key's segments of record, in order; empty when the record is too short to hold them.
std::optional<std::string> key_value(const Key& key, std::string_view record);

// True when two files keep records alike: record length, file flags and every key segment
// (the page size and the record count may differ).
bool same_layout(const FileSpec& a, const FileSpec& b);

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_FILE_SPECIFICATION_HPP_
