// The file specification of a record file, as Create takes it and Stat answers it (16-bit
// little-endian numbers): the file part of 16 bytes -- record length, page size, number of keys,
// the record count (Stat only, 32-bit), file flags -- then 16 bytes per key segment: position
// counting from 1, length, key flags (1 duplicates, 2 modifiable, 16 another segment of the same
// key follows). Built here once for every side that makes one: the module's file creator, the
// host's files, the record manager's Stat and the benchmarks; read here once for the record
// manager's Create and the file tools.
#ifndef CAMBIO_RECORDS_FILE_SPECIFICATION_HPP_
#define CAMBIO_RECORDS_FILE_SPECIFICATION_HPP_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
inline constexpr std::uint16_t kDuplicates = 1;
inline constexpr std::uint16_t kModifiable = 2;
inline constexpr std::uint16_t kAnotherSegment = 16;
inline constexpr std::uint16_t kKnownKeyFlags = kDuplicates | kModifiable | kAnotherSegment;

inline constexpr std::size_t kMaxKeys = 24;
inline constexpr std::size_t kMaxSegments = 64;
inline constexpr std::size_t kMaxKeyLength = 255;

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

// The bytes of a file specification. Bytes no field of the file part or a segment sets hold
// `unset`; the record count is written only when given (Stat), saturating at 32 bits.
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

inline std::uint16_t get16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

struct Key {
  std::vector<Segment> segments;
  bool duplicates = false;  // of its first segment
  bool modifiable = false;  // of its first segment
  std::size_t length = 0;   // the sum of its segment lengths
};

// What makes bytes no file specification; the first one met, in the order the reader checks.
enum class Fault {
  none,
  short_file_part,     // fewer bytes than the file part
  record_length_zero,  //
  key_count,           // no key, or more than kMaxKeys
  too_many_segments,   // more than kMaxSegments
  cut_segment,         // the bytes end inside a segment
  unknown_key_flags,   // strict reading only
  mixed_key_flags,     // strict reading only: segments of one key that disagree
  key_length_zero,     // a segment of length 0
  key_position,        // a segment that does not lie inside the record
  key_too_long,        // a key longer than kMaxKeyLength
};

struct Reading {
  Fault fault = Fault::none;
  std::uint16_t record_length = 0;
  std::uint16_t page_size = 0;
  std::uint32_t record_count = 0;  // as Stat writes it; Create leaves it unset
  std::uint16_t file_flags = 0;
  std::vector<Key> keys;
  std::size_t length = 0;  // the bytes read: the file part and the segments
  // Where a segment fault lies: the key's number, counting from 0, and the segment.
  std::size_t fault_key = 0;
  Segment fault_segment{0, 0, 0};
  std::size_t fault_key_length = 0;  // key_too_long: the length reached
};

// Reads the file specification at the start of bytes, never past their end; bytes may run on
// past it. A strict reading (Create) also refuses key flags it does not know and the segments of
// one key that disagree on duplicates or modifiable; the file tools read leniently, to show what
// a damaged file holds.
inline Reading read(std::string_view bytes, bool strict) {
  Reading r;
  auto fail = [&r](Fault fault) {
    r.fault = fault;
    return r;
  };
  if (bytes.size() < kFilePartLength) return fail(Fault::short_file_part);
  r.record_length = get16(bytes, kRecordLength);
  r.page_size = get16(bytes, kPageSize);
  const std::size_t key_count = get16(bytes, kKeyCount);
  r.record_count = static_cast<std::uint32_t>(get16(bytes, kRecordCount)) |
                   (static_cast<std::uint32_t>(get16(bytes, kRecordCount + 2)) << 16);
  r.file_flags = get16(bytes, kFileFlags);
  if (r.record_length == 0) return fail(Fault::record_length_zero);
  if (key_count == 0 || key_count > kMaxKeys) return fail(Fault::key_count);

  std::size_t at = kFilePartLength;
  std::size_t segment_count = 0;
  for (std::size_t k = 0; k < key_count; ++k) {
    Key key;
    r.fault_key = k;
    for (bool more = true; more;) {
      if (segment_count == kMaxSegments) return fail(Fault::too_many_segments);
      if (bytes.size() < at + kSegmentLength) return fail(Fault::cut_segment);
      const Segment segment{get16(bytes, at + kPosition), get16(bytes, at + kLength),
                            get16(bytes, at + kKeyFlags)};
      at += kSegmentLength;
      ++segment_count;
      r.fault_segment = segment;
      const bool duplicates = (segment.flags & kDuplicates) != 0;
      const bool modifiable = (segment.flags & kModifiable) != 0;
      if (strict && (segment.flags & ~kKnownKeyFlags) != 0) return fail(Fault::unknown_key_flags);
      if (key.segments.empty()) {
        key.duplicates = duplicates;
        key.modifiable = modifiable;
      } else if (strict && (key.duplicates != duplicates || key.modifiable != modifiable)) {
        return fail(Fault::mixed_key_flags);
      }
      if (segment.length == 0) return fail(Fault::key_length_zero);
      if (segment.position == 0 || segment.position - 1u + segment.length > r.record_length) {
        return fail(Fault::key_position);
      }
      key.segments.push_back(segment);
      key.length += segment.length;
      if (key.length > kMaxKeyLength) {
        r.fault_key_length = key.length;
        return fail(Fault::key_too_long);
      }
      more = (segment.flags & kAnotherSegment) != 0;
    }
    r.keys.push_back(std::move(key));
  }
  r.length = at;
  return r;
}

}  // namespace cambio::records::file_specification

#endif  // CAMBIO_RECORDS_FILE_SPECIFICATION_HPP_
