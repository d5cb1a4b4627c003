#include "recmgr/file_spec.hpp"

#include <cstring>

#include "cambio/recmgr.h"
#include "records/file_specification.hpp"

namespace cambio::recmgr {
namespace {

constexpr std::uint16_t kKnownKeyFlags =
    RECMGR_KEY_DUPLICATES | RECMGR_KEY_MODIFIABLE | RECMGR_KEY_SEGMENTED;

std::uint16_t u16(const char* at) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(at);
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

}  // namespace

std::size_t FileSpec::segment_count() const {
  std::size_t count = 0;
  for (const KeySpec& key : keys) count += key.segments.size();
  return count;
}

ParsedSpec parse_file_spec(const char* data, std::size_t data_length) {
  ParsedSpec parsed;
  if (data_length < kFilePartLength) return {RECMGR_STATUS_DATA_LENGTH, {}};
  FileSpec& spec = parsed.spec;
  spec.record_length = u16(data);
  spec.page_size = u16(data + 2);
  const std::uint16_t key_count = u16(data + 4);
  spec.file_flags = u16(data + 10);
  if (spec.record_length == 0) return {RECMGR_STATUS_INVALID_RECORD_LENGTH, {}};
  if (key_count == 0 || key_count > kMaxKeys) return {RECMGR_STATUS_INVALID_KEY_COUNT, {}};

  std::size_t segment = 0;
  for (std::uint16_t k = 0; k < key_count; ++k) {
    KeySpec key;
    bool more = true;
    while (more) {
      if (segment >= kMaxSegments) return {RECMGR_STATUS_INVALID_KEY_COUNT, {}};
      const std::size_t at = kFilePartLength + kSegmentLength * segment;
      // Read no segment past the caller's data: a specification that claims more segments than
      // its data length holds is refused for its length.
      if (at + kSegmentLength > data_length) return {RECMGR_STATUS_DATA_LENGTH, {}};
      const std::uint16_t position = u16(data + at);
      const std::uint16_t length = u16(data + at + 2);
      const std::uint16_t flags = u16(data + at + 4);
      ++segment;
      if ((flags & ~kKnownKeyFlags) != 0) return {RECMGR_STATUS_INVALID_KEY_FLAGS, {}};
      const bool duplicates = (flags & RECMGR_KEY_DUPLICATES) != 0;
      const bool modifiable = (flags & RECMGR_KEY_MODIFIABLE) != 0;
      if (key.segments.empty()) {
        key.duplicates = duplicates;
        key.modifiable = modifiable;
      } else if (key.duplicates != duplicates || key.modifiable != modifiable) {
        return {RECMGR_STATUS_INVALID_KEY_FLAGS, {}};
      }
      if (length == 0) return {RECMGR_STATUS_INVALID_KEY_LENGTH, {}};
      if (position == 0 || position - 1 + length > spec.record_length) {
        return {RECMGR_STATUS_INVALID_KEY_POSITION, {}};
      }
      key.segments.push_back({static_cast<std::uint16_t>(position - 1), length});
      key.length += length;
      if (key.length > kMaxKeyLength) return {RECMGR_STATUS_INVALID_KEY_LENGTH, {}};
      more = (flags & RECMGR_KEY_SEGMENTED) != 0;
    }
    spec.keys.push_back(std::move(key));
  }
  if (data_length != spec.specification_length()) return {RECMGR_STATUS_DATA_LENGTH, {}};
  return parsed;
}

std::string stat_image(const FileSpec& spec, std::uint64_t record_count) {
  std::vector<records::file_specification::Segment> segments;
  for (const KeySpec& key : spec.keys) {
    for (std::size_t s = 0; s < key.segments.size(); ++s) {
      std::uint16_t flags = 0;
      if (key.duplicates) flags |= RECMGR_KEY_DUPLICATES;
      if (key.modifiable) flags |= RECMGR_KEY_MODIFIABLE;
      if (s + 1 < key.segments.size()) flags |= RECMGR_KEY_SEGMENTED;
      segments.push_back(
          {static_cast<std::uint16_t>(key.segments[s].offset + 1u), key.segments[s].length, flags});
    }
  }
  return records::file_specification::image(spec.record_length, spec.page_size, spec.file_flags,
                                            segments, '\0', record_count);
}

void extract_key(const KeySpec& key, const char* record, std::string& out) {
  for (const Segment& segment : key.segments) out.append(record + segment.offset, segment.length);
}

void extract_key(const KeySpec& key, const char* record, char* out) {
  for (const Segment& segment : key.segments) {
    std::memcpy(out, record + segment.offset, segment.length);
    out += segment.length;
  }
}

}  // namespace cambio::recmgr
