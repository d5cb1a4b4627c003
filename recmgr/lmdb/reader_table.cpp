/*
 * Begins read transactions; when LMDB reports a full reader table, it clears dead slots and
 * retries just once, so it cannot loop.
 */
#include "recmgr/lmdb/reader_table.hpp"

namespace cambio::recmgr {

void free_slots_of_gone_processes(MDB_env* env) {
  int freed = 0;
  mdb_reader_check(env, &freed);
}

int begin_read_transaction(MDB_env* env, MDB_txn** txn) {
  int result = mdb_txn_begin(env, nullptr, MDB_RDONLY, txn);
  if (result == MDB_READERS_FULL) {
    free_slots_of_gone_processes(env);
    result = mdb_txn_begin(env, nullptr, MDB_RDONLY, txn);
  }
  return result;
}

}  // namespace cambio::recmgr
