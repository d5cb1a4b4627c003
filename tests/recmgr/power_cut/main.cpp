// cambio-power-cut: the power-cut runs and the cut disk's self-test from the command line
// (scripts/power-cut, docs/power-cut.md).
//
//   cambio-power-cut self-test [--work DIR]
//   cambio-power-cut run [--case NAME|all] [--cuts N] [--seed S] [--min-write-ms MS]
//                        [--max-write-ms MS] [--work DIR] [--keep-failed] [--no-self-test]
//
// Exit codes: 0 every cut passed (or the self-test did); 1 a cut failed (or the self-test);
// 2 the harness could not do its work; 77 this machine cannot run it (why, on stderr).

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "tests/recmgr/power_cut/machine.hpp"
#include "tests/recmgr/power_cut/power_cut.hpp"

namespace {

namespace pc = cambio::testing::power_cut;
namespace fs = std::filesystem;

// Distinct from 1 and 2, so a caller can tell a machine that lacks something from a failed cut or
// a broken harness. Automake's test harness also reads 77 as a skipped test.
constexpr int kSkipped = 77;

// The folder given, else a fresh one below the system's temporary folder.
fs::path work_folder(const std::string& given) {
  if (!given.empty()) return fs::absolute(given);
  return pc::make_work_folder();
}

// Each level, keeping none of the unflushed blocks, all of them, and half.
bool run_self_test(const pc::Settings& settings) {
  // A failed level does not end the loops: the other runs still print their line, which helps to
  // see at which layer the data goes wrong.
  bool ok = true;
  for (const pc::Level level :
       {pc::Level::kFile, pc::Level::kBlockDevice, pc::Level::kFileSystem}) {
    for (const double keep : {0.0, 1.0, 0.5}) {
      // The half case below wants the kept count to equal the test blocks found. That holds only
      // where nothing else writes, and a mounted ext4 can have unflushed blocks of its own. Eight
      // runs are left of the nine.
      if (level == pc::Level::kFileSystem && keep == 0.5) continue;
      const pc::SelfTestOutcome out = pc::self_test(level, keep, settings);
      // What must hold for any share. Both counts are compared with >= because the disk may hold,
      // and keep, unflushed blocks that are not the test's own.
      bool level_ok = out.flushed_found && out.unflushed_at_cut >= out.unflushed_written &&
                      out.write_after_cut_refused && out.kept >= out.unflushed_found;
      if (keep == 0.0) level_ok = level_ok && out.unflushed_found == 0;
      if (keep == 1.0) level_ok = level_ok && out.unflushed_found == out.unflushed_written;
      // With 32 blocks written, 1 to 31 must survive and the disk must report the same number: 15
      // found with 15 kept passes, 15 found with 16 kept does not.
      if (keep == 0.5)
        level_ok = level_ok && out.unflushed_found > 0 &&
                   out.unflushed_found < out.unflushed_written && out.kept == out.unflushed_found;
      std::cout << "self-test " << pc::level_name(level) << ", keep " << keep << ": flushed data "
                << (out.flushed_found ? "there" : "MISSING") << ", " << out.unflushed_found
                << " of " << out.unflushed_written << " unflushed blocks there (the disk had "
                << out.unflushed_at_cut << " unflushed, kept " << out.kept
                << "), write after the cut "
                << (out.write_after_cut_refused ? "refused" : "NOT REFUSED")
                << (level == pc::Level::kFile ? ""
                    : out.direct_io           ? ", direct I/O"
                                              : ", NO DIRECT I/O")
                << (level_ok ? ": ok" : ": FAILED") << std::endl;
      ok = ok && level_ok;
    }
  }
  return ok;
}

}  // namespace

