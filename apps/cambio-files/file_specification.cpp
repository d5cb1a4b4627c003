/*
 * Turns the bytes of a file specification into a FileSpec, or into a refusal that gives the reason
 * in words. The reader in records decodes the bytes and finds the faults; parse_file_spec words
 * the fault it reports or copies its results. key_value then cuts a key out of a record by the
 * parsed segments, and same_layout compares two parsed specifications.
 */
#include "apps/cambio-files/file_specification.hpp"

#include <fmt/format.h>

namespace cambio::files {
namespace {

using records::file_specification::get16;

ParsedSpec refuse(std::string reason) { return {std::nullopt, std::move(reason)}; }

struct FlagWord {
  std::uint16_t bit;
  const char* words;
};

// Known bits are named in the order of the table, and what is left over is told as one number, so
// that no set bit goes unmentioned: file flags 0x0041 give "variable-length records, other bits
// 0x0040, kept without effect".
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
  namespace fs = records::file_specification;
  const fs::Reading r = fs::read(bytes, /*strict=*/false);
  const fs::Segment& at = r.fault_segment;
  // Each case but none returns a refusal, so the fields copied below come from a reading without a
  // fault. There is no default: a fault added to the reader needs a case here, or it would pass as
  // a good specification.
  switch (r.fault) {
    case fs::Fault::none:
      break;
    case fs::Fault::short_file_part:
      return refuse(fmt::format("{} bytes, shorter than the {} of its file part", bytes.size(),
                                kFilePartLength));
    case fs::Fault::record_length_zero:
      return refuse("record length 0");
    case fs::Fault::key_count:
      return refuse(fmt::format("{} keys, not 1 to {}", get16(bytes, fs::kKeyCount), kMaxKeys));
    case fs::Fault::too_many_segments:
      return refuse(fmt::format("more than {} key segments", kMaxSegments));
    case fs::Fault::cut_segment:
      return refuse(
          fmt::format("{} bytes, ending inside the segments of key {}", bytes.size(), r.fault_key));
    case fs::Fault::unknown_key_flags:
    case fs::Fault::mixed_key_flags:
      return refuse(
          fmt::format("key {} has a segment with key flags 0x{:04x}", r.fault_key, at.flags));
    case fs::Fault::key_length_zero:
    case fs::Fault::key_position:
      return refuse(
          fmt::format("key {} has a segment at position {}, length {}, outside the {}-byte record",
                      r.fault_key, at.position, at.length, r.record_length));
    case fs::Fault::key_too_long:
      return refuse(fmt::format("key {} is more than {} bytes long", r.fault_key, kMaxKeyLength));
  }
  FileSpec spec;
  spec.record_length = r.record_length;
  spec.page_size = r.page_size;
  spec.record_count = r.record_count;
  spec.file_flags = r.file_flags;
  spec.keys = r.keys;
  spec.image = std::string(bytes.substr(0, r.length));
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
    // Positions count from 1: a segment at position 5 of length 4 starts at offset 4 and needs a
    // record of 8 bytes. Position 0 would wrap around here, so it is refused before start is used.
    // One segment that does not fit empties the whole answer; a partial key is never returned.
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
  // Keys and segments are compared by their index, so the same keys in another order make a
  // different layout. The sizes are compared first because the loops index b by the bounds of a.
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
