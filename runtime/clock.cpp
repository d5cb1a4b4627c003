#include "runtime/clock.hpp"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include "runtime/fixed_clock_root.hpp"
#include "runtime/host_path.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::rt {
namespace {

std::optional<std::string>& fixed_clock() {
  // Never destroyed: host routines read the clock while the process ends.
  static auto* clock = new std::optional<std::string>;
  return *clock;
}

int number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The clock in force: a fixed one, else CAMBIO_CLOCK when it is valid, else none.
const std::string* fixed_instant() {
  if (fixed_clock()) return &*fixed_clock();
  static auto* from_environment = new std::string;
  const char* value = std::getenv("CAMBIO_CLOCK");
  if (value == nullptr || *value == '\0') return nullptr;
  if (*from_environment == value) {  // checked when first read
    admit_environment_clock(configured_data_root());
    return from_environment;
  }
  if (!is_valid_clock(value)) {
    static bool warned = false;
    if (!warned) {
      std::fprintf(stderr,
                   "cambio: CAMBIO_CLOCK=%s is not YYYYMMDDHHMMSScc; using the system clock\n",
                   terminal_text(value).c_str());
      warned = true;
    }
    return nullptr;
  }
  *from_environment = value;
  admit_environment_clock(configured_data_root());
  return from_environment;
}

// The local date and time to the second are converted once a second: every routine's frame
// reads the clock twice, and the conversion costs more than the rest of a short call.
void system_instant(char* out16) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  thread_local time_t converted_second = -1;
  thread_local char converted[32];
  if (now.tv_sec != converted_second) {
    tm local{};
    localtime_r(&now.tv_sec, &local);
    std::snprintf(converted, sizeof converted, "%04d%02d%02d%02d%02d%02d",
                  (local.tm_year + 1900) % 10000, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec);
    converted_second = now.tv_sec;
  }
  std::memcpy(out16, converted, 14);
  const long hundredths = now.tv_nsec / 10'000'000;
  out16[14] = static_cast<char>('0' + hundredths / 10);
  out16[15] = static_cast<char>('0' + hundredths % 10);
}

void instant(char* out16) {
  if (const std::string* fixed = fixed_instant()) {
    std::memcpy(out16, fixed->data(), 16);
  } else {
    system_instant(out16);
  }
}

}  // namespace

bool is_valid_clock(std::string_view text) {
  if (text.size() != 16) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  const int year = number(text.substr(0, 4));
  const int month = number(text.substr(4, 2));
  const int day = number(text.substr(6, 2));
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  const int days_in_month = kDays[month - 1] + (month == 2 && is_leap(year) ? 1 : 0);
  if (day > days_in_month) return false;
  return number(text.substr(8, 2)) < 24 && number(text.substr(10, 2)) < 60 &&
         number(text.substr(12, 2)) < 60;
}

bool set_fixed_clock(std::string_view text) {
  if (!is_valid_clock(text)) return false;
  fixed_clock() = std::string(text);
  return true;
}

void clear_fixed_clock() { fixed_clock().reset(); }

void admit_environment_clock(const std::string& root) {
  const char* value = std::getenv("CAMBIO_CLOCK");
  if (value == nullptr || *value == '\0' || fixed_clock()) return;
  if (!is_valid_clock(value)) return;  // not used: the system clock is read, and stderr says so
  static auto* guard = new std::mutex;
  static auto* admitted_root = new std::string;
  static auto* admitted_clock = new std::string;
  const std::lock_guard<std::mutex> lock(*guard);
  if (*admitted_clock == value && *admitted_root == root) return;
  const std::string given = std::string("CAMBIO_CLOCK=") + value;
  const std::string refusal = is_root_for_demo_and_tests(root) ? log_fixed_clock_use(root, given)
                                                               : fixed_clock_refusal(root, given);
  if (!refusal.empty()) {
    std::fprintf(stderr, "cambio: %s; the run ends\n", refusal.c_str());
    // Nothing below the root is read or written, at the end of the run either.
    std::fflush(nullptr);
    std::_Exit(RT_EXIT_CLOCK_REFUSED);
  }
  *admitted_root = root;
  *admitted_clock = value;
}

void current_date(char* yyyymmdd) {
  char now[16];
  instant(now);
  std::memcpy(yyyymmdd, now, 8);
}

void current_time(char* hhmmsscc) {
  char now[16];
  instant(now);
  std::memcpy(hhmmsscc, now + 8, 8);
}

}  // namespace cambio::rt
