// The LMDB handles of this process, and the position blocks that name them.
#ifndef CAMBIO_RECMGR_LMDB_HANDLE_TABLE_HPP_
#define CAMBIO_RECMGR_LMDB_HANDLE_TABLE_HPP_

#include "recmgr/block_table.hpp"
#include "recmgr/lmdb/handle.hpp"

namespace cambio::recmgr {

class HandleTable : public BlockTable<Handle> {
 public:
  static HandleTable& instance();

  // Lets go of the snapshots of handles idle since the last round; whether any is still held.
  bool reap_idle_snapshots();
  // The tables of a file in a store of several are gone (made by a transaction that was
  // undone): its handles answer 3006 until they are closed.
  void forget_tables(const Environment& store, std::uint64_t number);
  void abandon_all() {
    for_each([](Handle& handle) { handle.abandon(); });
  }

 private:
  HandleTable() : BlockTable<Handle>("RMPB") {}
};

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_LMDB_HANDLE_TABLE_HPP_
