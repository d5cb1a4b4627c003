// KEPLR31: shows a record-manager failure to the operator.
//
// One line goes to the error log (HOST\ERRORS.LOG below the data root) and one to stderr. The
// log line: date and time, user code, branch, routine name, operation and status, each with
// its name where it has one. The routine keeps no data between calls but the process's count of
// the failures it has shown (error_log.hpp), so its cancel is harmless. Nothing is read back by
// the caller.
#include "host/system/error_log.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "cambio/runtime.h"
#include "host/system/error_log_line.hpp"
#include "host/system/host_file.hpp"
#include "host/system/host_log.hpp"
#include "host/system/noted_problems.hpp"
#include "host/system/record_manager_names.hpp"
#include "runtime/fields/fields.hpp"

namespace {

// The common-area fields this routine reads besides the log line's prefix.
constexpr cambio::fields::Text kFatalReportFlag{2881, 1};
constexpr std::size_t kCommonPrefix = 2882;

std::int16_t binary16(const void* field) {
  std::int16_t value = 0;
  std::memcpy(&value, field, sizeof value);
  return value;
}

std::uint64_t g_failures_shown = 0;

}  // namespace

std::uint64_t cambio::host::record_manager_failures_shown() { return g_failures_shown; }

extern "C" CAMBIO_RT_API int KEPLR31(void* common, void* routine_name, void* operation,
                                     void* status) {
  const cambio::fields::ConstRecord area(common, kCommonPrefix);
  const std::string name = cambio::host::printable({static_cast<const char*>(routine_name), 8});
  const int op = binary16(operation);
  const int code = binary16(status);
  const bool fatal = cambio::fields::read(area, kFatalReportFlag) == "S";
  ++g_failures_shown;

  const std::string_view code_name = cambio::host::status_name(code);
  const std::string operation_text = fmt::format("{} ({})", op, cambio::host::operation_name(op));
  const std::string status_text =
      code_name.empty() ? fmt::format("{}", code) : fmt::format("{} ({})", code, code_name);
  const std::string line =
      fmt::format("{} routine={} operation={} status={}\n", cambio::host::error_log_prefix(common),
                  name, operation_text, status_text);
  const bool logged =
      cambio::host::append_to_host_log(cambio::host::kErrorLogPath, line, common, "KEPLR31");

  fmt::print(stderr, "cambio: {}: record manager operation {} failed with status {}{}\n", name,
             operation_text, status_text, fatal ? "; the run ends" : "");
  cambio::host::note_problem(cambio::host::ProblemKind::kFailure,
                             name.substr(0, name.find_last_not_of(' ') + 1),
                             fmt::format("record manager operation {} failed with status {}",
                                         operation_text, status_text));
  if (!logged) fmt::print(stderr, "cambio: the error log could not be written\n");
  return 0;
}
