// A lines file of the print queue: one per job, beside the job file and named after the job --
// the 8-digit job number, a point and the run mode (00000123.1 for job 123 of run mode 1) --
// its host path in the job record. One record per printed line, in the order printed:
//
// Its records are records/print_queue.hpp (line_record).
//
// Key 0, with duplicates and modifiable: positions 1 to 12, so the lines come in page and line
// order. The record length is the one of the file-location entry HUSKA02 (318 by default).
#ifndef CAMBIO_HOST_QUEUE_LINE_RECORD_HPP_
#define CAMBIO_HOST_QUEUE_LINE_RECORD_HPP_

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/files/host_file_layout.hpp"
#include "records/print_queue.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::host::queue {

inline constexpr std::size_t kLineLength = 318;

inline constexpr KeySegment kLineKey[] = {{1, 12, 3}};

inline constexpr std::string_view kNewPage = "99";

struct Line {
  std::optional<long> page;  // empty when the field is not six digits
  std::string control;       // "99", "01", "02", "03", or what the record holds
  std::string text;          // the 300 bytes of the host, trailing spaces dropped
};

// record: at least kLineLength bytes.
Line decode_line(std::span<const char> record);

}  // namespace cambio::host::queue

#endif  // CAMBIO_HOST_QUEUE_LINE_RECORD_HPP_
