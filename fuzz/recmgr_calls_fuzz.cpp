// Fuzzes sequences of RECMGR calls: each input is decoded into at most kMaxCalls calls on four
// position blocks and three small files (a duplicates key, a segmented key, modifiable keys, a
// variable-length file), with Begin, End and Abort Transaction interleaved often, lock biases,
// wrong key numbers, data lengths too short and too long, and Reset. The storage fails when
// the input says so: a full disk (no room can be reserved), a commit that fails with an I/O
// error or a full disk; and files start with a small map, so that a transaction (which cannot
// grow it) runs out of room after a few long records of the variable-length file.
//
// Every input starts from the same state: Reset, then the three files made anew by Create, so
// a crash reproduces from its input alone. Each input runs twice: on a root whose files are
// files of their own, and on a root that keeps them in its one store (recmgr.mdb). The harness
// tracks which file each block holds so that every key buffer is exactly the length of the key the
// call names (255 bytes, the longest a key may be, when it cannot know); the data buffer is exactly
// the data length. Operations that use no key buffer (Close, Delete, Stat, Get Position, Unlock,
// the transactions) are also given one shorter than the key, or none at all. Besides the
// sanitizers, the calls are held to what the record manager promises for any sequence: invalid
// codes answer 1, a Get refused for a short buffer writes nothing, and a Get that finds a record
// answers it with its key value.
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cambio/recmgr.h"
#include "fuzz/data_root.hpp"
#include "fuzz/fail.hpp"
#include "fuzz/input_reader.hpp"
#include "fuzz/layout.hpp"
#include "fuzz/recmgr_call.hpp"
#include "recmgr/lmdb/storage_io.hpp"

namespace {

using cambio::fuzz::Buffer;
using cambio::fuzz::InputReader;
using cambio::fuzz::Layout;

constexpr int kMaxCalls = 64;
constexpr int kBlocks = 4;
constexpr std::size_t kAnyKeyLength = 255;  // the longest key a file may have
constexpr int kUnknownRecordLength = 32;
constexpr std::size_t kRawContentLimit = 64;

constexpr int kDup = RECMGR_KEY_DUPLICATES;
constexpr int kMod = RECMGR_KEY_MODIFIABLE;
constexpr int kSeg = RECMGR_KEY_SEGMENTED;

struct File {
  const char* host_path;
  Layout layout;
};

// The files every input starts from. Their layouts never change: Create in a call sequence
// remakes them with the same layout, and any other layout goes to kOtherPath.
const std::vector<File>& files() {
  static const auto* table = new std::vector<File>{
      {"C:\\DATA\\A.DAT",
       Layout{32,
              1024,
              0,
              {{{1, 6, 0}},                               // unique, not modifiable
               {{7, 4, kDup | kMod}},                     // duplicates, modifiable
               {{11, 3, kMod | kSeg}, {20, 2, kMod}}}}},  // segmented, unique, modifiable
      {"C:\\DATA\\B.DAT", Layout{16,
                                 512,
                                 1,  // variable-length records
                                 {{{1, 8, kDup}}, {{9, 2, kMod}}}}},
      {"C:\\DATA\\SUB\\C.DAT",
       Layout{100, 4096, 0, {{{50, 20, kDup | kSeg}, {1, 1, kDup | kSeg}, {70, 30, kDup}}}}},
  };
  return *table;
}

// A file whose layout the sequence chooses: blocks that open it are of unknown layout.
constexpr const char* kOtherPath = "C:\\DATA\\E.DAT";

// What the harness knows a block holds.
constexpr int kClosed = -1;
constexpr int kUnknown = -2;  // some handle, or none: sized as for any file

// Operations that neither read nor write the key buffer.
bool uses_no_key(int op) {
  switch (op) {
    case RECMGR_OP_CLOSE:
    case RECMGR_OP_DELETE:
    case RECMGR_OP_STAT:
    case RECMGR_OP_EXTEND:
    case RECMGR_OP_GET_POSITION:
    case RECMGR_OP_UNLOCK:
    case RECMGR_OP_BEGIN_TRANSACTION:
    case RECMGR_OP_END_TRANSACTION:
    case RECMGR_OP_ABORT_TRANSACTION:
    case RECMGR_OP_RESET:
      return true;
    default:
      return false;
  }
}

// Record bytes of a small alphabet from a 16-bit seed, so that inserted keys collide and the
// keys a Get asks for are often there.
std::string pattern(std::uint16_t seed, std::size_t length) {
  static constexpr char kAlphabet[] = "ABCD";
  std::string bytes(length, ' ');
  for (std::size_t i = 0; i < length; ++i) {
    bytes[i] = kAlphabet[(seed >> ((i * 2) % 16)) & 3];
  }
  return bytes;
}

// Storage that fails as the input chooses. A failed commit has undone its transaction, as
// LMDB's own failed commit has.
class FailingStorage : public cambio::recmgr::StorageIo {
 public:
  enum class Fault { none, disk_full, commit_io_error, commit_disk_full };
  Fault fault = Fault::none;

