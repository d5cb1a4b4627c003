// A small JSON reader for the tests of the tools' --json output: it takes a whole JSON text or
// refuses it, so a test sees both that the output is JSON and what it holds. Objects keep their
// members in the order written; strings come back decoded (\u escapes as UTF-8); numbers and the
// literals true, false and null keep their text.
#ifndef CAMBIO_TESTS_APPS_JSON_READER_HPP_
#define CAMBIO_TESTS_APPS_JSON_READER_HPP_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cambio::testing {

struct Json {
  enum class Kind { kString, kNumber, kLiteral, kArray, kObject };
  Kind kind = Kind::kLiteral;
  std::string text;  // a string's value; a number's or literal's text
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;

  // The member of an object named name, or nullptr.
  const Json* member(std::string_view name) const;
};

// The value text holds, with nothing but white space around it; nullopt when it is no JSON.
std::optional<Json> read_json(std::string_view text);

}  // namespace cambio::testing

#endif  // CAMBIO_TESTS_APPS_JSON_READER_HPP_