// The machine and the case name are checked before the work folder is made, so those early returns
// have nothing to clean up.
int main(int argc, char** argv) {
  CLI::App app("Power cuts on the record manager's files (docs/power-cut.md)");
  // Exactly one of the two subcommands must be given, so both can bind --work to the same
  // variable.
  app.require_subcommand(1);
  pc::Settings settings;
  std::string work;
  std::string case_name = "all";
  bool keep_work = false;
  bool no_self_test = false;

  CLI::App* self_test =
      app.add_subcommand("self-test", "checks that the cut disk loses what it should");
  self_test->add_option("--work", work, "the folder to work in (default: a new one in /tmp)");

  CLI::App* run = app.add_subcommand("run", "power cuts under writers of the record manager");
  run->add_option("--case", case_name,
                  "synced, two-synced, synced-accelerated, "
                  "synced-transaction-accelerated, one-store, or all");
  run->add_option("--cuts", settings.cuts, "cuts per case")->check(CLI::PositiveNumber);
  run->add_option("--seed", settings.seed, "picks the cut moments and what the disk keeps");
  run->add_option("--min-write-ms", settings.min_write_ms, "shortest writing before a cut");
  run->add_option("--max-write-ms", settings.max_write_ms, "longest writing before a cut");
  run->add_option("--work", work, "the folder to work in (default: a new one in /tmp)");
  run->add_flag("--keep-failed", settings.keep_failed,
                "leave the images of failed cuts in the work folder");
  run->add_flag("--no-self-test", no_self_test, "skip the disk's self-test before the cuts");
  CLI11_PARSE(app, argc, argv);

  const std::string missing = pc::missing_from_machine(settings.cut_disk_binary);
  if (!missing.empty()) {
    std::cerr << "cambio-power-cut: skipped: " << missing << "\n";
    return kSkipped;
  }
  // The pointers stay valid because cases() returns a static table.
  std::vector<const pc::Case*> chosen;
  if (case_name == "all") {
    for (const pc::Case& c : pc::cases()) chosen.push_back(&c);
  } else if (const pc::Case* c = pc::find_case(case_name)) {
    chosen.push_back(c);
  } else {
    std::cerr << "cambio-power-cut: no case " << case_name << "\n";
    return 2;
  }

  // Comes before the long work: pause_for and run_cuts look at interrupted() and raise a
  // HarnessError, so an interruption still reaches the cleanup at the end.
  pc::stop_on_interrupt();
  int code = 0;
  try {
    settings.work = work_folder(work);
    // A folder the user named is never removed as a whole, and a fresh one stays if it may hold
    // the images of failed cuts.
    keep_work = !work.empty() || settings.keep_failed;
    settings.progress = &std::cout;
    std::cout << "work folder " << settings.work.string() << std::endl;
    // Goes before the cuts because a disk that loses nothing would let every cut pass without
    // testing anything. The self-test subcommand ends after this step.
    if (self_test->parsed() || !no_self_test) {
      if (!run_self_test(settings)) {
        std::cout << "the cut disk does not behave as a disk that loses power: no cuts run\n";
        code = 1;
      }
    }
    if (run->parsed() && code == 0) {
      std::string summaries;
      for (const pc::Case* c : chosen) {
        const pc::RunOutcome outcome = pc::run_cuts(*c, settings);
        if (outcome.failed() > 0 && code == 0) code = 1;
        summaries += outcome.summary();
        // A harness error overrides the 1 of a failed cut and drops the remaining cases, but the
        // summaries gathered so far are still printed.
        if (!outcome.harness_error.empty()) {
          code = 2;
          break;
        }
      }
      std::cout << "\n" << summaries;
    }
  } catch (const pc::HarnessError& error) {
    std::cerr << "cambio-power-cut: " << error.what() << "\n";
    code = 2;
  } catch (const std::exception& error) {
    std::cerr << "cambio-power-cut: " << error.what() << "\n";
    code = 2;
  }
  // The overload with an error code does not throw for a failed removal, so leftovers cannot
  // change the exit code.
  std::error_code ignored;
  if (!keep_work) fs::remove_all(settings.work, ignored);
  return code;
}
