// Fuzzes the position block: blocks the record manager did not fill (arbitrary bytes, zeros,
// spaces, a real block cut short or with a byte of its mark, number or check changed, the copy
// of a block whose handle was closed and whose slot an Open has since reused) are given to every
// operation. Only Open, Create, Set and Get Directory, the transactions and Reset may answer
// anything but 3 on such a block (and a code that is no operation answers 1); a block that
// names no handle must never reach one, so the real handle beside it keeps working.
//
// Input: items of one byte (what kind of block), the block bytes the kind takes, then the
// operation (one byte into a table of codes with their lock biases) and its data length (one
// byte). Every input starts from one state: Reset, the two real blocks opened anew.
//
// A block whose first 16 bytes (mark, handle number, check) are those of a live block is a copy
// of that live block, not a block the record manager did not fill: it is not held to 3.
#include <array>
#include <cstdint>
#include <cstring>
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
using cambio::fuzz::kBlockSize;

constexpr const char* kHostPath = "C:\\PB\\P.DAT";
constexpr const char* kOtherPath = "C:\\PB\\Q.DAT";
constexpr std::size_t kNamedBytes = 16;
constexpr int kMaxItems = 48;
constexpr std::size_t kKeyBufferSize = 255;

const cambio::fuzz::Layout& layout() {
  static const auto* made =
      new cambio::fuzz::Layout{20, 1024, 0, {{{1, 4, 0}}, {{5, 4, RECMGR_KEY_DUPLICATES}}}};
  return *made;
}

// Every code the record manager lists, lock biases included, and a few it does not.
constexpr std::array<int, 40> kCodes = {
    0,  1,  2,  3,  4,  5,  6,  7,   8,   9,   10,  11,  12,  13,  14, 15, 16, 17,  18,  19,
    20, 21, 22, 23, 24, 27, 28, 105, 206, 307, 412, 113, 223, 324, 25, 26, 29, 102, 500, -1};

bool may_answer_other_than_3(int code) {
  switch (code) {
    case RECMGR_OP_OPEN:
    case RECMGR_OP_CREATE:
    case RECMGR_OP_SET_DIRECTORY:
    case RECMGR_OP_GET_DIRECTORY:
    case RECMGR_OP_BEGIN_TRANSACTION:
    case RECMGR_OP_END_TRANSACTION:
    case RECMGR_OP_ABORT_TRANSACTION:
    case RECMGR_OP_RESET:
      return true;
    default:
      return false;
  }
}

class Session {
 public:
  Session() {
    must(cambio::fuzz::open_file(live_.data(), kHostPath, RECMGR_MODE_NORMAL), "Open");
    must(get_first(live_.data()), "Get First");
    // A closed block whose slot is in use again: the same handle number, another check.
    must(cambio::fuzz::open_file(second_.data(), kHostPath, RECMGR_MODE_READ_ONLY), "Open");
    stale_ = std::string(second_.view());
    must(cambio::fuzz::call_plain(RECMGR_OP_CLOSE, second_.data()), "Close");
    must(cambio::fuzz::open_file(second_.data(), kHostPath, RECMGR_MODE_READ_ONLY), "Open");
  }

  void run(cambio::fuzz::InputReader& in) {
    for (int items = 0; items < kMaxItems && !in.empty(); ++items) {
      Buffer block = make_block(in);
      const int code = kCodes[in.byte() % kCodes.size()];
      const std::size_t data_len = in.byte();
      one_call(block, code, data_len);
    }
  }

 private:
  static void must(int status, const char* what) {
    if (status != RECMGR_STATUS_OK) fail("%s on a real block answered %d", what, status);
  }

  static int get_first(char* block) {
    Buffer data(static_cast<std::size_t>(layout().record_length));
    Buffer key(layout().key_length(0));
    return cambio::fuzz::call(RECMGR_OP_GET_FIRST, block, data.data(),
                              static_cast<int>(data.size()), key.data(), 0)
        .status;
  }

  Buffer make_block(cambio::fuzz::InputReader& in) {
    Buffer block = cambio::fuzz::new_block();
    const std::uint8_t kind = in.byte();
    switch (kind % 8) {
      case 0:
        block.fill_from(in.bytes(kBlockSize));
        break;
      case 1:
        break;  // zeros
      case 2:
        std::memset(block.data(), ' ', kBlockSize);
        break;
      case 3:
        block.fill_from(stale_);
        break;
      case 4: {
        // The first bytes of the live block, the rest from the input.
        const std::size_t kept = (kind >> 3) % kNamedBytes;
        block.fill_from(std::string(live_.view().substr(0, kept)) + in.bytes(kBlockSize - kept));
        break;
      }
      case 5: {
        // The live block with one of its named bytes changed.
        block.fill_from(live_.view());
        const std::uint8_t change = in.byte();
        block.data()[(kind >> 3) % kNamedBytes] ^= static_cast<char>(change == 0 ? 1 : change);
        break;
      }
      case 6:
        block.fill_from(closed_);
        break;
      default:
        // A block from the input with the live block's mark.
        block.fill_from(std::string(live_.view().substr(0, 4)) + in.bytes(kBlockSize - 4));
        break;
    }
    return block;
  }

