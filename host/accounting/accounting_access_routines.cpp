// GLIRA133 and GLIRA16: the host access routines of the accounting module's files.
//
// (common area, operation of 5, record, status of 7, key number of 4, open mode of 3), served as
// every host access routine is (files/access_routine.hpp): "00005" read, "00002" insert,
// "00003" update, "00001" close.
//   GLIRA133  the accounting configuration per branch (accounting_configuration_record.hpp);
//             the posting routines read their branch's record, then close the file
//   GLIRA16   the accounting exchange rates per branch and currency
//             (accounting_rate_record.hpp); the host's counter program reads the rate before the
//             posting call, and the posting routines only close the file
// The file stays open between calls until a Close or a cancel of the routine.
#include "cambio/runtime.h"
#include "host/accounting/accounting_configuration_record.hpp"
#include "host/accounting/accounting_rate_record.hpp"
#include "host/files/access_routine.hpp"
#include "runtime/private_data.hpp"

namespace {

using cambio::host::AccessRoutine;
using cambio::host::AccessRoutineData;
using cambio::rt::PrivateData;

PrivateData<AccessRoutineData<cambio::host::accounting_configuration::kFile>> g_glira133{
    "GLIRA133"};
PrivateData<AccessRoutineData<cambio::host::accounting_rate::kFile>> g_glira16{"GLIRA16"};

}  // namespace

extern "C" {

CAMBIO_RT_API int GLIRA133(void* common, void* operation, void* configuration_record, void* status,
                           void* key_number, void* open_mode) {
  return cambio::host::serve_call(g_glira133, common, operation, configuration_record, status, key_number, open_mode);
}

CAMBIO_RT_API int GLIRA16(void* common, void* operation, void* rate_record, void* status,
                          void* key_number, void* open_mode) {
  return cambio::host::serve_call(g_glira16, common, operation, rate_record, status, key_number, open_mode);
}

}  // extern "C"
