#include "recmgr/postgresql/statements.hpp"

#include "cambio/recmgr.h"

namespace cambio::recmgr::postgresql {
namespace {

// The name must carry whatever the text varies with, because a text is prepared once per name.
// Operation 6 on key 2 of table 16402 gives "f16402_get6_k2".
std::string name_of(const OpenFile& file, const char* what, int key = -1) {
  std::string name = "f" + std::to_string(file.file().table_oid) + "_" + what;
  if (key >= 0) name += "_k" + std::to_string(key);
  return name;
}

std::string column(int key) { return "k" + std::to_string(key); }

// Starts with a comma so it can follow other columns: two keys give ", k0, k1", none gives
// nothing.
std::string key_columns(const OpenFile& file) {
  std::string text;
  for (std::size_t k = 0; k < file.spec().keys.size(); ++k) {
    text += ", " + column(static_cast<int>(k));
  }
  return text;
}

}  // namespace

// The key must already be checked, as it indexes the spec directly. Where duplicates are allowed,
// the id breaks ties, so equal values keep one fixed order.
Statement get_statement(const OpenFile& file, int operation, int key) {
  const std::string k = column(key);
  const bool unique = !file.spec().keys[static_cast<std::size_t>(key)].duplicates;
  const std::string select = "SELECT id, version, data FROM " + file.file().table + " ";
  const std::string up = " ORDER BY " + k + (unique ? "" : ", id");
  const std::string down = " ORDER BY " + k + " DESC" + (unique ? "" : ", id DESC");
  std::string text;
  switch (operation) {
    case RECMGR_OP_GET_EQUAL:
      text = select + "WHERE " + k + " = $1" + up + " LIMIT 1";
      break;
    case RECMGR_OP_GET_GREATER:
      text = select + "WHERE " + k + " > $1" + up + " LIMIT 1";
      break;
    case RECMGR_OP_GET_GREATER_OR_EQUAL:
      text = select + "WHERE " + k + " >= $1" + up + " LIMIT 1";
      break;
    case RECMGR_OP_GET_LESS:
      // Descending order makes the single row the nearest one below: of 10, 20 and 30, asking
      // below 25 finds 20.
      text = select + "WHERE " + k + " < $1" + down + " LIMIT 1";
      break;
    case RECMGR_OP_GET_LESS_OR_EQUAL:
      text = select + "WHERE " + k + " <= $1" + down + " LIMIT 1";
      break;
    case RECMGR_OP_GET_FIRST:
      text = select + up + " LIMIT 1";
      break;
    case RECMGR_OP_GET_LAST:
      text = select + down + " LIMIT 1";
      break;
    // With duplicates the pair is compared as a whole: after ("B", 7) comes ("B", 9), then ("C",
    // 2) despite its lower id.
    case RECMGR_OP_GET_NEXT:
      // On a unique key the index holds the value alone; the id settles the one value that
      // may appear twice in a walk: a record deleted and inserted again with the same value.
      text =
          select + "WHERE " +
          (unique ? k + " >= $1 AND (" + k + " > $1 OR id > $2)" : "(" + k + ", id) > ($1, $2)") +
          up + " LIMIT $3";
      break;
    case RECMGR_OP_GET_PREVIOUS:
      text =
          select + "WHERE " +
          (unique ? k + " <= $1 AND (" + k + " < $1 OR id < $2)" : "(" + k + ", id) < ($1, $2)") +
          down + " LIMIT $3";
      break;
    default:
      break;
  }
  return {name_of(file, ("get" + std::to_string(operation)).c_str(), key), text};
}

Statement step_statement(const OpenFile& file) {
  return {name_of(file, "step"), "SELECT id, version, data FROM " + file.file().table +
                                     " WHERE id > $1 ORDER BY id LIMIT $2"};
}

Statement record_statement(const OpenFile& file) {
  return {name_of(file, "record"),
          "SELECT id, version, data FROM " + file.file().table + " WHERE id = $1"};
}

Statement count_statement(const OpenFile& file) {
  return {name_of(file, "count"), "SELECT count(*) FROM " + file.file().table};
}

// Version starts at 1, which insert() also records in the position. A taken unique value yields no
// row instead of an error, which would abort the surrounding transaction.
Statement insert_statement(const OpenFile& file) {
  std::string values = "1, $1";
  for (std::size_t k = 0; k < file.spec().keys.size(); ++k) {
    // Data is $1, so key 0 is $2.
    values += ", $" + std::to_string(k + 2);
  }
  return {name_of(file, "insert"), "INSERT INTO " + file.file().table + " (version, data" +
                                       key_columns(file) + ") VALUES (" + values +
                                       ") ON CONFLICT DO NOTHING RETURNING id"};
}

Statement update_statement(const OpenFile& file) {
  const std::size_t keys = file.spec().keys.size();
  std::string text = "UPDATE " + file.file().table + " SET version = version + 1, data = $3";
  std::string unchanged;
  for (std::size_t k = 0; k < keys; ++k) {
    const std::string value = "$" + std::to_string(k + 4);
    text += ", " + column(static_cast<int>(k)) + " = " + value;
    if (!file.spec().keys[k].modifiable) {
      unchanged += " AND " + column(static_cast<int>(k)) + " = " + value;
    }
  }
  text += " WHERE id = $1 AND version = $2" + unchanged +
          " AND pg_try_advisory_xact_lock_shared($" + std::to_string(keys + 4) +
          ") RETURNING version";
  return {name_of(file, "update"), text};
}

Statement delete_statement(const OpenFile& file) {
  return {name_of(file, "delete"),
          "DELETE FROM " + file.file().table +
              " WHERE id = $1 AND version = $2 AND pg_try_advisory_xact_lock_shared($3) "
              "RETURNING id"};
}

Statement why_statement(const OpenFile& file) {
  return {name_of(file, "why"), "SELECT pg_try_advisory_xact_lock_shared($2), t.version" +
                                    key_columns(file) + " FROM (SELECT 1) AS one LEFT JOIN " +
                                    file.file().table + " AS t ON t.id = $1"};
}

}  // namespace cambio::recmgr::postgresql
