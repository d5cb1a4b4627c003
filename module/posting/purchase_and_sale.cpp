// ZUVOR02 (purchase of foreign currency and its reversal) and ZUVOR03 (sale and its reversal):
// the posting engine with the differences of each.
#include "module/posting/purchase_and_sale.hpp"

#include "cambio/module.h"
#include "cambio/runtime.h"
#include "module/posting/posting_engine.hpp"
#include "runtime/private_data.hpp"

namespace cambio::fx {
namespace {

// Binding the kind as a template argument makes one type per posting, each constructible without
// arguments. A reference parameter needs an object with static storage, which the inline constexpr
// kinds are; a local PostingKind would not compile here.
template <const PostingKind& Kind>
struct Routine : PostingEngine {
  Routine() : PostingEngine(Kind) {}
};

// Purchase and sale each hold their own engine, so state kept by one posting does not show up in
// the other.
rt::PrivateData<Routine<kPurchasePosting>> g_zuvor02{"ZUVOR02"};
rt::PrivateData<Routine<kSalePosting>> g_zuvor03{"ZUVOR03"};

template <class Data>
int run(rt::PrivateData<Data>& routine, void* common, void* context, void* movement, void* currency,
        void* accounting_rate, void* account_file, void* amounts, void* rate) {
  // The initialisers are positional: their order must follow the members of PostingCall. Apart
  // from the common area and the context, neighbouring pointers all become char*, so two swapped
  // arguments would still compile. The struct lives only for this call, and the lambda borrows it
  // by reference.
  const PostingCall call{common,
                         static_cast<char*>(context),
                         static_cast<char*>(movement),
                         static_cast<char*>(currency),
                         static_cast<char*>(accounting_rate),
                         static_cast<char*>(account_file),
                         static_cast<char*>(amounts),
                         static_cast<char*>(rate)};
  return routine.run([&](PostingEngine& engine) { return engine.call(call); });
}

}  // namespace
}  // namespace cambio::fx

extern "C" {

// C linkage keeps the exported name unmangled. The parameter order is the same as that of ZUVOR03,
// since both go through run.
CAMBIO_RT_API int ZUVOR02(void* common, void* operation_context, void* exchange_movement,
                          void* currency_record, void* accounting_rate_record,
                          void* account_file_buffer, void* exchange_amounts, void* rate_record) {
  return cambio::fx::run(cambio::fx::g_zuvor02, common, operation_context, exchange_movement,
                         currency_record, accounting_rate_record, account_file_buffer,
                         exchange_amounts, rate_record);
}

CAMBIO_RT_API int ZUVOR03(void* common, void* operation_context, void* exchange_movement,
                          void* currency_record, void* accounting_rate_record,
                          void* account_file_buffer, void* exchange_amounts, void* rate_record) {
  return cambio::fx::run(cambio::fx::g_zuvor03, common, operation_context, exchange_movement,
                         currency_record, accounting_rate_record, account_file_buffer,
                         exchange_amounts, rate_record);
}

}  // extern "C"
