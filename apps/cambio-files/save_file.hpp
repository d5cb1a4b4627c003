// The save file of cambio-files: a record file's file specification and records, for copies
// between data roots. Layout (numbers little-endian; docs/cambio-files.md):
//
//   8 bytes  the mark "CAMBIOFS"
//   2        format version, 1
//   2        length L of the file specification
//   L        the file specification as Stat returned it
//   per record: 4 bytes its length (1 to 65535), then its bytes
//   4        the end mark 0xFFFFFFFF
//   8        the number of records
//   4        CRC-32 of every byte before it
//
// SaveWriter writes it to a stream. SaveReader reads one back and trusts nothing: every length
// is checked before it is used, and a file that is not a save file, is cut short, has bytes
// after its end, a count or checksum that does not match, or a record whose length the
// file specification does not allow, throws a Failure naming the file and what is wrong.
#ifndef CAMBIO_APPS_CAMBIO_FILES_SAVE_FILE_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_SAVE_FILE_HPP_

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "apps/cambio-files/crc32.hpp"
#include "apps/cambio-files/file_specification.hpp"

namespace cambio::files {

inline constexpr std::string_view kSaveMark = "CAMBIOFS";
inline constexpr std::uint16_t kSaveVersion = 1;
inline constexpr std::uint32_t kSaveEndMark = 0xFFFFFFFFu;

class SaveWriter {
 public:
  // Writes the header; the stream's failures are the caller's to check.
  SaveWriter(std::ostream& out, const FileSpec& spec);
  void add(std::string_view record);
  // Writes the end mark, the count and the checksum.
  void finish();
  std::uint64_t count() const { return count_; }

 private:
  void write(std::string_view bytes);

  std::ostream& out_;
  Crc32 crc_;
  std::uint64_t count_ = 0;
};

class SaveReader {
 public:
  // Reads and checks the header; name is the file's name for messages.
  SaveReader(std::istream& in, std::string name);
  const FileSpec& spec() const { return spec_; }
  // The next record; false once the end mark, the count and the checksum have checked out and
  // nothing follows them.
  bool next(std::string& record);
  std::uint64_t count() const { return count_; }

 private:
  // Reads exactly size bytes or throws, saying it ends inside what.
  void read(char* bytes, std::size_t size, std::string_view inside);
  [[noreturn]] void damaged(std::string_view what) const;

  std::istream& in_;
  std::string name_;
  Crc32 crc_;
  FileSpec spec_;
  std::uint64_t count_ = 0;
  bool ended_ = false;
};

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_SAVE_FILE_HPP_
