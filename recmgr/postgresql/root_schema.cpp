#include "recmgr/postgresql/root_schema.hpp"

#include <cstdlib>
#include <string>

#include "recmgr/postgresql/catalogue.hpp"

namespace cambio::recmgr::postgresql {
namespace {

// How many of the other roles that may connect a refusal names.
constexpr int kRolesNamed = 5;

// What the server says about the root's database and schema for the connecting role.
struct SchemaFacts {
  std::string role;
  std::string database;
  bool anyone_may_connect = false;
  long long others = 0;      // other login roles that may connect
  std::string others_named;  // the first of them
  bool there = false;
  std::string owner;
  bool owned = false;      // the owner is the connecting role
  bool usable = false;     // USAGE on the schema
  bool catalogue = false;  // recmgr_files and its sequence are in the schema
  bool may_make_schema = false;
  bool may_make_catalogue = false;
};

// The schema's name is a plain identifier (the settings refuse any other): as a literal it
// needs no escaping.
std::string facts_statement(const std::string& schema) {
  const std::string name = "'" + schema + "'";
  return "WITH others AS (SELECT r.rolname FROM pg_catalog.pg_roles r WHERE r.rolcanlogin AND "
         "NOT r.rolsuper AND has_database_privilege(r.oid, current_database(), 'CONNECT') AND "
         "NOT pg_has_role(r.oid, current_user, 'MEMBER')) "
         "SELECT current_user, current_database(), "
         "has_database_privilege('public', current_database(), 'CONNECT'), "
         "(SELECT count(*) FROM others), "
         "(SELECT string_agg(rolname, ', ' ORDER BY rolname) FROM (SELECT rolname FROM others "
         "ORDER BY rolname LIMIT " +
         std::to_string(kRolesNamed) +
         ") named), "
         "n.oid IS NOT NULL, pg_catalog.pg_get_userbyid(n.nspowner), "
         "coalesce(pg_catalog.pg_get_userbyid(n.nspowner) = current_user, false), "
         "coalesce(has_schema_privilege(n.oid, 'USAGE'), false), "
         "(SELECT count(*) FROM pg_catalog.pg_class c WHERE c.relnamespace = n.oid AND "
         "c.relname IN ('recmgr_files', 'recmgr_file_numbers')) = 2, "
         "has_database_privilege(current_database(), 'CREATE'), "
         "coalesce(has_schema_privilege(n.oid, 'CREATE'), false) "
         "FROM (SELECT 1) one LEFT JOIN pg_catalog.pg_namespace n ON n.nspname = " +
         name;
}

// A name the server gave, fit for a terminal.
std::string shown(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte < 0x20 || byte == 0x7F ? '?' : c;
  }
  return out;
}

Status look_up(Session& session, const std::string& statements, SchemaFacts* facts) {
  Result result;
  const Status status = session.run_plain(statements + facts_statement(session.schema()), &result);
  if (status != Status::ok) return status;
  if (result.rows() != 1) return Status::io_error;
  const auto flag = [&](int column) { return result.bytes(0, column) == "t"; };
  facts->role = shown(result.bytes(0, 0));
  facts->database = shown(result.bytes(0, 1));
  facts->anyone_may_connect = flag(2);
  facts->others = std::atoll(std::string(result.bytes(0, 3)).c_str());
  facts->others_named = shown(result.bytes(0, 4));
  facts->there = flag(5);
  facts->owner = shown(result.bytes(0, 6));
  facts->owned = flag(7);
  facts->usable = flag(8);
  facts->catalogue = flag(9);
  facts->may_make_schema = flag(10);
  facts->may_make_catalogue = flag(11);
  return Status::ok;
}

// Why the root may not keep its files there; "" when it may.
std::string refusal(const SchemaFacts& facts, const std::string& schema) {
  const std::string not_own = "database " + facts.database + " is not the branch's own: ";
  const std::string reach = ", and could take the locks of this root's records";
  if (facts.anyone_may_connect) {
    return not_own + "every role may connect to it" + reach +
           "; give each branch a database of its own (REVOKE CONNECT, TEMPORARY ON DATABASE " +
           facts.database + " FROM PUBLIC; GRANT CONNECT ON DATABASE " + facts.database + " TO " +
           facts.role + ")";
  }
  if (facts.others > 0) {
    std::string roles = facts.others_named;
    if (facts.others > kRolesNamed) {
      roles += " and " + std::to_string(facts.others - kRolesNamed) + " more";
    }
    return not_own + (facts.others == 1 ? "role " : "roles ") + roles + " may connect to it too" +
           reach + "; give each branch a database of its own";
  }
  if (facts.there && !facts.owned) {
    return "schema " + schema + " belongs to role " + facts.owner + ", not to " + facts.role +
           ", the role this root connects as: a root keeps its files only in a schema of its "
           "own role";
  }
  if (facts.there && !facts.usable) {
    return "role " + facts.role + " may not use its schema " + schema + " (it has no USAGE on it)";
  }
  if (!facts.there && !facts.may_make_schema) {
    return "schema " + schema + " is missing, and role " + facts.role +
           " may not make it (it has no CREATE on database " + facts.database +
           "): an administrator makes it with CREATE SCHEMA " + schema + " AUTHORIZATION " +
           facts.role;
  }
  if (facts.there && !facts.catalogue && !facts.may_make_catalogue) {
    return "schema " + schema + " has no catalogue of record files, and role " + facts.role +
           " may not make one (it has no CREATE on the schema)";
  }
  return "";
}

Status refuse(const std::string& why) {
  tell(why);
  return Status::io_error;
}

}  // namespace

Status ready_root_schema(Session& session, const std::string& statements) {
  SchemaFacts facts;
  Status status = look_up(session, statements, &facts);
  if (status != Status::ok) return status;
  std::string why = refusal(facts, session.schema());
  if (!why.empty()) return refuse(why);
  if (facts.there && facts.catalogue) return Status::ok;
  // What is missing is made under the catalogue lock, after a second look: another session of
  // the branch may be making it at this moment.
  status = session.run_plain(
      "BEGIN; SELECT pg_advisory_xact_lock(hashtext('cambio-recmgr catalogue')); ");
  if (status == Status::ok) status = look_up(session, "", &facts);
  if (status == Status::ok) {
    why = refusal(facts, session.schema());
    if (!why.empty()) {
      session.run_plain("ROLLBACK");
      return refuse(why);
    }
    std::string text = facts.there ? "" : "CREATE SCHEMA " + session.quoted_schema() + "; ";
    if (!facts.catalogue) text += catalogue_statements(session.quoted_schema());
    status = session.run_plain(text + "COMMIT");
  }
  if (status != Status::ok && !session.lost()) session.run_plain("ROLLBACK");
  return status;
}

}  // namespace cambio::recmgr::postgresql
