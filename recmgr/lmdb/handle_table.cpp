/*
 * Supplies check values for position blocks and applies snapshot reaping and table loss to the
 * process's open handles. The values form one sequence, each made by mixing the one before.
 */
#include "recmgr/lmdb/handle_table.hpp"

#include <unistd.h>

#include <chrono>

namespace cambio::recmgr {
namespace {

// splitmix64: check values that a stale or copied block will not match by accident.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

}  // namespace

std::uint64_t next_block_check() {
  // Zero means not yet seeded; the clock and process id then choose the starting point.
  static std::uint64_t state = 0;
  if (state == 0) {
    state =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<std::uint64_t>(::getpid()) << 32);
  }
  state = mix(state);
  return state;
}

HandleTable& HandleTable::instance() {
  // Never deleted, so it outlives the destruction of other statics at exit.
  static auto* table = new HandleTable;
  return *table;
}

bool HandleTable::reap_idle_snapshots() {
  bool held = false;
  for_each([&](Handle& handle) {
    // The call does the reaping itself, so it runs even once held is true.
    if (handle.reap_if_idle()) held = true;
  });
  return held;
}

void HandleTable::forget_tables(const Environment& store, std::uint64_t number) {
  for_each([&](Handle& handle) {
    if (&handle.environment() == &store && handle.tables().number == number) {
      handle.forget_tables();
    }
  });
}

}  // namespace cambio::recmgr
