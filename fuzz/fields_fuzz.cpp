// Fuzzes the field codecs of runtime/fields: zoned, signed zoned, packed, binary, text and raw
// bytes read arbitrary bytes of arbitrary widths inside a record and write values back, and
// Decimal parses, prints, rescales and computes on arbitrary values.
//
// Input: items, each one byte of kind, one byte of shape (width, decimals, sign) and the bytes
// the kind reads. Checked, beside the sanitizers (reading never looks past its field, writing
// never touches a byte outside it), are the round trips the codecs promise:
//   - a value written and read back is the value brought to the field's decimals, truncated,
//     with the low-order digits that fit (the absolute value in an unsigned field);
//   - clean bytes decode and encode back to themselves (but a signed zoned "-0" and a packed sign
//     other than the one the encoder writes);
//   - whatever a codec writes is clean;
//   - binary bytes read and written back are the same bytes; text and bytes are padded and cut;
//   - Decimal: to_string parses back to the same value and scale, + and * commute, <=> is
//     antisymmetric, rescaling up and back down is the identity when it does not saturate.
#include <algorithm>
#include <compare>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "fuzz/fail.hpp"
#include "fuzz/input_reader.hpp"
#include "runtime/fields/fields.hpp"

namespace {

namespace fields = cambio::fields;
using cambio::fuzz::fail;
using cambio::fuzz::InputReader;
using fields::Decimal;
using fields::Int128;

constexpr std::size_t kGuard = 8;  // bytes around the field that writing must leave alone
constexpr char kGuardByte = '\x5A';
constexpr int kMaxItems = 32;

// A record holding one field of `width` bytes at offset kGuard, guard bytes around it.
class Area {
 public:
  Area(std::size_t width, std::string_view bytes) : bytes_(width + 2 * kGuard, kGuardByte) {
    bytes_.replace(kGuard, width,
                   std::string(bytes.substr(0, width)) +
                       std::string(width - std::min(width, bytes.size()), '0'));
    width_ = width;
  }
  fields::Record record() { return fields::Record(bytes_.data(), bytes_.size()); }
  std::string field() const { return bytes_.substr(kGuard, width_); }
  std::span<const char> span() const { return {bytes_.data() + kGuard, width_}; }
  std::span<char> span() { return {bytes_.data() + kGuard, width_}; }
  void check_guards(const char* what) const {
    for (std::size_t i = 0; i < kGuard; ++i) {
      if (bytes_[i] != kGuardByte || bytes_[kGuard + width_ + i] != kGuardByte) {
        fail("%s wrote outside its field", what);
      }
    }
  }

