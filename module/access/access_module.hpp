// The access module: the one way the module reads and writes each of its record files.
//
// A caller hands over a record-manager operation, its record and a key number; the access
// module finds out where its file lives (the file-location lookup), creates the file when it
// is missing and the open is a normal one, opens it on first use, carries the operation out and
// hands the record-manager status back as seven zoned digits. What callers rely on:
//   - "00001" closes the file when it is open and does nothing otherwise (status untouched);
//   - statuses 3, 4, 5 and 9 come back without a report; any other failure is reported to
//     the operator through the common error path and comes back as well;
//   - 84 (another workstation holds the record or the file) and 3006 (the file has to be
//     opened again) are retried until they clear, with a pause that grows to a few
//     milliseconds; an Update refused with 80 reads the record again and repeats the Update;
//   - a call in open mode "00r" ends with an Unlock;
//   - operation, key number and open mode come back as "00002", "0000" and "000".
// The file stays open from call to call; a cancel of the routine closes it (release()).
//
// One implementation serves every access module: an AccessModuleKind gives the names, the
// record width, the record length rule and whether the routine takes the two key buffers and
// cleans its text fields (the operations file).
#ifndef CAMBIO_MODULE_ACCESS_ACCESS_MODULE_HPP_
#define CAMBIO_MODULE_ACCESS_ACCESS_MODULE_HPP_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "cambio/recmgr.h"
#include "module/access/location_lookup.hpp"
#include "module/frame/host_calls.hpp"
#include "module/frame/record_manager_call.hpp"
#include "module/frame/routine_shapes.hpp"
#include "module/frame/usage_trace.hpp"

namespace cambio::fx {

// A text field of the record that goes through the host's QUITA before every Insert and Update.
struct CleanedField {
  std::size_t offset;
  std::size_t length;
};

struct AccessModuleKind {
  std::string_view routine_name;  // 8 characters: "ZUVOA01 "
  std::string_view trace_name;    // as the routine writes it in its trace: "zuvoa08"
  std::size_t record_width;       // the caller's record buffer
  // The record length of the file when the routine fixes it; 0: the file-location table's.
  std::int16_t fixed_record_length;
  // The operations file: key 2 and key 4 are read through buffers of their own, and these
  // fields are cleaned before every Insert and Update.
  bool key_buffers;
  std::span<const CleanedField> cleaned_fields;
};

// The caller's parameters. key_2_buffer and key_4_buffer only for a kind with key buffers.
struct AccessCall {
  void* common;
  char* operation;     // 5 zoned
  char* record;        // record_width bytes
  char* key_2_buffer;  // 33
  char* key_4_buffer;  // 21
  char* status;        // 7 zoned
  char* key_number;    // 4 zoned
  char* open_mode;     // 3 signed zoned
};

class AccessModule {
 public:
  explicit AccessModule(const AccessModuleKind& kind);
  AccessModule(const AccessModule&) = delete;
  AccessModule& operator=(const AccessModule&) = delete;

  int call(const AccessCall& call);
  // Closes the file when it is open; the routine's cancel calls it.
  void release();

 private:
  enum class AfterOpen { kCarryOut, kEndCall };

  void carry_out(const AccessCall& call);
  AfterOpen open(const AccessCall& call);
  void close(const AccessCall& call);
  void clean_text_fields(const AccessCall& call);
  char* key_buffer(const AccessCall& call) const;
  void report(void* common, std::int16_t operation, std::int16_t status);
  int record_manager(void* common, std::int16_t operation, char* data, Binary16Field& data_length,
                     char* key_buffer, Binary16Field& key_number);

  const AccessModuleKind& kind_;
  UsageTrace trace_;
  char routine_name_[8];
  char requester_name_[8];
  char file_open_flag_ = '0';
  Binary16Field working_operation_;
  Binary16Field working_key_number_;
  Binary16Field data_length_;
  Binary16Field record_length_;
  Binary16Field page_size_;
  Binary16Field record_manager_status_{{' ', ' '}};  // reads as non-zero until a first call
  std::array<char, RECMGR_POSITION_BLOCK_SIZE> position_block_{};
  char file_location_[44];
  char open_name_[44];
  char existence_result_[2] = {' ', ' '};
  std::vector<char> scratch_record_;
  std::vector<char> text_area_;
  char text_length_[4] = {0, 0, 0, 0};

  LocationLookup lookup_;
  RecordManager record_manager_;
  Exist exist_;
  Keplr31 keplr31_;
  FileCreation zuvor01_{"ZUVOR01"};
  rt::Routine<void*, char*, char*> quita_{"QUITA"};  // common area, text, length as 32-bit binary
};

}  // namespace cambio::fx

#endif  // CAMBIO_MODULE_ACCESS_ACCESS_MODULE_HPP_
