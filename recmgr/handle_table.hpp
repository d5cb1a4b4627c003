// The handles of this process, and the position blocks that name them.
//
// A position block holds a mark, a handle number and a check value, nothing else: the handle
// lives here. A block whose mark, number or check does not match a live handle names none, so a
// block the record manager did not fill, or one whose handle was closed, is never followed.
#ifndef CAMBIO_RECMGR_HANDLE_TABLE_HPP_
#define CAMBIO_RECMGR_HANDLE_TABLE_HPP_

#include <cstdint>
#include <memory>
#include <vector>

#include "recmgr/handle.hpp"

namespace cambio::recmgr {

class HandleTable {
 public:
  static HandleTable& instance();

  // The handle a block names, or nullptr.
  Handle* find(const char* block);
  // Keeps a new handle and writes its block.
  void add(std::unique_ptr<Handle> handle, char* block);
  // Closes the handle a block names (if any) and clears the block's mark.
  bool close(char* block);
  // Closes every handle.
  void close_all();
  // Lets go of the snapshots of handles idle since the last round; whether any is still held.
  bool reap_idle_snapshots();

 private:
  struct Slot {
    std::unique_ptr<Handle> handle;
    std::uint64_t check = 0;
  };
  std::vector<Slot> slots_;
  std::uint64_t next_check_ = 0;
};

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_HANDLE_TABLE_HPP_
