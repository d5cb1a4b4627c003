// The run-time's C interface (include/cambio/runtime.h) over its C++ parts.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "cambio/runtime.h"
#include "runtime/cancel.hpp"
#include "runtime/clock.hpp"
#include "runtime/host_path.hpp"
#include "runtime/loader.hpp"
#include "runtime/registry.hpp"
#include "runtime/resolver.hpp"
#include "runtime/routine_name.hpp"
#include "runtime/run_control.hpp"
#include "runtime/terminal_text.hpp"

namespace {

// A C string argument of at most limit bytes; empty view for NULL.
std::string_view bounded(const char* text, std::size_t limit) {
  // strnlen may not be given NULL. It also stops at limit, so a text without a terminator within
  // limit bytes is never read further.
  if (text == nullptr) return {};
  return {text, strnlen(text, limit)};
}

constexpr std::size_t kMaxLibraryNameLength = 255;
// A longer directory list is cut at 65536 bytes, whereas a library name over its limit is refused.
constexpr std::size_t kMaxDirectoryListLength = 64 * 1024;

}  // namespace

extern "C" {

int rt_register(const char* name, void* entry) {
  const auto key = cambio::rt::routine_key(name);
  if (!key) return RT_INVALID_NAME;
  if (entry == nullptr) return RT_INVALID_ARGUMENT;
  cambio::rt::Registry::instance().add(*key, entry);
  return RT_OK;
}

int rt_unregister(const char* name) {
  const auto key = cambio::rt::routine_key(name);
  if (!key) return RT_INVALID_NAME;
  return cambio::rt::Registry::instance().remove(*key) ? RT_OK : RT_NOT_FOUND;
}

void* rt_resolve(const char* name) {
  const auto key = cambio::rt::routine_key(name);
  // nullptr covers both a malformed name and one that does not resolve; rt_run_main tells the two
  // apart.
  return key ? cambio::rt::resolve_key(*key) : nullptr;
}

void rt_cancel(const char* name) {
  if (name == nullptr) return;
  // One byte beyond the longest name is let through, so an overlong name stays overlong instead of
  // being cut to a different, valid one.
  cambio::rt::cancel(bounded(name, cambio::rt::kMaxRoutineNameLength + 1));
}

int rt_on_cancel(const char* name, rt_cancel_handler handler, void* context) {
  // The key serves only as a check here; the name goes on as given, which leaves
  // RT_INVALID_ARGUMENT for a refusal by on_cancel itself.
  if (!cambio::rt::routine_key(name)) return RT_INVALID_NAME;
  return cambio::rt::on_cancel(name, handler, context) ? RT_OK : RT_INVALID_ARGUMENT;
}

int rt_remove_on_cancel(const char* name, rt_cancel_handler handler, void* context) {
  if (!cambio::rt::routine_key(name)) return RT_INVALID_NAME;
  return cambio::rt::remove_on_cancel(name, handler, context) ? RT_OK : RT_NOT_FOUND;
}

void* rt_load_library(const char* file_name) {
  if (file_name == nullptr) return nullptr;
  // Reading up to 256 bytes is enough to tell too long from just fitting: 255 bytes pass, while a
  // 300-byte name arrives as 256 and is refused.
  const auto name = bounded(file_name, kMaxLibraryNameLength + 1);
  if (name.size() > kMaxLibraryNameLength) return nullptr;
  return cambio::rt::Loader::instance().load(name);
}

void rt_set_module_path(const char* directories) {
  cambio::rt::Loader::instance().set_module_path(bounded(directories, kMaxDirectoryListLength));
}

void rt_set_clock(const char* yyyymmddhhmmsscc) {
  // 17 is one more than a clock value holds. A 20-digit text arrives as 17 bytes and fails the
  // length check, where a cut at 16 could have passed; NULL arrives empty and fails too.
  const auto value = bounded(yyyymmddhhmmsscc, 17);
  if (!cambio::rt::set_fixed_clock(value)) {
    std::fprintf(stderr, "cambio: rt_set_clock: \"%s\" is not YYYYMMDDHHMMSScc; clock unchanged\n",
                 cambio::rt::terminal_text(value).c_str());
  }
}

void rt_clear_clock(void) { cambio::rt::clear_fixed_clock(); }

// Fills exactly 8 bytes with no terminator. rt_time takes its own reading, so with the system
// clock a pair of calls around midnight can join the old date to the new day's time.
void rt_date(char yyyymmdd[8]) {
  if (yyyymmdd != nullptr) cambio::rt::current_date(yyyymmdd);
}

void rt_time(char hhmmsscc[8]) {
  if (hhmmsscc != nullptr) cambio::rt::current_time(hhmmsscc);
}

void rt_set_root(const char* directory) { cambio::rt::set_data_root(directory); }

int rt_map_path(const char* host_path, size_t length, char* out, size_t out_size) {
  if (host_path == nullptr || out == nullptr) return RT_INVALID_ARGUMENT;
  const auto mapped = cambio::rt::map_host_path({host_path, length});
  if (!mapped.ok()) return RT_PATH_REFUSED;
  // The terminator needs room too: a 20-byte path takes an out_size of 21. When it does not fit,
  // out is left untouched.
  if (mapped.path.size() + 1 > out_size) return RT_INVALID_ARGUMENT;
  std::memcpy(out, mapped.path.c_str(), mapped.path.size() + 1);
  return RT_OK;
}

int rt_run_main(const char* name, int argument_count, void** arguments) {
  if (argument_count < 0 || argument_count > cambio::rt::kMaxArguments) return RT_INVALID_ARGUMENT;
  // NULL is accepted for the array only when the count is 0.
  if (argument_count > 0 && arguments == nullptr) return RT_INVALID_ARGUMENT;
  const auto key = cambio::rt::routine_key(name);
  if (!key) return RT_INVALID_NAME;
  void* entry = cambio::rt::resolve_key(*key);
  if (entry == nullptr) return RT_NOT_FOUND;
  return cambio::rt::run_main(*key, entry, argument_count, arguments);
}

int rt_is_main_program(const char* name) {
  if (name == nullptr) return 0;
  return cambio::rt::is_main_program(bounded(name, cambio::rt::kMaxRoutineNameLength + 1)) ? 1 : 0;
}

void rt_stop_run(int return_code) { cambio::rt::stop_run(return_code); }

}  // extern "C"
