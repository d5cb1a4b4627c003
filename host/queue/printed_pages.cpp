/*
 * Groups a job's decoded lines into pages in a single pass, adding each line to the page begun
 * last, so the lines must come in print order.
 */
#include "host/queue/printed_pages.hpp"

namespace cambio::host::queue {
namespace {

// The empty lines a control leaves before its line.
int skipped_lines(const std::string& control) {
  if (control == "02") return 1;
  if (control == "03") return 2;
  return 0;
}

}  // namespace

std::vector<PrintedPage> printed_pages(std::span<const Line> lines) {
  std::vector<PrintedPage> pages;
  for (const Line& line : lines) {
    // The test for no pages comes first because the last one calls back(), which needs a page to
    // be there.
    const bool new_page = pages.empty() || line.control == kNewPage ||
                          (line.page.has_value() && *line.page != pages.back().number);
    if (new_page) {
      const long next = pages.empty() ? 1 : pages.back().number + 1;
      // No empty lines are put above a line that begins a page, even when its control is "02" or
      // "03".
      pages.push_back({line.page.value_or(next), {}});
    } else {
      pages.back().lines.insert(pages.back().lines.end(),
                                static_cast<std::size_t>(skipped_lines(line.control)), "");
    }
    pages.back().lines.push_back(line.text);
  }
  return pages;
}

}  // namespace cambio::host::queue
