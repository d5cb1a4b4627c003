// Call sites of the host services every part of the module shares, each with its argument list.
// Every argument is the address of the caller's storage; zoned and binary fields are as the
// codecs in runtime/fields define them. One object is one call site with its own cache cell;
// routines keep theirs in private data.
#ifndef CAMBIO_MODULE_FRAME_HOST_CALLS_HPP_
#define CAMBIO_MODULE_FRAME_HOST_CALLS_HPP_

#include <cstdint>

#include "runtime/call_site.hpp"
#include "runtime/cancel.hpp"
#include "runtime/routine.hpp"

namespace cambio::fx {

// KEPLR31 (common area, routine name of 8, operation as 16-bit binary, status as 16-bit
// binary): shows a record-manager failure to the operator; nothing is read back. The caller
// cancels it right after the call.
class Keplr31 : public rt::Routine<void*, char*, char*, char*> {
 public:
  Keplr31() : Routine("KEPLR31") {}
  static void cancel() { rt::cancel("KEPLR31"); }
};

// Keplr974 (common area, usage trace record): takes the trace at the end of every call.
class Keplr974 : public rt::Routine<void*, char*> {
 public:
  Keplr974() : Routine("Keplr974") {}
};

// Tobra04 (common area, operation "00002", usage trace record, trace extension area, status of
// 7 zoned digits, key number "0000", open mode "000"): records the trace and leaves the status
// as it found it.
class Tobra04 : public rt::Routine<void*, char*, char*, char*, char*, char*, char*> {
 public:
  Tobra04() : Routine("Tobra04") {}
};

// KEPLA02 (common area, operation "00005", file-location record, status of 7 zoned digits,
// key number "0000", open mode "00r"): reads the file-location entry keyed by the routine name
// at the start of the record. Status "0000000" found, "0000004" no entry, "0000084" locked.
class Kepla02 : public rt::Routine<void*, char*, char*, char*, char*, char*> {
 public:
  Kepla02() : Routine("KEPLA02") {}
};

// Keplr995 (common area, routine name, first location of 44, second location of 44): completes
// both locations of a found entry in place. The caller cancels it after each call, by the name
// it writes in lower case.
class Keplr995 : public rt::Routine<void*, char*, char*, char*> {
 public:
  Keplr995() : Routine("Keplr995") {}
  static void cancel() { rt::cancel("keplr995"); }
};

// KEPLR01 (common area, routine name, location of 44, record length as 16-bit binary, page size
// as 16-bit binary, result of 2): the default location of a routine without a table entry.
class Keplr01 : public rt::Routine<void*, char*, char*, char*, char*, char*> {
 public:
  Keplr01() : Routine("KEPLR01") {}
};

// EXIST (file path of 44, result of 2): "00" when the file exists.
class Exist : public rt::Routine<char*, char*> {
 public:
  Exist() : Routine("EXIST") {}
};

// RT_TOUPPER (field, length), through the common area: the length goes into upcase-length,
// which is the length argument, and the returned byte into upcase-result.
class RtToupper {
 public:
  int operator()(void* common, char* field, std::int16_t length);

 private:
  rt::CallSite site_{"RT_TOUPPER"};
};

}  // namespace cambio::fx

#endif  // CAMBIO_MODULE_FRAME_HOST_CALLS_HPP_
