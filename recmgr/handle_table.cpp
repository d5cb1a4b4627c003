/*
 * Ties the position blocks that callers keep to the handles this process owns. Adding a handle
 * fills a slot and writes the slot's number and a fresh check value into the block. A lookup
 * accepts the block only while both still match, and closing goes through that lookup before it
 * empties the slot.
 */
#include "recmgr/handle_table.hpp"

#include <unistd.h>

#include <chrono>
#include <cstring>

#include "cambio/recmgr.h"

namespace cambio::recmgr {
namespace {

constexpr char kMark[4] = {'R', 'M', 'P', 'B'};

// splitmix64: check values that a stale or copied block will not match by accident.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

}  // namespace

HandleTable& HandleTable::instance() {
  static auto* table = new HandleTable;
  return *table;
}

Handle* HandleTable::find(const char* block) {
  if (std::memcmp(block, kMark, sizeof kMark) != 0) return nullptr;
  std::uint32_t number = 0;
  std::uint64_t check = 0;
  std::memcpy(&number, block + 4, sizeof number);
  std::memcpy(&check, block + 8, sizeof check);
  // Numbers start at 1, so number 3 is slots_[2]; 0 and numbers past the end are refused before
  // indexing.
  if (number == 0 || number > slots_.size()) return nullptr;
  Slot& slot = slots_[number - 1];
  if (!slot.handle || slot.check != check) return nullptr;
  return slot.handle.get();
}

void HandleTable::add(std::unique_ptr<Handle> handle, char* block) {
  std::size_t index = 0;
  while (index < slots_.size() && slots_[index].handle) ++index;
  if (index == slots_.size()) slots_.emplace_back();
  if (next_check_ == 0) {
    next_check_ =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<std::uint64_t>(::getpid()) << 32);
  }
  next_check_ = mix(next_check_);
  // A reused slot gets a new check value, so an old block with the same number no longer matches.
  slots_[index] = {std::move(handle), next_check_};
  const auto number = static_cast<std::uint32_t>(index + 1);
  std::memset(block, 0, RECMGR_POSITION_BLOCK_SIZE);
  std::memcpy(block, kMark, sizeof kMark);
  std::memcpy(block + 4, &number, sizeof number);
  std::memcpy(block + 8, &slots_[index].check, sizeof slots_[index].check);
}

bool HandleTable::close(char* block) {
  Handle* handle = find(block);
  if (handle == nullptr) return false;
  std::uint32_t number = 0;
  std::memcpy(&number, block + 4, sizeof number);
  slots_[number - 1] = {};
  std::memset(block, 0, sizeof kMark);
  return true;
}

void HandleTable::close_all() {
  // The callers' blocks keep their marks, but find refuses them because their slots are now empty.
  for (Slot& slot : slots_) slot = {};
}

bool HandleTable::reap_idle_snapshots() {
  bool held = false;
  for (Slot& slot : slots_) {
    // No early return here: the remaining handles must still get their turn.
    if (slot.handle && slot.handle->reap_if_idle()) held = true;
  }
  return held;
}

}  // namespace cambio::recmgr
