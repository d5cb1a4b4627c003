// cambio-files: looks into the record manager's files below the data root.
#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "apps/cambio-files/commands.hpp"
#include "apps/cambio-files/failure.hpp"
#include "apps/cambio/backup/unfinished_restore.hpp"
#include "cambio/runtime.h"
#include "runtime/host_path.hpp"
#include "runtime/terminal_text.hpp"

namespace {

using cambio::files::kExitError;

// A root a restore did not finish is written by no command, and read with a warning: empty
// when the command may go on, else the refusal. roots: each root the command works on, and
// whether it writes there.
std::string refusal_of_unfinished_roots(const std::vector<std::pair<std::string, bool>>& roots) {
  // Refusals are sought in all written roots first, so a refused command prints no warning about
  // another root.
  for (const auto& [root, writes] : roots) {
    if (writes) {
      if (std::string refused = cambio::app::refuse_unfinished_restore(root); !refused.empty()) {
        return refused;
      }
    }
  }
  // This pass takes in the written roots too, not just those that are read. Warnings go to stderr
  // and leave stdout to the command's own output, which may be JSON.
  for (const auto& [root, writes] : roots) {
    if (const std::string warning = cambio::app::warn_unfinished_restore(root); !warning.empty()) {
      fmt::print(stderr, "cambio-files: warning: {}\n", warning);
    }
  }
  return {};
}

}  // namespace

