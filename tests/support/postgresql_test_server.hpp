// The tests' PostgreSQL server, which scripts/pg-test-server starts for the ctest fixture
// "postgresql": its connection settings come from the file CAMBIO_TEST_PG_ENV names, lines
// NAME=VALUE (PGHOST, PGPORT, PGDATABASE, PGUSER). The script writes that file once the server
// is up and does not write it when PostgreSQL is not installed, so a test without it skips:
//
//   if (!cambio::testing::use_postgresql_test_server())
//     GTEST_SKIP() << "no PostgreSQL test server";
#ifndef CAMBIO_TESTS_SUPPORT_POSTGRESQL_TEST_SERVER_HPP_
#define CAMBIO_TESTS_SUPPORT_POSTGRESQL_TEST_SERVER_HPP_

#include <map>
#include <optional>
#include <string>

namespace cambio::testing {

// The settings in the file CAMBIO_TEST_PG_ENV names; nullopt when the variable is unset or empty
// or the file is missing. A file that cannot be read, a line without "=" or with an empty name,
// and a file without settings throw std::runtime_error, saying which file and line.
std::optional<std::map<std::string, std::string>> postgresql_test_environment();

// Sets those settings in this process's environment, where libpq finds them, replacing what was
// there; false, and nothing set, when there are none.
bool use_postgresql_test_server();

}  // namespace cambio::testing

#endif  // CAMBIO_TESTS_SUPPORT_POSTGRESQL_TEST_SERVER_HPP_
