// Branches that share a PostgreSQL server: another branch's role reaches neither a branch's
// record locks nor its schema. A root keeps its files only in a database no other branch's role
// may connect to, and only in a schema of its own role, which then needs no right but its use;
// a root refused there makes and drops nothing. Runs where the tests' files are on the
// PostgreSQL test server, whose superuser makes the branches' roles and databases.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/recmgr/layouts.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/recmgr/recmgr_fixture.hpp"
#include "tests/support/postgresql_test_server.hpp"

namespace cambio::testing::recmgr {
namespace {

Bytes record(const std::string& key, const std::string& payload = "payload") {
  return one_key_record(key, payload + " of " + key);
}

Bytes key_of(const std::string& key) { return one_key_layout().key_of(record(key), 0); }

// A session of a role on the test server, as another branch's program holds one.
class RoleSession {
 public:
  RoleSession(const std::string& role, const std::string& database) {
    const char* keys[] = {"user", "dbname", nullptr};
    const char* values[] = {role.c_str(), database.c_str(), nullptr};
    connection_ = PQconnectdbParams(keys, values, 0);
  }
  ~RoleSession() { PQfinish(connection_); }
  RoleSession(const RoleSession&) = delete;
  RoleSession& operator=(const RoleSession&) = delete;

  bool connected() const { return PQstatus(connection_) == CONNECTION_OK; }
  std::string error() const { return PQerrorMessage(connection_); }

  // The first column of every row of a query's answer; fails the test when the query fails.
  std::vector<std::string> column(const std::string& sql) {
    std::vector<std::string> values;
    PGresult* result = PQexec(connection_, sql.c_str());
    EXPECT_EQ(PQresultStatus(result), PGRES_TUPLES_OK) << sql << ": " << error();
    for (int row = 0; PQresultStatus(result) == PGRES_TUPLES_OK && row < PQntuples(result); ++row)
      values.emplace_back(PQgetvalue(result, row, 0));
    PQclear(result);
    return values;
  }

 private:
  PGconn* connection_;
};

class BranchRolesTest : public RecmgrTest {
 protected:
  void SetUp() override {
    if (!on_server()) GTEST_SKIP() << "the files of this run are not on a server";
  }

