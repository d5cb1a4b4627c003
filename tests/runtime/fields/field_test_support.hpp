// Shared by the field tests: Decimal in failure messages, a Decimal literal that fails the test
// when it does not parse, and a record that holds one field between guard bytes so a write that
// strays outside its field shows in the record image.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "runtime/fields/fields.hpp"

namespace cambio::fields {

inline void PrintTo(const Decimal& value, std::ostream* out) {
  *out << value.to_string() << " (scale " << value.scale() << ")";
}

}  // namespace cambio::fields

namespace cambio::fields::testing {

inline Decimal dec(std::string_view text) {
  const std::optional<Decimal> value = Decimal::parse(text);
  if (!value) {
    ADD_FAILURE() << "not a decimal literal: " << text;
    return Decimal();
  }
  return *value;
}

class GuardedRecord {
 public:
  static constexpr std::size_t kOffset = 2;

  // A field of `width` bytes filled with '?'.
  explicit GuardedRecord(std::size_t width) : bytes_(guarded(std::string(width, '?'))) {}
  // A field holding `field`.
  explicit GuardedRecord(std::string_view field) : bytes_(guarded(field)) {}

  Record record() { return Record(bytes_.data(), bytes_.size()); }
  ConstRecord const_record() const { return ConstRecord(bytes_.data(), bytes_.size()); }
  const std::string& image() const { return bytes_; }

  // The image expected once the field holds `field`.
  static std::string guarded(std::string_view field) {
    return std::string(kGuard) + std::string(field) + std::string(kGuard);
  }

 private:
  static constexpr std::string_view kGuard = "##";
  std::string bytes_;
};

}  // namespace cambio::fields::testing
