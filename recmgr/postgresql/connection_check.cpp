#include "recmgr/postgresql/connection_check.hpp"

#include <libpq-fe.h>

#include <memory>

namespace cambio::recmgr::postgresql {
namespace {

// Whether a piece libpq quoted is a keyword the string gives a value to ("hots" of "hots=db1").
bool quotes_a_keyword(const std::string& piece, const std::string& connection) {
  if (piece.empty()) return false;
  for (const char c : piece) {
    if (!((c >= 'a' && c <= 'z') || c == '_')) return false;
  }
  return connection.find(piece + "=") != std::string::npos;
}

// libpq's message on a string it cannot read, with the pieces of the string it quotes left out
// unless they are keywords or a single character (its own `"="`).
std::string without_quoted_text(const std::string& message, const std::string& connection) {
  std::string text;
  std::size_t at = 0;
  for (;;) {
    const std::size_t open = message.find('"', at);
    const std::size_t close = open == std::string::npos ? open : message.find('"', open + 1);
    if (close == std::string::npos) {
      text += message.substr(at);
      break;
    }
    const std::string piece = message.substr(open + 1, close - open - 1);
    text += message.substr(at, open - at);
    text += piece.size() == 1 || quotes_a_keyword(piece, connection) ? "\"" + piece + "\""
                                                                     : std::string("\"...\"");
    at = close + 1;
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

std::string connection_string_problem(const std::string& connection) {
  char* error = nullptr;
  const std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(
      PQconninfoParse(connection.c_str(), &error), &PQconninfoFree);
  if (!options) {
    const std::string message = error != nullptr ? error : "out of memory";
    if (error != nullptr) PQfreemem(error);
    return "is not a connection string libpq can read: " + without_quoted_text(message, connection);
  }
  for (const PQconninfoOption* option = options.get(); option->keyword != nullptr; ++option) {
    if (std::string(option->keyword) == "password" && option->val != nullptr) {
      return "names a password; keep it in libpq's password file (~/.pgpass or PGPASSFILE) "
             "instead";
    }
  }
  return "";
}

}  // namespace cambio::recmgr::postgresql
