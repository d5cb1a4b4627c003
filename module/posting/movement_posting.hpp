// ZUVOR04, the movement posting: one recorded operation becomes two movements in the movement
// file of the host module that owns it (leg 1 in the foreign currency, leg 2 in local currency),
// and, when the operation moves the teller's cash, the teller's cash balance per currency and
// day is brought up to date. Every movement and balance written is journaled (posting_journal).
//
// (common area, operation-context, exchange-movement, currency-record, exchange-amounts). The
// only parameter field it changes is routing-letter ("V" when it arrives blank). The routing
// letter names the movement routine; a letter outside the routing table names none, and then
// no movement, balance or journal entry is written for the legs while the close-down still
// runs. A step the host does not take is a failed posting (failed_posting_step.hpp): error-flag
// becomes "1" and KEPLR31 shows it under the refusing routine's name ("VANTA04 ", "VANTA02 "...),
// with the operation asked and the status answered. A movement the host refuses ends the
// posting (no further legs or balances); so does a balance write it refuses; a balance read that
// answers neither found nor not found leaves that balance alone and the posting goes on. The
// close-down always runs: balance routine and movement routine closed, the journal closed when
// this call opened it. Callers cancel the routine after every call.
#ifndef CAMBIO_MODULE_POSTING_MOVEMENT_POSTING_HPP_
#define CAMBIO_MODULE_POSTING_MOVEMENT_POSTING_HPP_

#include <optional>
#include <string_view>

extern "C" int ZUVOR04(void* common, void* operation_context, void* exchange_movement,
                       void* currency_record, void* exchange_amounts);

namespace cambio::fx {

// The movement routine a routing letter names ("V" for a blank), or nothing.
std::optional<std::string_view> movement_routine(char routing_letter);

}  // namespace cambio::fx

#endif  // CAMBIO_MODULE_POSTING_MOVEMENT_POSTING_HPP_
