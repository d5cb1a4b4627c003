/*
 * Prints a stored voucher again and shows the operator what was printed. The work lies in
 * host::reprint_voucher; the command turns its outcome into an exit code, names the spool file and
 * writes the lines in UTF-8, with a refusal's reason on stderr.
 */
#include "apps/cambio/reprint_command.hpp"

#include <fmt/format.h>

#include "host/printing/code_page.hpp"
#include "host/printing/reprint.hpp"

namespace cambio::app {

int reprint(const std::string& branch, const std::string& business_date,
            const std::string& transaction, bool narrow) {
  const host::Reprint reprint =
      host::reprint_voucher(nullptr, branch, business_date, transaction, narrow);
  if (reprint.outcome != host::ReprintOutcome::kDone) {
    fmt::print(stderr, "cambio: no reprint: {}\n", reprint.problem);
    return 1;
  }
  fmt::print("reprinted to {}, {} {}\n", reprint.spool_path, reprint.lines.size(),
             reprint.lines.size() == 1 ? "line" : "lines");
  for (const std::string& line : reprint.lines) fmt::print("{}\n", host::host_text_to_utf8(line));
  return 0;
}

}  // namespace cambio::app
