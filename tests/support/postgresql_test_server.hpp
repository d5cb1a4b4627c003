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

// Ends every session the record manager of this process has on the test server (each shows in
// pg_stat_activity as "cambio-recmgr PID"), from a connection of its own, as a failover, a
// restart of the server or an administrator's pg_terminate_backend would. How many it ended; -1,
// with the server's message in *problem, when the server could not be asked.
int end_sessions_of_this_process(std::string* problem);

// The same for the record manager of another process, process_id (a command the test started).
int end_sessions_of_process(long process_id, std::string* problem);

// How many sessions the record manager of process process_id has on the test server (a killed
// command's stay until the server notices it is gone); -1, with the server's message in
// *problem, when the server could not be asked.
int sessions_of_process(long process_id, std::string* problem);

// Runs SQL on the test server from a connection of its own, as an administrator would, in the
// tests' database or the one named: true when it ran; false, with the server's message in
// *problem, when it did not.
bool run_on_test_server(const std::string& sql, std::string* problem,
                        const std::string& database = "");

}  // namespace cambio::testing

#endif  // CAMBIO_TESTS_SUPPORT_POSTGRESQL_TEST_SERVER_HPP_
