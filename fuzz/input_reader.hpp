// Reads a fuzz input front to back: bytes, 16-bit little-endian numbers and byte strings. Past
// the end every read gives zeros (or an empty string), so any input decodes, and a seed written
// by hand reads exactly as it is laid out.
#ifndef CAMBIO_FUZZ_INPUT_READER_HPP_
#define CAMBIO_FUZZ_INPUT_READER_HPP_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cambio::fuzz {

class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return at_ >= size_; }
  std::size_t remaining() const { return empty() ? 0 : size_ - at_; }

  std::uint8_t byte() { return empty() ? 0 : data_[at_++]; }
  std::uint16_t u16() {
    const std::uint8_t low = byte();
    return static_cast<std::uint16_t>(low | (byte() << 8));
  }
  std::uint32_t u32() {
    const std::uint16_t low = u16();
    return low | (static_cast<std::uint32_t>(u16()) << 16);
  }
  // Up to `count` bytes: fewer when the input ends first.
  std::string bytes(std::size_t count) {
    const std::size_t taken = count < remaining() ? count : remaining();
    std::string out(reinterpret_cast<const char*>(data_ + at_), taken);
    at_ += taken;
    return out;
  }
  std::string_view rest() const {
    return {reinterpret_cast<const char*>(data_ + at_), remaining()};
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace cambio::fuzz

#endif  // CAMBIO_FUZZ_INPUT_READER_HPP_
