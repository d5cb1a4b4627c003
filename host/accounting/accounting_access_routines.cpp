// GLIRA133, GLIRA16 and GLIRA15: the host access routines of the accounting module's files.
//
// (common area, operation of 5, record, status of 7, key number of 4, open mode of 3), served as
// every host access routine is (files/access_routine.hpp): "00005" read, "00002" insert,
// "00003" update, "00001" close.
//   GLIRA133  the accounting configuration per branch (accounting_configuration_record.hpp);
//             the posting routines read their branch's record, then close the file
//   GLIRA16   the accounting exchange rates per branch and currency
//             (accounting_rate_record.hpp); the host's counter program reads the rate before the
//             posting call, and the posting routines only close the file
//   GLIRA15   the currency table per branch and currency (currency_record.hpp), whose names
//             the position report prints. It takes the caller's work area of 80 after the
//             record, (common area, operation, record of 64, work area, status, key number,
//             open mode), and never reads or writes it. It serves "00005", "00002" and "00001";
//             "00003" answers "0000001": names are given when a currency is added.
// The file stays open between calls until a Close or a cancel of the routine.
#include "cambio/runtime.h"
#include "host/accounting/accounting_configuration_record.hpp"
#include "host/accounting/accounting_rate_record.hpp"
#include "host/accounting/currency_record.hpp"
#include "host/files/access_routine.hpp"
#include "runtime/private_data.hpp"

namespace {

using cambio::host::AccessRoutine;
using cambio::host::AccessRoutineData;
using cambio::rt::PrivateData;

PrivateData<AccessRoutineData<cambio::host::accounting_configuration::kFile>> g_glira133{
    "GLIRA133"};
PrivateData<AccessRoutineData<cambio::host::accounting_rate::kFile>> g_glira16{"GLIRA16"};
PrivateData<AccessRoutineData<cambio::host::currency::kFile,
                              cambio::host::kServesRead | cambio::host::kServesInsert>>
    g_glira15{"GLIRA15"};

}  // namespace

extern "C" {

CAMBIO_RT_API int GLIRA133(void* common, void* operation, void* configuration_record, void* status,
                           void* key_number, void* open_mode) {
  return cambio::host::serve_call(g_glira133, common, operation, configuration_record, status,
                                  key_number, open_mode);
}

CAMBIO_RT_API int GLIRA16(void* common, void* operation, void* rate_record, void* status,
                          void* key_number, void* open_mode) {
  return cambio::host::serve_call(g_glira16, common, operation, rate_record, status, key_number,
                                  open_mode);
}

CAMBIO_RT_API int GLIRA15(void* common, void* operation, void* currency_record, void* work_area,
                          void* status, void* key_number, void* open_mode) {
  return g_glira15.run([&](AccessRoutine& routine) {
    routine.serve(common, static_cast<const char*>(operation), static_cast<char*>(currency_record),
                  work_area, static_cast<char*>(status), static_cast<const char*>(key_number),
                  static_cast<const char*>(open_mode));
    return 0;
  });
}

}  // extern "C"
