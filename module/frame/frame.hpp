// The frame every entry point runs in.
//
//   int Zuvoa01::call(Args a) {
//     Frame frame(a.common, trace_, "ZUVOA01", a.operation);  // starts the usage trace
//     ... the routine's own work ...
//     return frame.exit(a.operation, a.status, a.key_number, a.open_mode);
//   }
//
// Start: every field of the usage trace is set from the common area, the start date and time
// are taken now, the end date and time are zeros, and the routine's operation as it stands at
// entry decides the trace name (20 spaces for Get Next "00006") and the insert, update and
// delete counts. Exit, in order: end date and time; Keplr974 (common area, trace); the routine's
// operation, key number and open mode set to "00002", "0000" and "000"; Tobra04 with the trace,
// the extension area and the status field; then the return of Tobra04's return code, or the
// end of the run with it when the routine is the run's main program.
#ifndef CAMBIO_MODULE_FRAME_FRAME_HPP_
#define CAMBIO_MODULE_FRAME_FRAME_HPP_

#include <string_view>

#include "module/frame/usage_trace.hpp"

namespace cambio::fx {

class Frame {
 public:
  // trace_name: the routine's name as it writes it in its trace ("zuvoa08"); it also names the
  // routine as the run's main program. operation: the routine's 5-digit operation field.
  Frame(void* common, UsageTrace& trace, std::string_view trace_name, const char* operation);

  int exit(char* operation, char* status, char* key_number, char* open_mode);

 private:
  void* common_;
  UsageTrace& trace_;
  std::string_view trace_name_;
};

}  // namespace cambio::fx

#endif  // CAMBIO_MODULE_FRAME_FRAME_HPP_
