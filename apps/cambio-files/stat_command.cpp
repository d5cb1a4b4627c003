// stat: what the record manager's Stat says of a file, in words.
#include <fmt/format.h>

#include "apps/cambio-files/commands.hpp"
#include "apps/cambio-files/failure.hpp"
#include "apps/cambio-files/file_specification.hpp"
#include "apps/cambio-files/record_file.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::files {

// The figures all come from a single Stat of a file opened read only; this function asks for no
// record itself.
int run_stat(const std::string& file, std::ostream& out) {
  RecordFile records(file);
  records.open_or_fail(RECMGR_MODE_READ_ONLY);
  const FileSpec spec = records.stat();
  // 0xFFFFFFFF is the largest value the 32-bit count can hold, so it is read as a floor and
  // printed as "4294967295 or more". A count of 4294967294 is still printed as exact.
  // compare_count of verify follows the same rule.
  const std::string count = spec.record_count == 0xFFFFFFFFu
                                ? fmt::format("{} or more", spec.record_count)
                                : fmt::format("{}", spec.record_count);
  out << fmt::format("file           {}\n", rt::terminal_text(file))
      << fmt::format("record length  {}\n", spec.record_length)
      << fmt::format("page size      {}\n", spec.page_size)
      << fmt::format("file flags     {} ({})\n", spec.file_flags, file_flag_words(spec.file_flags))
      << fmt::format("records        {}\n", count)
      << fmt::format("keys           {}\n", spec.keys.size());
  // Keys are numbered from 0, which is how verify passes them to the record manager, while
  // segments below are numbered from 1. A file without keys prints "keys 0" and skips this loop.
  for (std::size_t k = 0; k < spec.keys.size(); ++k) {
    const Key& key = spec.keys[k];
    out << fmt::format("key {}: {} bytes, {}, {}, {} segment{}\n", k, key.length,
                       key.duplicates ? "duplicates" : "unique",
                       key.modifiable ? "modifiable" : "not modifiable", key.segments.size(),
                       key.segments.size() == 1 ? "" : "s");
    for (std::size_t s = 0; s < key.segments.size(); ++s) {
      const Segment& segment = key.segments[s];
      out << fmt::format("  segment {}: position {}, length {}, flags {} ({})\n", s + 1,
                         segment.position, segment.length, segment.flags,
                         key_flag_words(segment.flags));
    }
  }
  return kExitDone;
}

}  // namespace cambio::files
