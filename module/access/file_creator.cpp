/*
 * Creates a missing record file from a fixed table of key layouts, chosen by the routine name of
 * the access module that owns the file. A request can first go to the host's own creator; if that
 * does not settle it, the work is done here: look up the layout, build the specification, issue
 * the Create. The outcome travels in the caller's two result bytes, while the return value comes
 * from the delegate or from the frame's exit. file_specification needs no creator object, so a
 * specification can also be built without creating a file.
 */
#include "module/access/file_creator.hpp"

#include <array>
#include <cstring>
#include <initializer_list>

#include "cambio/module.h"
#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "module/frame/error_path.hpp"
#include "module/frame/frame.hpp"
#include "module/frame/record_manager_call.hpp"
#include "module/frame/routine_shapes.hpp"
#include "records/common_area.hpp"
#include "records/file_specification.hpp"
#include "runtime/private_data.hpp"

namespace cambio::fx {
namespace {

using Segment = records::file_specification::Segment;

// The segment list does not own its elements. They last because the table rows are static; a
// layout built inside a function and handed out would refer to a dead array.
struct KeyLayout {
  std::string_view routine_name;
  // Each segment is position (counted from 1), length and flags; a segment with flag 16 is
  // continued by the next one, and the first without it ends the key. In ZUVOA02, {1, 4, 19}, {47,
  // 12, 19}, {5, 17, 3} form key 2: 4 + 12 + 17 = 33 bytes, the length of its key-2 buffer. Key 4
  // is 4 + 3 + 8 + 6 = 21.
  std::initializer_list<Segment> segments;  // every key's segments, key 0 first
  char unset;                               // what the bytes the creator does not set hold
};

constexpr std::uint16_t kFileFlags = 32;

// The key layouts by access module. Flags: 1 duplicates, 2 modifiable, 16 segmented.
const KeyLayout kLayouts[] = {
    {"ZUVOA01 ", {{1, 15, 2}}, ' '},
    {"ZUVOA02 ",
     {{1, 21, 3},
      {1, 4, 19},
      {47, 12, 3},
      {1, 4, 19},
      {47, 12, 19},
      {5, 17, 3},
      {1, 4, 19},
      {59, 30, 19},
      {5, 17, 3},
      {1, 4, 19},
      {13, 3, 19},
      {5, 8, 19},
      {123, 6, 3}},
     '0'},
    {"ZUVOA04 ", {{1, 7, 2}}, ' '},
    {"ZUVOA05 ", {{1, 7, 2}}, ' '},
    {"ZUVOA06 ", {{1, 7, 2}}, ' '},
    {"ZUVOA07 ", {{1, 7, 2}}, ' '},
    {"ZUVOA08 ", {{1, 7, 2}}, ' '},
    {"ZUVOA09 ", {{1, 7, 2}}, ' '},
    {"ZUVOA10 ", {{1, 7, 2}}, ' '},
    {"ZUVOA11 ", {{1, 7, 2}}, ' '},
    {"ZUVOA12 ", {{1, 7, 2}}, ' '},
    {"ZUVOA13 ", {{1, 7, 2}}, ' '},
};

// The creator's private data.
class Creator {
 public:
  int call(void* common, void* requester, void* routine, void* path, void* length, void* page,
           void* result);

 private:
  UsageTrace trace_;
  Keplr31 keplr31_;
  RecordManager record_manager_;
  FileCreation keplr776_{"Keplr776"};
  // The creator's parameter list has no operation, status, key number or open mode, but the
  // frame's exit takes all four; these fields supply them.
  char operation_[5] = {'0', '0', '0', '0', '0'};
  char status_[7] = {'0', '0', '0', '0', '0', '0', '0'};
  char key_number_[4] = {'0', '0', '0', '0'};
  char open_mode_[3] = {'0', '0', '0'};
  char routine_name_[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  std::array<char, RECMGR_POSITION_BLOCK_SIZE> position_block_{};
  // Held as a member because the record manager takes a pointer to writable bytes.
  std::string specification_;
};

rt::PrivateData<Creator> g_creator{"ZUVOR01"};

int Creator::call(void* common, void* requester, void* routine, void* path, void* length,
                  void* page, void* result) {
  const fields::ConstRecord area(common, records::common_area::kLength);
  if (fields::read(area, records::common_area::create_delegate_flag) == "S") {
    const int delegated = keplr776_(common, requester, routine, path, length, page, result);
    // The flag is read again because the delegate can change it in the common area. If it no
    // longer holds "S", or the result is not "00", the local creation below runs as if nothing had
    // been delegated.
    if (fields::read(area, records::common_area::create_delegate_flag) == "S" &&
        std::memcmp(result, "00", 2) == 0) {
      return delegated;
    }
  }
  Frame frame(common, trace_, "ZUVOR01", operation_);
  // Success is assumed here, which also discards any result the delegate left; the failure
  // branches overwrite it.
  std::memcpy(result, "00", 2);
  const std::string_view name(static_cast<const char*>(routine), 8);
  const auto spec =
      file_specification(name, fields::read(fields::ConstRecord(length, 2), fields::Binary16{0}),
                         fields::read(fields::ConstRecord(page, 2), fields::Binary16{0}));
  if (!spec) {
    std::memcpy(result, "08", 2);
  } else {
    specification_ = *spec;
    Binary16Field op, status_code, data_length, key;
    op.set(RECMGR_OP_CREATE);
    data_length.set(static_cast<std::int64_t>(specification_.size()));
    key.set(0);
    // The file path goes in the argument that carries the key buffer in other operations.
    record_manager_(common, op.data(), status_code.data(), position_block_.data(),
                    specification_.data(), data_length.data(), static_cast<char*>(path),
                    key.data());
    if (status_code.get() != RECMGR_STATUS_OK) {
      std::memcpy(result, "09", 2);
      report_record_manager_failure(keplr31_, common, routine_name_, name, RECMGR_OP_CREATE,
                                    status_code.get());
    }
  }
  // Results "00", "08" and "09" all leave through this exit, so callers have to read the result
  // bytes.
  return frame.exit(operation_, status_, key_number_, open_mode_);
}

}  // namespace

std::optional<std::string> file_specification(std::string_view routine_name,
                                              std::int16_t record_length, std::int16_t page_size) {
  for (const KeyLayout& layout : kLayouts) {
    // All eight characters count: "ZUVOA01" without its blank finds no layout.
    if (layout.routine_name != routine_name) continue;
    // The casts keep the bit pattern, so a 16-bit length stored as -25536 is taken as 40000.
    return records::file_specification::image(static_cast<std::uint16_t>(record_length),
                                              static_cast<std::uint16_t>(page_size), kFileFlags,
                                              layout.segments, layout.unset);
  }
  return std::nullopt;
}

}  // namespace cambio::fx

extern "C" CAMBIO_RT_API int ZUVOR01(void* common, void* requester, void* routine_name,
                                     void* file_path, void* record_length, void* page_size,
                                     void* result) {
  return cambio::fx::g_creator.run([&](cambio::fx::Creator& creator) {
    return creator.call(common, requester, routine_name, file_path, record_length, page_size,
                        result);
  });
}
