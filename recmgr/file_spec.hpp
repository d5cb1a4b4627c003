// The file specification of a record file: record length, page size, file flags and the keys
// with their segments, as Create receives it and Stat returns it.
//
// The layout is in records/file_specification.hpp. A key's attributes (duplicates, modifiable)
// are those of every one of its segments; segments that disagree are refused.
#ifndef CAMBIO_RECMGR_FILE_SPEC_HPP_
#define CAMBIO_RECMGR_FILE_SPEC_HPP_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "recmgr/status.hpp"
#include "records/file_specification.hpp"

namespace cambio::recmgr {

inline constexpr std::size_t kFilePartLength = records::file_specification::kFilePartLength;
inline constexpr std::size_t kSegmentLength = records::file_specification::kSegmentLength;
inline constexpr std::size_t kMaxKeys = records::file_specification::kMaxKeys;
inline constexpr std::size_t kMaxSegments = records::file_specification::kMaxSegments;
inline constexpr std::size_t kMaxKeyLength = records::file_specification::kMaxKeyLength;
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
  Status status = Status::ok;  // or the status that refuses the bytes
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
