// Fuzzes the record manager on damaged files. A valid record file (kRecords records, a unique
// key, a duplicates key and a segmented one) is built once into a template; each input describes
// damage that is applied to a copy of the template written under a fresh name. The copy is then
// opened normally and read-only; on each open, Stat, a walk of every key forwards (Get First,
// Get Next) and backwards (Get Last, Get Previous), a walk in insertion order (Step Next from the
// first record), one Insert and one Update. Any status is fine: a crash, a hang or a walk that
// does not end is the finding. The copy goes away after the input.
//
// Input: up to kMaxDamage items, each one byte of kind then its operands:
//   flip       offset (32 bits), the bit in the kind byte
//   overwrite  offset (32 bits), length - 1 (8 bits), the bytes (the kind byte's fill past them)
//   page copy  source page, target page (8 bits each, modulo the pages of the file)
//   truncate   length (32 bits, modulo the size; rounded down to a page when the kind says)
//   word       offset (32 bits, modulo the size), a 4- or 8-byte value from a table of
//              values that mean something in a page header (0, all ones, the page count, ...)
//
// A walk is bounded by what Stat counted (or the template's count when Stat counts fewer, since
// damage to the tree's header can make it count less than the tree holds) plus a margin for
// leaf pages that damage makes appear twice. A count past what the file can hold (a key entry
// takes at least kLeastEntryBytes of a page) is damage itself, so the file's size bounds the
// walk as well, and kMaxSteps in any case: a walk past the bound goes round in circles. Key buffers
// are exactly the key lengths that Stat answers, which is the layout the record manager works with;
// when Stat fails they are as long as any key may be.
#include <fcntl.h>
#include <sanitizer/lsan_interface.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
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

constexpr const char* kTemplatePath = "C:\\TEMPLATE\\T.DAT";
constexpr int kRecords = 200;
constexpr long long kMargin = 2 * kRecords;
constexpr long long kMaxSteps = 100000;
constexpr int kMaxDamage = 16;
constexpr std::size_t kAnyKeyLength = 255;
constexpr std::size_t kUnknownRecordLength = 1024;
constexpr long long kLeastEntryBytes = 16;

const Layout& template_layout() {
  static const auto* layout =
      new Layout{40,
                 1024,
                 0,
                 {{{1, 8, 0}},
                  {{9, 4, RECMGR_KEY_DUPLICATES}},
                  {{13, 3, RECMGR_KEY_DUPLICATES | RECMGR_KEY_MODIFIABLE | RECMGR_KEY_SEGMENTED},
                   {30, 5, RECMGR_KEY_DUPLICATES | RECMGR_KEY_MODIFIABLE}}}};
  return *layout;
}

std::string template_record(int n) {
  char record[41];
  std::snprintf(record, sizeof record, "%08d%04d%03d-template record-%05d", n * 7919 % 100000,
                n % 13, n % 29, n);
  return std::string(record, 40);
}

std::string& template_bytes() {
  static auto* bytes = new std::string;
  return *bytes;
}

void build_template() {
  const std::string definition = template_layout().definition();
  if (cambio::fuzz::create_file(kTemplatePath, definition) != RECMGR_STATUS_OK) {
    fail("Create of the template failed");
  }
  Buffer block = cambio::fuzz::new_block();
  if (cambio::fuzz::open_file(block.data(), kTemplatePath, RECMGR_MODE_NORMAL) != 0) {
    fail("Open of the template failed");
  }
  for (int n = 0; n < kRecords; ++n) {
    Buffer data(template_record(n));
    Buffer key(template_layout().key_length(0));
    if (cambio::fuzz::call(RECMGR_OP_INSERT, block.data(), data.data(),
                           static_cast<int>(data.size()), key.data(), 0)
            .status != RECMGR_STATUS_OK) {
      fail("Insert into the template failed");
    }
  }
  cambio::fuzz::reset();
  std::ifstream in(cambio::fuzz::file_path(kTemplatePath), std::ios::binary);
  template_bytes().assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (template_bytes().empty()) fail("the template is empty");
}

