// Vanta87: the print journal (print_journal_record.hpp).
//
// (common area, operation of 5, print-journal record of 567, status of 7, key number of 4, open
// mode of 3), served as every host access routine is (files/access_routine.hpp): "00002"
// inserts the line, "00005" reads the first line of a voucher key, "00001" closes; "00003"
// answers "0000001", as the journal's records are never changed. The file stays open between
// calls until a Close or a cancel of the routine.
#include "cambio/runtime.h"
#include "host/files/access_routine.hpp"
#include "host/printing/print_journal_record.hpp"
#include "runtime/private_data.hpp"

namespace {

using cambio::host::AccessRoutine;

cambio::rt::PrivateData<cambio::host::AccessRoutineData<
    cambio::host::print_journal::kFile, cambio::host::kServesRead | cambio::host::kServesInsert>>
    g_vanta87{"VANTA87"};

}  // namespace

extern "C" CAMBIO_RT_API int VANTA87(void* common, void* operation, void* journal_record,
                                     void* status, void* key_number, void* open_mode) {
  return g_vanta87.run([&](AccessRoutine& routine) {
    routine.serve(common, static_cast<const char*>(operation), static_cast<char*>(journal_record),
                  static_cast<char*>(status), static_cast<const char*>(key_number),
                  static_cast<const char*>(open_mode));
    return 0;
  });
}
