/*
 * Finds the words for a status number in a fixed table and returns them bare or with the number
 * added. A number outside the table still gets an answer, so callers can use either form while
 * building an error message.
 */
#include "apps/cambio-files/status_words.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

namespace cambio::files {
namespace {

struct StatusWords {
  int status;
  std::string_view words;
};

// The numbers have gaps (18 follows 12, and the last is 3006), so an entry is searched for by its
// number and its place does not matter. If a number were listed twice, the first entry would win.
constexpr StatusWords kStatusWords[] = {
    {0, "done"},
    {1, "invalid operation code"},
    {2, "I/O error or damaged file"},
    {3, "file not open"},
    {4, "key not found"},
    {5, "duplicate key"},
    {6, "invalid key number"},
    {7, "different key number"},
    {8, "invalid positioning"},
    {9, "end of file"},
    {10, "key not modifiable"},
    {11, "invalid file name"},
    {12, "file not found"},
    {18, "disk full"},
    {22, "data buffer too short"},
    {26, "invalid number of keys or segments"},
    {27, "invalid key position"},
    {28, "invalid record length"},
    {29, "invalid key length"},
    {30, "not a record-manager file"},
    {36, "transaction error"},
    {37, "transaction already active"},
    {39, "no transaction active"},
    {41, "operation not allowed"},
    {43, "invalid record address"},
    {45, "invalid key flags"},
    {46, "write on a read-only open"},
    {59, "file exists"},
    {80, "record changed since it was read"},
    {84, "record or file locked"},
    {85, "file locked"},
    {88, "incompatible open mode"},
    {3006, "file must be opened again"},
};

}  // namespace

// The view points at a string literal, so it stays valid for the whole run.
std::string_view status_words(int status) {
  const auto* found =
      std::find_if(std::begin(kStatusWords), std::end(kStatusWords),
                   [status](const StatusWords& entry) { return entry.status == status; });
  return found == std::end(kStatusWords) ? std::string_view("unknown status") : found->words;
}

// The number stays beside the words, so an unlisted status can still be identified: 13 gives
// "unknown status (status 13)".
std::string describe_status(int status) {
  return fmt::format("{} (status {})", status_words(status), status);
}

}  // namespace cambio::files
