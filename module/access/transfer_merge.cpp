// ZUVOR11, the transfer-file merge: every record of a transfer file (the layout of the
// operations file, at the common area's transfer-file-path) is added to the operations file,
// read in key-0 order, and the transfer file is then removed.
//
// (common area, a second parameter not used). Nothing happens unless transfer-mode is "T" and
// the path is not blank. The inserts run inside one record-manager transaction, so a merge is
// all or nothing: the transfer file is removed only after the transaction ended well; when
// anything failed the transaction is aborted, the failure reported, and the transfer file stays
// where it is for a later merge. A missing transfer file merges nothing.
#include "module/access/transfer_merge.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "cambio/module.h"
#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "module/access/location_lookup.hpp"
#include "module/frame/error_path.hpp"
#include "module/frame/field_bytes.hpp"
#include "module/frame/frame.hpp"
#include "module/frame/routine_shapes.hpp"
#include "records/common_area.hpp"
#include "records/exchange_amounts.hpp"
#include "runtime/cancel.hpp"
#include "runtime/host_path.hpp"
#include "runtime/private_data.hpp"

namespace cambio::fx {
namespace {

namespace ca = records::common_area;
namespace ea = records::exchange_amounts;

// One of the two files of the merge.
struct MergeFile {
  bool open = false;
  std::array<char, RECMGR_POSITION_BLOCK_SIZE> block{};
  char open_name[44];
  Binary16Field data_length;
  MergeFile() { std::memset(open_name, ' ', sizeof open_name); }
};

class TransferMerge {
 public:
  TransferMerge() {
    std::memcpy(routine_name_, "ZUVOA02 ", 8);
    std::memcpy(requester_, "ZUVOR11 ", 8);
    std::memset(file_location_, ' ', sizeof file_location_);
    record_.fill(' ');
  }
  // A cancel gives back what a merge left open.
  void release() {
    char argument[2] = {0, 0};
    if (in_transaction_) raw(argument, RECMGR_OP_ABORT_TRANSACTION, nullptr);
    in_transaction_ = false;
    for (MergeFile* file : {&transfer_, &operations_}) {
      if (file->open) raw(argument, RECMGR_OP_CLOSE, file);
      file->open = false;
    }
  }

  int call(void* common);

 private:
  bool merge(void* common);
  bool look_up(void* common);
  bool open_operations(void* common);
  int rm(void* common, std::int16_t op, MergeFile* file, char* data, char* key);
  void raw(char* argument, std::int16_t op, MergeFile* file) {
    Binary16Field code, st, length, key;
    code.set(op);
    std::array<char, RECMGR_POSITION_BLOCK_SIZE> none{};
    record_manager_.with_arguments(argument, argument, code.data(), st.data(),
                                   file ? file->block.data() : none.data(), record_.data(),
                                   length.data(), file ? file->open_name : none.data(), key.data());
  }
  void report(void* common, std::string_view name, std::int16_t op) {
    report_record_manager_failure(keplr31_, common, routine_name_, name, op,
                                  record_manager_status_.get());
  }
  void set_current_routine(void* common) {
    fields::write(fields::Record(common, ca::kLength), ca::current_routine, "ZUVOR11");
  }