  void TearDown() override {
    if (!on_server()) return;
    std::string problem;
    end_sessions_of_this_process(&problem);
    for (const std::string& database : databases_)
      admin("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
    for (const std::string& role : roles_) admin("DROP ROLE IF EXISTS " + role);
  }

  // A name of this test's own: roles and databases are the whole server's.
  static std::string name(const std::string& what) {
    return what + "_" + std::to_string(::getpid());
  }

  // Runs SQL as the server's superuser, in the tests' database or the one named.
  static void admin(const std::string& sql, const std::string& database = "") {
    std::string problem;
    EXPECT_TRUE(run_on_test_server(sql, &problem, database)) << sql << ": " << problem;
  }

  std::string login_role(const std::string& what) {
    const std::string role = name(what);
    admin("CREATE ROLE " + role + " LOGIN");
    roles_.push_back(role);
    return role;
  }

  // A database no role may connect to but the superusers and those granted it.
  std::string private_database(const std::string& what) {
    const std::string database = name(what);
    admin("CREATE DATABASE " + database);
    databases_.push_back(database);
    admin("REVOKE ALL ON DATABASE " + database + " FROM PUBLIC");
    return database;
  }

  // Points the root at a schema in a database, connecting as a role (with more settings of the
  // connection: another connection string is another connection).
  void point_root_at(const std::string& database, const std::string& role,
                     const std::string& schema, const std::string& more = "") {
    std::ofstream settings(root_.path() / "recmgr.toml");
    settings << "[storage]\nbackend = \"postgresql\"\nschema = \"" << schema
             << "\"\nconnection = \"dbname=" << database << " user=" << role << more << "\"\n";
  }

  // The relations in a schema of a database, as the superuser sees them; "no schema" when it is
  // not there.
  static std::set<std::string> relations(const std::string& database, const std::string& schema) {
    const char* user = std::getenv("PGUSER");
    RoleSession superuser(user != nullptr ? user : "", database);
    if (superuser.column("SELECT 1 FROM pg_namespace WHERE nspname = '" + schema + "'").empty())
      return {"no schema"};
    const std::vector<std::string> names = superuser.column(
        "SELECT relname FROM pg_class WHERE relnamespace = '" + schema + "'::regnamespace");
    return {names.begin(), names.end()};
  }

  std::vector<std::string> roles_;
  std::vector<std::string> databases_;
};

// Which roles may connect to the database branch A keeps its root in.
enum class Reach {
  everyone,     // a database as made, where PUBLIC may connect
  branch_b,     // one database for both branches: B's role is granted CONNECT too
  branch_only,  // the branch's own
};

// Branch B's role takes every lock key it can find of A's files, in A's database when it may
// connect to it, else in its own: either A's root is refused before it keeps anything there, or
// A's posting and an exclusive open go on as if B were not there.
TEST_F(BranchRolesTest, AnotherBranchsRoleNeverHoldsALockABranchWaitsFor) {
  struct Setup {
    const char* name;
    Reach reach;
  };
  const std::vector<Setup> setups = {
      {"every role may connect", Reach::everyone},
      {"the other branch's role may connect", Reach::branch_b},
      {"a database of the branch's own", Reach::branch_only},
  };
  for (std::size_t i = 0; i < setups.size(); ++i) {
    const Setup& setup = setups[i];
    SCOPED_TRACE(setup.name);
    const std::string n = std::to_string(i);
    const std::string branch_a = login_role("branch_a" + n);
    const std::string branch_b = login_role("branch_b" + n);
    const std::string database_a = private_database("cambio_a" + n);
    const std::string database_b = private_database("cambio_b" + n);
    admin("GRANT CONNECT, CREATE ON DATABASE " + database_a + " TO " + branch_a);
    admin("GRANT CONNECT ON DATABASE " + database_b + " TO " + branch_b);
    if (setup.reach == Reach::everyone)
      admin("GRANT CONNECT ON DATABASE " + database_a + " TO PUBLIC");
    if (setup.reach == Reach::branch_b)
      admin("GRANT CONNECT ON DATABASE " + database_a + " TO " + branch_b);
    const std::string schema_a = name("branch_a" + n);
    point_root_at(database_a, branch_a, schema_a);

    RecordFile holder(one_key_layout());
    ::testing::internal::CaptureStderr();
    const int created = holder.create(kOneKeyPath);
    const std::string told = ::testing::internal::GetCapturedStderr();
    if (setup.reach != Reach::branch_only) {
      EXPECT_EQ(created, RECMGR_STATUS_IO_ERROR) << "a database another role may reach is refused";
      EXPECT_NE(told.find("database " + database_a + " is not the branch's own"), std::string::npos)
          << told;
      EXPECT_NE(told.find(setup.reach == Reach::everyone ? "every role" : branch_b),
                std::string::npos)
          << told;
      EXPECT_EQ(relations(database_a, schema_a), std::set<std::string>{"no schema"});
    } else {
      EXPECT_EQ(created, kOk) << told;
    }
    if (created != kOk) continue;

    // A holds a record lock and the file open while B looks.
    ASSERT_EQ(holder.open(kOneKeyPath), kOk);
    for (const char* key : {"R1", "R2"}) ASSERT_EQ(holder.insert(record(key)), kOk);
    ASSERT_EQ(holder.get(RECMGR_OP_GET_EQUAL + RECMGR_LOCK_SINGLE_NOWAIT, 0, key_of("R1")).status,
              kOk);

    RoleSession in_a(branch_b, database_a);
    if (setup.reach == Reach::branch_only) {
      EXPECT_FALSE(in_a.connected()) << "B's role may not connect to A's database";
    }
    RoleSession in_b(branch_b, database_b);
    ASSERT_TRUE(in_b.connected()) << in_b.error();
    RoleSession& intruder = in_a.connected() ? in_a : in_b;
    // Every advisory key the server shows in A's database, and the keys of the first records of
    // each file whose open key is among them, taken exclusive or else shared, and held.
    const std::vector<std::string> taken = intruder.column(
        "SELECT count(*) FILTER (WHERE pg_try_advisory_lock(k) OR pg_try_advisory_lock_shared(k)) "
        "FROM (SELECT DISTINCT ((l.classid::int8 << 32) | l.objid::int8) + s AS k "
        "FROM pg_locks l, generate_series(0, 16) s WHERE l.locktype = 'advisory' AND "
        "l.objsubid = 1 AND l.database = (SELECT oid FROM pg_database WHERE datname = '" +
        database_a + "')) keys");
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_GT(std::atoi(taken[0].c_str()), 0) << "B found A's keys and took them";

    // A's posting: a locking Get, an Update and an Insert in one transaction.
    RecordFile posting(one_key_layout());
    ASSERT_EQ(posting.open(kOneKeyPath), kOk);
    ASSERT_EQ(posting.call(RECMGR_OP_BEGIN_TRANSACTION), kOk);
    EXPECT_EQ(posting.get(RECMGR_OP_GET_EQUAL + RECMGR_LOCK_SINGLE_NOWAIT, 0, key_of("R2")).status,
              kOk);
    EXPECT_EQ(posting.update(record("R2", "posted")), kOk);
    EXPECT_EQ(posting.insert(record("R3")), kOk);
    EXPECT_EQ(posting.call(RECMGR_OP_END_TRANSACTION), kOk);
    EXPECT_EQ(posting.close(), kOk);
    EXPECT_EQ(holder.close(), kOk);
    RecordFile alone(one_key_layout());
    EXPECT_EQ(alone.open(kOneKeyPath, RECMGR_MODE_EXCLUSIVE), kOk);
    EXPECT_EQ(walk(alone, 0),
              (std::vector<Bytes>{record("R1"), record("R2", "posted"), record("R3")}));
    alone.close();
  }
}

// Branch B, with the right to make schemas in the database, made the schema branch C's root
// names and let C's role use it: C's root refuses it, and makes and drops nothing in it.
TEST_F(BranchRolesTest, ASchemaOfAnotherRoleIsRefusedAndNothingInItIsMadeOrDropped) {
  const std::string branch_b = login_role("branch_b");
  const std::string branch_c = login_role("branch_c");
  const std::string database = private_database("cambio_c");
  admin("GRANT CONNECT, CREATE ON DATABASE " + database + " TO " + branch_c);
  const std::string schema = name("branch_c");
  admin("CREATE SCHEMA " + schema + " AUTHORIZATION " + branch_b +
            "; GRANT USAGE, CREATE ON SCHEMA " + schema + " TO " + branch_c + "; CREATE TABLE " +
            schema + ".kept (x int); ALTER TABLE " + schema + ".kept OWNER TO " + branch_b,
        database);
  point_root_at(database, branch_c, schema);

  ::testing::internal::CaptureStderr();
  RecordFile file(one_key_layout());
  EXPECT_EQ(file.create(kOneKeyPath), RECMGR_STATUS_IO_ERROR);
  EXPECT_EQ(file.open(kOneKeyPath), RECMGR_STATUS_IO_ERROR);
  EXPECT_EQ(recmgr_server_file_exists(path44(kOneKeyPath).c_str()), -1);
  EXPECT_EQ(recmgr_remove_server_file(path44(kOneKeyPath).c_str()), RECMGR_STATUS_IO_ERROR);
  const std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("schema " + schema + " belongs to role " + branch_b + ", not to " + branch_c),
            std::string::npos)
      << told;
  EXPECT_EQ(relations(database, schema), std::set<std::string>{"kept"});
}

// The schema an administrator made for the branch's role, in a database where the role may only
// connect: the root keeps its files there, and once they are made needs no more than the use of
// the schema. A schema that is missing is not made by a role that may not, and it is told so.
TEST_F(BranchRolesTest, ASchemaOfItsOwnNeedsOnlyItsUseAndNoRightOnTheDatabase) {
  const std::string branch = login_role("branch_u");
  const std::string database = private_database("cambio_u");
  admin("GRANT CONNECT ON DATABASE " + database + " TO " + branch);
  const std::string schema = name("branch_u");
  admin("CREATE SCHEMA " + schema + " AUTHORIZATION " + branch, database);
  point_root_at(database, branch, schema);

  RecordFile file(one_key_layout());
  ASSERT_EQ(file.create(kOneKeyPath), kOk) << "no CREATE on the database";
  ASSERT_EQ(file.open(kOneKeyPath), kOk);
  EXPECT_EQ(file.insert(record("R1")), kOk);
  EXPECT_EQ(file.close(), kOk);

  admin("REVOKE CREATE ON SCHEMA " + schema + " FROM " + branch, database);
  point_root_at(database, branch, schema, " connect_timeout=10");
  ASSERT_EQ(file.open(kOneKeyPath), kOk) << "a fresh connection, with USAGE on the schema only";
  EXPECT_EQ(file.insert(record("R2")), kOk);
  EXPECT_EQ(walk(file, 0), (std::vector<Bytes>{record("R1"), record("R2")}));
  EXPECT_EQ(file.close(), kOk);

  const std::string missing = name("branch_missing");
  point_root_at(database, branch, missing);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(file.create(kOneKeyPath), RECMGR_STATUS_IO_ERROR);
  const std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("schema " + missing + " is missing, and role " + branch +
                      " may not make it (it has no CREATE on database " + database + ")"),
            std::string::npos)
      << told;
  EXPECT_EQ(relations(database, missing), std::set<std::string>{"no schema"});
}

}  // namespace
}  // namespace cambio::testing::recmgr
