#include "module/access/access_module.hpp"

#include <algorithm>
#include <cstring>

#include "module/frame/error_path.hpp"
#include "module/frame/field_bytes.hpp"
#include "module/frame/frame.hpp"
#include "records/access_codes.hpp"
#include "records/common_area.hpp"
#include "runtime/cancel.hpp"

namespace cambio::fx {
namespace {

namespace access = records::access;

constexpr std::size_t kTextAreaLength = 4096;

std::int64_t zoned(const char* field, std::size_t digits) {
  return fields::read(fields::ConstRecord(field, digits), fields::Zoned{0, digits}).to_int64();
}

std::int64_t signed_zoned(const char* field, std::size_t digits) {
  return fields::read(fields::ConstRecord(field, digits), fields::SignedZoned{0, digits})
      .to_int64();
}

void set_zoned(char* field, std::size_t digits, std::int64_t value) {
  fields::write(fields::Record(field, digits), fields::Zoned{0, digits}, value);
}

Binary16Field binary16(std::int64_t value) {
  Binary16Field field;
  field.set(value);
  return field;
}

}  // namespace

AccessModule::AccessModule(const AccessModuleKind& kind)
    : kind_(kind), scratch_record_(kind.record_width, ' ') {
  std::memcpy(routine_name_, kind.routine_name.data(), sizeof routine_name_);
  std::memcpy(requester_name_, kind.routine_name.data(), sizeof requester_name_);
  std::memset(file_location_, ' ', sizeof file_location_);
  std::memset(open_name_, ' ', sizeof open_name_);
  if (!kind.cleaned_fields.empty()) text_area_.assign(kTextAreaLength, ' ');
}

void AccessModule::release() {
  // A cancelled routine gives its file back: the handle would otherwise stay open in the
  // record manager for the rest of the process. Nothing is reported from here.
  if (file_open_flag_ != '1') return;
  file_open_flag_ = '0';
  char argument[2] = {0, 0};
  char no_data[1] = {' '};
  Binary16Field operation = binary16(RECMGR_OP_CLOSE);
  Binary16Field status, length, key;
  record_manager_.with_arguments(argument, argument, operation.data(), status.data(),
                                 position_block_.data(), no_data, length.data(), open_name_,
                                 key.data());
}

int AccessModule::call(const AccessCall& call) {
  Frame frame(call.common, trace_, kind_.trace_name, call.operation);
  std::memcpy(requester_name_, kind_.routine_name.data(), sizeof requester_name_);
  if (equals(call.operation, access::close)) {
    close(call);
  } else {
    carry_out(call);
  }
  if (equals(call.open_mode, access::read_mode)) {
    // Whatever the operation did, a read-only call leaves no record locked.
    record_manager(call.common, RECMGR_OP_UNLOCK, call.record, data_length_, call.record,
                   working_key_number_);
  }
  return frame.exit(call.operation, call.status, call.key_number, call.open_mode);
}

void AccessModule::close(const AccessCall& call) {
  if (file_open_flag_ == '1') {
    char* open_buffer = static_cast<char*>(call.common) + records::common_area::open_buffer.offset;
    record_manager(call.common, RECMGR_OP_CLOSE, open_buffer, data_length_, open_name_,
                   working_key_number_);
    const std::int16_t status = record_manager_status_.get();
    if (status != RECMGR_STATUS_OK) report(call.common, RECMGR_OP_CLOSE, status);
  }
  file_open_flag_ = '0';
}

void AccessModule::carry_out(const AccessCall& call) {
  RetryPause pause;
  for (;;) {
    if (file_open_flag_ == '0' && open(call) == AfterOpen::kEndCall) return;
    working_operation_.set(zoned(call.operation, 5));
    working_key_number_.set(zoned(call.key_number, 4));
    const std::int16_t operation = working_operation_.get();
    if (operation == RECMGR_OP_INSERT || operation == RECMGR_OP_UPDATE) clean_text_fields(call);
    record_manager(call.common, operation, call.record, data_length_, key_buffer(call),
                   working_key_number_);
    const std::int16_t status = record_manager_status_.get();
    set_zoned(call.status, 7, status);
    switch (status) {
      case RECMGR_STATUS_OK:
        return;
      case RECMGR_STATUS_REOPEN:
        file_open_flag_ = '0';
        pause();
        continue;
      case RECMGR_STATUS_RECORD_LOCKED:
        record_manager_status_.set(0);
        pause();
        continue;
      case RECMGR_STATUS_FILE_NOT_OPEN:
      case RECMGR_STATUS_KEY_NOT_FOUND:
      case RECMGR_STATUS_DUPLICATE_KEY:
      case RECMGR_STATUS_END_OF_FILE:
        return;
      default:
        break;
    }
    if (status == RECMGR_STATUS_RECORD_CHANGED && operation == RECMGR_OP_UPDATE) {
      // Somebody changed the record since it was read: read it again (into the scratch record,
      // so the caller's new content stays) and repeat the Update. The re-read takes its key
      // from the record, whatever key buffer the Update used.
      record_manager(call.common, RECMGR_OP_GET_EQUAL, scratch_record_.data(), data_length_,
                     call.record, working_key_number_);
      record_manager_status_.set(0);
      continue;
    }
    report(call.common, operation, status);
    return;
  }
}

AccessModule::AfterOpen AccessModule::open(const AccessCall& call) {
  std::memcpy(routine_name_, kind_.routine_name.data(), sizeof routine_name_);
  lookup_.run(call.common,
              {routine_name_, file_location_, &record_length_, &page_size_, &record_manager_status_,
               existence_result_},
              {call.operation, call.status, call.key_number, call.open_mode});
  if (record_manager_status_.get() != RECMGR_STATUS_OK) return AfterOpen::kEndCall;

  std::memcpy(open_name_, file_location_, sizeof open_name_);
  if (kind_.fixed_record_length != 0) record_length_.set(kind_.fixed_record_length);
  // The record manager never gets a length beyond the caller's record: a table entry that
  // claims more makes the file's reads and writes fail with a status, not overrun the buffer.
  data_length_.set(std::clamp<std::int64_t>(record_length_.get(), 0,
                                            static_cast<std::int64_t>(kind_.record_width)));

  const std::int64_t open_mode = signed_zoned(call.open_mode, 3);
  if (open_mode == RECMGR_MODE_NORMAL) {
    exist_(open_name_, existence_result_);
    if (!equals(existence_result_, "00")) {
      zuvor01_(call.common, requester_name_, routine_name_, file_location_, record_length_.data(),
               page_size_.data(), existence_result_);
      if (!equals(existence_result_, "00")) {
        // The file is not there and could not be made: the caller must not take the call for
        // done ("0000000" from the location-table read).
        set_zoned(call.status, 7, RECMGR_STATUS_FILE_NOT_FOUND);
        return AfterOpen::kEndCall;
      }
      rt::cancel("ZUVOR01");
    }
  }

  char* open_buffer = static_cast<char*>(call.common) + records::common_area::open_buffer.offset;
  Binary16Field mode = binary16(open_mode);
  record_manager(call.common, RECMGR_OP_OPEN, open_buffer, data_length_, open_name_, mode);
  working_key_number_.set(0);
  const std::int16_t status = record_manager_status_.get();
  // A file that is not there stays unopened; the operation then meets a closed file (3).
  if (status == RECMGR_STATUS_FILE_NOT_FOUND) return AfterOpen::kCarryOut;
  if (status != RECMGR_STATUS_OK) {
    report(call.common, RECMGR_OP_OPEN, status);
    // The call ends on the failed Open: its status, not the location-table read's "0000000",
    // goes back to the caller.
    set_zoned(call.status, 7, status);
    return AfterOpen::kEndCall;
  }
  file_open_flag_ = '1';
  return AfterOpen::kCarryOut;
}

void AccessModule::clean_text_fields(const AccessCall& call) {
  for (const CleanedField& field : kind_.cleaned_fields) {
    std::fill(text_area_.begin(), text_area_.end(), ' ');
    std::memcpy(text_area_.data(), call.record + field.offset, field.length);
    fields::write(fields::Record(text_length_, 4), fields::Binary32{0},
                  static_cast<std::int64_t>(field.length));
    quita_(call.common, text_area_.data(), text_length_);
    std::memcpy(call.record + field.offset, text_area_.data(), field.length);
  }
}

char* AccessModule::key_buffer(const AccessCall& call) const {
  if (kind_.key_buffers) {
    if (equals(call.key_number, "0002")) return call.key_2_buffer;
    if (equals(call.key_number, access::key_4)) return call.key_4_buffer;
  }
  return call.record;
}

void AccessModule::report(void* common, std::int16_t operation, std::int16_t status) {
  report_record_manager_failure(keplr31_, common, routine_name_, kind_.routine_name, operation,
                                status);
}

int AccessModule::record_manager(void* common, std::int16_t operation, char* data,
                                 Binary16Field& data_length, char* key_buffer,
                                 Binary16Field& key_number) {
  Binary16Field code = binary16(operation);
  return record_manager_(common, code.data(), record_manager_status_.data(), position_block_.data(),
                         data, data_length.data(), key_buffer, key_number.data());
}

}  // namespace cambio::fx
