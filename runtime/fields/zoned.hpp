// Zoned decimal: one ASCII digit '0'..'9' per byte, right-aligned and zero-filled. A signed field
// carries its sign in the last byte: a positive last digit d is '0' + d, a negative one is the
// byte 0x70 + d ('p'..'y'), so the three bytes "00r" hold -2.
//
// Reading never fails and never looks past the field. A byte counts by its low half-byte when
// that is 0..9 and as 0 otherwise (a space reads as 0, 'A' as 1, ':' as 0); in a signed field
// only a high half-byte of 7 in the last byte means negative; in an unsigned field the last
// byte's high half-byte is ignored. "-0" (last byte 0x70) reads as 0. Only the low-order 38
// digits of a longer field are read.
//
// Writing first brings the value to the field's decimals (truncating toward zero), then keeps the
// low-order digits that fit (12345 into three digits stores 345, -12345 into a signed field of
// three stores -345). An unsigned field stores the absolute value. A value whose stored digits
// are all zero is written unsigned, so a signed field never receives "-0".
#ifndef CAMBIO_RUNTIME_FIELDS_ZONED_HPP_
#define CAMBIO_RUNTIME_FIELDS_ZONED_HPP_

#include <cstdint>
#include <span>

#include "runtime/fields/decimal.hpp"
#include "runtime/fields/descriptors.hpp"
#include "runtime/fields/record.hpp"

namespace cambio::fields {
namespace zoned {

// The value of the bytes at `decimals` decimals (0..18).
Decimal decode(std::span<const char> bytes, bool is_signed, int decimals);
// Fills all of `bytes` with the value at `decimals` decimals (0..18).
void encode(std::span<char> bytes, bool is_signed, int decimals, Decimal value);
// True when every byte is a digit '0'..'9', except that the last byte of a signed field may also
// be a negative digit 0x70..0x79.
bool is_clean(std::span<const char> bytes, bool is_signed);

}  // namespace zoned

Decimal read(ConstRecord record, Zoned field);
Decimal read(ConstRecord record, SignedZoned field);
void write(Record record, Zoned field, Decimal value);
void write(Record record, SignedZoned field, Decimal value);
void write(Record record, Zoned field, std::int64_t value);
void write(Record record, SignedZoned field, std::int64_t value);

}  // namespace cambio::fields

#endif  // CAMBIO_RUNTIME_FIELDS_ZONED_HPP_
