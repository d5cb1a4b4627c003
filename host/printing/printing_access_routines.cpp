// KEPLA06, VANTA12 and VANTA73: the host access routines of the files the voucher routines read
// besides the printer assignments.
//
// (common area, operation of 5, record of 128, status of 7, key number of 4, open mode of 3),
// served as every host access routine is (files/access_routine.hpp): "00005" read, "00002"
// insert, "00003" update, "00001" close.
//   KEPLA06  the operators, keyed by user code (operator_record.hpp)
//   VANTA12  the branch notes, keyed by branch (branch_note_record.hpp)
//   VANTA73  the branch parameters of the vouchers, keyed by branch
//            (branch_parameters_record.hpp)
// The file stays open between calls until a Close or a cancel of the routine.
#include "cambio/runtime.h"
#include "host/files/access_routine.hpp"
#include "host/printing/branch_note_record.hpp"
#include "host/printing/branch_parameters_record.hpp"
#include "host/printing/operator_record.hpp"
#include "runtime/private_data.hpp"

namespace {

using cambio::host::AccessRoutine;
using cambio::host::AccessRoutineData;
using cambio::rt::PrivateData;

PrivateData<AccessRoutineData<cambio::host::operators::kFile>> g_kepla06{"KEPLA06"};
PrivateData<AccessRoutineData<cambio::host::branch_note::kFile>> g_vanta12{"VANTA12"};
PrivateData<AccessRoutineData<cambio::host::branch_parameters::kFile>> g_vanta73{"VANTA73"};

}  // namespace

extern "C" {

CAMBIO_RT_API int KEPLA06(void* common, void* operation, void* operator_record, void* status,
                          void* key_number, void* open_mode) {
  return cambio::host::serve_call(g_kepla06, common, operation, operator_record, status, key_number,
                                  open_mode);
}

CAMBIO_RT_API int VANTA12(void* common, void* operation, void* note_record, void* status,
                          void* key_number, void* open_mode) {
  return cambio::host::serve_call(g_vanta12, common, operation, note_record, status, key_number,
                                  open_mode);
}

CAMBIO_RT_API int VANTA73(void* common, void* operation, void* parameters_record, void* status,
                          void* key_number, void* open_mode) {
  return cambio::host::serve_call(g_vanta73, common, operation, parameters_record, status,
                                  key_number, open_mode);
}

}  // extern "C"
