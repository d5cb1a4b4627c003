/*
 * Serves the operator's two looks at the print spool. Both functions ask the host's spool folder
 * code for a result that carries ok and a problem text, send that problem to stderr with code 1,
 * and otherwise print to stdout.
 */
#include "apps/cambio/printing/spool_command.hpp"

#include <fmt/format.h>

#include "host/printing/code_page.hpp"
#include "host/printing/spool_folder.hpp"
#include "host/printing/spool_name.hpp"
#include "host/system/error_log_line.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::app {

namespace sp = host::spool;

int list_spool() {
  const sp::SpoolListing listing = sp::list_spool_files();
  if (!listing.ok) {
    fmt::print(stderr, "cambio: the spool cannot be listed: {}\n",
               rt::terminal_text(listing.problem));
    return 1;
  }
  // The header has the same column widths as the rows below, 44 and 5, so the two line up.
  fmt::print("{:<44} {:>5}  {}\n", "file", "lines", "document");
  for (const sp::SpoolFile& file : listing.files) {
    fmt::print("{:<44} {:>5}  {}\n", host::printable(file.name), file.lines,
               host::printable(file.document_code));
  }
  fmt::print("{} spool {} in {}\n", listing.files.size(),
             listing.files.size() == 1 ? "file" : "files", sp::kFolder);
  return 0;
}

int show_spool(const std::string& file) {
  const sp::SpoolText text = sp::read_spool_file(file);
  if (!text.ok) {
    fmt::print(stderr, "cambio: {}\n", rt::terminal_text(text.problem));
    return 1;
  }
  // The conversion to UTF-8 happens here, line by line, after the read.
  for (const std::string& line : text.lines) fmt::print("{}\n", host::host_text_to_utf8(line));
  return 0;
}

}  // namespace cambio::app
