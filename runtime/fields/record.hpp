// Record and ConstRecord: non-owning views of a fixed-layout record area owned by the host.
// field(offset, width) hands out the bytes of one field, in place. A field that does not lie
// wholly inside the view is a programming error: the program stops with a message on stderr
// naming the offset, width and size, and nothing outside the view is ever read or written.
#ifndef CAMBIO_RUNTIME_FIELDS_RECORD_HPP_
#define CAMBIO_RUNTIME_FIELDS_RECORD_HPP_

#include <cstddef>
#include <span>

namespace cambio::fields {
namespace detail {

[[noreturn]] void field_out_of_bounds(std::size_t offset, std::size_t width, std::size_t size);

// Written so that offset + width cannot wrap around.
constexpr bool field_fits(std::size_t offset, std::size_t width, std::size_t size) {
  return offset <= size && width <= size - offset;
}

}  // namespace detail

class Record {
 public:
  Record(void* data, std::size_t size) : data_(static_cast<char*>(data)), size_(size) {}
  Record(char* data, std::size_t size) : data_(data), size_(size) {}
  Record(std::span<char> bytes) : data_(bytes.data()), size_(bytes.size()) {}  // NOLINT

  char* data() const { return data_; }
  std::size_t size() const { return size_; }

  std::span<char> field(std::size_t offset, std::size_t width) const {
    if (!detail::field_fits(offset, width, size_)) {
      detail::field_out_of_bounds(offset, width, size_);
    }
    return {data_ + offset, width};
  }

 private:
  char* data_;
  std::size_t size_;
};

class ConstRecord {
 public:
  ConstRecord(const void* data, std::size_t size)
      : data_(static_cast<const char*>(data)), size_(size) {}
  ConstRecord(const char* data, std::size_t size) : data_(data), size_(size) {}
  ConstRecord(std::span<const char> bytes) : data_(bytes.data()), size_(bytes.size()) {}  // NOLINT
  ConstRecord(Record record) : data_(record.data()), size_(record.size()) {}              // NOLINT

  const char* data() const { return data_; }
  std::size_t size() const { return size_; }

  std::span<const char> field(std::size_t offset, std::size_t width) const {
    if (!detail::field_fits(offset, width, size_)) {
      detail::field_out_of_bounds(offset, width, size_);
    }
    return {data_ + offset, width};
  }

 private:
  const char* data_;
  std::size_t size_;
};

}  // namespace cambio::fields

#endif  // CAMBIO_RUNTIME_FIELDS_RECORD_HPP_
