// Open handles of one kind, and the position blocks that name them.
//
// A position block holds a mark, a handle number and a check value, nothing else: the handle
// lives here. A block whose mark, number or check does not match a live handle names none, so a
// block the record manager did not fill, or one whose handle was closed, is never followed.
// Each kind of handle has its own mark.
#ifndef CAMBIO_RECMGR_BLOCK_TABLE_HPP_
#define CAMBIO_RECMGR_BLOCK_TABLE_HPP_

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "cambio/recmgr.h"

namespace cambio::recmgr {

// A check value no stale or copied block matches by accident.
std::uint64_t next_block_check();

template <class Held>
class BlockTable {
 public:
  explicit BlockTable(const char (&mark)[5]) { std::memcpy(mark_.data(), mark, mark_.size()); }

  // The handle a block names, or nullptr.
  Held* find(const char* block) {
    if (std::memcmp(block, mark_.data(), mark_.size()) != 0) return nullptr;
    std::uint32_t number = 0;
    std::uint64_t check = 0;
    std::memcpy(&number, block + 4, sizeof number);
    std::memcpy(&check, block + 8, sizeof check);
    if (number == 0 || number > slots_.size()) return nullptr;
    Slot& slot = slots_[number - 1];
    if (!slot.held || slot.check != check) return nullptr;
    return slot.held.get();
  }

  // Keeps a new handle and writes its block.
  void add(std::unique_ptr<Held> held, char* block) {
    std::size_t index = 0;
    while (index < slots_.size() && slots_[index].held) ++index;
    if (index == slots_.size()) slots_.emplace_back();
    slots_[index] = {std::move(held), next_block_check()};
    const auto number = static_cast<std::uint32_t>(index + 1);
    std::memset(block, 0, RECMGR_POSITION_BLOCK_SIZE);
    std::memcpy(block, mark_.data(), mark_.size());
    std::memcpy(block + 4, &number, sizeof number);
    std::memcpy(block + 8, &slots_[index].check, sizeof slots_[index].check);
  }

  // Closes the handle a block names (if any) and clears the block's mark.
  bool close(char* block) {
    if (find(block) == nullptr) return false;
    std::uint32_t number = 0;
    std::memcpy(&number, block + 4, sizeof number);
    slots_[number - 1] = {};
    std::memset(block, 0, mark_.size());
    return true;
  }

  void close_all() {
    for (Slot& slot : slots_) slot = {};
  }

  template <class Visit>
  void for_each(Visit&& visit) {
    for (Slot& slot : slots_) {
      if (slot.held) visit(*slot.held);
    }
  }

 private:
  struct Slot {
    std::unique_ptr<Held> held;
    std::uint64_t check = 0;
  };
  std::array<char, 4> mark_{};
  std::vector<Slot> slots_;
};

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_BLOCK_TABLE_HPP_
