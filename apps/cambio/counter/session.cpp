/*
 * Builds the common area that the module's routines and the record manager are handed.
 * session_settings() turns a branch and one of its counters into plain strings, and the Session
 * constructor writes those at their fixed places in a buffer of spaces. The area lives as long as
 * the Session, and common() gives out its address, so whatever a routine writes there is seen by
 * the next call.
 */
#include "apps/cambio/counter/session.hpp"

#include <fmt/format.h>

#include "apps/cambio/counter/branch_config.hpp"
#include "cambio/runtime.h"
#include "records/common_area.hpp"
#include "runtime/fields/copy.hpp"

namespace cambio::app {

namespace ca = records::common_area;

SessionSettings session_settings(const BranchConfig& branch, const CounterConfig& counter) {
  SessionSettings settings;
  settings.station = counter.station;
  settings.branch = branch.branch_code;
  settings.user_code = counter.user_code;
  // The station serves as audit id too; audit_code is not set here and keeps the default of
  // SessionSettings.
  settings.audit_id = counter.station;
  settings.institution_name = branch.institution_name;
  settings.institution_ruc = branch.institution_ruc;
  settings.local_currency_symbol = branch.local_symbol;
  settings.local_currency_name = branch.local_name;
  // The institution's name is padded to 44 characters so that the branch's name starts at offset
  // 44: a name of 21 characters is followed by 23 blanks. A longer name is not cut and pushes the
  // branch's name to the right.
  settings.posting_context = fmt::format("{:<44}{}", branch.institution_name, branch.branch_name);
  return settings;
}

Session::Session(const SessionSettings& settings) : area_(ca::kLength, ' ') {
  const fields::Record area(area_.data(), area_.size());
  char today[8];
  rt_date(today);
  fields::write(area, ca::station_id, settings.station);
  fields::write(area, ca::branch_code, settings.branch);
  // The buffer has no room for a terminator, so its length of 8 is given explicitly.
  fields::write(area, fields::as_text(ca::business_date), std::string_view(today, 8));
  fields::write(area, ca::run_mode, "1");
  fields::write(area, fields::as_text(ca::user_code), settings.user_code);
  fields::write(area, fields::as_text(ca::audit_code), settings.audit_code);
  fields::write(area, ca::audit_id, settings.audit_id);
  fields::write(area, ca::error_flag, "0");
  fields::write(area, ca::institution_name, settings.institution_name);
  fields::write(area, ca::institution_ruc, settings.institution_ruc);
  fields::write(area, ca::local_currency_symbol, settings.local_currency_symbol);
  // transaction_call() passes the address of these two fields to the record manager, which would
  // otherwise be given the spaces the area starts with.
  fields::write(area, ca::record_manager_arg_8, 0);
  fields::write(area, ca::record_manager_arg_9, 0);
  fields::write(area, ca::create_delegate_flag, "N");
  fields::write(area, ca::fatal_report_flag, "N");
  fields::write(area, ca::text_copy_switch, "N");
  fields::write(area, ca::text_drive, "C");
  fields::write(area, ca::local_currency_name, settings.local_currency_name);
  fields::write(area, ca::posting_context, settings.posting_context);
  // The page geometry of the host's printers: normal, wide and narrow forms.
  fields::write(area, fields::as_text(ca::page_length), "0066");
  fields::write(area, fields::as_text(ca::page_lines), "0060");
  fields::write(area, fields::as_text(ca::wide_page_length), "0066");
  fields::write(area, fields::as_text(ca::wide_page_lines), "0060");
  fields::write(area, fields::as_text(ca::narrow_page_length), "0044");
  fields::write(area, fields::as_text(ca::narrow_page_lines), "0040");
}

}  // namespace cambio::app
