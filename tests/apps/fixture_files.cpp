/*
 * Builds record files and reads them back through the RECMGR call itself, so tests can compare
 * what the tools do with what the record manager holds. spec_of lays out the specification bytes
 * for Create, and Handle packs the arguments of a call and unpacks its results. One string serves
 * as input and output of a call, so it has to be filled again before the next one.
 * make_record_file creates, opens, inserts and closes in that order; read_records opens read-only
 * and walks the file by key or in insertion order.
 */
#include "tests/apps/fixture_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "cambio/recmgr.h"

namespace cambio::testing {
namespace {

using namespace std::string_literals;

// Low byte first, so 4096 is stored as 00 10. Only the low 16 bits of value are kept, and offset +
// 1 must lie inside the string.
void put16(std::string& bytes, std::size_t offset, unsigned value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

struct SegmentSpec {
  unsigned position, length, flags;
};

// The keys argument counts keys, not segments: the account file has 2 keys made of 3 segments,
// which gives 64 bytes. Fields not set here stay zero.
std::string spec_of(unsigned record_length, unsigned file_flags, unsigned keys,
                    const std::vector<SegmentSpec>& segments) {
  std::string spec(16 + 16 * segments.size(), '\0');
  put16(spec, 0, record_length);
  put16(spec, 2, 4096);
  put16(spec, 4, keys);
  put16(spec, 10, file_flags);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    put16(spec, 16 + 16 * i, segments[i].position);
    put16(spec, 18 + 16 * i, segments[i].length);
    put16(spec, 20 + 16 * i, segments[i].flags);
  }
  return spec;
}

// One RECMGR call with the binaries laid out little-endian, as a host lays them out.
class Handle {
 public:
  // The size of data on entry is the length passed in, and on return data is cut or grown to the
  // length RECMGR left there. The length field has two bytes, so data must not be longer than
  // 65535.
  int call(int op, std::string& data, int key_num) {
    std::array<unsigned char, 2> op_field{static_cast<unsigned char>(op & 0xFF),
                                          static_cast<unsigned char>((op >> 8) & 0xFF)};
    std::array<unsigned char, 2> status{};
    const std::size_t size = data.size();
    std::array<unsigned char, 2> length{static_cast<unsigned char>(size & 0xFF),
                                        static_cast<unsigned char>((size >> 8) & 0xFF)};
    // The conversion to unsigned makes the shifts well defined for negative numbers too; -1 goes
    // out as FF FF.
    const auto key_number = static_cast<unsigned>(key_num);
    std::array<unsigned char, 2> key_field{static_cast<unsigned char>(key_number & 0xFF),
                                           static_cast<unsigned char>((key_number >> 8) & 0xFF)};
    RECMGR(op_field.data(), status.data(), block_.data(), data.data(), length.data(), key_.data(),
           key_field.data(), nullptr, nullptr);
    data.resize(static_cast<std::size_t>(length[0] | (length[1] << 8)));
    return status[0] | (status[1] << 8);
  }
  void set_path(const std::string& path) {
    // Blanks first, so that nothing of an earlier, longer path is left behind the new one. The
    // path must fit the 256 bytes of key_.
    std::fill(key_.begin(), key_.end(), ' ');
    std::copy(path.begin(), path.end(), key_.begin());
  }