  int reserve(int fd, off_t length) override {
    return fault == Fault::disk_full ? ENOSPC : StorageIo::reserve(fd, length);
  }
  int extend(int fd, off_t length) override {
    return fault == Fault::disk_full ? ENOSPC : StorageIo::extend(fd, length);
  }
  int commit(MDB_txn* txn) override {
    if (fault != Fault::commit_io_error && fault != Fault::commit_disk_full) {
      return StorageIo::commit(txn);
    }
    mdb_txn_abort(txn);
    return fault == Fault::commit_io_error ? EIO : ENOSPC;
  }
  bool disk_nearly_full(const std::string&) override {
    return fault == Fault::disk_full || fault == Fault::commit_disk_full;
  }
  std::size_t least_map_size() override { return std::size_t{1} << 20; }
};

FailingStorage& storage() {
  static auto* io = new FailingStorage;
  return *io;
}

class Session {
 public:
  Session() {
    for (Buffer& block : blocks_) block = cambio::fuzz::new_block();
    holds_.fill(kClosed);
  }

  void run(InputReader& in) {
    for (int calls = 0; calls < kMaxCalls && !in.empty(); ++calls) one_call(in);
  }

 private:
  const Layout* layout_of(int block) const {
    const int held = holds_[static_cast<std::size_t>(block)];
    return held >= 0 ? &files()[static_cast<std::size_t>(held)].layout : nullptr;
  }

  void one_call(InputReader& in) {
    const std::uint8_t selector = in.byte();
    if (selector >= 0xC0) {
      plain(RECMGR_OP_BEGIN_TRANSACTION + selector % 3, in);
    } else if (selector >= 0xBC) {
      storage().fault = static_cast<FailingStorage::Fault>(in.byte() & 3);
    } else if (selector >= 0xB8) {
      plain(RECMGR_OP_RESET, in);
    } else if (selector >= 0xB0) {
      const std::uint8_t which = in.byte();
      const auto from = static_cast<std::size_t>(which & 3);
      const auto to = static_cast<std::size_t>((which >> 2) & 3);
      std::memcpy(blocks_[to].data(), blocks_[from].data(), cambio::fuzz::kBlockSize);
      holds_[to] = holds_[from];
    } else if (selector >= 0xA0) {
      const int code = static_cast<std::int16_t>(in.u16());
      keyed(code, in);
    } else {
      keyed(selector % 30, in);
    }
  }

  // An operation that names no file: any block, and buffers the call does not use, of sizes
  // the input chooses.
  void plain(int op, InputReader& in) {
    const std::uint8_t shape = in.byte();
    Buffer data(shape & 7U);
    Buffer key((shape >> 3) & 7U);
    Buffer& block = blocks_[(shape >> 6) & 3U];
    const int status = cambio::fuzz::call(op, block.data(), data.data(),
                                          static_cast<int>(data.size()), key.data(), 0)
                           .status;
    if (op == RECMGR_OP_RESET && status == RECMGR_STATUS_OK) holds_.fill(kClosed);
  }

