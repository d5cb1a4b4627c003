// What `cambio` says when its command line is mistaken, and `cambio help [COMMAND]`: an option or
// a command it does not know is named with the nearest one it knows ("did you mean
// --currency?"), a missing one with what it takes and an example, and every answer points to
// the help of the command it was given to.
#ifndef CAMBIO_APPS_CAMBIO_COMMAND_LINE_HELP_HPP_
#define CAMBIO_APPS_CAMBIO_COMMAND_LINE_HELP_HPP_

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace cambio::app {

// The known word nearest to word (by the letters to change, add, drop or swap), when it is near
// enough to be a typing slip; else empty.
std::string nearest_word(const std::string& word, const std::vector<std::string>& known);

// The line that says what is wrong with the command line app could not read, without the
// "cambio: " before it.
std::string usage_problem(const CLI::App& app, const CLI::ParseError& error);

// The help of the command words name below app ("rates set"); nullptr and *problem when they name
// none.
const CLI::App* command_named(const CLI::App& app, const std::vector<std::string>& words,
                              std::string* problem);

// "cambio rates set": the command as it is typed.
std::string command_path(const CLI::App& command);

// The help of a command, its usage line naming it as it is typed ("cambio rates set").
std::string help_text(const CLI::App& command);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_COMMAND_LINE_HELP_HPP_
