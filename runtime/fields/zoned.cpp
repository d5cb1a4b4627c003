/*
 * Converts between digit bytes and Decimal by way of a 128-bit count of units, taking one decimal
 * digit per byte. The read and write overloads only fetch the field's bytes from the record and
 * pass on whether its type is signed; decode and encode do the work. Integer writes become a
 * Decimal first, so they get the same scaling and cutting.
 */
#include "runtime/fields/zoned.hpp"

namespace cambio::fields {
namespace {

constexpr unsigned kNegativeZone = 0x7;

unsigned byte_at(std::span<const char> bytes, std::size_t index) {
  return static_cast<unsigned char>(bytes[index]);
}

bool is_digit(unsigned byte) { return byte >= '0' && byte <= '9'; }

}  // namespace

namespace zoned {

Decimal decode(std::span<const char> bytes, bool is_signed, int decimals) {
  const std::size_t size = bytes.size();
  const auto digits = static_cast<std::size_t>(Decimal::kMaxDigits);
  Int128 units = 0;
  // A field of 40 bytes starts at index 2, which leaves 38 digits and keeps units below 10^38,
  // within 128 bits.
  for (std::size_t i = size > digits ? size - digits : 0; i < size; ++i) {
    const unsigned low = byte_at(bytes, i) & 0x0FU;
    units = units * 10 + (low <= 9 ? low : 0U);
  }
  const bool negative = is_signed && size > 0 && (byte_at(bytes, size - 1) >> 4) == kNegativeZone;
  return Decimal::from_units(negative ? -units : units, decimals);
}

void encode(std::span<char> bytes, bool is_signed, int decimals, Decimal value) {
  const Decimal stored = value.rescaled(decimals);
  const Int128 units = stored.units();
  Int128 rest = units < 0 ? -units : units;
  bool any_digit = false;
  // Fills from the right: 12345 into three bytes stores 5, 4, 3 and drops the 12 left in rest.
  // Once rest is 0, the bytes further left become '0'.
  for (std::size_t i = bytes.size(); i-- > 0;) {
    const auto digit = static_cast<int>(rest % 10);
    rest /= 10;
    any_digit = any_digit || digit != 0;
    bytes[i] = static_cast<char>('0' + digit);
  }
  // any_digit follows the stored digits, not the value: -1000 into three bytes stores 000 and gets
  // no sign. It also proves there is at least one byte, which back() needs.
  if (is_signed && units < 0 && any_digit) {
    char& last = bytes.back();
    last = static_cast<char>((kNegativeZone << 4) | (static_cast<unsigned char>(last) & 0x0FU));
  }
}

bool is_clean(std::span<const char> bytes, bool is_signed) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned byte = byte_at(bytes, i);
    if (is_digit(byte)) continue;
    const bool last = i + 1 == bytes.size();
    if (last && is_signed && (byte >> 4) == kNegativeZone && (byte & 0x0FU) <= 9) continue;
    return false;
  }
  return true;
}

}  // namespace zoned

Decimal read(ConstRecord record, Zoned field) {
  return zoned::decode(record.field(field.offset, field.width()), false, field.decimals);
}

Decimal read(ConstRecord record, SignedZoned field) {
  return zoned::decode(record.field(field.offset, field.width()), true, field.decimals);
}

void write(Record record, Zoned field, Decimal value) {
  zoned::encode(record.field(field.offset, field.width()), false, field.decimals, value);
}

void write(Record record, SignedZoned field, Decimal value) {
  zoned::encode(record.field(field.offset, field.width()), true, field.decimals, value);
}

void write(Record record, Zoned field, std::int64_t value) {
  write(record, field, Decimal::from_int(value));
}

void write(Record record, SignedZoned field, std::int64_t value) {
  write(record, field, Decimal::from_int(value));
}

}  // namespace cambio::fields
