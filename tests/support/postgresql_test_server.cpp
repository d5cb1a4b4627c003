/*
 * Loads connection settings from a file into the process environment, then runs administrative SQL
 * over short-lived libpq connections. These connections name no host or user, so libpq takes both
 * from the environment; use_postgresql_test_server therefore comes first unless the variables are
 * already set. Ending and counting sessions share one helper that picks them by application name.
 * A bad settings file throws, while a failed connection or query reports through *problem.
 */
#include "tests/support/postgresql_test_server.hpp"

#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace cambio::testing {

std::optional<std::map<std::string, std::string>> postgresql_test_environment() {
  const char* name = std::getenv("CAMBIO_TEST_PG_ENV");
  if (name == nullptr || *name == '\0') return std::nullopt;
  const std::filesystem::path path(name);
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return std::nullopt;
  std::ifstream file(path);
  if (!file) throw std::runtime_error("cannot read the PostgreSQL test settings " + path.string());
  std::map<std::string, std::string> settings;
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // The first '=' splits the line, so A=b=c gives A the value b=c; spaces are kept, and a
    // repeated name takes its last value.
    const auto equals = line.find('=');
    if (equals == std::string::npos || equals == 0)
      throw std::runtime_error(path.string() + ":" + std::to_string(number) +
                               ": not a setting NAME=VALUE: \"" + line + "\"");
    settings[line.substr(0, equals)] = line.substr(equals + 1);
  }
  // getline stops the same way at the end of the file and on a read error; bad() tells them apart.
  if (file.bad())
    throw std::runtime_error("cannot read the PostgreSQL test settings " + path.string());
  if (settings.empty())
    throw std::runtime_error(path.string() + ": no settings in the PostgreSQL test settings");
  return settings;
}

bool use_postgresql_test_server() {
  const auto settings = postgresql_test_environment();
  if (!settings) return false;
  for (const auto& [name, value] : *settings) {
    if (::setenv(name.c_str(), value.c_str(), 1) != 0)
      throw std::runtime_error("cannot set " + name + " in the environment");
  }
  return true;
}

namespace {

// The one number a query about the sessions of process_id answers; -1 with *problem when the
// server could not be asked.
int count_over_sessions_of(long process_id, const char* sql, std::string* problem) {
  PGconn* admin = PQconnectdb("");
  if (PQstatus(admin) != CONNECTION_OK) {
    *problem = PQerrorMessage(admin);
    // A failed connection still has an object to free, and its message is copied out first because
    // PQfinish releases it.
    PQfinish(admin);
    return -1;
  }
  const std::string name = "cambio-recmgr " + std::to_string(process_id);
  const char* values[] = {name.c_str()};
  // The name travels as parameter $1, and the final 0 asks for text, so a count of 3 arrives as
  // "3" for atoi.
  PGresult* result = PQexecParams(admin, sql, 1, nullptr, values, nullptr, nullptr, 0);
  int counted = -1;
  if (PQresultStatus(result) == PGRES_TUPLES_OK) {
    counted = std::atoi(PQgetvalue(result, 0, 0));
  } else {
    *problem = PQerrorMessage(admin);
  }
  PQclear(result);
  PQfinish(admin);
  return counted;
}

}  // namespace

// No matching session gives 0, not -1. pg_terminate_backend signals without waiting by default, so
// sessions_of_process may still count a session briefly afterwards.
int end_sessions_of_process(long process_id, std::string* problem) {
  return count_over_sessions_of(
      process_id,
      "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE application_name = $1",
      problem);
}

int end_sessions_of_this_process(std::string* problem) {
  return end_sessions_of_process(::getpid(), problem);
}

int sessions_of_process(long process_id, std::string* problem) {
  return count_over_sessions_of(
      process_id, "SELECT count(*) FROM pg_stat_activity WHERE application_name = $1", problem);
}

bool run_on_test_server(const std::string& sql, std::string* problem, const std::string& database) {
  const char* keys[] = {"dbname", nullptr};
  const char* values[] = {database.c_str(), nullptr};
  PGconn* admin = database.empty() ? PQconnectdb("") : PQconnectdbParams(keys, values, 0);
  if (PQstatus(admin) != CONNECTION_OK) {
    *problem = PQerrorMessage(admin);
    PQfinish(admin);
    return false;
  }
  PGresult* result = PQexec(admin, sql.c_str());
  const ExecStatusType status = PQresultStatus(result);
  // A SELECT ends in PGRES_TUPLES_OK, a statement without rows in PGRES_COMMAND_OK; with several
  // statements, PQexec reports the last one run.
  const bool ran = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  if (!ran) *problem = PQerrorMessage(admin);
  PQclear(result);
  PQfinish(admin);
  return ran;
}

}  // namespace cambio::testing
