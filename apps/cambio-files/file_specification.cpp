#include "apps/cambio-files/file_specification.hpp"

#include <fmt/format.h>

#include "apps/cambio-files/little_endian.hpp"

namespace cambio::files {
namespace {

std::uint16_t get16(std::string_view bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(get_le(bytes.data() + offset, 2));
}

ParsedSpec refuse(std::string reason) { return {std::nullopt, std::move(reason)}; }

struct FlagWord {
  std::uint16_t bit;
  const char* words;
};

std::string flag_words(std::uint16_t flags, const FlagWord* known, std::size_t count) {
  if (flags == 0) return "none";
  std::string words;
  auto add = [&words](std::string_view word) {
    if (!words.empty()) words += ", ";
    words += word;
  };
  std::uint16_t rest = flags;
  for (std::size_t i = 0; i < count; ++i) {
    if ((flags & known[i].bit) == 0) continue;
    add(known[i].words);
    rest = static_cast<std::uint16_t>(rest & ~known[i].bit);
  }
  if (rest != 0) add(fmt::format("other bits 0x{:04x}, kept without effect", rest));
  return words;
}

}  // namespace

ParsedSpec parse_file_spec(std::string_view bytes) {
  if (bytes.size() < kFilePartLength)
    return refuse(fmt::format("{} bytes, shorter than the {} of its file part", bytes.size(),
                              kFilePartLength));
  FileSpec spec;
  spec.record_length = get16(bytes, 0);
  spec.page_size = get16(bytes, 2);
  const std::size_t key_count = get16(bytes, 4);
  spec.record_count = static_cast<std::uint32_t>(get_le(bytes.data() + 6, 4));
  spec.file_flags = get16(bytes, 10);
  if (spec.record_length == 0) return refuse("record length 0");
  if (key_count == 0 || key_count > kMaxKeys)
    return refuse(fmt::format("{} keys, not 1 to {}", key_count, kMaxKeys));

  std::size_t offset = kFilePartLength;
  std::size_t segment_count = 0;
  for (std::size_t k = 0; k < key_count; ++k) {
    Key key;
    for (bool more = true; more;) {
      if (segment_count == kMaxSegments)
        return refuse(fmt::format("more than {} key segments", kMaxSegments));
      if (bytes.size() < offset + kSegmentLength)
        return refuse(
            fmt::format("{} bytes, ending inside the segments of key {}", bytes.size(), k));
      Segment segment{get16(bytes, offset), get16(bytes, offset + 2), get16(bytes, offset + 4)};
      offset += kSegmentLength;
      ++segment_count;
      if (segment.position == 0 || segment.length == 0 ||
          segment.position - 1u + segment.length > spec.record_length)
        return refuse(fmt::format(
            "key {} has a segment at position {}, length {}, outside the {}-byte record", k,
            segment.position, segment.length, spec.record_length));
      if (key.segments.empty()) {
        key.duplicates = (segment.flags & kKeyDuplicates) != 0;
        key.modifiable = (segment.flags & kKeyModifiable) != 0;
      }
      key.length += segment.length;
      more = (segment.flags & kKeySegmented) != 0;
      key.segments.push_back(segment);
    }
    if (key.length > kMaxKeyLength)
      return refuse(
          fmt::format("key {} is {} bytes long, more than {}", k, key.length, kMaxKeyLength));
    spec.keys.push_back(std::move(key));
  }
  spec.image = std::string(bytes.substr(0, offset));
  return {std::move(spec), {}};
}

std::string key_flag_words(std::uint16_t flags) {
  static constexpr FlagWord kKnown[] = {
      {kKeyDuplicates, "duplicates"}, {kKeyModifiable, "modifiable"}, {kKeySegmented, "segmented"}};
  return flag_words(flags, kKnown, std::size(kKnown));
}

std::string file_flag_words(std::uint16_t flags) {
  static constexpr FlagWord kKnown[] = {{kFileVariableLength, "variable-length records"}};
  return flag_words(flags, kKnown, std::size(kKnown));
}

std::optional<std::string> key_value(const Key& key, std::string_view record) {
  std::string value;
  value.reserve(key.length);
  for (const Segment& segment : key.segments) {
    const std::size_t start = segment.position - 1u;
    if (segment.position == 0 || start + segment.length > record.size()) return std::nullopt;
    value.append(record.substr(start, segment.length));
  }
  return value;
}

bool same_layout(const FileSpec& a, const FileSpec& b) {
  if (a.record_length != b.record_length || a.file_flags != b.file_flags ||
      a.keys.size() != b.keys.size())
    return false;
  for (std::size_t k = 0; k < a.keys.size(); ++k) {
    const auto& sa = a.keys[k].segments;
    const auto& sb = b.keys[k].segments;
    if (sa.size() != sb.size()) return false;
    for (std::size_t s = 0; s < sa.size(); ++s) {
      if (sa[s].position != sb[s].position || sa[s].length != sb[s].length ||
          sa[s].flags != sb[s].flags)
        return false;
    }
  }
  return true;
}

}  // namespace cambio::files
