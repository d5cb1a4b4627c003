// Fuzzes Create with arbitrary bytes as the file specification and an arbitrary data length,
// with key number 0 (replace) or -1 (keep an existing file), on a missing or an existing file.
//
// Input: one byte of flags, then (when flag 4 is set) a 16-bit data length, then the
// definition bytes; without flag 4 the data length is the number of those bytes. The data
// buffer is exactly the data length, the definition bytes copied in and zeros after them.
//
// Checked: a refused Create leaves no file where there was none and never a half-built one
// (no temporary name left behind); a Create that answers 0 makes a file that opens, whose Stat
// gives back the file definition (the record count in bytes 6 to 9, zeros in the unread bytes of
// each segment), and which takes a record of the record length and answers it on every key.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "cambio/recmgr.h"
#include "fuzz/data_root.hpp"
#include "fuzz/fail.hpp"
#include "fuzz/input_reader.hpp"
#include "fuzz/layout.hpp"
#include "fuzz/recmgr_call.hpp"

namespace {

using cambio::fuzz::Buffer;
using cambio::fuzz::fail;
using cambio::fuzz::Layout;

constexpr const char* kHostPath = "C:\\CREATE\\F.DAT";
constexpr std::size_t kStatBufferSize = 16 + 16 * 64;

constexpr unsigned kKeepExisting = 1;  // key number -1
constexpr unsigned kFileExists = 2;
constexpr unsigned kOwnLength = 4;
constexpr unsigned kBadKeyNumber = 8;

bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// Fails when the folder holds a file that Create builds under a temporary name.
void check_no_temporary(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strstr(entry->d_name, ".new-") != nullptr) {
      fail("Create left %s behind", entry->d_name);
    }
  }
  ::closedir(dir);
}

// What Stat must answer for the file definition Create took: the count at 6, the file part's
// bytes 12 to 15 (no promise about them) and the last ten bytes of each segment as Stat writes.
std::string expected_stat(std::string definition, std::string_view answered, unsigned count) {
  definition.replace(6, 4,
                     cambio::fuzz::le16(static_cast<int>(count & 0xFFFF)) +
                         cambio::fuzz::le16(static_cast<int>(count >> 16)));
  definition.replace(12, 4, answered.substr(12, 4));
  for (std::size_t at = 16; at + 16 <= definition.size(); at += 16) {
    definition.replace(at + 6, 10, std::string(10, '\0'));
  }
  return definition;
}

std::string stat_of(char* block, const char* when) {
  Buffer data(kStatBufferSize);
  Buffer key(0);
  const auto answer = cambio::fuzz::call(RECMGR_OP_STAT, block, data.data(),
                                         static_cast<int>(data.size()), key.data(), 0);
  if (answer.status != RECMGR_STATUS_OK) fail("Stat %s answered %d", when, answer.status);
  return std::string(data.view().substr(0, static_cast<std::size_t>(answer.data_len)));
}