 private:
  // The same block goes into each call of a Handle, which is what ties the reads, inserts and the
  // close to the file it opened.
  std::array<char, RECMGR_POSITION_BLOCK_SIZE> block_{};
  std::array<char, 256> key_{};
};

}  // namespace

// The s suffix keeps the NUL in the first record; a plain literal would end there, at 10 bytes
// instead of 12. The first and third records share the key 1 value EU plus 10. Insertion order
// differs from account order, so a test can tell the two apart.
std::vector<std::string> account_records() {
  return {"0003EUR\\10\x00\xff"s, "0001USD 20\n\t"s, "0002EUR 10ok"s};
}

std::string account_spec() {
  return spec_of(12, 0, 2,
                 {{1, 4, 0},
                  {5, 2, RECMGR_KEY_DUPLICATES | RECMGR_KEY_MODIFIABLE | RECMGR_KEY_SEGMENTED},
                  {9, 2, RECMGR_KEY_DUPLICATES | RECMGR_KEY_MODIFIABLE}});
}

std::string variable_length_spec() { return spec_of(8, 1, 1, {{1, 8, 0}}); }

void make_record_file(const std::string& host_path, const std::string& spec,
                      const std::vector<std::string>& records) {
  Handle handle;
  handle.set_path(host_path);
  std::string data = spec;
  ASSERT_EQ(handle.call(RECMGR_OP_CREATE, data, 0), RECMGR_STATUS_OK) << host_path;
  // The path is set again because Create was given the same key buffer, and Open should not depend
  // on what that call left in it.
  handle.set_path(host_path);
  data.clear();
  ASSERT_EQ(handle.call(RECMGR_OP_OPEN, data, RECMGR_MODE_NORMAL), RECMGR_STATUS_OK);
  for (const std::string& record : records) {
    data = record;
    ASSERT_EQ(handle.call(RECMGR_OP_INSERT, data, 0), RECMGR_STATUS_OK);
  }
  data.clear();
  ASSERT_EQ(handle.call(RECMGR_OP_CLOSE, data, 0), RECMGR_STATUS_OK);
}

std::vector<std::string> read_records(const std::string& host_path, int key) {
  Handle handle;
  handle.set_path(host_path);
  std::string data;
  std::vector<std::string> records;
  EXPECT_EQ(handle.call(RECMGR_OP_OPEN, data, RECMGR_MODE_READ_ONLY), RECMGR_STATUS_OK);
  // Each call shrinks data to the record it returned, so the buffer is made full size again before
  // each read. 65535 is the most the length field can state.
  auto get = [&handle, &data](int op, int key_num) {
    data.assign(65535, '\0');
    return handle.call(op, data, key_num);
  };
  // 0 stands for no position found yet.
  std::uint32_t first = 0;
  if (key < 0) {
    for (int status = get(RECMGR_OP_GET_FIRST, 0); status == RECMGR_STATUS_OK;
         status = get(RECMGR_OP_GET_NEXT, 0)) {
      std::string position(4, '\0');
      EXPECT_EQ(handle.call(RECMGR_OP_GET_POSITION, position, 0), RECMGR_STATUS_OK);
      std::uint32_t value = 0;
      // The position comes back low byte first, so it is put together from the last byte down: 10
      // 02 00 00 gives 0x210.
      for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(position[static_cast<std::size_t>(i)]);
      if (first == 0 || value < first) first = value;
    }
    if (first == 0) return records;
    data.assign(65535, '\0');
    // Get Direct takes the position from the first four bytes of the buffer and returns the record
    // in the same buffer. Step Next then goes on from there, without regard to any key.
    for (std::size_t i = 0; i < 4; ++i) data[i] = static_cast<char>((first >> (8 * i)) & 0xFF);
    int status = handle.call(RECMGR_OP_GET_DIRECT, data, 0);
    for (; status == RECMGR_STATUS_OK; status = get(RECMGR_OP_STEP_NEXT, 0))
      records.push_back(data);
    // Any other status means that the walk broke off early, and the records gathered so far would
    // pass for the whole file.
    EXPECT_EQ(status, RECMGR_STATUS_END_OF_FILE);
  } else {
    int status = get(RECMGR_OP_GET_FIRST, key);
    for (; status == RECMGR_STATUS_OK; status = get(RECMGR_OP_GET_NEXT, key))
      records.push_back(data);
    EXPECT_EQ(status, RECMGR_STATUS_END_OF_FILE);
  }
  data.clear();
  handle.call(RECMGR_OP_CLOSE, data, 0);
  return records;
}

void close_record_files() {
  Handle handle;
  std::string data;
  // Reset is sent from a fresh Handle that has opened nothing, since it concerns the process's
  // open files and not one file.
  handle.call(RECMGR_OP_RESET, data, 0);
}

}  // namespace cambio::testing
