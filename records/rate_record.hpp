// rate-record: the record the host passes to the posting routines with the operation's rate.
// Only the rate is read. Described here once for the posting routines and the counter program.
#ifndef CAMBIO_RECORDS_RATE_RECORD_HPP_
#define CAMBIO_RECORDS_RATE_RECORD_HPP_

#include "runtime/fields/fields.hpp"

namespace cambio::records::rate_record {

// Counting from 0, as the other offsets of the record's table.
inline constexpr fields::Packed exchange_rate{2, 15, 5};

}  // namespace cambio::records::rate_record

#endif  // CAMBIO_RECORDS_RATE_RECORD_HPP_
