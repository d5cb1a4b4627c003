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

#include "records/file_specification.hpp"

namespace cambio::files {

inline constexpr std::size_t kFilePartLength = records::file_specification::kFilePartLength;
inline constexpr std::size_t kSegmentLength = records::file_specification::kSegmentLength;
inline constexpr std::size_t kMaxKeys = records::file_specification::kMaxKeys;
inline constexpr std::size_t kMaxSegments = records::file_specification::kMaxSegments;
inline constexpr std::size_t kMaxKeyLength = records::file_specification::kMaxKeyLength;

inline constexpr std::uint16_t kKeyDuplicates = records::file_specification::kDuplicates;
inline constexpr std::uint16_t kKeyModifiable = records::file_specification::kModifiable;
inline constexpr std::uint16_t kKeySegmented = records::file_specification::kAnotherSegment;
inline constexpr std::uint16_t kFileVariableLength = 1;

// A segment: position in the record counting from 1, length, key flags.
using Segment = records::file_specification::Segment;
// A key: its segments, duplicates and modifiable as its first segment says, its length.
using Key = records::file_specification::Key;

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
