// The tests' PostgreSQL server: its settings file read as scripts/pg-test-server writes it, and,
// under the postgresql fixture, the server itself as the record manager's tests use it: reached
// through its socket as the role the tests run as, which may make schemas and tables.
#include "tests/support/postgresql_test_server.hpp"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "tests/support/temp_root.hpp"

namespace {

using Settings = std::map<std::string, std::string>;

// CAMBIO_TEST_PG_ENV set (or unset) for the life of the object, as it was afterwards.
class SettingsVariable {
 public:
  // The old value is copied into a string first, because setenv may invalidate the pointer getenv
  // returned.
  explicit SettingsVariable(const std::optional<std::string>& value) {
    if (const char* old = std::getenv("CAMBIO_TEST_PG_ENV")) old_ = old;
    if (value)
      ::setenv("CAMBIO_TEST_PG_ENV", value->c_str(), 1);
    else
      ::unsetenv("CAMBIO_TEST_PG_ENV");
  }
  ~SettingsVariable() {
    // An unset variable and an empty one are different states, so old_ is optional and each is
    // restored as it was.
    if (old_)
      ::setenv("CAMBIO_TEST_PG_ENV", old_->c_str(), 1);
    else
      ::unsetenv("CAMBIO_TEST_PG_ENV");
  }
  // A copy would restore the variable a second time, possibly after someone else had changed it.
  SettingsVariable(const SettingsVariable&) = delete;
  SettingsVariable& operator=(const SettingsVariable&) = delete;

 private:
  std::optional<std::string> old_;
};

// When error is set, the test looks only at the exception and does not use expected.
struct FileCase {
  const char* name;
  std::optional<std::string> contents;  // nullopt: the file is missing
  std::optional<Settings> expected;     // nullopt: no settings
  const char* error;                    // non-null: reading throws, the message holding this
};

// The rows with an error also pin the line number in the message: "PGPORT 54329" stands on the
// second line, so ":2:" must appear. In the CRLF row, a line holding only a carriage return counts
// as blank once that is stripped.
const FileCase kFileCases[] = {
    {"the script's file, a socket folder with a space",
     "PGHOST=/tmp/build dir/pg-test\nPGPORT=54329\nPGDATABASE=cambio_test\nPGUSER=root\n",
     Settings{{"PGHOST", "/tmp/build dir/pg-test"},
              {"PGPORT", "54329"},
              {"PGDATABASE", "cambio_test"},
              {"PGUSER", "root"}},
     nullptr},
    {"a value holding =", "PGOPTIONS=-c search_path=recmgr\n",
     Settings{{"PGOPTIONS", "-c search_path=recmgr"}}, nullptr},
    {"an empty value, no last newline",
     "PGHOST=/tmp/s\nPGUSER=", Settings{{"PGHOST", "/tmp/s"}, {"PGUSER", ""}}, nullptr},
    {"CRLF lines and blank lines", "\r\nPGHOST=/tmp/s\r\n\nPGPORT=54329\r\n",
     Settings{{"PGHOST", "/tmp/s"}, {"PGPORT", "54329"}}, nullptr},
    {"no file: the server was not started", std::nullopt, std::nullopt, nullptr},
    {"a line without =", "PGHOST=/tmp/s\nPGPORT 54329\n", std::nullopt, ":2: not a setting"},
    {"a line without a name", "=54329\n", std::nullopt, ":1: not a setting"},
    {"an empty file", "", std::nullopt, "no settings"},
    {"only blank lines", "\n\r\n", std::nullopt, "no settings"},
};

TEST(PostgresqlTestEnvironment, ReadsTheSettingsFile) {
  for (const FileCase& c : kFileCases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so the row without a file cannot find the one an earlier row
    // wrote.
    cambio::testing::TempRoot root;
    const auto path = root.path() / "env";
    // The temporary stream closes at the end of the statement, so the contents are on disk before
    // they are read. Empty contents still create a file, which is a different case from no file.
    if (c.contents) std::ofstream(path, std::ios::binary) << *c.contents;
    // Declared after root and so destroyed before it: the variable is restored while the folder
    // still exists.
    SettingsVariable variable(path.string());
    if (c.error != nullptr) {
      // Caught by hand because the message is checked too: it must hold the expected fragment and
      // the path of the file.
      try {
        cambio::testing::postgresql_test_environment();
        ADD_FAILURE() << "no error";
      } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
      }
    } else {
      EXPECT_EQ(cambio::testing::postgresql_test_environment(), c.expected);
    }
  }
}

