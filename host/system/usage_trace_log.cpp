// Keplr974 and Tobra04: the host's side of the usage trace.
//
// Tobra04 appends each usage trace record, as one line of its 328 bytes, to HOST\TRACE.DAT
// below the data root. Records are buffered and written in blocks: when kFlushEvery records are
// waiting, when Tobra04 is cancelled, when cambio_host_flush is called, and when the process
// ends. Tobra04 only reads its arguments: the status field in particular is left as it was
// found, since the module's callers read it afterwards. Keplr974 takes the trace at the end of
// every call; the reference host has nothing to keep from it beyond what Tobra04 writes.
#include <cstddef>
#include <string>

#include "cambio/runtime.h"
#include "host/system/host_file.hpp"
#include "host/system/host_log.hpp"
#include "records/usage_trace.hpp"
#include "runtime/cancel.hpp"

namespace {

constexpr std::size_t kTraceLength = cambio::records::usage_trace::kLength;
constexpr std::size_t kFlushEvery = 64;

class TraceBuffer {
 public:
  TraceBuffer() { cambio::rt::on_cancel("TOBRA04", &TraceBuffer::on_cancel, this); }
  ~TraceBuffer() {
    flush();
    cambio::rt::remove_on_cancel("TOBRA04", &TraceBuffer::on_cancel, this);
  }

  void add(const char* record) {
    pending_.append(record, kTraceLength);
    pending_ += '\n';
    if (++count_ >= kFlushEvery) flush();
  }

  bool flush() {
    if (pending_.empty()) return true;
    const bool written = cambio::host::append_to_host_log(cambio::host::kUsageTracePath, pending_,
                                                          nullptr, "TOBRA04", kTraceLength + 1);
    // A trace that cannot be written is dropped rather than grown without bound.
    pending_.clear();
    count_ = 0;
    return written;
  }

 private:
  static void on_cancel(void* self) { static_cast<TraceBuffer*>(self)->flush(); }

  std::string pending_;
  std::size_t count_ = 0;
};

TraceBuffer& trace_buffer() {
  static TraceBuffer buffer;
  return buffer;
}

}  // namespace

extern "C" {

CAMBIO_RT_API int KEPLR974(void* /*common*/, void* /*usage_trace*/) { return 0; }

CAMBIO_RT_API int TOBRA04(void* /*common*/, void* /*operation*/, void* usage_trace,
                          void* /*extension*/, void* /*status*/, void* /*key_number*/,
                          void* /*open_mode*/) {
  trace_buffer().add(static_cast<const char*>(usage_trace));
  return 0;
}

// Writes out the buffered trace; 0 when done.
CAMBIO_RT_API int cambio_host_flush(void) { return trace_buffer().flush() ? 0 : 1; }

}  // extern "C"
