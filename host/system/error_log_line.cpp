/*
 * Builds the error log's lines and appends them. write_error_log_line puts the prefix from
 * error_log_prefix before the routine and the message and hands the line to append_to_host_log; a
 * failure there goes to stderr. Text from the caller and from the common area passes through
 * printable first, so no newline inside it can split a line.
 */
#include "host/system/error_log_line.hpp"

#include <fmt/format.h>

#include "host/system/host_file.hpp"
#include "host/system/host_log.hpp"
#include "records/common_area.hpp"
#include "runtime/clock.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::host {
namespace {

namespace ca = records::common_area;

// The common area up to the last field of the prefix.
constexpr std::size_t kCommonPrefix = ca::user_code.offset + ca::user_code.width();

}  // namespace

std::string printable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F) c = '?';
  }
  return out;
}

std::string error_log_prefix(const void* common) {
  char date[8];
  char time[8];
  rt::current_date(date);
  rt::current_time(time);
  // Blanks of the fields' own widths, which stay when there is no common area.
  std::string user(ca::user_code.width(), ' ');
  std::string branch(ca::branch_code.length, ' ');
  if (common != nullptr) {
    const fields::ConstRecord area(common, kCommonPrefix);
    user = printable(fields::read(area, fields::as_text(ca::user_code)));
    branch = printable(fields::read(area, ca::branch_code));
  }
  // The lengths are given because the arrays hold 8 characters without a terminating NUL.
  return fmt::format("{} {} user={} branch={}", std::string_view(date, 8),
                     std::string_view(time, 8), user, branch);
}

bool write_error_log_line(const void* common, std::string_view routine, std::string_view text) {
  const std::string line = fmt::format("{} routine={:<8} {}\n", error_log_prefix(common),
                                       printable(routine), printable(text));
  // The append reads the settings, and a problem in them is logged through this function again.
  // report() in host_settings.cpp notes the problem before it writes, so the nested call finds it
  // told already.
  if (append_to_host_log(kErrorLogPath, line, common, routine)) return true;
  fmt::print(stderr, "cambio: the error log could not be written\n");
  return false;
}

}  // namespace cambio::host
