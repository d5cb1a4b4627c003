// KEPLR999: the host's integration monitor, told where the posting stood when it ended.
//
// (routing-letter of 1, error-location of 8). An error-location of "INTEGRA1" means that the
// posting journal failed during this session (the posting routine reported it and went on,
// the records written without their journal entries): one line goes to the error log saying
// so, the first time only, so that an administrator checks the journal once rather than reads
// the same line after every operation. Any other error-location is no news: nothing is done.
// The module never cancels this routine; what it remembers is plain process state.
#include <string_view>

#include "cambio/runtime.h"
#include "host/system/error_log_line.hpp"

namespace {

constexpr std::string_view kJournalFailure = "INTEGRA1";

bool g_journal_failure_logged = false;

}  // namespace

extern "C" CAMBIO_RT_API int KEPLR999(void* /*routing_letter*/, void* error_location) {
  const std::string_view location(static_cast<const char*>(error_location), kJournalFailure.size());
  if (location != kJournalFailure || g_journal_failure_logged) return 0;
  g_journal_failure_logged = true;
  cambio::host::write_error_log_line(
      nullptr, "KEPLR999",
      "the posting journal failed in this session (error location INTEGRA1): records were "
      "posted without their journal entries; the record-manager failures are logged under "
      "INTEGRA1");
  return 0;
}
