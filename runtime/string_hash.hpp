// Hash maps keyed by std::string that can be searched with a std::string_view, so a lookup
// from a fixed-width field builds no temporary string.
#ifndef CAMBIO_RUNTIME_STRING_HASH_HPP_
#define CAMBIO_RUNTIME_STRING_HASH_HPP_

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace cambio::rt {

struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept {
    return std::hash<std::string_view>{}(text);
  }
};

template <class Value>
using StringMap = std::unordered_map<std::string, Value, StringHash, std::equal_to<>>;

}  // namespace cambio::rt

#endif  // CAMBIO_RUNTIME_STRING_HASH_HPP_
