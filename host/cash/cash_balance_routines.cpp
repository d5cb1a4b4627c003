// VANTA02 and VANTA91: the host's routines of the teller's cash balances, VANTA02 over
// HOST\CASHBAL.DAT and VANTA91 over the balances of the "C" module, HOST\CASHBALC.DAT
// (cash_balance_record.hpp).
//
// (common area, operation of 5, cash-balance record of 94, work area of 256, status of 7, key
// number of 4, open mode of 3), served as every host access routine is (files/
// access_routine.hpp): "00005" reads the balance with the record's key (the record is filled
// and the status "0000000" when it is there; "0000004" with the record untouched when not),
// "00002" inserts, "00003" updates, "00001" closes. The work area is the caller's: it is never
// read or written. The file stays open between calls until a Close or a cancel of the routine.
//
// Several counters may post into one box at once, each reading a balance and writing it back:
// the read takes the balance's lock, held until the write (other counters' reads wait for it),
// and an insert that meets a balance another counter inserted since the read found none adds
// its amounts to that balance. So no amount is lost between counters.
#include "cambio/runtime.h"
#include "host/cash/cash_balance_record.hpp"
#include "host/files/access_routine.hpp"
#include "runtime/private_data.hpp"

namespace {

namespace cb = cambio::host::cash_balance;
namespace rcb = cambio::records::cash_balance;
using cambio::host::AccessRoutine;
using cambio::rt::PrivateData;

using cambio::host::ReadModifyWrite;
using cambio::host::ReadModifyWriteRoutineData;

// Counters sharing a box read and write back the same balance: the amounts of a balance that
// another counter inserted first are added to it.
void add_amounts(std::span<const char> addition, std::span<char> existing) {
  namespace f = cambio::fields;
  const f::ConstRecord from(addition.data(), addition.size());
  const f::Record into(existing.data(), existing.size());
  for (const f::Packed& amount : {rcb::first_amount, rcb::second_amount, rcb::third_amount,
                                  rcb::side_1_total, rcb::side_2_total}) {
    f::write(
        into, amount,
        f::read(f::ConstRecord(existing.data(), existing.size()), amount) + f::read(from, amount));
  }
}

constexpr ReadModifyWrite kAddAmounts{add_amounts};

PrivateData<ReadModifyWriteRoutineData<cb::kFile, kAddAmounts>> g_vanta02{"VANTA02"};
PrivateData<ReadModifyWriteRoutineData<cb::kModuleCFile, kAddAmounts>> g_vanta91{"VANTA91"};

template <class Data>
int serve(Data& data, void* common, void* operation, void* record, void* work_area, void* status,
          void* key_number, void* open_mode) {
  return data.run([&](AccessRoutine& routine) {
    routine.serve(common, static_cast<const char*>(operation), static_cast<char*>(record),
                  work_area, static_cast<char*>(status), static_cast<const char*>(key_number),
                  static_cast<const char*>(open_mode));
    return 0;
  });
}

}  // namespace

extern "C" {

CAMBIO_RT_API int VANTA02(void* common, void* operation, void* balance_record, void* work_area,
                          void* status, void* key_number, void* open_mode) {
  return serve(g_vanta02, common, operation, balance_record, work_area, status, key_number,
               open_mode);
}

CAMBIO_RT_API int VANTA91(void* common, void* operation, void* balance_record, void* work_area,
                          void* status, void* key_number, void* open_mode) {
  return serve(g_vanta91, common, operation, balance_record, work_area, status, key_number,
               open_mode);
}

}  // extern "C"