  // Which real block (0 the live one, 1 the second) a block copies while its handle is open,
  // or -1.
  int copied_live_block(const Buffer& block) const {
    if (live_open_ && std::memcmp(block.data(), live_.data(), kNamedBytes) == 0) return 0;
    if (second_open_ && std::memcmp(block.data(), second_.data(), kNamedBytes) == 0) return 1;
    return -1;
  }

  void one_call(Buffer& block, int code, std::size_t data_len) {
    const int copied = copied_live_block(block);
    const bool exempt = copied >= 0;
    Buffer data(data_len);
    if (data_len >= 4) std::memset(data.data(), 0, 4);  // Get Direct: position 0
    const int op = code >= 0 ? code % 100 : code;
    const bool path = op == RECMGR_OP_OPEN || op == RECMGR_OP_CREATE ||
                      op == RECMGR_OP_SET_DIRECTORY || op == RECMGR_OP_GET_DIRECTORY;
    Buffer key = path ? cambio::fuzz::path_field(op == RECMGR_OP_CREATE ? kOtherPath : kHostPath)
                      : Buffer(kKeyBufferSize);
    if (op == RECMGR_OP_SET_DIRECTORY) key = cambio::fuzz::path_field("C:\\PB");
    int length = static_cast<int>(data_len);
    if (op == RECMGR_OP_CREATE && code == RECMGR_OP_CREATE) {
      const std::string definition = layout().definition();
      data = Buffer(definition);
      length = static_cast<int>(definition.size());
    }
    const int status =
        cambio::fuzz::call(code, block.data(), data.data(), length, key.data(), 0).status;

    if (!cambio::fuzz::is_listed_code(code)) {
      if (status != RECMGR_STATUS_INVALID_OPERATION) {
        fail("code %d is no operation but answered %d", code, status);
      }
    } else if (!exempt && !may_answer_other_than_3(code) && status != RECMGR_STATUS_FILE_NOT_OPEN) {
      fail("op %d answered %d on a block the record manager did not fill", code, status);
    }
    if (code == RECMGR_OP_RESET) {
      live_open_ = second_open_ = false;
      closed_ = std::string(live_.view());
    }
    // An Open or a Close on a copy of a live block closes the handle they share (an Open closes
    // it even when it fails).
    if (exempt && (code == RECMGR_OP_OPEN || code == RECMGR_OP_CLOSE)) {
      (copied == 0 ? live_open_ : second_open_) = false;
    }
    if (code == RECMGR_OP_OPEN && status == RECMGR_STATUS_OK) {
      // The block names a handle now; closing it leaves a closed block to try later.
      must(cambio::fuzz::call_plain(RECMGR_OP_CLOSE, block.data()), "Close");
      closed_ = std::string(block.view());
    }
    if (live_open_) {
      Buffer stat(1040);
      Buffer unused(0);
      const int answer =
          cambio::fuzz::call(RECMGR_OP_STAT, live_.data(), stat.data(), 1040, unused.data(), 0)
              .status;
      if (answer != RECMGR_STATUS_OK) {
        fail("after op %d on another block, Stat on the live block answered %d", code, answer);
      }
    }
  }

  Buffer live_ = cambio::fuzz::new_block();
  Buffer second_ = cambio::fuzz::new_block();
  std::string stale_;
  std::string closed_ = std::string(kBlockSize, '\0');
  bool live_open_ = true;
  bool second_open_ = true;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  cambio::fuzz::data_root();
  if (cambio::fuzz::create_file(kHostPath, layout().definition()) != RECMGR_STATUS_OK) {
    fail("Create of the file failed");
  }
  Buffer block = cambio::fuzz::new_block();
  if (cambio::fuzz::open_file(block.data(), kHostPath, RECMGR_MODE_NORMAL) != 0) fail("Open");
  for (const char* record : {"0001AAAArecord one  ", "0002AAAArecord two  ",
                             "0003BBBBthree   "
                             "    "}) {
    Buffer data(std::string_view(record, 20));
    Buffer key(4);
    if (cambio::fuzz::call(RECMGR_OP_INSERT, block.data(), data.data(), 20, key.data(), 0).status !=
        0) {
      fail("Insert failed");
    }
  }
  cambio::fuzz::reset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  cambio::fuzz::reset();
  cambio::fuzz::InputReader in(bytes, size);
  {
    Session session;
    session.run(in);
  }
  cambio::fuzz::reset();
  return 0;
}
