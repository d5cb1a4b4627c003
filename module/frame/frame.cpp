#include "module/frame/frame.hpp"

#include <cstring>
#include <string_view>

#include "records/access_codes.hpp"
#include "records/common_area.hpp"
#include "runtime/clock.hpp"
#include "runtime/run_control.hpp"

namespace cambio::fx {
namespace {

namespace access = records::access;
namespace trace = usage_trace;
namespace common = records::common_area;

}  // namespace

Frame::Frame(void* common, UsageTrace& trace, std::string_view trace_name, const char* operation)
    : common_(common), trace_(trace), trace_name_(trace_name) {
  const fields::ConstRecord area(common, common::kLength);
  fields::Record record(trace_.record.data(), trace::kLength);
  const std::string_view op(operation, 5);

  fields::copy(record, trace::audit_id, area, common::audit_id);
  fields::copy(record, trace::user_code, area, common::user_code);
  rt::current_date(record.data() + trace::start_date.offset);
  rt::current_time(record.data() + trace::start_time.offset);
  fields::write(record, trace::end_date, 0);
  fields::write(record, trace::end_time, 0);
  fields::copy(record, trace::audit_text, area, common::audit_text);
  fields::fill(record, trace::reserved_text, ' ');
  fields::copy(record, trace::branch_code, area, common::branch_code);
  fields::write(record, trace::trace_name,
                op == access::get_next ? std::string_view{} : trace_name_);
  fields::copy(record, trace::audit_code, area, common::audit_code);
  fields::write(record, trace::reserved_code, 0);
  fields::write(record, trace::reserved_count, 0);
  fields::fill(record, trace::reserved_flags, ' ');
  fields::write(record, trace::inserts, op == access::insert ? 1 : 0);
  fields::write(record, trace::updates, op == access::update ? 1 : 0);
  fields::write(record, trace::deletes, op == access::erase ? 1 : 0);
  fields::copy(record, trace::run_mode, area, common::run_mode);
  fields::fill(record, trace::filler, ' ');
}

int Frame::exit(char* operation, char* status, char* key_number, char* open_mode) {
  char* record = trace_.record.data();
  rt::current_date(record + trace::end_date.offset);
  rt::current_time(record + trace::end_time.offset);
  trace_.keplr974(common_, record);

  std::memcpy(operation, access::insert.data(), access::insert.size());
  std::memcpy(key_number, access::primary_key.data(), 4);
  std::memcpy(open_mode, access::write_mode.data(), 3);
  const int return_code = trace_.tobra04(common_, operation, record, trace_.extension.data(),
                                         status, key_number, open_mode);
  if (rt::is_main_program(trace_name_)) rt::stop_run(return_code);
  return return_code;
}

}  // namespace cambio::fx
