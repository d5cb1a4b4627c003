/*
 * Brackets one routine call with a usage trace. The constructor fills the record kept in the
 * routine's UsageTrace, and exit completes that same record and hands it to Keplr974, then
 * Tobra04. Nothing is sent on destruction, so a path that returns without calling exit leaves no
 * trace.
 */
#include "module/frame/frame.hpp"

#include <array>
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

// A trace record as every call begins it, before what the call and the common area give it:
// zeros and spaces, made once.
const std::array<char, trace::kLength>& blank_trace() {
  static const std::array<char, trace::kLength> blank = [] {
    std::array<char, trace::kLength> bytes;
    bytes.fill(' ');
    fields::Record record(bytes.data(), bytes.size());
    // Zoned fields need digits, so these zeros go over the spaces; fields a call never sets, such
    // as unused counts, then still read as 0.
    for (const fields::Zoned zero :
         {trace::user_code, trace::start_date, trace::start_time, trace::end_date, trace::end_time,
          trace::audit_code, trace::reserved_code, trace::reserved_count, trace::inserts,
          trace::updates, trace::deletes}) {
      fields::write(record, zero, 0);
    }
    return bytes;
  }();
  return blank;
}

}  // namespace

Frame::Frame(void* common, UsageTrace& trace, std::string_view trace_name, const char* operation)
    : common_(common), trace_(trace), trace_name_(trace_name) {
  const fields::ConstRecord area(common, common::kLength);
  fields::Record record(trace_.record.data(), trace::kLength);
  const std::string_view op(operation, 5);

  // The record outlives the call, so it is blanked first; otherwise a count from the previous call
  // would remain.
  std::memcpy(record.data(), blank_trace().data(), trace::kLength);
  fields::copy(record, trace::audit_id, area, common::audit_id);
  fields::copy(record, trace::user_code, area, common::user_code);
  rt::current_date(record.data() + trace::start_date.offset);
  rt::current_time(record.data() + trace::start_time.offset);
  fields::copy(record, trace::audit_text, area, common::audit_text);
  fields::copy(record, trace::branch_code, area, common::branch_code);
  // For Get Next the name keeps the spaces of the blank record.
  if (op != access::get_next) fields::write(record, trace::trace_name, trace_name_);
  fields::copy(record, trace::audit_code, area, common::audit_code);
  // An operation of "00002" gives inserts 1 and leaves updates and deletes at 0.
  if (op == access::insert) fields::write(record, trace::inserts, 1);
  if (op == access::update) fields::write(record, trace::updates, 1);
  if (op == access::erase) fields::write(record, trace::deletes, 1);
  fields::copy(record, trace::run_mode, area, common::run_mode);
}

int Frame::exit(char* operation, char* status, char* key_number, char* open_mode) {
  char* record = trace_.record.data();
  rt::current_date(record + trace::end_date.offset);
  rt::current_time(record + trace::end_time.offset);
  trace_.keplr974(common_, record);

  // These writes replace the routine's own parameter fields, so it must be done with them before
  // exit; the counts are unaffected, having been taken at entry.
  std::memcpy(operation, access::insert.data(), access::insert.size());
  std::memcpy(key_number, access::primary_key.data(), 4);
  std::memcpy(open_mode, access::write_mode.data(), 3);
  const int return_code = trace_.tobra04(common_, operation, record, trace_.extension.data(),
                                         status, key_number, open_mode);
  // This comes last because stopping the run must not lose the trace.
  if (rt::is_main_program(trace_name_)) rt::stop_run(return_code);
  return return_code;
}

}  // namespace cambio::fx
