// Packed decimal: two digits per byte, high half-byte first, the last half-byte the sign. A field
// of n digits takes n / 2 + 1 bytes; an even digit count leaves a leading zero half-byte, so the
// value 1234 in four digits is the bytes 01 23 4C.
//
// Reading never fails and never looks past the field: a sign of 0xD or 0xB is negative, any
// other is positive; a digit half-byte above 9 counts as 0; the leading pad half-byte of an even
// digit count is ignored. Only the low-order 38 digits of a longer field are read.
//
// Writing first brings the value to the field's decimals (truncating toward zero), then keeps the
// low-order digits that fit. PackedSign::kSigned writes 0xC for positive and zero and 0xD for
// negative; a value whose stored digits are all zero gets 0xC. PackedSign::kUnsigned writes 0xF
// and stores the absolute value.
//
// The raw codecs take the digit count; bytes.size() must be digits / 2 + 1, anything else is a
// programming error that stops the program with a message on stderr.
#ifndef CAMBIO_RUNTIME_FIELDS_PACKED_HPP_
#define CAMBIO_RUNTIME_FIELDS_PACKED_HPP_

#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/fields/decimal.hpp"
#include "runtime/fields/descriptors.hpp"
#include "runtime/fields/record.hpp"

namespace cambio::fields {
namespace packed {

// The value of the bytes at `decimals` decimals (0..18).
Decimal decode(std::span<const char> bytes, std::size_t digits, int decimals);
// Fills all of `bytes` with the value at `decimals` decimals (0..18).
void encode(std::span<char> bytes, std::size_t digits, int decimals, PackedSign sign,
            Decimal value);
// True when every digit half-byte is 0..9, the sign half-byte is 0xA..0xF and, for an even
// digit count, the leading pad half-byte is 0.
bool is_clean(std::span<const char> bytes, std::size_t digits);
// The same, for a field whose bytes all hold digits (an odd digit count, 2 * size - 1).
bool is_clean(std::span<const char> bytes);

}  // namespace packed

Decimal read(ConstRecord record, Packed field);
void write(Record record, Packed field, Decimal value);
void write(Record record, Packed field, std::int64_t value);

}  // namespace cambio::fields

#endif  // CAMBIO_RUNTIME_FIELDS_PACKED_HPP_
