// The run-time's routines that modules call by name: RT_TOUPPER, RT_CREATE_DIR, RT_TEXT_FILE.
#include <cstdint>
#include <cstring>

#include "cambio/runtime.h"
#include "runtime/host_path.hpp"
#include "runtime/root_files.hpp"
#include "runtime/text_file.hpp"

namespace {

constexpr std::size_t kCreateDirFieldLength = 200;

// The arguments arrive as bare addresses with no promise of alignment, so the two bytes are copied
// out instead of being read through a cast pointer.
std::int16_t binary16(const void* field) {
  std::int16_t value = 0;
  std::memcpy(&value, field, sizeof value);
  return value;
}

// The caller gets the outcome twice: as a 16-bit value in its own status field and as the return
// code.
int finish_text(void* status, int value) {
  const auto code = static_cast<std::int16_t>(value);
  std::memcpy(status, &code, sizeof code);
  return value;
}

}  // namespace

extern "C" int RT_TOUPPER(void* field, void* length) {
  const std::int16_t count = binary16(length);
  // A negative count answers 1 with the field untouched; zero changes nothing and answers 0. Only
  // the bytes a to z change, whatever the locale.
  if (count < 0) return 1;
  auto* bytes = static_cast<char*>(field);
  for (std::int16_t i = 0; i < count; ++i) {
    if (bytes[i] >= 'a' && bytes[i] <= 'z') bytes[i] = static_cast<char>(bytes[i] - 'a' + 'A');
  }
  return 0;
}

extern "C" int RT_CREATE_DIR(void* path) {
  const auto host_path =
      cambio::rt::host_path_in_field(static_cast<const char*>(path), kCreateDirFieldLength);
  const auto mapped = cambio::rt::map_host_path(host_path);
  // 1 means the path could not be mapped, so nothing was tried on disk; 2 means the folder could
  // not be made.
  if (!mapped.ok()) return 1;
  return cambio::rt::make_folders(mapped.path) == 0 ? 0 : 2;
}

extern "C" int RT_TEXT_FILE(void* function, void* handle, void* buffer, void* length,
                            void* status) {
  auto* area = static_cast<char*>(handle);
  const std::int16_t size = binary16(length);
  const auto* bytes = static_cast<const char*>(buffer);
  switch (binary16(function)) {
    case RT_TEXT_OPEN_OUTPUT:
      // An open needs at least one byte of file name, whereas a write of length 0 below is passed
      // on.
      if (size <= 0) return finish_text(status, RT_TEXT_BAD_LENGTH);
      return finish_text(
          status, cambio::rt::text_open_output(
                      area, cambio::rt::host_path_in_field(bytes, static_cast<std::size_t>(size))));
    case RT_TEXT_WRITE:
      if (size < 0) return finish_text(status, RT_TEXT_BAD_LENGTH);
      return finish_text(status,
                         cambio::rt::text_write(area, {bytes, static_cast<std::size_t>(size)}));
    case RT_TEXT_CLOSE:
      return finish_text(status, cambio::rt::text_close(area));
    default:
      return finish_text(status, RT_TEXT_BAD_FUNCTION);
  }
}
