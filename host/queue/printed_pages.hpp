// A job's lines laid out on its pages as the printer puts them: a line with the control "99"
// begins a new page and is its first line; "02" and "03" leave one and two empty lines before
// the line, "01" none. A line whose page number is not that of the page being laid out begins
// a page too, so a job whose first line is no "99" still has its pages. Any other control
// ("00", which overprints on a printer) prints its line on a line of its own.
#ifndef CAMBIO_HOST_QUEUE_PRINTED_PAGES_HPP_
#define CAMBIO_HOST_QUEUE_PRINTED_PAGES_HPP_

#include <span>
#include <string>
#include <vector>

#include "cambio/runtime.h"
#include "host/queue/line_record.hpp"

namespace cambio::host::queue {

struct PrintedPage {
  long number = 0;  // the lines' page number; one more than the last when theirs is bad
  std::vector<std::string> lines;  // the host's bytes, as decode_line gives them
};

CAMBIO_RT_API std::vector<PrintedPage> printed_pages(std::span<const Line> lines);

}  // namespace cambio::host::queue

#endif  // CAMBIO_HOST_QUEUE_PRINTED_PAGES_HPP_
