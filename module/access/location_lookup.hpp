// The file-location lookup: where a routine's file lives, from the host's file-location table.
//
// Used by every access module, the transfer-file merge and the report (under the print-queue
// names "HUSKA01 ", "HUSKA02 ", "HUSKA03 "). The caller's operation, key number and open mode
// are kept in the common area for the time of the lookup and put back at its end. The entry is
// read through KEPLA02 under the routine name: "0000084" (locked) is read again, after a short
// pause that grows while it lasts; "0000004" (no entry) takes the default location from
// KEPLR01; any other failure is reported under "KEPLA02 " and ends the run. A found entry is
// completed by Keplr995 and gives the file location, record length and page size, and a
// record-manager status of 0 -- unless run-mode is "1" and its first location is blank.
#ifndef CAMBIO_MODULE_ACCESS_LOCATION_LOOKUP_HPP_
#define CAMBIO_MODULE_ACCESS_LOCATION_LOOKUP_HPP_

#include <array>

#include "module/frame/host_calls.hpp"
#include "module/frame/library_load.hpp"
#include "module/frame/record_manager_call.hpp"
#include "records/file_location.hpp"

namespace cambio::fx {

// The fields of the owner's private data that the lookup reads and fills.
struct LocationFields {
  char* routine_name;   // 8
  char* file_location;  // 44
  Binary16Field* record_length;
  Binary16Field* page_size;
  Binary16Field* record_manager_status;
  char* existence_result;  // 2
};

// The caller's parameters that the lookup borrows: operation (5), status (7), key number (4),
// open mode (3).
struct CallerFields {
  char* operation;
  char* status;
  char* key_number;
  char* open_mode;
};

class LocationLookup {
 public:
  LocationLookup() {
    location_record_.fill(' ');
    lookup_key_.fill(' ');
  }

  void run(void* common, const LocationFields& owner, const CallerFields& caller);

 private:
  void default_location(void* common, const LocationFields& owner);

  LibraryLoad load_;
  RtToupper upcase_;
  Kepla02 kepla02_;
  Keplr31 keplr31_;
  Keplr995 keplr995_;
  Keplr01 keplr01_;
  std::array<char, records::file_location::kLength> location_record_;
  std::array<char, 10> lookup_key_;
};

// Waits before the next attempt of a retry that has no limit: nothing at first, then a pause
// that doubles up to a few milliseconds, so a lock held elsewhere does not keep a core busy.
class RetryPause {
 public:
  void operator()();
  void reset() { attempts_ = 0; }

 private:
  int attempts_ = 0;
};

}  // namespace cambio::fx

#endif  // CAMBIO_MODULE_ACCESS_LOCATION_LOOKUP_HPP_
