/*
 * Converts a Layout to and from the little-endian bytes that describe a record file, and measures
 * and extracts keys with it. definition and from_stat share one shape, a 16-byte head followed by
 * 16 bytes per segment, so a change to an offset in one has to be matched in the other.
 */
#include "fuzz/layout.hpp"

#include <algorithm>

namespace cambio::fuzz {

std::string le16(int value) {
  const auto v = static_cast<unsigned>(value) & 0xFFFFU;
  return {static_cast<char>(v & 0xFFU), static_cast<char>(v >> 8)};
}

int read_le16(std::string_view bytes, std::size_t at) {
  // Without the unsigned char casts a byte of 0x80 or more could sign-extend and spoil the result.
  // Both bytes must lie inside the view; callers check that first.
  return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

unsigned read_le32(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned>(read_le16(bytes, at)) |
         (static_cast<unsigned>(read_le16(bytes, at + 2)) << 16);
}

std::string Layout::definition() const {
  std::string bytes = le16(record_length) + le16(page_size) + le16(key_count()) +
                      std::string(4, '\0') + le16(file_flags) + std::string(4, '\0');
  for (const Key& key : keys) {
    for (const Segment& s : key) {
      // Flags go out as stored: from_stat regroups segments by the continuation bit, so each
      // segment but the last of its key must carry it.
      bytes += le16(s.position) + le16(s.length) + le16(s.flags) + std::string(10, '\0');
    }
  }
  return bytes;
}

std::size_t Layout::key_length(int key) const {
  if (!valid_key(key)) return 0;
  std::size_t length = 0;
  for (const Segment& s : keys[static_cast<std::size_t>(key)]) {
    length += static_cast<std::size_t>(s.length);
  }
  return length;
}

std::size_t Layout::longest_key() const {
  std::size_t longest = 0;
  for (int k = 0; k < key_count(); ++k) longest = std::max(longest, key_length(k));
  return longest;
}

std::string Layout::key_of(std::string_view record, int key) const {
  std::string value;
  // Unlike key_length, a key number out of range throws here. Positions count from 1, so position
  // 5 with length 3 takes the bytes at offsets 4 to 6.
  for (const Segment& s : keys.at(static_cast<std::size_t>(key))) {
    value +=
        record.substr(static_cast<std::size_t>(s.position - 1), static_cast<std::size_t>(s.length));
  }
  return value;
}

std::optional<Layout> Layout::from_stat(std::string_view image) {
  constexpr int kContinued = 16;
  if (image.size() < 16) return std::nullopt;
  Layout layout;
  layout.record_length = read_le16(image, 0);
  layout.page_size = read_le16(image, 2);
  const int key_count = read_le16(image, 4);
  layout.file_flags = read_le16(image, 10);
  std::size_t at = 16;
  for (int k = 0; k < key_count; ++k) {
    Key key;
    bool more = true;
    while (more) {
      // Checked before each segment, so a large key count or an unending continuation chain stops
      // at the end of the image.
      if (at + 16 > image.size()) return std::nullopt;
      const Segment segment{read_le16(image, at), read_le16(image, at + 2),
                            read_le16(image, at + 4)};
      // The segment must end within the record: at record length 100, position 98 with length 3
      // passes (97 + 3 = 100) and position 99 does not.
      if (segment.position < 1 || segment.length < 1 ||
          segment.position - 1 + segment.length > layout.record_length) {
        return std::nullopt;
      }
      key.push_back(segment);
      more = (segment.flags & kContinued) != 0;
      at += 16;
    }
    layout.keys.push_back(std::move(key));
  }
  // Bytes left after the last key mean the image is not exactly one layout.
  if (at != image.size()) return std::nullopt;
  return layout;
}

}  // namespace cambio::fuzz
