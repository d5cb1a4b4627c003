/*
 * Works out keys from a flat list of segments, in which a segment flagged as segmented belongs
 * with the one after it. key_segments() finds the run of one key, key_length() and key_of() walk
 * that run, and key_count() counts the segments that end a key.
 */
#include "host/files/host_file_layout.hpp"

#include "cambio/recmgr.h"
#include "runtime/fields/fields.hpp"

namespace cambio::host {
namespace {

bool continues(const KeySegment& segment) { return (segment.flags & RECMGR_KEY_SEGMENTED) != 0; }

}  // namespace

std::string file_specification(const HostFileLayout& layout) {
  return records::file_specification::image(static_cast<std::uint16_t>(layout.record_length),
                                            static_cast<std::uint16_t>(layout.page_size), 0,
                                            layout.segments);
}

std::size_t key_count(const HostFileLayout& layout) {
  std::size_t keys = 0;
  for (const KeySegment& segment : layout.segments) {
    if (!continues(segment)) ++keys;
  }
  return keys;
}

std::span<const KeySegment> key_segments(const HostFileLayout& layout, std::size_t key) {
  std::size_t first = 0;
  // With segments A (flagged), B and C, key 1 skips A and steps past B, which leaves C alone; key
  // 2 runs off the end and is empty.
  for (std::size_t k = 0; k < key; ++k) {
    while (first < layout.segments.size() && continues(layout.segments[first])) ++first;
    if (first >= layout.segments.size()) return {};
    ++first;
  }
  std::size_t last = first;
  while (last < layout.segments.size() && continues(layout.segments[last])) ++last;
  if (last >= layout.segments.size()) return {};
  return layout.segments.subspan(first, last - first + 1);
}

std::size_t key_length(const HostFileLayout& layout, std::size_t key) {
  std::size_t length = 0;
  for (const KeySegment& segment : key_segments(layout, key)) length += segment.length;
  return length;
}

std::string key_of(const HostFileLayout& layout, std::size_t key, std::span<const char> record) {
  std::string value;
  for (const KeySegment& segment : key_segments(layout, key)) {
    for (std::size_t i = 0; i < segment.length; ++i) {
      // Position 9 with length 4 in a record of 10 gives offsets 8 to 11: two bytes of the record,
      // then two spaces.
      const std::size_t at = std::size_t{segment.position} - 1 + i;
      value += segment.position >= 1 && at < record.size() ? record[at] : ' ';
    }
  }
  return value;
}

}  // namespace cambio::host