// The made file: opens, states its specification, takes a record and answers it on every key.
void use_new_file(const std::string& definition) {
  Buffer block = cambio::fuzz::new_block();
  int status = cambio::fuzz::open_file(block.data(), kHostPath, RECMGR_MODE_NORMAL);
  if (status != RECMGR_STATUS_OK) fail("Open after Create answered %d", status);
  const std::string image = stat_of(block.data(), "after Create");
  if (image != expected_stat(definition, image, 0))
    fail("Stat differs from the definition Create took");
  const std::optional<Layout> layout = Layout::from_stat(image);
  if (!layout) fail("Stat answered no layout");

  const auto record_length = static_cast<std::size_t>(layout->record_length);
  std::string record(record_length, '\0');
  for (std::size_t i = 0; i < record_length; ++i) {
    record[i] = static_cast<char>('a' + (i * 7 + definition.size()) % 26);
  }
  Buffer data(record);
  Buffer key(layout->key_length(0));
  status = cambio::fuzz::call(RECMGR_OP_INSERT, block.data(), data.data(),
                              static_cast<int>(data.size()), key.data(), 0)
               .status;
  if (status != RECMGR_STATUS_OK) fail("Insert into the new file answered %d", status);
  if (key.view() != layout->key_of(record, 0)) fail("Insert wrote another key value");

  for (int k = 0; k < layout->key_count(); ++k) {
    const std::string value = layout->key_of(record, k);
    for (const int op : {RECMGR_OP_GET_FIRST, RECMGR_OP_GET_LAST, RECMGR_OP_GET_EQUAL}) {
      Buffer got(record_length);
      Buffer got_key(value);
      if (op != RECMGR_OP_GET_EQUAL) got_key = Buffer(value.size());
      const auto answer = cambio::fuzz::call(op, block.data(), got.data(),
                                             static_cast<int>(got.size()), got_key.data(), k);
      if (answer.status != RECMGR_STATUS_OK)
        fail("op %d on key %d answered %d", op, k, answer.status);
      if (got.view() != record || got_key.view() != value) {
        fail("op %d on key %d answered another record or key", op, k);
      }
    }
    // A buffer one byte short of the record is refused and left alone.
    Buffer short_data(record_length - 1, '\x5A');
    Buffer short_key(value.size());
    const auto answer =
        cambio::fuzz::call(RECMGR_OP_GET_FIRST, block.data(), short_data.data(),
                           static_cast<int>(short_data.size()), short_key.data(), k);
    if (answer.status != RECMGR_STATUS_DATA_LENGTH) {
      fail("Get First into a short buffer answered %d", answer.status);
    }
    if (short_data.view() != std::string(record_length - 1, '\x5A')) {
      fail("Get First wrote into a short buffer");
    }
  }
  const std::string counted = stat_of(block.data(), "after Insert");
  if (cambio::fuzz::read_le32(counted, 6) != 1) fail("Stat counts no single record");
  status = cambio::fuzz::call_plain(RECMGR_OP_CLOSE, block.data());
  if (status != RECMGR_STATUS_OK) fail("Close answered %d", status);
}

Layout existing_layout() { return Layout{10, 1024, 0, {{{1, 4, 0}}}}; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Whether a Create left the file is read from the disk: the file is one of its own.
  cambio::fuzz::keep_files_of_their_own();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  cambio::fuzz::InputReader in(bytes, size);
  const unsigned flags = in.byte();
  const int data_len = (flags & kOwnLength) ? in.u16() : static_cast<int>(in.remaining());
  const std::string given = in.bytes(static_cast<std::size_t>(data_len));

  const std::string path = cambio::fuzz::file_path(kHostPath);
  const std::string folder = path.substr(0, path.rfind('/'));
  cambio::fuzz::reset();
  cambio::fuzz::remove_record_file(path);
  const bool existed = (flags & kFileExists) != 0;
  if (existed && cambio::fuzz::create_file(kHostPath, existing_layout().definition()) != 0) {
    fail("Create of a plain file failed");
  }

  int key_num = (flags & kKeepExisting) ? -1 : 0;
  if (flags & kBadKeyNumber) key_num = static_cast<int>(flags >> 4) + 1;
  Buffer data(static_cast<std::size_t>(data_len), '\0');
  data.fill_from(given);
  Buffer block = cambio::fuzz::new_block();
  Buffer key = cambio::fuzz::path_field(kHostPath);
  const int status =
      cambio::fuzz::call(RECMGR_OP_CREATE, block.data(), data.data(), data_len, key.data(), key_num)
          .status;
  check_no_temporary(folder);
  if (status == RECMGR_STATUS_OK) {
    if (key_num != 0 && !(key_num == -1 && !existed)) {
      fail("Create with key number %d answered 0", key_num);
    }
    use_new_file(std::string(data.view()));
  } else if (exists(path) != existed) {
    fail("a Create that answered %d changed whether the file exists", status);
  }
  cambio::fuzz::reset();
  return 0;
}
