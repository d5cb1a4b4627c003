// Field descriptors: where a field lies in a record and how it is coded. Each is a constexpr
// aggregate meant to be declared as an `inline constexpr` constant next to the record layout,
// and each tells its width in bytes.
//
//   Text        left-aligned, space-padded characters
//   Bytes       raw bytes
//   Zoned       unsigned zoned decimal, one ASCII digit per byte
//   SignedZoned zoned decimal with the sign carried in the last byte
//   Packed      two digits per byte, the last half-byte the sign
//   Binary16/32 signed two's complement, little-endian
#ifndef CAMBIO_RUNTIME_FIELDS_DESCRIPTORS_HPP_
#define CAMBIO_RUNTIME_FIELDS_DESCRIPTORS_HPP_

#include <cstddef>

namespace cambio::fields {

struct Text {
  std::size_t offset;
  std::size_t length;
  constexpr std::size_t width() const { return length; }
};

struct Bytes {
  std::size_t offset;
  std::size_t length;
  constexpr std::size_t width() const { return length; }
};

struct Zoned {
  std::size_t offset;
  std::size_t digits;
  int decimals = 0;
  constexpr std::size_t width() const { return digits; }
};

struct SignedZoned {
  std::size_t offset;
  std::size_t digits;
  int decimals = 0;
  constexpr std::size_t width() const { return digits; }
};

enum class PackedSign {
  kSigned,    // writes 0xC for positive and zero, 0xD for negative
  kUnsigned,  // writes 0xF and stores the absolute value
};

// An odd digit count fills its bytes exactly; an even one leaves a leading zero half-byte.
constexpr std::size_t packed_width(std::size_t digits) { return digits / 2 + 1; }

struct Packed {
  std::size_t offset;
  std::size_t digits;
  int decimals = 0;
  PackedSign sign = PackedSign::kSigned;
  constexpr std::size_t width() const { return packed_width(digits); }
};

struct Binary16 {
  std::size_t offset;
  constexpr std::size_t width() const { return 2; }
};

struct Binary32 {
  std::size_t offset;
  constexpr std::size_t width() const { return 4; }
};

}  // namespace cambio::fields

#endif  // CAMBIO_RUNTIME_FIELDS_DESCRIPTORS_HPP_