  void keyed(int code, InputReader& in) {
    static constexpr std::array<int, 8> kBiases = {0, 0, 0, 0, 100, 200, 300, 400};
    static constexpr std::array<int, 8> kKeyNumbers = {0, 0, 1, 2, 1, -1, 3, 24};
    const std::uint8_t shape = in.byte();
    const int block = shape & 3;
    const int key_choice = shape >> 5;
    const int key_num = kKeyNumbers[static_cast<std::size_t>(key_choice)];
    if (code >= 0 && code < 100 && cambio::fuzz::is_get(code)) code += kBiases[(shape >> 2) & 7];
    const int op = code >= 0 ? code % 100 : code;
    switch (op) {
      case RECMGR_OP_OPEN:
        return open(block, key_choice, in);
      case RECMGR_OP_CREATE:
        return create(block, key_choice, in);
      case RECMGR_OP_SET_DIRECTORY:
      case RECMGR_OP_GET_DIRECTORY:
        return directory(op, block, in);
      default:
        break;
    }

    const std::uint8_t sizes = in.byte();
    const std::uint16_t seed = in.u16();
    const Layout* layout = layout_of(block);
    const int record_length = layout ? layout->record_length : kUnknownRecordLength;
    int data_len = 0;
    switch (sizes & 7) {
      case 0:
      case 1:
        data_len = record_length;
        break;
      case 2:
        data_len = record_length - 1;
        break;
      case 3:
        data_len = record_length + 1;
        break;
      case 4:
        data_len = 0;
        break;
      case 5:
        data_len = 4;
        break;
      case 6:
        data_len = 1040;
        break;  // the longest Stat answer
      default:
        data_len = in.u16();
        break;
    }
    Buffer data(static_cast<std::size_t>(data_len));
    std::string content = (sizes & 0x20) ? in.bytes(kRawContentLimit) : std::string();
    content += pattern(seed, data.size() > content.size() ? data.size() - content.size() : 0);
    if (op == RECMGR_OP_GET_DIRECT && data.size() >= 4) {
      // A position answered earlier, or a small record id.
      const std::uint32_t position = (sizes & 0x40) ? last_position_ : seed % 40U;
      std::memcpy(content.data(), &position, 4);
    }
    data.fill_from(content);

    // The key buffer: exactly the key's length, except for operations that use none.
    const bool known_key = layout != nullptr && layout->valid_key(key_num);
    const std::size_t key_length = known_key ? layout->key_length(key_num) : kAnyKeyLength;
    const int buffer_choice = (sizes >> 3) & 3;
    std::size_t key_size = key_length;
    if (uses_no_key(op) || !cambio::fuzz::is_listed_code(code)) {
      static constexpr std::array<std::size_t, 4> kShort = {0, 1, 3, 7};
      if (buffer_choice >= 2) key_size = kShort[seed & 3];
    }
    Buffer key(key_size);
    std::string asked =
        known_key ? layout->key_of(pattern(seed, static_cast<std::size_t>(layout->record_length)),
                                   key_num)
                  : pattern(seed, key_size);
    key.fill_from(asked);
    // A caller that passes its record as the key buffer too: the key over the data, at an offset
    // that keeps the whole key inside it.
    char* key_at = key.data();
    const bool overlap = buffer_choice == 3 && !uses_no_key(op) && data.size() >= key_length;
    if (overlap) key_at = data.data() + (data.size() - key_length) * (seed & 1);

    const std::string before(data.view());
    const auto answer = cambio::fuzz::call(code, blocks_[static_cast<std::size_t>(block)].data(),
                                           data.data(), data_len, key_at, key_num);
    check(code, op, layout, key_num, data, data_len, key_at, overlap, before, answer);
    if (op == RECMGR_OP_CLOSE && answer.status == RECMGR_STATUS_OK) {
      holds_[static_cast<std::size_t>(block)] = kClosed;
    }
    if (op == RECMGR_OP_GET_POSITION && answer.status == RECMGR_STATUS_OK) {
      std::memcpy(&last_position_, data.data(), 4);
    }
  }

  void check(int code, int op, const Layout* layout, int key_num, const Buffer& data, int data_len,
             const char* key, bool overlap, const std::string& before,
             const cambio::fuzz::Answer& answer) const {
    if (!cambio::fuzz::is_listed_code(code)) {
      if (answer.status != RECMGR_STATUS_INVALID_OPERATION) {
        cambio::fuzz::fail("code %d is no operation but answered %d", code, answer.status);
      }
      return;
    }
    if ((op == RECMGR_OP_INSERT || op == RECMGR_OP_UPDATE) && overlap && data.view() != before) {
      cambio::fuzz::fail("op %d wrote the key value over the caller's record", code);
    }
    if (!cambio::fuzz::is_get(op)) return;
    if (answer.status == RECMGR_STATUS_DATA_LENGTH && data.view() != before) {
      cambio::fuzz::fail("op %d answered 22 but wrote into the data buffer", code);
    }
    if (answer.status != RECMGR_STATUS_OK || layout == nullptr) return;
    if (answer.data_len > data_len || answer.data_len < layout->record_length) {
      cambio::fuzz::fail("op %d answered a record of %d bytes in a buffer of %d, record length %d",
                         code, answer.data_len, data_len, layout->record_length);
    }
    if (op != RECMGR_OP_STEP_NEXT && !overlap && layout->valid_key(key_num)) {
      const std::string expected = layout->key_of(data.view(), key_num);
      if (std::memcmp(key, expected.data(), expected.size()) != 0) {
        cambio::fuzz::fail("op %d on key %d wrote a key value other than the record's", code,
                           key_num);
      }
    }
  }

