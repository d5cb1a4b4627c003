// The one reader of file specifications, as Create reads them (strict) and as the file tools read
// what a file holds (lenient): which bytes each refuses, and what the tools say about them.
#include "apps/cambio-files/file_specification.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/file_specification.hpp"

namespace {

namespace fs = cambio::records::file_specification;
using Fault = fs::Fault;

// Fixes the second and third arguments for all the cases, so that only the record length and the
// segments vary. A segment is given as position (counted from 1), length and flags: 1 allows
// duplicates, 2 makes the key modifiable, and 16 says that the next segment belongs to the same
// key.
std::string spec(std::uint16_t record_length, std::vector<fs::Segment> segments) {
  return fs::image(record_length, 512, 0, segments);
}

struct Case {
  const char* name;
  std::string bytes;
  Fault strict;
  Fault lenient;
};

TEST(FileSpecificationRead, StrictAndLenientReadings) {
  // Three segments but two keys: flag 16 joins the segment at 9 to the one at 20. The image is 16
  // bytes for the file part and 16 for each segment, 64 in all. The cut cases depend on this: 16 +
  // 16 + 10 bytes end inside the second segment, and 10 bytes do not fill the file part.
  const std::string sound = spec(100, {{1, 8, 0}, {9, 4, 1 | 16}, {20, 2, 1}});
  // Parentheses, not braces, make 25 equal segments. None has flag 16, so each is a key of its
  // own, sound by itself, and only their number is at fault.
  std::vector<fs::Segment> many_keys(25, fs::Segment{1, 4, 1});
  // The two readings differ only for the unknown flag and the mixed flags. Each other case breaks
  // one rule: position 95 with length 8 ends at byte 102 of a 100-byte record, while 200 + 100
  // bytes fit a 400-byte record but make a key longer than 255.
  const std::vector<Case> cases = {
      {"sound, with bytes running on", sound + "trailing", Fault::none, Fault::none},
      {"unknown key flag", spec(100, {{1, 8, 0x40}}), Fault::unknown_key_flags, Fault::none},
      {"segments of one key disagree", spec(100, {{1, 8, 16}, {9, 4, 1}}), Fault::mixed_key_flags,
       Fault::none},
      {"cut inside a segment", sound.substr(0, 16 + 16 + 10), Fault::cut_segment,
       Fault::cut_segment},
      {"shorter than the file part", sound.substr(0, 10), Fault::short_file_part,
       Fault::short_file_part},
      {"record length 0", spec(0, {{1, 8, 0}}), Fault::record_length_zero,
       Fault::record_length_zero},
      {"segment of length 0", spec(100, {{1, 0, 0}}), Fault::key_length_zero,
       Fault::key_length_zero},
      {"segment past the record", spec(100, {{95, 8, 0}}), Fault::key_position,
       Fault::key_position},
      {"position 0", spec(100, {{0, 8, 0}}), Fault::key_position, Fault::key_position},
      {"key longer than 255", spec(400, {{1, 200, 16}, {201, 100, 0}}), Fault::key_too_long,
       Fault::key_too_long},
      {"25 keys", spec(100, many_keys), Fault::key_count, Fault::key_count},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs::read(c.bytes, true).fault, c.strict);
    EXPECT_EQ(fs::read(c.bytes, false).fault, c.lenient);
  }
}

TEST(FileSpecificationRead, KeysAndLengthOfASoundSpecification) {
  const std::string bytes = spec(100, {{1, 8, 0}, {9, 4, 1 | 2 | 16}, {20, 2, 1 | 2}}) + "xx";
  const fs::Reading r = fs::read(bytes, true);
  ASSERT_EQ(r.fault, Fault::none);
  // The length counts the 64 bytes of file part and segments and leaves out the two bytes added at
  // the end, so a caller can tell where the specification stops.
  EXPECT_EQ(r.length, 16u + 3 * 16u)
      << "the bytes running on are not part of the file part or the segments";
  ASSERT_EQ(r.keys.size(), 2u);
  EXPECT_EQ(r.keys[0].length, 8u);
  EXPECT_FALSE(r.keys[0].duplicates);
  EXPECT_EQ(r.keys[1].segments.size(), 2u);
  // A key's length is the sum of its segments, here 4 + 2.
  EXPECT_EQ(r.keys[1].length, 6u);
  EXPECT_TRUE(r.keys[1].duplicates);
  EXPECT_TRUE(r.keys[1].modifiable);
}

// The tools name the key and the bytes at fault, and keep a lenient file's odd flags to show.
TEST(FileSpecificationRead, ToolsSayWhatIsWrong) {
  const std::string sound = spec(100, {{1, 8, 0}, {9, 4, 16}, {20, 2, 0}});
  struct Refusal {
    std::string bytes;
    std::string reason;
  };
  // The 52 bytes are the file part, one whole segment and 20 bytes more, so they end 4 bytes into
  // the third segment. That is the second segment of key 1, and the message names the key, not the
  // segment.
  const std::vector<Refusal> refusals = {
      {sound.substr(0, 16 + 16 + 20), "52 bytes, ending inside the segments of key 1"},
      {spec(100, {{95, 8, 0}}),
       "key 0 has a segment at position 95, length 8, outside the 100-byte record"},
      {spec(400, {{1, 200, 16}, {201, 100, 0}}), "key 0 is more than 255 bytes long"},
      {spec(0, {{1, 8, 0}}), "record length 0"},
  };
  for (const Refusal& r : refusals) {
    const cambio::files::ParsedSpec parsed = cambio::files::parse_file_spec(r.bytes);
    EXPECT_FALSE(parsed.spec);
    EXPECT_EQ(parsed.refusal, r.reason);
  }
  // 0x41 is the unknown bit 0x40 together with the duplicates bit 1. The parser must accept it,
  // keep the raw value for display and still understand the bit it knows.
  const cambio::files::ParsedSpec odd = cambio::files::parse_file_spec(spec(100, {{1, 8, 0x41}}));
  ASSERT_TRUE(odd.spec) << odd.refusal;
  EXPECT_EQ(odd.spec->keys[0].segments[0].flags, 0x41);
  EXPECT_TRUE(odd.spec->keys[0].duplicates);
}

}  // namespace