TEST(PostgresqlTestEnvironment, NoVariableMeansNoServer) {
  for (const std::optional<std::string>& value :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    SettingsVariable variable(value);
    EXPECT_EQ(cambio::testing::postgresql_test_environment(), std::nullopt);
    EXPECT_FALSE(cambio::testing::use_postgresql_test_server());
  }
}

// B starts out as 5432 to show that a setting replaces what was there. Both variables stay set
// after the test, so their names are ones libpq does not read, and a connection made later in the
// process is unaffected.
TEST(PostgresqlTestEnvironment, UsingTheServerSetsItsSettings) {
  cambio::testing::TempRoot root;
  const auto path = root.path() / "env";
  std::ofstream(path) << "CAMBIO_TEST_PG_SETTING_A=/tmp/s\nCAMBIO_TEST_PG_SETTING_B=54329\n";
  ::setenv("CAMBIO_TEST_PG_SETTING_B", "5432", 1);
  SettingsVariable variable(path.string());
  ASSERT_TRUE(cambio::testing::use_postgresql_test_server());
  EXPECT_STREQ(std::getenv("CAMBIO_TEST_PG_SETTING_A"), "/tmp/s");
  EXPECT_STREQ(std::getenv("CAMBIO_TEST_PG_SETTING_B"), "54329");
}

// A connection to the server, closed at the end.
using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;

// The one value a query returns, or a failure saying what went wrong.
std::string query_value(PGconn* connection, const std::string& sql) {
  // PQclear runs on every way out. A null result from PQexec needs no check of its own, since
  // libpq reports it as PGRES_FATAL_ERROR, which lands in the failure branch.
  std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(connection, sql.c_str()), &PQclear);
  const ExecStatusType status = PQresultStatus(result.get());
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
    ADD_FAILURE() << sql << ": " << PQresultErrorMessage(result.get());
    return {};
  }
  // A command without rows, such as "create schema", gives an empty string, the same as a query
  // that finds nothing.
  if (status == PGRES_COMMAND_OK || PQntuples(result.get()) == 0) return {};
  // The text belongs to the result, and the returned string copies it before the result is
  // cleared.
  return PQgetvalue(result.get(), 0, 0);
}

TEST(PostgresqlTestServer, TheTestsConnectThroughTheSocketAndMakeSchemas) {
  if (!cambio::testing::use_postgresql_test_server())
    GTEST_SKIP() << "no PostgreSQL test server (CAMBIO_TEST_PG_ENV names no settings file)";
  const std::string host = std::getenv("PGHOST");
  // Only the timeout is given here; libpq takes host, port, database and user from the environment
  // variables just set.
  Connection connection(PQconnectdb("connect_timeout=10"), &PQfinish);
  ASSERT_EQ(PQstatus(connection.get()), CONNECTION_OK) << PQerrorMessage(connection.get());
  EXPECT_EQ(std::string(PQhost(connection.get())), host);
  EXPECT_EQ(query_value(connection.get(), "select current_database()"), "cambio_test");
  EXPECT_EQ(query_value(connection.get(), "select current_user"), std::getenv("PGUSER"));
  EXPECT_EQ(query_value(connection.get(), "show server_encoding"), "UTF8");

  // A schema of this process's own, as each test process of the record manager makes one.
  const std::string schema = "harness_" + std::to_string(::getpid());
  // Process numbers come round again, so a schema left by a run that broke off could already bear
  // this name.
  query_value(connection.get(), "drop schema if exists " + schema + " cascade");
  query_value(connection.get(), "create schema " + schema);
  query_value(connection.get(), "create table " + schema + ".t (k bytea primary key, v bytea)");
  // The server receives '\x00ff', the two bytes 00 and FF. Reading "00ff" back shows that a key
  // may hold a zero byte and a byte that is not valid UTF-8.
  query_value(connection.get(), "insert into " + schema + ".t values ('\\x00ff', 'abc')");
  EXPECT_EQ(query_value(connection.get(), "select encode(k, 'hex') from " + schema + ".t"), "00ff");
  query_value(connection.get(), "drop schema " + schema + " cascade");
}

}  // namespace
