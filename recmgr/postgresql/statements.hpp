// The statements of one file's table, each prepared once per connection under a name made of
// the table's number, what it does and its key.
#ifndef CAMBIO_RECMGR_POSTGRESQL_STATEMENTS_HPP_
#define CAMBIO_RECMGR_POSTGRESQL_STATEMENTS_HPP_

#include <string>

#include "recmgr/postgresql/open_file.hpp"

namespace cambio::recmgr::postgresql {

struct Statement {
  std::string name;
  std::string text;
};

// A Get on a key (Get Equal to Get Last, Get Next, Get Previous): id, version and data of the
// records it finds, in the order it hands them over. Parameters: the key value (none for Get
// First and Get Last); for Get Next and Get Previous the key value, the id and how many.
Statement get_statement(const OpenFile& file, int operation, int key);
// Step Next: the records after an id in insertion order. Parameters: the id, how many.
Statement step_statement(const OpenFile& file);
// The record of an id. Parameter: the id.
Statement record_statement(const OpenFile& file);
Statement count_statement(const OpenFile& file);
// Parameters: data, then the key values in key order. Answers the new id, or no row when a
// unique key's value is taken.
Statement insert_statement(const OpenFile& file);
// Parameters: id, version read, data, the key values, the record's lock key. Answers the new
// version; no row when the record moved, a key that may not change changed, or another session
// holds its record lock. A write takes the record's lock key shared until its transaction ends:
// writers of one record never keep each other out by it (the row's own lock orders them, within
// the session's lock_timeout), while a locking Get waits for them to end before it reads the
// record again.
Statement update_statement(const OpenFile& file);
// Parameters: id, version read, the record's lock key.
Statement delete_statement(const OpenFile& file);
// Why a change found no row. Parameters: id, lock key. Answers whether no other session holds
// the record lock, the stored version (null when the record is gone) and the stored key values.
Statement why_statement(const OpenFile& file);

}  // namespace cambio::recmgr::postgresql

#endif  // CAMBIO_RECMGR_POSTGRESQL_STATEMENTS_HPP_
