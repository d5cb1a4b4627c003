#include "recmgr/process_generation.hpp"

#include <pthread.h>

#include <atomic>

namespace cambio::recmgr {
namespace {

std::atomic<std::uint64_t> g_generation{0};

void count_the_child() { g_generation.fetch_add(1, std::memory_order_relaxed); }

// Registered when the library is loaded; glibc drops the handler again if the library is
// unloaded.
const bool g_registered = ::pthread_atfork(nullptr, nullptr, count_the_child) == 0;

}  // namespace

std::uint64_t process_generation() {
  (void)g_registered;
  return g_generation.load(std::memory_order_relaxed);
}

}  // namespace cambio::recmgr
