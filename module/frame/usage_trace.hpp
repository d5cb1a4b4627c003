// The part of every routine's private data that serves its usage trace (records/usage_trace.hpp):
// the record, the space-filled extension area that follows it, and the two host calls.
#ifndef CAMBIO_MODULE_FRAME_USAGE_TRACE_HPP_
#define CAMBIO_MODULE_FRAME_USAGE_TRACE_HPP_

#include <array>
#include <cstddef>

#include "module/frame/host_calls.hpp"
#include "records/usage_trace.hpp"
#include "runtime/fields/fields.hpp"

namespace cambio::fx {

namespace usage_trace = records::usage_trace;

// The part of every routine's private data that serves its usage trace.
struct UsageTrace {
  UsageTrace() {
    record.fill(' ');
    extension.fill(' ');
  }

  std::array<char, usage_trace::kLength> record;
  std::array<char, usage_trace::kExtensionLength> extension;
  Keplr974 keplr974;
  Tobra04 tobra04;
};

}  // namespace cambio::fx

#endif  // CAMBIO_MODULE_FRAME_USAGE_TRACE_HPP_
