// The reader table of a record file (NAME-lock), which every process that has the file open
// shares.
//
// Each read transaction takes a slot in it. A process that ends without closing the file (a
// program that exits with files open, one that is killed) leaves its slots taken, with the
// snapshot a slot held, and LMDB makes the table anew only when a process opens the file while
// no other has it open. On a file that some process always has open (counters posting all day,
// backups running), slots of processes that are gone add up: the snapshots they held keep
// writers from reusing pages (the file grows), and once all the slots are taken no process can
// begin a read, not even the page check of a first Open.
//
// So the slots of processes that are gone are given back whenever a process first maps a file,
// and again whenever a read finds the table full. LMDB tells a live process by a lock it holds
// on the reader table while it has the file mapped.
#ifndef CAMBIO_RECMGR_LMDB_READER_TABLE_HPP_
#define CAMBIO_RECMGR_LMDB_READER_TABLE_HPP_

#include <lmdb.h>

namespace cambio::recmgr {

// Gives back the slots of processes that are gone.
void free_slots_of_gone_processes(MDB_env* env);

// A read transaction on env; when the reader table is full, the slots of processes that are
// gone are given back and it is tried once more. An LMDB result: MDB_READERS_FULL when every
// slot belongs to a live process.
int begin_read_transaction(MDB_env* env, MDB_txn** txn);

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_LMDB_READER_TABLE_HPP_
