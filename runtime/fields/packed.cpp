/*
 * Converts packed-decimal bytes to a Decimal and back. read and write cut the field out of the
 * record and pass it to decode and encode, which take the last half-byte as the sign and count
 * digits leftwards from it. Decoding accepts bad half-bytes, while is_clean is the strict test. A
 * span whose size does not match the digit count stops the program.
 */
#include "runtime/fields/packed.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace cambio::fields {
namespace {

constexpr unsigned kPositive = 0xC;
constexpr unsigned kNegative = 0xD;
// Accepted as negative when decoding, but encode writes only 0xC, 0xD or 0xF.
constexpr unsigned kAlternateNegative = 0xB;
constexpr unsigned kUnsignedSign = 0xF;
constexpr unsigned kLowestSign = 0xA;

void check_width(std::size_t size, std::size_t digits) {
  if (size != packed_width(digits)) {
    std::fprintf(stderr, "cambio::fields::packed: %zu digits need %zu bytes, the field has %zu\n",
                 digits, packed_width(digits), size);
    std::abort();
  }
}

// Half-bytes are numbered from the left: byte i holds half-bytes 2i (high) and 2i + 1 (low).
unsigned nibble_at(std::span<const char> bytes, std::size_t index) {
  const auto byte = static_cast<unsigned char>(bytes[index / 2]);
  return index % 2 == 0 ? (byte >> 4) & 0x0FU : byte & 0x0FU;
}

// Replaces one half-byte and keeps its neighbour; value must be 0..15 or it would spill into the
// other half.
void set_nibble(std::span<char> bytes, std::size_t index, unsigned value) {
  const auto byte = static_cast<unsigned char>(bytes[index / 2]);
  const unsigned updated = index % 2 == 0 ? (byte & 0x0FU) | (value << 4) : (byte & 0xF0U) | value;
  bytes[index / 2] = static_cast<char>(updated);
}

}  // namespace

namespace packed {

Decimal decode(std::span<const char> bytes, std::size_t digits, int decimals) {
  check_width(bytes.size(), digits);
  const std::size_t sign_index = bytes.size() * 2 - 1;
  // Past 38 digits only the rightmost 38 are read, which keeps units within Int128.
  const std::size_t kept = std::min(digits, static_cast<std::size_t>(Decimal::kMaxDigits));
  Int128 units = 0;
  for (std::size_t i = sign_index - kept; i < sign_index; ++i) {
    const unsigned digit = nibble_at(bytes, i);
    // A bad half-byte counts as 0 but keeps its place, so 1, 0xA, 3 reads as 103.
    units = units * 10 + (digit <= 9 ? digit : 0U);
  }
  const unsigned sign = nibble_at(bytes, sign_index);
  const bool negative = sign == kNegative || sign == kAlternateNegative;
  return Decimal::from_units(negative ? -units : units, decimals);
}

void encode(std::span<char> bytes, std::size_t digits, int decimals, PackedSign sign,
            Decimal value) {
  check_width(bytes.size(), digits);
  const Decimal stored = value.rescaled(decimals);
  const Int128 units = stored.units();
  Int128 rest = units < 0 ? -units : units;
  // With an even digit count the loop below never reaches the first half-byte, so this fill is
  // what makes it zero.
  std::fill(bytes.begin(), bytes.end(), '\0');
  const std::size_t sign_index = bytes.size() * 2 - 1;
  bool any_digit = false;
  // Runs from the digit beside the sign leftwards. High-order digits that do not fit are dropped:
  // 12345 in a three-digit field stores 345.
  for (std::size_t i = sign_index; i-- > sign_index - digits;) {
    const auto digit = static_cast<unsigned>(rest % 10);
    rest /= 10;
    any_digit = any_digit || digit != 0;
    set_nibble(bytes, i, digit);
  }
  unsigned sign_nibble = kUnsignedSign;
  // The sign follows the digits actually stored: -1000 in three digits leaves 000 and gets 0xC, so
  // no negative zero is written.
  if (sign == PackedSign::kSigned) sign_nibble = units < 0 && any_digit ? kNegative : kPositive;
  set_nibble(bytes, sign_index, sign_nibble);
}

bool is_clean(std::span<const char> bytes, std::size_t digits) {
  check_width(bytes.size(), digits);
  const std::size_t sign_index = bytes.size() * 2 - 1;
  const std::size_t first_digit = sign_index - digits;
  if (first_digit == 1 && nibble_at(bytes, 0) != 0) return false;
  for (std::size_t i = first_digit; i < sign_index; ++i) {
    if (nibble_at(bytes, i) > 9) return false;
  }
  return nibble_at(bytes, sign_index) >= kLowestSign;
}

bool is_clean(std::span<const char> bytes) {
  // An empty span would make the digit count below wrap around.
  if (bytes.empty()) return false;
  // Without a digit count every half-byte but the last is taken as a digit, so 3 bytes are tested
  // as 5 digits.
  return is_clean(bytes, bytes.size() * 2 - 1);
}

}  // namespace packed

Decimal read(ConstRecord record, Packed field) {
  return packed::decode(record.field(field.offset, field.width()), field.digits, field.decimals);
}

void write(Record record, Packed field, Decimal value) {
  packed::encode(record.field(field.offset, field.width()), field.digits, field.decimals,
                 field.sign, value);
}

void write(Record record, Packed field, std::int64_t value) {
  // The integer has scale 0 and is rescaled to the field: 5 written with two decimals stores the
  // digits 500.
  write(record, field, Decimal::from_int(value));
}

}  // namespace cambio::fields
