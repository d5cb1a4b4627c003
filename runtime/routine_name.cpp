#include "runtime/routine_name.hpp"

#include <cstring>

namespace cambio::rt {

std::optional<std::string> routine_key(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  if (name.empty() || name.size() > kMaxRoutineNameLength) return std::nullopt;
  std::string key(name);
  for (char& c : key) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F) return std::nullopt;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

std::optional<std::string> routine_key(const char* name) {
  if (name == nullptr) return std::nullopt;
  // Look one byte past the limit so an over-long name is refused, not cut.
  const std::size_t length = strnlen(name, kMaxRoutineNameLength + 1);
  return routine_key(std::string_view(name, length));
}

}  // namespace cambio::rt
