/*
 * Converts a file specification between its bytes and FileSpec, and cuts key values out of records
 * by the result. The byte layout is left to records::file_specification; here its faults become
 * statuses, and segment positions counted from 1 become offsets counted from 0, and back again for
 * Stat. Attributes held once per key are written out on each of its segments.
 */
#include "recmgr/file_spec.hpp"

#include <cstring>

#include "cambio/recmgr.h"
#include "records/file_specification.hpp"

namespace cambio::recmgr {

// Counts segments, not keys: keys of one and three segments give 4, the number
// specification_length multiplies by the segment size.
std::size_t FileSpec::segment_count() const {
  std::size_t count = 0;
  for (const KeySpec& key : keys) count += key.segments.size();
  return count;
}

ParsedSpec parse_file_spec(const char* data, std::size_t data_length) {
  namespace fs = records::file_specification;
  const fs::Reading r = fs::read({data, data_length}, /*strict=*/true);
  switch (r.fault) {
    case fs::Fault::none:
      break;
    case fs::Fault::short_file_part:
    case fs::Fault::cut_segment:
      // A specification that claims more segments than its data length holds is refused for
      // its length.
      return {Status::data_length, {}};
    case fs::Fault::record_length_zero:
      return {Status::invalid_record_length, {}};
    case fs::Fault::key_count:
    case fs::Fault::too_many_segments:
      return {Status::invalid_key_count, {}};
    case fs::Fault::unknown_key_flags:
    case fs::Fault::mixed_key_flags:
      return {Status::invalid_key_flags, {}};
    case fs::Fault::key_length_zero:
    case fs::Fault::key_too_long:
      return {Status::invalid_key_length, {}};
    case fs::Fault::key_position:
      return {Status::invalid_key_position, {}};
  }
  // The length must match exactly, so bytes left over after the last segment are refused too.
  if (data_length != r.length) return {Status::data_length, {}};

  ParsedSpec parsed;
  FileSpec& spec = parsed.spec;
  spec.record_length = r.record_length;
  spec.page_size = r.page_size;
  spec.file_flags = r.file_flags;
  for (const fs::Key& read_key : r.keys) {
    KeySpec key;
    key.duplicates = read_key.duplicates;
    key.modifiable = read_key.modifiable;
    key.length = read_key.length;
    for (const fs::Segment& segment : read_key.segments) {
      // Position 1, the first byte of a record, becomes offset 0.
      key.segments.push_back({static_cast<std::uint16_t>(segment.position - 1u), segment.length});
    }
    spec.keys.push_back(std::move(key));
  }
  return parsed;
}

std::string stat_image(const FileSpec& spec, std::uint64_t record_count) {
  std::vector<records::file_specification::Segment> segments;
  for (const KeySpec& key : spec.keys) {
    for (std::size_t s = 0; s < key.segments.size(); ++s) {
      std::uint16_t flags = 0;
      if (key.duplicates) flags |= RECMGR_KEY_DUPLICATES;
      if (key.modifiable) flags |= RECMGR_KEY_MODIFIABLE;
      // Set on all but a key's last segment, which is how the flat list shows where a key ends:
      // three segments carry it on the first two.
      if (s + 1 < key.segments.size()) flags |= RECMGR_KEY_SEGMENTED;
      segments.push_back(
          {static_cast<std::uint16_t>(key.segments[s].offset + 1u), key.segments[s].length, flags});
    }
  }
  return records::file_specification::image(spec.record_length, spec.page_size, spec.file_flags,
                                            segments, '\0', record_count);
}

// Appends without clearing, so out keeps what it held. The record must reach to the end of every
// segment, as no length is checked here.
void extract_key(const KeySpec& key, const char* record, std::string& out) {
  for (const Segment& segment : key.segments) out.append(record + segment.offset, segment.length);
}

// The caller provides room for key.length bytes; no NUL is added.
void extract_key(const KeySpec& key, const char* record, char* out) {
  for (const Segment& segment : key.segments) {
    std::memcpy(out, record + segment.offset, segment.length);
    out += segment.length;
  }
}

}  // namespace cambio::recmgr
