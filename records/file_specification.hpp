// The file specification of a record file, as Create takes it and Stat answers it (16-bit
// little-endian numbers): the file part of 16 bytes -- record length, page size, number of keys,
// the record count (Stat only, 32-bit), file flags -- then 16 bytes per key segment: position
// counting from 1, length, key flags (1 duplicates, 2 modifiable, 16 another segment of the same
// key follows). Built here once for every side that makes one: the module's file creator, the
// host's files, the record manager's Stat and the benchmarks.
#ifndef CAMBIO_RECORDS_FILE_SPECIFICATION_HPP_
#define CAMBIO_RECORDS_FILE_SPECIFICATION_HPP_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace cambio::records::file_specification {

inline constexpr std::size_t kFilePartLength = 16;
inline constexpr std::size_t kSegmentLength = 16;
// Offsets in the file part.
inline constexpr std::size_t kRecordLength = 0;
inline constexpr std::size_t kPageSize = 2;
inline constexpr std::size_t kKeyCount = 4;
inline constexpr std::size_t kRecordCount = 6;
inline constexpr std::size_t kFileFlags = 10;
// Offsets in a segment.
inline constexpr std::size_t kPosition = 0;
inline constexpr std::size_t kLength = 2;
inline constexpr std::size_t kKeyFlags = 4;
inline constexpr std::uint16_t kAnotherSegment = 16;

struct Segment {
  std::uint16_t position;  // counting from 1
  std::uint16_t length;
  std::uint16_t flags;
};

// The number of keys the segments make: every segment that no other of its key follows ends one.
inline std::size_t key_count(std::span<const Segment> segments) {
  std::size_t keys = 0;
  for (const Segment& segment : segments) {
    if ((segment.flags & kAnotherSegment) == 0) ++keys;
  }
  return keys;
}

inline void put16(std::string& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<char>(value & 0xFF);
  out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// The bytes of a file specification. Bytes the specification does not set hold `unset`; the
// record count is written only when given (Stat), saturating at 32 bits.
inline std::string image(std::uint16_t record_length, std::uint16_t page_size,
                         std::uint16_t file_flags, std::span<const Segment> segments,
                         char unset = '\0',
                         std::optional<std::uint64_t> record_count = std::nullopt) {
  std::string out(kFilePartLength + kSegmentLength * segments.size(), unset);
  put16(out, kRecordLength, record_length);
  put16(out, kPageSize, page_size);
  put16(out, kKeyCount, static_cast<std::uint32_t>(key_count(segments)));
  if (record_count) {
    const auto count =
        static_cast<std::uint32_t>(*record_count > 0xFFFFFFFFULL ? 0xFFFFFFFFULL : *record_count);
    put16(out, kRecordCount, count & 0xFFFF);
    put16(out, kRecordCount + 2, count >> 16);
  }
  put16(out, kFileFlags, file_flags);
  std::size_t at = kFilePartLength;
  for (const Segment& segment : segments) {
    put16(out, at + kPosition, segment.position);
    put16(out, at + kLength, segment.length);
    put16(out, at + kKeyFlags, segment.flags);
    at += kSegmentLength;
  }
  return out;
}

}  // namespace cambio::records::file_specification

#endif  // CAMBIO_RECORDS_FILE_SPECIFICATION_HPP_