std::size_t page_size() {
  static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

void damage(std::string& file, cambio::fuzz::InputReader& in) {
  for (int item = 0; item < kMaxDamage && !in.empty() && !file.empty(); ++item) {
    const std::uint8_t kind = in.byte();
    const std::size_t size = file.size();
    switch (kind % 5) {
      case 0:
        file[in.u32() % size] ^= static_cast<char>(1U << (kind >> 5));
        break;
      case 1: {
        const std::size_t at = in.u32() % size;
        const std::size_t length = std::min<std::size_t>(in.byte() + 1U, size - at);
        std::string bytes = in.bytes(length);
        bytes.resize(length, static_cast<char>(kind >> 3));
        file.replace(at, length, bytes);
        break;
      }
      case 2: {
        const std::size_t pages = size / page_size();
        const std::size_t from = in.byte();
        const std::size_t to = in.byte();
        if (pages < 2) break;
        file.replace((to % pages) * page_size(), page_size(),
                     file.substr((from % pages) * page_size(), page_size()));
        break;
      }
      case 3: {
        std::size_t length = in.u32() % size;
        if (kind & 0x80) length -= length % page_size();
        file.resize(length);
        break;
      }
      default: {
        const std::size_t pages = size / page_size();
        const std::array<std::uint64_t, 8> values = {
            0, ~std::uint64_t{0}, 1, pages, pages + 1, size, 0x7FFFFFFF, 0x8000};
        const std::uint64_t value = values[(kind >> 4) & 7];
        const std::size_t width = (kind & 8) ? 8 : 4;
        const std::size_t at = in.u32() % size;
        const std::size_t count = std::min(width, size - at);
        std::memcpy(file.data() + at, &value, count);
        break;
      }
    }
  }
}

struct Geometry {
  std::optional<Layout> layout;  // as Stat answered it
  long long limit = kMaxSteps;
};

Geometry stat(char* block, std::size_t file_size) {
  Geometry geometry;
  const long long holds = static_cast<long long>(file_size) / kLeastEntryBytes;
  geometry.limit = std::min(kMaxSteps, holds + kMargin);
  Buffer data(16 + 16 * 64);
  Buffer key(0);
  const auto answer = cambio::fuzz::call(RECMGR_OP_STAT, block, data.data(),
                                         static_cast<int>(data.size()), key.data(), 0);
  if (answer.status != RECMGR_STATUS_OK) return geometry;
  const std::string_view image = data.view().substr(0, static_cast<std::size_t>(answer.data_len));
  geometry.layout = Layout::from_stat(image);
  if (!geometry.layout) fail("Stat answered 0 with no layout in its answer");
  const long long counted = cambio::fuzz::read_le32(image, 6);
  geometry.limit =
      std::min({kMaxSteps, std::max<long long>(std::min(counted, holds), kRecords) + kMargin,
                holds + kMargin});
  return geometry;
}

class Reader {
 public:
  Reader(char* block, const Geometry& geometry) : block_(block), geometry_(geometry) {}

  int get(int op, int key, std::string* record = nullptr) {
    const Layout* layout = geometry_.layout ? &*geometry_.layout : nullptr;
    const std::size_t length =
        layout ? static_cast<std::size_t>(layout->record_length) : kUnknownRecordLength;
    Buffer data(length);
    Buffer key_buffer(layout && layout->valid_key(key) ? layout->key_length(key) : kAnyKeyLength);
    const auto answer = cambio::fuzz::call(op, block_, data.data(), static_cast<int>(length),
                                           key_buffer.data(), key);
    if (record != nullptr && answer.status == RECMGR_STATUS_OK) {
      *record = std::string(data.view().substr(0, static_cast<std::size_t>(answer.data_len)));
    }
    return answer.status;
  }

  // From `first` on with `next` until an answer other than 0, within the limit.
  void walk(int first, int next, int key) {
    long long steps = 0;
    for (int status = get(first, key); status == RECMGR_STATUS_OK; status = get(next, key)) {
      if (++steps > geometry_.limit) {
        fail("a walk (op %d then %d on key %d) answered more than %lld records", first, next, key,
             geometry_.limit);
      }
    }
  }

  void write(const Layout& layout) {
    // Insert a record of a new key 0 value, then update the first record in place.
    std::string record = template_record(kRecords + 1);
    record.resize(static_cast<std::size_t>(layout.record_length), '#');
    std::fill_n(record.begin(), std::min<std::size_t>(8, record.size()), 'Z');
    modify(RECMGR_OP_INSERT, layout, record);
    std::string first;
    if (get(RECMGR_OP_GET_FIRST, 0, &first) == RECMGR_STATUS_OK &&
        first.size() >= static_cast<std::size_t>(layout.record_length)) {
      first.back() = first.back() == '!' ? '?' : '!';
      modify(RECMGR_OP_UPDATE, layout, first);
    }
  }

 private:
  void modify(int op, const Layout& layout, const std::string& record) {
    Buffer data(record);
    Buffer key(layout.key_length(0));
    cambio::fuzz::call(op, block_, data.data(), static_cast<int>(data.size()), key.data(), 0);
  }

  char* block_;
  const Geometry& geometry_;
};

void exercise(char* block, bool writable, std::size_t file_size) {
  const Geometry geometry = stat(block, file_size);
  Reader reader(block, geometry);
  const int keys = geometry.layout ? geometry.layout->key_count() : template_layout().key_count();
  for (int key = 0; key < keys; ++key) {
    reader.walk(RECMGR_OP_GET_FIRST, RECMGR_OP_GET_NEXT, key);
    reader.walk(RECMGR_OP_GET_LAST, RECMGR_OP_GET_PREVIOUS, key);
  }
  reader.walk(RECMGR_OP_GET_FIRST, RECMGR_OP_STEP_NEXT, 0);
  if (geometry.layout) {
    if (writable) reader.write(*geometry.layout);
    stat(block, file_size);
  }
}

void write_file(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) fail("cannot write %s", path.c_str());
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written <= 0) fail("cannot write %s", path.c_str());
    done += static_cast<std::size_t>(written);
  }
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The damage is done to one record file's bytes: the file is one of its own.
  cambio::fuzz::keep_files_of_their_own();
  build_template();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static unsigned copies = 0;
  cambio::fuzz::reset();
  std::string file = template_bytes();
  cambio::fuzz::InputReader in(bytes, size);
  damage(file, in);

  char host_path[32];
  std::snprintf(host_path, sizeof host_path, "C:\\DMG\\D%07u.DAT", ++copies % 10000000U);
  const std::string path = cambio::fuzz::file_path(host_path);
  ::mkdir(cambio::fuzz::file_path("C:\\DMG").c_str(), 0755);
  write_file(path, file);

  // A call that meets a fault on the map leaves by the guard's long jump and gives back
  // nothing it held: that memory is the documented cost of a fault, not a leak to report.
  __lsan_disable();
  Buffer normal = cambio::fuzz::new_block();
  Buffer read_only = cambio::fuzz::new_block();
  if (cambio::fuzz::open_file(normal.data(), host_path, RECMGR_MODE_NORMAL) == 0) {
    exercise(normal.data(), true, file.size());
  }
  if (cambio::fuzz::open_file(read_only.data(), host_path, RECMGR_MODE_READ_ONLY) == 0) {
    exercise(read_only.data(), false, file.size());
  }
  cambio::fuzz::reset();
  __lsan_enable();
  cambio::fuzz::remove_record_file(path);
  return 0;
}
