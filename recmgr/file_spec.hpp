// The file specification of a record file: record length, page size, file flags and the keys
// with their segments, as Create receives it and Stat returns it.
//
// Layout (16-bit little-endian numbers): record length, page size, number of keys, 4 bytes
// (Stat: the record count, 32-bit), file flags, 4 bytes; then 16 bytes per key segment:
// position counting from 1, length, key flags, 10 bytes. Key flags: 1 duplicates allowed,
// 2 modifiable, 16 another segment of the same key follows. A key's attributes (duplicates,
// modifiable) are those of every one of its segments; segments that disagree are refused.
#ifndef CAMBIO_RECMGR_FILE_SPEC_HPP_
#define CAMBIO_RECMGR_FILE_SPEC_HPP_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cambio::recmgr {

inline constexpr std::size_t kFilePartLength = 16;
inline constexpr std::size_t kSegmentLength = 16;
inline constexpr std::size_t kMaxKeys = 24;
inline constexpr std::size_t kMaxSegments = 64;
inline constexpr std::size_t kMaxKeyLength = 255;
inline constexpr std::uint16_t kVariableLengthFlag = 1;

struct Segment {
  std::uint16_t offset = 0;  // from 0
  std::uint16_t length = 0;
};

struct KeySpec {
  std::vector<Segment> segments;
  bool duplicates = false;
  bool modifiable = false;
  std::size_t length = 0;  // sum of the segment lengths
};

struct FileSpec {
  std::uint16_t record_length = 0;
  std::uint16_t page_size = 0;
  std::uint16_t file_flags = 0;
  std::vector<KeySpec> keys;

  bool variable_length() const { return (file_flags & kVariableLengthFlag) != 0; }
  std::size_t segment_count() const;
  std::size_t specification_length() const {
    return kFilePartLength + kSegmentLength * segment_count();
  }
};

struct ParsedSpec {
  int status = 0;  // 0, or the record-manager status that refuses the bytes
  FileSpec spec;
};

// Reads a specification as Create receives it; data_length is the caller's data length.
ParsedSpec parse_file_spec(const char* data, std::size_t data_length);

// The file specification as Stat returns it, with the record count in bytes 6 to 9.
std::string stat_image(const FileSpec& spec, std::uint64_t record_count);

// The key value of a record: the key's segments, in order, appended to out.
void extract_key(const KeySpec& key, const char* record, std::string& out);
void extract_key(const KeySpec& key, const char* record, char* out);

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_FILE_SPEC_HPP_
