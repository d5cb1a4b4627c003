// Logs of the reference host that are kept to a size (HOST\ERRORS.LOG, HOST\TRACE.DAT): lines
// are appended, and when a line would take the log past its limit the log is first renamed to
// NAME.1 (NAME.1 to NAME.2, and so on up to the number kept; the oldest goes) and a new one is
// started.
//
// Several processes write one log. Every append takes an exclusive flock on the log itself and
// then makes sure the file it locked is still the one at the log's name (another process may
// have renamed it meanwhile, in which case it opens the new one); the size check, the renames
// and the write all happen under that lock. So no line is lost or torn when processes rotate at
// once, and a log never holds more than its limit unless it holds a single line longer than
// that.
#ifndef CAMBIO_HOST_SYSTEM_LOG_ROTATION_HPP_
#define CAMBIO_HOST_SYSTEM_LOG_ROTATION_HPP_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cambio::host {

struct LogBounds {
  std::uint64_t limit = std::uint64_t{10} << 20;  // bytes a log may hold
  int keep = 3;                                   // logs kept besides the current one
};

// Appends lines to the file at a file-system path, rotating it when a line would not fit. A
// line ends with '\n' (a last piece without one is a line too), or, when line_length is given,
// is that many bytes (the usage trace's records, whose fields may hold any byte). A block of
// lines is kept together in one write as far as it fits. False when the lines could not all be
// written; a log that cannot be rotated (a rename refused) is written on past its limit and
// stderr says why.
bool append_to_bounded_log(const std::string& path, std::string_view lines, const LogBounds& bounds,
                           std::size_t line_length = 0);

}  // namespace cambio::host

#endif  // CAMBIO_HOST_SYSTEM_LOG_ROTATION_HPP_