  UsageTrace trace_;
  char operation_[5] = {'0', '0', '0', '0', '0'};
  char status_[7] = {'0', '0', '0', '0', '0', '0', '0'};
  char key_number_[4] = {'0', '0', '0', '0'};
  char open_mode_[3] = {'0', '0', '0'};
  char routine_name_[8];
  char requester_[8];
  char file_location_[44];
  char existence_result_[2] = {' ', ' '};
  Binary16Field record_length_, page_size_, record_manager_status_;
  std::array<char, ea::kLength> record_{};
  MergeFile transfer_, operations_;
  bool in_transaction_ = false;
  LocationLookup lookup_;
  RecordManager record_manager_;
  Exist exist_;
  Keplr31 keplr31_;
  FileCreation zuvor01_{"ZUVOR01"};
  rt::Routine<char*, char*> remove_{"REMOVE"};  // file path of 44, result of 2
};

rt::PrivateData<TransferMerge> g_transfer_merge{"ZUVOR11"};

int TransferMerge::rm(void* common, std::int16_t op, MergeFile* file, char* data, char* key) {
  Binary16Field code, key_number_field;
  code.set(op);
  key_number_field.set(0);
  static std::array<char, RECMGR_POSITION_BLOCK_SIZE> no_block{};
  Binary16Field no_length;
  return record_manager_(common, code.data(), record_manager_status_.data(),
                         file ? file->block.data() : no_block.data(), data,
                         file ? file->data_length.data() : no_length.data(), key,
                         key_number_field.data());
}

bool TransferMerge::look_up(void* common) {
  std::memcpy(routine_name_, "ZUVOA02 ", 8);
  lookup_.run(common,
              {routine_name_, file_location_, &record_length_, &page_size_, &record_manager_status_,
               existence_result_},
              {operation_, status_, key_number_, open_mode_});
  set_current_routine(common);
  return record_manager_status_.get() == RECMGR_STATUS_OK;
}

bool TransferMerge::open_operations(void* common) {
  if (!look_up(common)) return false;
  std::memcpy(operations_.open_name, file_location_, 44);
  operations_.data_length.set(std::min<std::int64_t>(record_length_.get(), ea::kLength));
  exist_(operations_.open_name, existence_result_);
  if (!equals(existence_result_, "00")) {
    zuvor01_(common, requester_, routine_name_, file_location_, record_length_.data(),
             page_size_.data(), existence_result_);
    if (!equals(existence_result_, "00")) return false;
    rt::cancel("ZUVOR01");
  }
  RetryPause pause;
  for (;;) {
    rm(common, RECMGR_OP_OPEN, &operations_, record_.data(), operations_.open_name);
    const std::int16_t s = record_manager_status_.get();
    if (s == RECMGR_STATUS_OK) break;
    if (s == RECMGR_STATUS_FILE_LOCKED || s == RECMGR_STATUS_INCOMPATIBLE_MODE) {
      pause();
      continue;
    }
    report(common, "ZUVOA02 ", RECMGR_OP_OPEN);
    return false;
  }
  operations_.open = true;
  return true;
}

// Whether two 44-character host paths name one file (through any spelling or link).
bool same_file(const char* first, const char* second) {
  const auto a = rt::map_host_path(std::string_view(first, 44));
  const auto b = rt::map_host_path(std::string_view(second, 44));
  if (!a.ok() || !b.ok()) return false;
  if (a.path == b.path) return true;
  struct stat x {};
  struct stat y {};
  return ::stat(a.path.c_str(), &x) == 0 && ::stat(b.path.c_str(), &y) == 0 &&
         x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// The merge proper: true when every record of the transfer file was added.
bool TransferMerge::merge(void* common) {
  const char* area = static_cast<const char*>(common);
  if (!look_up(common)) return false;
  std::memcpy(transfer_.open_name, area + ca::transfer_file_path.offset, 44);
  if (same_file(transfer_.open_name, file_location_)) {
    // Merging the operations file into itself would add every record it adds again, until
    // the disk is full: refused before anything is opened.
    record_manager_status_.set(RECMGR_STATUS_INVALID_FILE_NAME);
    report(common, "ZUVOA02A", RECMGR_OP_OPEN);
    return false;
  }
  transfer_.data_length.set(std::min<std::int64_t>(record_length_.get(), ea::kLength));
  rm(common, RECMGR_OP_OPEN, &transfer_, record_.data(), transfer_.open_name);
  std::int16_t s = record_manager_status_.get();
  if (s == RECMGR_STATUS_FILE_NOT_FOUND) return false;  // nothing to merge, nothing lost
  if (s != RECMGR_STATUS_OK) {
    report(common, "ZUVOA02A", RECMGR_OP_OPEN);
    return false;
  }
  transfer_.open = true;

  std::memset(record_.data(), '0', 21);
  rm(common, RECMGR_OP_GET_GREATER_OR_EQUAL, &transfer_, record_.data(), record_.data());
  s = record_manager_status_.get();
  if (s == RECMGR_STATUS_FILE_NOT_OPEN || s == RECMGR_STATUS_END_OF_FILE) return true;
  if (s != RECMGR_STATUS_OK) {
    report(common, "ZUVOA02 ", RECMGR_OP_GET_GREATER_OR_EQUAL);
    return false;
  }
  for (;;) {
    RetryPause pause;
    for (;;) {
      if (!operations_.open) {
        if (!open_operations(common)) return false;
      }
      if (!in_transaction_) {
        rm(common, RECMGR_OP_BEGIN_TRANSACTION, nullptr, record_.data(), record_.data());
        if (record_manager_status_.get() != RECMGR_STATUS_OK) {
          report(common, "ZUVOA02 ", RECMGR_OP_BEGIN_TRANSACTION);
          return false;
        }
        in_transaction_ = true;
      }
      rm(common, RECMGR_OP_INSERT, &operations_, record_.data(), record_.data());
      s = record_manager_status_.get();
      if (s == RECMGR_STATUS_OK) break;
      if (s == RECMGR_STATUS_RECORD_LOCKED) {
        pause();
        continue;
      }
      report(common, "ZUVOA02 ", RECMGR_OP_INSERT);
      return false;
    }
    rm(common, RECMGR_OP_GET_NEXT, &transfer_, record_.data(), record_.data());
    s = record_manager_status_.get();
    if (s == RECMGR_STATUS_END_OF_FILE) return true;
    if (s != RECMGR_STATUS_OK) {
      report(common, "ZUVOA02 ", RECMGR_OP_GET_NEXT);
      return false;
    }
  }
}

int TransferMerge::call(void* common) {
  Frame frame(common, trace_, "Zuvor11", operation_);
  set_current_routine(common);
  const char* area = static_cast<const char*>(common);
  const std::string_view path(area + ca::transfer_file_path.offset, ca::transfer_file_path.length);
  if (area[ca::transfer_mode.offset] != 'T' ||
      path.find_first_not_of(' ') == std::string_view::npos) {
    return 0;
  }

  bool merged = merge(common);
  if (in_transaction_) {
    rm(common, merged ? RECMGR_OP_END_TRANSACTION : RECMGR_OP_ABORT_TRANSACTION, nullptr,
       record_.data(), record_.data());
    if (merged && record_manager_status_.get() != RECMGR_STATUS_OK) {
      report(common, "ZUVOA02 ", RECMGR_OP_END_TRANSACTION);
      merged = false;
    }
    in_transaction_ = false;
  }
  for (MergeFile* file : {&transfer_, &operations_}) {
    if (!file->open) continue;
    rm(common, RECMGR_OP_CLOSE, file, record_.data(), file->open_name);
    if (record_manager_status_.get() != RECMGR_STATUS_OK) {
      report(common, "ZUVOA02 ", RECMGR_OP_CLOSE);
    }
    file->open = false;
  }
  // Only a merge that ended well gives up its transfer file.
  if (merged) remove_(transfer_.open_name, existence_result_);
  return frame.exit(operation_, status_, key_number_, open_mode_);
}

}  // namespace
}  // namespace cambio::fx

extern "C" CAMBIO_RT_API int ZUVOR11(void* common, void* /*unused*/) {
  return cambio::fx::g_transfer_merge.run(
      [&](cambio::fx::TransferMerge& merge) { return merge.call(common); });
}
