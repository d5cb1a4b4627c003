#include "host/files/host_file_layout.hpp"

#include "cambio/recmgr.h"
#include "runtime/fields/fields.hpp"

namespace cambio::host {
namespace {

void put16(std::string& out, std::size_t at, std::int64_t value) {
  fields::write(fields::Record(out.data(), out.size()), fields::Binary16{at}, value);
}

bool continues(const KeySegment& segment) { return (segment.flags & RECMGR_KEY_SEGMENTED) != 0; }

}  // namespace

std::string file_specification(const HostFileLayout& layout) {
  std::string out(16 + 16 * layout.segments.size(), '\0');
  put16(out, 0, layout.record_length);
  put16(out, 2, layout.page_size);
  put16(out, 4, static_cast<std::int64_t>(key_count(layout)));
  std::size_t at = 16;
  for (const KeySegment& segment : layout.segments) {
    put16(out, at, segment.position);
    put16(out, at + 2, segment.length);
    put16(out, at + 4, segment.flags);
    at += 16;
  }
  return out;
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
      const std::size_t at = std::size_t{segment.position} - 1 + i;
      value += segment.position >= 1 && at < record.size() ? record[at] : ' ';
    }
  }
  return value;
}

}  // namespace cambio::host