  void open(int block, int choice, InputReader& in) {
    static constexpr std::array<int, 8> kModes = {0, 0, -1, -2, -3, -4, 1, -5};
    const int mode = kModes[static_cast<std::size_t>(choice)];
    const std::uint8_t which = in.byte();
    std::string path;
    int file = kUnknown;
    switch (which & 7) {
      case 0:
      case 1:
      case 2:
        file = which & 7;
        path = files()[static_cast<std::size_t>(file)].host_path;
        break;
      case 3:
        path = kOtherPath;
        break;
      case 4:
        path = "A.DAT";
        break;  // below the current directory, whatever it is
      case 5:
        path = "C:\\DATA\\NONE.DAT";
        break;
      case 6:
        path = "..\\A.DAT";
        break;
      default:
        path = in.bytes(cambio::fuzz::kPathLength);
        break;
    }
    Buffer data(which >> 4);  // not read by Open
    Buffer key = cambio::fuzz::path_field(path);
    const int status =
        cambio::fuzz::call(RECMGR_OP_OPEN, blocks_[static_cast<std::size_t>(block)].data(),
                           data.data(), static_cast<int>(data.size()), key.data(), mode)
            .status;
    // A failed Open may or may not have closed the handle the block held.
    holds_[static_cast<std::size_t>(block)] = status == RECMGR_STATUS_OK ? file : kUnknown;
  }

  void create(int block, int choice, InputReader& in) {
    static constexpr std::array<int, 8> kCreateKeys = {0, 0, -1, -1, 0, -1, 1, 24};
    const int create_key = kCreateKeys[static_cast<std::size_t>(choice)];
    const std::uint8_t which = in.byte();
    std::string path;
    std::string definition;
    if ((which & 3) < 3) {
      const File& file = files()[which & 3U];
      path = file.host_path;
      definition = file.layout.definition();
    } else {
      path = kOtherPath;
      const unsigned layout = (which >> 2) & 3U;
      definition = layout < 3 ? files()[layout].layout.definition() : in.bytes(in.u16() % 1041U);
    }
    int data_len = static_cast<int>(definition.size());
    switch ((which >> 4) & 7) {
      case 5:
        data_len -= 1;
        break;
      case 6:
        data_len += 16;
        break;
      case 7:
        data_len = 0;
        break;
      default:
        break;
    }
    if (data_len < 0) data_len = 0;
    Buffer data(static_cast<std::size_t>(data_len), '\0');
    data.fill_from(definition);
    Buffer key = cambio::fuzz::path_field(path);
    cambio::fuzz::call(RECMGR_OP_CREATE, blocks_[static_cast<std::size_t>(block)].data(),
                       data.data(), data_len, key.data(), create_key);
  }

  void directory(int op, int block, InputReader& in) {
    static constexpr std::array<const char*, 6> kFolders = {
        "C:\\DATA", "C:\\DATA\\SUB", "C:", "SUB", "C:\\NONE", ".."};
    Buffer key = cambio::fuzz::path_field(kFolders[in.byte() % kFolders.size()]);
    Buffer data(0);
    cambio::fuzz::call(op, blocks_[static_cast<std::size_t>(block)].data(), data.data(), 0,
                       key.data(), 0);
  }

  std::array<Buffer, kBlocks> blocks_;
  std::array<int, kBlocks> holds_{};
  std::uint32_t last_position_ = 1;
};

// The root's layout for the next run of an input: its recmgr.toml, which the record manager
// reads again when it changed.
void choose_layout(bool one_store) {
  const std::string path = cambio::fuzz::data_root() + "/recmgr.toml";
  const std::string text =
      one_store ? "[storage]\nlayout = \"one-store\"\n" : "[storage]\nlayout = \"files\"\n";
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
      std::fclose(file) != 0) {
    cambio::fuzz::fail("the root's recmgr.toml cannot be written");
  }
}

void start_input(bool one_store) {
  storage().fault = FailingStorage::Fault::none;
  if (cambio::fuzz::reset() != RECMGR_STATUS_OK) cambio::fuzz::fail("Reset failed");
  choose_layout(one_store);
  for (const File& file : files()) {
    const int status = cambio::fuzz::create_file(file.host_path, file.layout.definition());
    if (status != RECMGR_STATUS_OK) {
      cambio::fuzz::fail("Create of %s answered %d", file.host_path, status);
    }
  }
  cambio::fuzz::remove_record_file(cambio::fuzz::file_path(kOtherPath));
  if (one_store) {
    std::string field(kOtherPath);
    field.resize(44, ' ');
    recmgr_remove_server_file(field.c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  cambio::fuzz::data_root();
  cambio::recmgr::set_storage_io(&storage());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const bool one_store : {false, true}) {
    start_input(one_store);
    InputReader in(data, size);
    Session session;
    session.run(in);
    storage().fault = FailingStorage::Fault::none;
    cambio::fuzz::reset();
  }
  return 0;
}