 private:
  std::string bytes_;
  std::size_t width_ = 0;
};

Int128 pow10(int exponent) {
  Int128 power = 1;
  for (int i = 0; i < exponent; ++i) power *= 10;
  return power;
}

Int128 read_int128(InputReader& in) {
  unsigned __int128 bits = 0;
  for (int i = 0; i < 16; ++i) bits = (bits << 8) | in.byte();
  return static_cast<Int128>(bits);
}

// An arbitrary Decimal; from_units saturates what lies past 38 digits.
Decimal read_decimal(InputReader& in) {
  const int scale = in.byte() % (Decimal::kMaxScale + 1);
  Int128 units = read_int128(in);
  // Small values as often as huge ones.
  const int digits = in.byte() % 40;
  if (digits < 39) units %= pow10(digits);
  return Decimal::from_units(units, scale);
}

// What a numeric field of `digits` digits at `decimals` holds after `value` is written.
Decimal stored_value(Decimal value, std::size_t digits, int decimals, bool keeps_sign) {
  Int128 units = value.rescaled(decimals).units();
  if (!keeps_sign && units < 0) units = -units;
  if (digits < static_cast<std::size_t>(Decimal::kMaxDigits)) {
    units %= pow10(static_cast<int>(digits));
  }
  return Decimal::from_units(units, decimals);
}

void same(Decimal got, Decimal expected, const char* what) {
  if (got != expected || got.scale() != expected.scale()) {
    fail("%s: got %s, expected %s", what, got.to_string().c_str(), expected.to_string().c_str());
  }
}

void zoned_item(std::uint8_t shape, InputReader& in) {
  const bool is_signed = (shape & 1) != 0;
  const int decimals = (shape >> 1) % (Decimal::kMaxScale + 1);
  const std::size_t digits = in.byte() % 41;
  Area area(digits, in.bytes(digits));
  const fields::Zoned unsigned_field{kGuard, digits, decimals};
  const fields::SignedZoned signed_field{kGuard, digits, decimals};
  const Decimal value = is_signed ? fields::read(area.record(), signed_field)
                                  : fields::read(area.record(), unsigned_field);
  same(value, fields::zoned::decode(area.span(), is_signed, decimals), "zoned read");
  const std::string original = area.field();
  const bool clean = fields::zoned::is_clean(area.span(), is_signed);

  Area written(digits, "");
  if (is_signed) {
    fields::write(written.record(), signed_field, value);
  } else {
    fields::write(written.record(), unsigned_field, value);
  }
  written.check_guards("zoned write");
  if (!fields::zoned::is_clean(written.span(), is_signed)) fail("zoned write is not clean");
  same(fields::zoned::decode(written.span(), is_signed, decimals), value, "zoned round trip");
  const bool negative_zero = is_signed && value.is_zero() && digits > 0 &&
                             (static_cast<unsigned char>(original.back()) >> 4) == 7;
  if (clean && digits <= 38 && !negative_zero && written.field() != original) {
    fail("clean zoned bytes did not encode back to themselves");
  }

  const Decimal other = read_decimal(in);
  Area again(digits, "");
  fields::zoned::encode(again.span(), is_signed, decimals, other);
  again.check_guards("zoned encode");
  same(fields::zoned::decode(again.span(), is_signed, decimals),
       stored_value(other, digits, decimals, is_signed), "zoned store");
}

void packed_item(std::uint8_t shape, InputReader& in) {
  const bool is_signed = (shape & 1) != 0;
  const int decimals = (shape >> 1) % (Decimal::kMaxScale + 1);
  const std::size_t digits = in.byte() % 41;
  const std::size_t width = fields::packed_width(digits);
  Area area(width, in.bytes(width));
  const fields::PackedSign sign =
      is_signed ? fields::PackedSign::kSigned : fields::PackedSign::kUnsigned;
  const fields::Packed field{kGuard, digits, decimals, sign};
  const Decimal value = fields::read(area.record(), field);
  same(value, fields::packed::decode(area.span(), digits, decimals), "packed read");
  const std::string original = area.field();
  const bool clean = fields::packed::is_clean(area.span(), digits);
  if (digits % 2 == 1 && fields::packed::is_clean(area.span()) != clean) {
    fail("the two packed cleanliness checks disagree");
  }

  Area written(width, "");
  fields::write(written.record(), field, value);
  written.check_guards("packed write");
  if (!fields::packed::is_clean(written.span(), digits)) fail("packed write is not clean");
  same(fields::packed::decode(written.span(), digits, decimals),
       is_signed || !value.is_negative() ? value : -value, "packed round trip");
  const unsigned sign_nibble = static_cast<unsigned char>(original.back()) & 0x0FU;
  const bool sign_kept = is_signed
                             ? (sign_nibble == 0xC || (sign_nibble == 0xD && !value.is_zero()))
                             : sign_nibble == 0xF;
  if (clean && digits <= 38 && sign_kept && written.field() != original) {
    fail("clean packed bytes did not encode back to themselves");
  }

  const Decimal other = read_decimal(in);
  Area again(width, "");
  fields::packed::encode(again.span(), digits, decimals, sign, other);
  again.check_guards("packed encode");
  same(fields::packed::decode(again.span(), digits, decimals),
       stored_value(other, digits, decimals, is_signed), "packed store");
}

void binary_item(std::uint8_t shape, InputReader& in) {
  const bool wide = (shape & 1) != 0;
  const std::size_t width = wide ? 4 : 2;
  Area area(width, in.bytes(width));
  const std::string original = area.field();
  std::int64_t value = 0;
  if (wide) {
    value = fields::read(area.record(), fields::Binary32{kGuard});
    fields::write(area.record(), fields::Binary32{kGuard}, value);
  } else {
    value = fields::read(area.record(), fields::Binary16{kGuard});
    fields::write(area.record(), fields::Binary16{kGuard}, value);
  }
  area.check_guards("binary write");
  if (area.field() != original) fail("binary bytes did not write back to themselves");

  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = (bits << 8) | in.byte();
  const auto other = static_cast<std::int64_t>(bits);
  if (wide) {
    fields::write(area.record(), fields::Binary32{kGuard}, other);
    if (fields::read(area.record(), fields::Binary32{kGuard}) != static_cast<std::int32_t>(other)) {
      fail("Binary32 kept other bits than the low 32");
    }
  } else {
    fields::write(area.record(), fields::Binary16{kGuard}, other);
    if (fields::read(area.record(), fields::Binary16{kGuard}) != static_cast<std::int16_t>(other)) {
      fail("Binary16 kept other bits than the low 16");
    }
  }
  area.check_guards("binary write");
}

void text_item(std::uint8_t shape, InputReader& in) {
  const std::size_t width = shape % 65;
  const std::string value = in.bytes(in.byte() % 80);
  const bool raw = (shape & 0x80) != 0;
  const char pad = raw ? '\0' : ' ';
  std::string expected = value.substr(0, std::min(width, value.size()));
  expected.resize(width, pad);
  Area area(width, "");
  if (raw) {
    fields::write(area.record(), fields::Bytes{kGuard, width},
                  std::span<const char>(value.data(), value.size()));
    const std::span<const char> got = fields::read(area.record(), fields::Bytes{kGuard, width});
    if (std::string(got.data(), got.size()) != expected) fail("bytes were not padded and cut");
  } else {
    fields::write(area.record(), fields::Text{kGuard, width}, value);
    if (fields::read(area.record(), fields::Text{kGuard, width}) != expected) {
      fail("text was not padded and cut");
    }
  }
  area.check_guards("text write");
  // A move between fields of two widths: the leading bytes, spaces past the source.
  const std::size_t to_width = in.byte() % 65;
  Area target(to_width, "");
  fields::copy(target.record(), fields::Text{kGuard, to_width}, area.record(),
               fields::Text{kGuard, width});
  target.check_guards("copy");
  std::string moved = expected.substr(0, std::min(width, to_width));
  moved.resize(to_width, ' ');
  if (target.field() != moved) fail("copy did not take the leading bytes and pad with spaces");
}

void decimal_item(std::uint8_t shape, InputReader& in) {
  // Text: parsed values print and parse back.
  const std::string text = in.bytes(shape % 48);
  if (const std::optional<Decimal> parsed = Decimal::parse(text)) {
    const std::string printed = parsed->to_string();
    const std::optional<Decimal> again = Decimal::parse(printed);
    if (!again) fail("to_string gave %s, which does not parse", printed.c_str());
    same(*again, *parsed, "parse of to_string");
  }

  const Decimal a = read_decimal(in);
  const Decimal b = read_decimal(in);
  const std::optional<Decimal> a_again = Decimal::parse(a.to_string());
  if (!a_again) fail("to_string gave %s, which does not parse", a.to_string().c_str());
  same(*a_again, a, "parse of to_string");
  same(a + b, b + a, "a + b");
  same(a * b, b * a, "a * b");
  if ((a <=> b) != (0 <=> (b <=> a))) fail("<=> is not antisymmetric");
  if ((a <=> b) == 0 && !(a == b)) fail("== disagrees with <=>");
  same(-(-a), a, "-(-a)");
  if (!(a - a).is_zero()) fail("a - a is not zero");
  const int scale = in.byte() % (Decimal::kMaxScale + 1);
  same(Decimal::divide(a, Decimal(), scale), Decimal::from_units(0, scale), "division by zero");
  if (!b.is_zero()) Decimal::divide(a, b, scale);
  if (scale >= a.scale()) {
    const Int128 magnitude = a.units() < 0 ? -a.units() : a.units();
    const int extra = scale - a.scale();
    if (magnitude <= Decimal::kMaxUnits / pow10(extra)) {
      same(a.rescaled(scale).rescaled(a.scale()), a, "rescaled up and down");
    }
  }
  (void)a.to_int64();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputReader in(data, size);
  for (int item = 0; item < kMaxItems && !in.empty(); ++item) {
    const std::uint8_t kind = in.byte();
    const std::uint8_t shape = in.byte();
    switch (kind % 5) {
      case 0:
        zoned_item(shape, in);
        break;
      case 1:
        packed_item(shape, in);
        break;
      case 2:
        binary_item(shape, in);
        break;
      case 3:
        text_item(shape, in);
        break;
      default:
        decimal_item(shape, in);
        break;
    }
  }
  return 0;
}