// Declares the options, parses them, sets the data root, checks the roots involved and then runs
// the one subcommand given. The order matters: the root must be set before it is looked up, and
// the roots checked before a command can write.
int main(int argc, char** argv) {
  CLI::App app{
      "cambio-files: looks into the record manager's files, named by host path "
      "(C:\\DATA\\ZUVOA02.DAT) below the data root"};
  // The two texts are joined by the compiler, so CAMBIO_VERSION has to be a string literal.
  app.set_version_flag("--version", "cambio-files " CAMBIO_VERSION);
  // Exactly one subcommand must be given, so at most one parsed() test below holds.
  app.require_subcommand(1);
  app.fallthrough();  // --root may also follow the subcommand
  // CLI11 keeps references to the variables bound here and fills them in parse, so they must
  // outlive it. An empty root means that --root was not given.
  std::string root;
  app.add_option("--root", root, "data root (default: CAMBIO_ROOT, else ./cambio-data)");

  cambio::files::ListOptions list_options;
  auto* list = app.add_subcommand("list", "the record files of the data root, with their counts");
  list->add_flag("--json", list_options.json, "a JSON array of {\"file\", \"records\"}");

  // Shared by stat and verify, which cannot both be given in one run.
  std::string file;
  auto* stat = app.add_subcommand("stat", "record length, page size, flags, count and keys");
  stat->add_option("FILE", file, "host path of the record file")->required();

  cambio::files::DumpOptions dump_options;
  // Kept apart from dump_options.limit, which is set after parsing and only if the option was
  // given.
  std::uint64_t limit = 0;
  auto* dump = app.add_subcommand("dump", "the records in the order of a key, one a line");
  dump->add_option("FILE", dump_options.file, "host path of the record file")->required();
  // Both ends are included: --key 23 passes and --key 24 is refused while parsing.
  dump->add_option("--key", dump_options.key, "key number (default 0)")->check(CLI::Range(0, 23));
  auto* hex_flag = dump->add_flag("--hex", dump_options.hex, "a hex dump of each record");
  // --hex and --fields shut each other out, and --json requires --fields, so a wrong combination
  // ends as a parse error before run_dump is called.
  auto* fields_flag =
      dump->add_flag("--fields", dump_options.fields,
                     "each record field by field, in the layout of the file's host path")
          ->excludes(hex_flag);
  dump->add_flag("--json", dump_options.json, "with --fields: a JSON array of {field: value}")
      ->needs(fields_flag);
  auto* limit_option = dump->add_option("--limit", limit, "show at most this many records")
                           ->check(CLI::NonNegativeNumber);

  cambio::files::SaveOptions save_options;
  auto* save = app.add_subcommand("save", "copy the file specification and records to a save file");
  save->add_option("FILE", save_options.file, "host path of the record file")->required();
  save->add_option("OUT", save_options.out_path, "save file to write (a local path)")->required();
  save->add_flag("--by-key", save_options.by_key, "walk key 0 instead of insertion order");
  save->add_flag("--force", save_options.force, "replace a file that is at OUT already");

  cambio::files::LoadOptions load_options;
  auto* load = app.add_subcommand("load", "insert the records of a save file");
  load->add_option("FILE", load_options.file, "host path of the record file")->required();
  load->add_option("IN", load_options.in_path, "save file to read (a local path)")->required();
  load->add_flag("--append", load_options.append, "add to a file that holds records already");

  auto* verify = app.add_subcommand("verify", "check every key table against the records");
  verify->add_option("FILE", file, "host path of the record file")->required();

  cambio::files::CopyOptions copy_options;
  auto* copy = app.add_subcommand(
      "copy", "copy a record file to the same path below another data root, and check the copy");
  copy->add_option("FILE", copy_options.file, "host path of the record file")->required();
  copy->add_option("--to-root", copy_options.to_root, "the data root to copy to")->required();
  copy->add_flag("--replace", copy_options.replace, "replace a file that is there already");

  cambio::files::CopyRootOptions copy_root_options;
  auto* copy_root = app.add_subcommand(
      "copy-root", "copy every record file of the data root to another root, each checked");
  copy_root->add_option("--to-root", copy_root_options.to_root, "the data root to copy to")
      ->required();
  copy_root->add_flag("--replace", copy_root_options.replace,
                      "replace files that are there already");

  // CLI11 also throws for --help and --version. exit prints the text that belongs to the exception
  // and returns 0 for those two; its various codes for real errors are all turned into kExitError.
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error);
    return code == 0 ? 0 : kExitError;
  }

  // Must come before data_root() is read below, or the checks would look at the default root
  // instead of the one named.
  if (!root.empty()) rt_set_root(root.c_str());
  // load writes into the data root, a copy into the root it copies to; the rest only read.
  std::vector<std::pair<std::string, bool>> roots{{cambio::rt::data_root(), load->parsed()}};
  // With data root A, "copy --to-root B" gives {A, false} and {B, true}: an unfinished restore in
  // B can refuse the command, while one in A only brings a warning.
  if (copy->parsed()) roots.emplace_back(copy_options.to_root, true);
  if (copy_root->parsed()) roots.emplace_back(copy_root_options.to_root, true);
  // Nothing has been opened or written by a command at this point, so a refusal leaves the roots
  // as they were.
  if (const std::string refused = refusal_of_unfinished_roots(roots); !refused.empty()) {
    fmt::print(stderr, "cambio-files: {}\n", refused);
    return kExitError;
  }
  // Each branch returns its command's exit code; a command that fails by throwing ends in one of
  // the handlers below.
  try {
    if (stat->parsed()) return cambio::files::run_stat(file, std::cout);
    if (dump->parsed()) {
      // Asking for the count tells an explicit --limit 0 from no --limit at all, which the value 0
      // alone could not. Without the option, dump_options.limit keeps its default.
      if (limit_option->count() > 0) dump_options.limit = limit;
      return cambio::files::run_dump(dump_options, std::cout);
    }
    if (save->parsed()) return cambio::files::run_save(save_options, std::cout);
    if (load->parsed()) return cambio::files::run_load(load_options, std::cout);
    if (verify->parsed()) return cambio::files::run_verify(file, std::cout);
    if (list->parsed()) return cambio::files::run_list(list_options, std::cout);
    if (copy->parsed()) return cambio::files::run_copy(copy_options, std::cout);
    if (copy_root->parsed())
      return cambio::files::run_copy_root(copy_root_options, std::cout, std::cerr);
  } catch (const cambio::files::Failure& failure) {
    // A command may have printed before it threw, as list does with its rows. Flushing first puts
    // that output ahead of the message when both streams go to the same terminal.
    std::cout.flush();
    fmt::print(stderr, "cambio-files: {}\n", cambio::rt::terminal_text(failure.what()));
    return kExitError;
  } catch (const std::exception& error) {
    // Catches what is not a Failure, such as a standard library error, so that it too ends with a
    // message and kExitError instead of terminating the program.
    std::cout.flush();
    fmt::print(stderr, "cambio-files: {}\n", cambio::rt::terminal_text(error.what()));
    return kExitError;
  }
  // Every subcommand declared above has a branch that returns, so control comes here only if one
  // is added without its branch; the run then counts as an error.
  return kExitError;
}
