// KEPLA54, KEPLA118, Kepla148 and Kepla149: the printer assignments, one behaviour over each
// routine's own file (printer_assignment_record.hpp).
//
// (common area, operation of 5, assignment record of 151, work area of 80, status of 7, key
// number of 4, open mode of 3), served as every host access routine is (files/
// access_routine.hpp): "00005" reads the assignment whose key the record holds (the record is
// filled and the status "0000000" when it is there; "0000004" with the record untouched when
// not), "00002" inserts, "00003" updates, "00001" closes. The work area is the caller's: it is
// never read or written. The file stays open between calls until a Close or a cancel of the
// routine.
#include <cstddef>
#include <iterator>

#include "cambio/runtime.h"
#include "host/files/access_routine.hpp"
#include "host/printing/printer_assignment_record.hpp"
#include "runtime/private_data.hpp"

namespace {

namespace pa = cambio::host::printer_assignment;

template <std::size_t kIndex>
struct PrinterFileData : cambio::host::AccessRoutine {
  PrinterFileData() : cambio::host::AccessRoutine(pa::kFiles[kIndex]) {}
};

template <std::size_t kIndex>
int serve(void* common, void* operation, void* record, void* work_area, void* status,
          void* key_number, void* open_mode) {
  static cambio::rt::PrivateData<PrinterFileData<kIndex>> data{pa::kFiles[kIndex].routine};
  return data.run([&](cambio::host::AccessRoutine& routine) {
    routine.serve(common, static_cast<const char*>(operation), static_cast<char*>(record),
                  work_area, static_cast<char*>(status), static_cast<const char*>(key_number),
                  static_cast<const char*>(open_mode));
    return 0;
  });
}

}  // namespace

// One exported routine per entry of kFiles, by its index there.
#define CAMBIO_PRINTER_ROUTINE(NAME, INDEX)                                                       \
  extern "C" CAMBIO_RT_API int NAME(void* common, void* operation, void* record, void* work_area, \
                                    void* status, void* key_number, void* open_mode) {            \
    static_assert(pa::kFiles[INDEX].routine == #NAME);                                            \
    return serve<INDEX>(common, operation, record, work_area, status, key_number, open_mode);     \
  }

CAMBIO_PRINTER_ROUTINE(KEPLA54, 0)
CAMBIO_PRINTER_ROUTINE(KEPLA118, 1)
CAMBIO_PRINTER_ROUTINE(KEPLA148, 2)
CAMBIO_PRINTER_ROUTINE(KEPLA149, 3)

static_assert(std::size(pa::kFiles) == 4, "one exported routine per printer-assignment file");
