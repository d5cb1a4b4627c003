// The layout of a record file as the harnesses see it: record length, file flags and keys made
// of segments. It gives Create's bytes, each key's length (the size of an exact key buffer) and
// a record's key value, and it is read back from what Stat answers, which is how a harness
// learns the layout of a file it did not make (a damaged copy, a fuzzed specification).
#ifndef CAMBIO_FUZZ_LAYOUT_HPP_
#define CAMBIO_FUZZ_LAYOUT_HPP_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cambio::fuzz {

struct Segment {
  int position;  // counting from 1
  int length;
  int flags;  // RECMGR_KEY_* of the segment, the continuation flag included
};
using Key = std::vector<Segment>;

struct Layout {
  int record_length = 0;
  int page_size = 1024;
  int file_flags = 0;
  std::vector<Key> keys;

  // The bytes Create takes: 16 for the file part, 16 per segment.
  std::string definition() const;
  int key_count() const { return static_cast<int>(keys.size()); }
  bool valid_key(int key) const { return key >= 0 && key < key_count(); }
  // The length of a key: the sum of its segments; 0 for a key number the file lacks.
  std::size_t key_length(int key) const;
  std::size_t longest_key() const;
  // The key value of a record of at least record_length bytes.
  std::string key_of(std::string_view record, int key) const;
  bool variable_length() const { return (file_flags & 1) != 0; }

  // The layout in a Stat answer of `length` bytes; nullopt when the bytes do not hold one.
  static std::optional<Layout> from_stat(std::string_view image);
};

// 16-bit little-endian pieces of a definition.
std::string le16(int value);
int read_le16(std::string_view bytes, std::size_t at);
unsigned read_le32(std::string_view bytes, std::size_t at);

}  // namespace cambio::fuzz

#endif  // CAMBIO_FUZZ_LAYOUT_HPP_
