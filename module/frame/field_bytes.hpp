// Small reads of the caller's bytes that every routine makes: whether a field holds a text,
// a field seen as text, and an address in the common area.
#ifndef CAMBIO_MODULE_FRAME_FIELD_BYTES_HPP_
#define CAMBIO_MODULE_FRAME_FIELD_BYTES_HPP_

#include <cstddef>
#include <cstring>
#include <string_view>

namespace cambio::fx {

// Whether the field's first text.size() bytes are the text.
inline bool equals(const char* field, std::string_view text) {
  return std::memcmp(field, text.data(), text.size()) == 0;
}

inline std::string_view view(const char* record, std::size_t offset, std::size_t length) {
  return {record + offset, length};
}

inline char* at(void* common, std::size_t offset) { return static_cast<char*>(common) + offset; }

}  // namespace cambio::fx

#endif  // CAMBIO_MODULE_FRAME_FIELD_BYTES_HPP_
