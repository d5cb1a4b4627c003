// The output of the exchange-position report: every printed line goes into the operator's
// text copy (unless the common area's text-copy-switch is "N") and into the host's print queue
// (the job, index and lines files found by the file-location lookup under "HUSKA01 ",
// "HUSKA02 " and "HUSKA03 "). The set-up runs once before the first line, the line writer for
// every line, the close-down once at the end; output failures are reported and never stop the
// run, and a step whose file is not open is skipped.
#ifndef CAMBIO_MODULE_REPORTS_REPORT_OUTPUT_HPP_
#define CAMBIO_MODULE_REPORTS_REPORT_OUTPUT_HPP_

#include <memory>
#include <string_view>

namespace cambio::fx {

class ReportOutput {
 public:
  ReportOutput();
  ~ReportOutput();
  ReportOutput(const ReportOutput&) = delete;
  ReportOutput& operator=(const ReportOutput&) = delete;

  void set_up(void* common);
  // control: "99" a new page, "01", "02", "03" advance one, two or three lines; image: the
  // 181-character line image.
  void write_line(void* common, std::string_view control, std::string_view image);
  void close_down(void* common);

  // Closes what is still open, reporting nothing (a cancel of the report).
  void release();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace cambio::fx

#endif  // CAMBIO_MODULE_REPORTS_REPORT_OUTPUT_HPP_
