/*
 * Turns a failed parse of the command line into one message that names the command, the cause and
 * where to read more, and gives the help text of a command. usage_problem follows the commands the
 * parser took, from cambio inward, and tries three answers in turn: a word that was not taken, a
 * part that is missing, and CLI11's own message. It must run after the parse, whose counts and
 * leftover words it reads from the CLI::App objects. command_named finds a command by its words
 * and words an unknown one the same way.
 */
#include "apps/cambio/command_line_help.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>

namespace cambio::app {
namespace {

// The letters to change, add or drop, and the neighbours to swap, that turn a into b.
std::size_t typing_distance(const std::string& a, const std::string& b) {
  // d[i][j] is the distance between the first i letters of a and the first j of b. The edges are
  // the cost against an empty word, and the last cell is the answer.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // Two swapped neighbours cost one step instead of two: rtaes is at distance 1 from rates.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

// Built from the inside out: "set" becomes "rates set", then "cambio rates set". The top command
// is written cambio whatever name its CLI::App carries.
std::string command_path(const CLI::App& app) {
  std::string path = app.get_name();
  for (const CLI::App* parent = app.get_parent(); parent != nullptr;
       parent = parent->get_parent()) {
    path =
        (parent->get_parent() == nullptr ? std::string("cambio") : parent->get_name()) + " " + path;
  }
  return app.get_parent() == nullptr ? "cambio" : path;
}

namespace {

// "rates set" as a message names the command; "cambio" for cambio itself.
std::string named(const CLI::App& app) {
  const std::string path = command_path(app);
  // 7 drops "cambio" and the blank after it; help_hint cuts at 6 to keep that blank before the
  // name.
  return path == "cambio" ? path : path.substr(7);
}

std::string help_hint(const CLI::App& app) {
  const std::string path = command_path(app);
  return fmt::format("`cambio help{}` tells more", path == "cambio" ? "" : path.substr(6));
}

std::vector<std::string> subcommand_names(const CLI::App& app) {
  std::vector<std::string> names;
  // With a filter CLI11 goes through all defined subcommands; without one it gives only those
  // parsed.
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    names.push_back(sub->get_name());
  }
  return names;
}

std::vector<std::string> option_names(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    // CLI11 keeps the names without their dashes; they are put back to compare with a word as
    // typed.
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

// The commands app was given, from cambio itself to the last one named.
std::vector<const CLI::App*> parsed_chain(const CLI::App& app) {
  std::vector<const CLI::App*> chain{&app};
  for (;;) {
    // Only the first parsed command of each level is followed. The chain starts out holding app,
    // so back() is valid from the first round.
    const auto parsed = chain.back()->get_subcommands(
        [](const CLI::App* sub) { return sub->parsed() || sub->count() > 0; });
    if (parsed.empty()) return chain;
    chain.push_back(parsed.front());
  }
}

std::string with_nearest(const std::string& said, const std::string& nearest) {
  return nearest.empty() ? said : fmt::format("{}: did you mean {}?", said, nearest);
}

// What is wrong with a word app did not take: an option or a command it does not know.
std::string unknown_word(const CLI::App& app, const std::string& word) {
  const std::string path = named(app);
  if (word.size() > 1 && word[0] == '-') {
    // --forse=1 is looked up as --forse; without a '=' the whole word stays. A lone "-" does not
    // come here and is treated as a plain word.
    const std::string name = word.substr(0, word.find('='));
    const CLI::App* top = &app;
    while (top->get_parent() != nullptr) top = top->get_parent();
    // Tried before any similar name is offered, since the option exists and only its place is
    // wrong: --root after restore gives `cambio --root ... restore`.
    if (top != &app) {
      const std::vector<std::string> global = option_names(*top);
      if (std::find(global.begin(), global.end(), name) != global.end()) {
        return fmt::format("{} is given before the command, as in `cambio {} ... {}`", name, name,
                           path);
      }
    }
    return fmt::format("{} ({})",
                       with_nearest(fmt::format("{} has no option {}", path, name),
                                    nearest_word(name, option_names(app))),
                       help_hint(app));
  }
  const std::vector<std::string> commands = subcommand_names(app);
  // The word is measured against the subcommands where there are any; a command without them gets
  // the last message.
  if (!commands.empty()) {
    const std::string said = app.get_parent() == nullptr
                                 ? fmt::format("there is no command '{}'", word)
                                 : fmt::format("{} has no command '{}'", path, word);
    return fmt::format("{} ({})", with_nearest(said, nearest_word(word, commands)), help_hint(app));
  }
  return fmt::format("{} takes no '{}' ({})", path, word, help_hint(app));
}

// What a command needs that it was not given: a required option, or one of its commands.
std::string missing_part(const CLI::App& app) {
  const std::string path = named(app);
  for (const CLI::Option* option : app.get_options()) {
    if (!option->get_required() || option->count() > 0) continue;
    // An option without a long name, such as a positional one, goes by get_name().
    const std::string name =
        option->get_lnames().empty() ? option->get_name() : "--" + option->get_lnames().front();
    return fmt::format("{} needs {}: {} ({})", path, name, option->get_description(),
                       help_hint(app));
  }
  const std::vector<std::string> commands = subcommand_names(app);
  if (app.get_require_subcommand_min() > 0 && !commands.empty()) {
    std::string list;
    for (std::size_t i = 0; i < commands.size(); ++i) {
      // Two names are joined as "a or b", three as "a, b or c".
      list += (i == 0 ? "" : i + 1 == commands.size() ? " or " : ", ") + commands[i];
    }
    return fmt::format("{} needs a command: {} ({})", path, list, help_hint(app));
  }
  // Empty tells usage_problem to try the next command outward.
  return {};
}

}  // namespace

std::string nearest_word(const std::string& word, const std::vector<std::string>& known) {
  std::string best;
  std::size_t best_distance = 0;
  for (const std::string& candidate : known) {
    const std::size_t distance = typing_distance(word, candidate);
    // Strictly less, so of equally near words the first in known wins.
    if (best.empty() || distance < best_distance) {
      best = candidate;
      best_distance = distance;
    }
  }
  // A slip changes a letter or two of a short word, a third of a long one.
  const std::size_t bearable = std::max<std::size_t>(2, word.size() / 3);
  return !best.empty() && best_distance <= bearable ? best : std::string();
}

std::string usage_problem(const CLI::App& app, const CLI::ParseError& error) {
  const std::vector<const CLI::App*> chain = parsed_chain(app);
  // A word no command took is the cause, whatever CLI11 found missing because of it.
  for (const CLI::App* command : chain) {
    // false keeps to the command's own leftovers, so that the word is laid to the command that was
    // given it.
    const std::vector<std::string> left = command->remaining(false);
    if (!left.empty()) return unknown_word(*command, left.front());
  }
  if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
    // Innermost first, so that the message is about the last command named before those around it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      if (std::string missing = missing_part(**it); !missing.empty()) return missing;
    }
  }
  const CLI::App& last = *chain.back();
  return fmt::format("{}: {} ({})", named(last), error.what(), help_hint(last));
}

// Goes down one level for each word and matches names exactly; no words give app itself. problem
// must not be null: it is written when a word is unknown and left alone otherwise.
const CLI::App* command_named(const CLI::App& app, const std::vector<std::string>& words,
                              std::string* problem) {
  const CLI::App* command = &app;
  for (const std::string& word : words) {
    const auto found =
        command->get_subcommands([&](const CLI::App* sub) { return sub->get_name() == word; });
    if (found.empty()) {
      *problem = unknown_word(*command, word);
      return nullptr;
    }
    command = found.front();
  }
  return command;
}

std::string help_text(const CLI::App& command) {
  // The full path is passed as the name, so that the usage line shows "cambio rates set" and not
  // just "set".
  return command.get_formatter()->make_help(&command, command_path(command),
                                            CLI::AppFormatMode::Normal);
}

}  // namespace cambio::app
