// A harness check that failed: the message goes to stderr and the program traps, so libFuzzer
// keeps the input as a crash and the stack shows the check.
#ifndef CAMBIO_FUZZ_FAIL_HPP_
#define CAMBIO_FUZZ_FAIL_HPP_

#include <cstdarg>
#include <cstdio>

namespace cambio::fuzz {

[[noreturn]] inline __attribute__((format(printf, 1, 2))) void fail(const char* format, ...) {
  std::fputs("fuzz check failed: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  __builtin_trap();
}

}  // namespace cambio::fuzz

#endif  // CAMBIO_FUZZ_FAIL_HPP_
