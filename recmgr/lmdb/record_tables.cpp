/*
 * Maps a numbered record file onto named LMDB tables: one for its own entries, one for records and
 * one for each key. Making a file stores the format mark, the spec and the id counter, then
 * creates the other tables. Loading checks the mark and parses the spec first, since the spec says
 * how many key tables to open. Both work inside the caller's transaction and leave the commit to
 * it; record ids are later drawn from the stored counter.
 */
#include "recmgr/lmdb/record_tables.hpp"

#include <cstring>

#include "recmgr/lmdb/environment.hpp"

namespace cambio::recmgr {
namespace {

MDB_val entry_name(const char* name) { return {std::strlen(name), const_cast<char*>(name)}; }

int put_meta(MDB_txn* txn, MDB_dbi meta, const char* name, const void* bytes, std::size_t size) {
  MDB_val key = entry_name(name);
  MDB_val value{size, const_cast<void*>(bytes)};
  return mdb_put(txn, meta, &key, &value, 0);
}

}  // namespace

std::string RecordTables::table_name(std::uint64_t number, const std::string& table) {
  // File 0 uses bare names and other files a prefix, so key 1 is "key1" in file 0 and "3/key1" in
  // file 3, and their tables do not collide.
  return number == 0 ? table : std::to_string(number) + "/" + table;
}

std::string RecordTables::key_table_name(std::uint64_t number, std::size_t key) {
  return table_name(number, "key" + std::to_string(key));
}

Status RecordTables::load(MDB_txn* txn, std::uint64_t file_number) {
  number = file_number;
  // Opened without MDB_CREATE, a missing table is an error, so loading adds nothing to the
  // environment.
  if (mdb_dbi_open(txn, table_name(number, kMetaTable).c_str(), 0, &meta) != MDB_SUCCESS) {
    return Status::not_a_record_file;
  }
  MDB_val name = entry_name(kFormatEntry);
  MDB_val value;
  if (mdb_get(txn, meta, &name, &value) != MDB_SUCCESS ||
      std::string_view(static_cast<const char*>(value.mv_data), value.mv_size) != kFormatMark) {
    return Status::not_a_record_file;
  }
  name = entry_name(kSpecEntry);
  if (mdb_get(txn, meta, &name, &value) != MDB_SUCCESS) return Status::not_a_record_file;
  ParsedSpec parsed = parse_file_spec(static_cast<const char*>(value.mv_data), value.mv_size);
  if (parsed.status != Status::ok) return Status::not_a_record_file;
  spec = std::move(parsed.spec);
  if (mdb_dbi_open(txn, table_name(number, kRecordsTable).c_str(), 0, &records) != MDB_SUCCESS) {
    return Status::not_a_record_file;
  }
  keys.resize(spec.keys.size());
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (mdb_dbi_open(txn, key_table_name(number, k).c_str(), 0, &keys[k]) != MDB_SUCCESS) {
      return Status::not_a_record_file;
    }
  }
  return Status::ok;
}

int RecordTables::make(MDB_txn* txn, std::uint64_t file_number, const FileSpec& file_spec) {
  number = file_number;
  spec = file_spec;
  // Each later write or open runs only while result is MDB_SUCCESS, so the first failure is the
  // one returned; the caller must then abort, or a half-made file could be committed.
  int result = mdb_dbi_open(txn, table_name(number, kMetaTable).c_str(), MDB_CREATE, &meta);
  if (result == MDB_SUCCESS) {
    result = put_meta(txn, meta, kFormatEntry, kFormatMark, std::strlen(kFormatMark));
  }
  if (result == MDB_SUCCESS) {
    const std::string image = stat_image(spec, 0);
    result = put_meta(txn, meta, kSpecEntry, image.data(), image.size());
  }
  if (result == MDB_SUCCESS) {
    const std::uint64_t first_id = 1;
    result = put_meta(txn, meta, kNextIdEntry, &first_id, sizeof first_id);
  }
  if (result == MDB_SUCCESS) {
    result = mdb_dbi_open(txn, table_name(number, kRecordsTable).c_str(), MDB_CREATE, &records);
  }
  keys.resize(spec.keys.size());
  for (std::size_t k = 0; result == MDB_SUCCESS && k < keys.size(); ++k) {
    result = mdb_dbi_open(txn, key_table_name(number, k).c_str(), MDB_CREATE, &keys[k]);
  }
  return result;
}

int RecordTables::take_record_id(MDB_txn* txn, std::uint64_t* id) const {
  MDB_val name = entry_name(kNextIdEntry);
  MDB_val value;
  std::uint64_t next = 1;
  int result = mdb_get(txn, meta, &name, &value);
  if (result == MDB_SUCCESS && value.mv_size == sizeof next) {
    std::memcpy(&next, value.mv_data, sizeof next);
  } else if (result != MDB_NOTFOUND && result != MDB_SUCCESS) {
    return result;
  }
  *id = next;
  // A stored 7 is handed out and 8 written back; with no entry yet, ids start at 1. The increment
  // is part of the transaction, so an abort takes it back too.
  ++next;
  value = {sizeof next, &next};
  return mdb_put(txn, meta, &name, &value, 0);
}

std::size_t RecordTables::most_one_write_takes(std::size_t page_size) const {
  // The record's own pages (a long record lies on pages of its own), and in every table it
  // touches (the records, each key, the file's entries, the table of tables and the free
  // list) a new page for each level of a deep tree, split in two.
  constexpr std::size_t kLevels = 8;
  const std::size_t longest = spec.variable_length() ? 65535 : spec.record_length;
  const std::size_t record_pages = (longest + 16 + page_size - 1) / page_size + 1;
  // For 100-byte records, two keys and 4096-byte pages: record_pages is 4211 / 4096 + 1 = 2, the
  // trees add 2 * 8 * 6 = 96, and 98 pages make 401408 bytes.
  return page_size * (record_pages + 2 * kLevels * (spec.keys.size() + 4));
}

}  // namespace cambio::recmgr
