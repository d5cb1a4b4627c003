// Purchases stopped at a random moment of their run, through the real `cambio` binary: killed
// outright (SIGKILL), or cut off from the server (its sessions ended, as a restart or an
// administrator ends them). After every stop the record files are read straight from the record
// manager: every operation on file has all of its records -- its four ledger lines and closed
// voucher, its two movement legs, its journal entries -- the day's ledger balances, the teller's
// cash balances are the sum of the legs, no transaction number is on file twice, the spool
// holds only whole vouchers, and the next purchase posts under a number of its own (and takes
// away what a stop left half printed).
//
// The moment of each stop is drawn from 0 to 1.2 times what a purchase takes on this root, so that
// stops land before the posting's transaction, inside it, after its commit while the voucher
// prints, and after the process ended; every other one is drawn close around the moment of the
// commit as the earlier trials show it (the moment that best parts the stops that found nothing
// on file from those that found the purchase there), where a posting that is not one
// transaction would show.
// CAMBIO_KILL_TRIALS says how many trials (8 unless set); CAMBIO_KILL_SEED fixes the draw. Each
// case prints one line of figures ("kill trials: ...", "session cuts: ..."), which
// scripts/kill-postings gathers.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "tests/apps/example_branch_root.hpp"
#include "tests/apps/posting_audit.hpp"
#include "tests/apps/tool_run.hpp"
#include "tests/support/postgresql_test_server.hpp"

namespace {

namespace fs = std::filesystem;
using cambio::testing::Audit;
using cambio::testing::joined;
using cambio::testing::new_findings;
using cambio::testing::StartedTool;
using cambio::testing::ToolRun;
using Clock = std::chrono::steady_clock;

constexpr const char* kDate = "20261222";

// The transaction a "transaction T: ..." answer names; empty when it names none.
std::string answered_transaction(const std::string& out) {
  std::smatch match;
  static const std::regex kAnswer("^transaction (\\d{6}): ");
  return std::regex_search(out, match, kAnswer) ? match[1].str() : std::string();
}

int trials_asked() {
  const char* asked = std::getenv("CAMBIO_KILL_TRIALS");
  if (asked == nullptr || *asked == '\0') return 8;
  return std::max(1, std::atoi(asked));
}

unsigned seed_asked() {
  const char* asked = std::getenv("CAMBIO_KILL_SEED");
  if (asked != nullptr && *asked != '\0')
    return static_cast<unsigned>(std::strtoul(asked, nullptr, 10));
  return std::random_device{}();
}

void pause_for(std::chrono::microseconds length) {
  timespec nap{static_cast<time_t>(length.count() / 1'000'000),
               static_cast<long>(length.count() % 1'000'000) * 1000};
  while (::nanosleep(&nap, &nap) != 0) {
  }
}

// Whether process pid ended within `bound`, without reaping it (finish() does that).
bool ends_within(pid_t pid, std::chrono::milliseconds bound) {
  const auto deadline = Clock::now() + bound;
  while (Clock::now() < deadline) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid) {
      return true;
    }
    pause_for(std::chrono::milliseconds(5));
  }
  return false;
}

// The lines of each voucher in the spool under its name, by file name.
std::map<std::string, std::size_t> spooled_vouchers(const fs::path& root) {
  std::map<std::string, std::size_t> lines;
  std::error_code error;
  for (fs::directory_iterator entry(root / "HOST" / "SPOOL", error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (!name.ends_with(".TXT")) continue;
    std::ifstream in(entry->path(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    lines[name] = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  }
  return lines;
}

// The document code of a spool file's name: STATION-DATE-TIME-CODE-SEQUENCE.TXT.
std::string document_code_of(const std::string& name) {
  const std::size_t end = name.rfind('-');
  const std::size_t begin = name.rfind('-', end - 1) + 1;
  return name.substr(begin, end - begin);
}

// How a trial stops its purchase.
enum class Stop {
  kKill,    // SIGKILL to the process
  kCutOff,  // its sessions on the server ended from another connection
};

class PostingKillTest : public cambio::testing::ExampleBranchRootTest {
 protected:
  void SetUp() override {
    ExampleBranchRootTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_EQ(cambio({"rates", "set", "USD", "--buy", "3.7410", "--sell", "3.7560"}).exit_code, 0);
  }

  // Where the root keeps its record files, as its recmgr.toml says.
  std::string storage() const {
    std::ifstream in(root_.path() / "recmgr.toml");
    const std::string settings{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    if (settings.find("\"postgresql\"") != std::string::npos) return "postgresql";
    if (settings.find("\"one-store\"") != std::string::npos) return "one-store";
    return "files";
  }

  std::vector<std::string> buy_words(int trial) {
    return command_line({"buy", "--currency", "USD", "--amount", "100.00", "--customer",
                         "CLIENTE " + std::to_string(trial), "--document-type", "DNI", "--document",
                         std::to_string(4711000 + trial), "--counter", "1"});
  }

  // Waits until the server has no session of process pid left: a killed command's transaction
  // is rolled back by then, and a commit it had sent is in.
  void wait_for_sessions_to_end(pid_t pid) {
    if (storage() != "postgresql") return;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    std::string problem;
    int left = 0;
    while ((left = cambio::testing::sessions_of_process(pid, &problem)) != 0 &&
           Clock::now() < deadline) {
      pause_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(left, 0) << "the sessions of the stopped purchase (process " << pid
                       << ") are still on the server after 30 seconds " << problem;
  }

  struct Figures {
    int trials = 0;
    int stopped_before_commit = 0;  // nothing of it on file
    int stopped_after_commit = 0;   // it is on file, whole
    int ended_first = 0;     // not reached: it ended before the stop came, or had no session to cut
    int half_posted = 0;     // trials after which something was half-posted
    int numbers_reused = 0;  // trials after which a number was on file twice or due again
    int next_not_posted = 0;             // trials whose next purchase did not post
    int around_commit = 0;               // trials drawn around the commit's moment
    std::map<std::string, int> answers;  // for cut-off purchases: how they answered
  };

  // A purchase run to its end: exit 0 and a number no operation had; afterwards it is on file,
  // whole. Returns the number, empty when it did not post.
  std::string next_purchase(const ToolRun& next, const Audit& before, Figures& figures) {
    const std::string number = answered_transaction(next.out);
    EXPECT_EQ(next.exit_code, 0) << "the purchase after the stop: " << next.out << next.err;
    if (next.exit_code != 0 || number.empty()) {
      ++figures.next_not_posted;
      return {};
    }
    EXPECT_EQ(before.operations.count(number), 0u)
        << "the purchase after the stop took " << number << ", which an operation had";
    return number;
  }

  // Runs the trials: a purchase stopped by `stop` at a random moment, the books audited, the
  // next purchase run to its end and the books audited again. half_posted_fails is false on a
  // root whose End commits file by file, where a stop in the middle of it can half-post (the
  // figure says how often).
  Figures run_trials(Stop stop, bool half_posted_fails = true) {
    Figures figures;
    // What a purchase takes here: the median of the last five run to their end (the first ones
    // make the posting's files; the rest run as the trials' run, in the same conditions).
    std::vector<double> took;
    auto timed_purchase = [&](int customer) {
      const auto started = Clock::now();
      ToolRun run = cambio::testing::run_cambio(buy_words(customer));
      took.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
      return run;
    };
    auto purchase_ms = [&] {
      std::vector<double> last(took.end() - std::min<std::ptrdiff_t>(5, std::ssize(took)),
                               took.end());
      std::sort(last.begin(), last.end());
      return last[last.size() / 2];
    };
    for (int n = 0; n < 3; ++n) {
      const ToolRun warm = timed_purchase(n);
      EXPECT_EQ(warm.exit_code, 0) << warm.out << warm.err;
    }
    const cambio::testing::PostingFiles files = cambio::testing::posting_files();
    // Every voucher of a kind is as long as those of the purchases run to their end; a stop in
    // the middle of one leaves none under its name in the spool.
    std::map<std::string, std::size_t> voucher_lines;
    for (const auto& [name, lines] : spooled_vouchers(root_.path())) {
      voucher_lines[document_code_of(name)] = lines;
    }
    EXPECT_FALSE(voucher_lines.empty()) << "the purchases run to their end printed no voucher";
    auto broken_vouchers = [&] {
      std::string broken;
      for (const auto& [name, lines] : spooled_vouchers(root_.path())) {
        const auto whole = voucher_lines.find(document_code_of(name));
        if (whole == voucher_lines.end() || whole->second != lines) {
          broken += " " + name + " (" + std::to_string(lines) + " lines)";
        }
      }
      return broken;
    };
    const unsigned seed = seed_asked();
    std::mt19937 draw(seed);
    // The commit's moment as the trials so far show it: the moment that best parts the stops
    // that found nothing of the purchase on file from those that found it there. Every other
    // trial is drawn close around it, so that stops land inside the commit too, not only
    // somewhere in the process.
    std::vector<std::pair<double, bool>> stops;  // moment, purchase on file
    auto commit_moment = [&] {
      double best = 0;
      std::size_t fewest = stops.size() + 1;
      for (const auto& [candidate, present] : stops) {
        std::size_t wrong = 0;
        for (const auto& [moment, on_file] : stops) {
          if (on_file != (moment >= candidate)) ++wrong;
        }
        if (wrong < fewest) {
          fewest = wrong;
          best = candidate;
        }
      }
      return best;
    };
    auto moment = [&](int trial) {
      const double latest_ms = 1.2 * purchase_ms();
      const auto present = std::count_if(stops.begin(), stops.end(),
                                         [](const auto& stop_seen) { return stop_seen.second; });
      if (trial % 2 == 1 || present == 0 || present == std::ssize(stops)) {
        return std::uniform_real_distribution<double>(0.0, latest_ms)(draw);
      }
      ++figures.around_commit;
      const double commit = commit_moment();
      return std::uniform_real_distribution<double>(
          std::max(0.0, commit - 0.04 * latest_ms),
          std::min(latest_ms, commit + 0.02 * latest_ms))(draw);
    };

    Audit last = audit(read_books(files), kDate);
    EXPECT_EQ(last.described(), "") << "before the first trial";
    std::set<std::string> answered;  // numbers purchases answered as posted
    for (const auto& [transaction, times] : last.operations) answered.insert(transaction);

    const int trials = trials_asked();
    for (int trial = 1; trial <= trials; ++trial) {
      const double delay_ms = moment(trial);
      char what[200];
      std::snprintf(what, sizeof what,
                    "trial %d of %d (CAMBIO_KILL_SEED=%u), the purchase %s %.1f ms after its "
                    "start (one takes %.1f ms on this root)",
                    trial, trials, seed, stop == Stop::kKill ? "killed" : "cut off", delay_ms,
                    purchase_ms());
      SCOPED_TRACE(what);
      ++figures.trials;

      StartedTool buy = cambio::testing::start_cambio(buy_words(trial + 3));
      pause_for(std::chrono::microseconds(static_cast<long>(delay_ms * 1000)));
      int cut = 0;
      if (stop == Stop::kKill) {
        ::kill(buy.pid, SIGKILL);
      } else {
        std::string problem;
        cut = cambio::testing::end_sessions_of_process(buy.pid, &problem);
        EXPECT_GE(cut, 0) << problem;
        if (!ends_within(buy.pid, std::chrono::seconds(60))) {
          ADD_FAILURE() << "the purchase cut off from the server did not end within 60 seconds";
          ::kill(buy.pid, SIGKILL);
        }
      }
      const pid_t pid = buy.pid;
      const ToolRun stopped = cambio::testing::finish(buy);
      wait_for_sessions_to_end(pid);

      const Audit after = audit(read_books(files), kDate);
      EXPECT_EQ(after.problem, "");
      const auto half = new_findings(last.half_posted, after.half_posted);
      const auto reused = new_findings(last.reused, after.reused);
      if (half_posted_fails) {
        EXPECT_TRUE(half.empty()) << "the stop left a posting half-way:" << joined(half);
      } else if (!half.empty()) {
        std::printf("%s left a posting half-way:%s\n", what, joined(half).c_str());
      }
      EXPECT_TRUE(reused.empty()) << "numbers on file twice or due again:" << joined(reused);
      if (!half.empty()) ++figures.half_posted;
      if (!reused.empty()) ++figures.numbers_reused;

      // What of the stopped purchase is on file: nothing, or all of it.
      std::vector<std::string> added;
      for (const auto& [transaction, times] : after.operations) {
        if (last.operations.count(transaction) == 0) added.push_back(transaction);
      }
      EXPECT_LE(added.size(), 1u) << "operations the stopped purchase left: " << added.size();
      EXPECT_EQ(broken_vouchers(), "") << "vouchers in the spool that are not whole";
      const bool on_file = !added.empty();
      const bool ended_first = stop == Stop::kKill ? stopped.signal != SIGKILL : cut == 0;
      if (ended_first) {
        ++figures.ended_first;
      } else {
        ++(on_file ? figures.stopped_after_commit : figures.stopped_before_commit);
        stops.emplace_back(delay_ms, on_file);
      }
      if (stopped.signal != SIGKILL) {
        // It ended of itself: its answer must be true to what is on file.
        const std::string number = answered_transaction(stopped.out);
        const bool commit_unknown =
            stopped.err.find("the record manager could not commit it") != std::string::npos;
        // A cut that meets the file-location table ends the run (the module's own rule),
        // with the run-time's exit code of a failed run.
        const bool run_ended = stopped.exit_code == RT_EXIT_FAILED_RUN;
        if (stop == Stop::kCutOff && !ended_first) {
          ++figures.answers[stopped.exit_code == 0   ? "posted"
                            : stopped.exit_code == 3 ? "posted, no voucher"
                            : run_ended              ? "run ended by the module (exit 71)"
                            : !commit_unknown        ? "not posted"
                            : on_file                ? "End Transaction failed, on file"
                                                     : "End Transaction failed, not on file"];
        }
        if (stopped.exit_code == 0 || stopped.exit_code == 3) {
          EXPECT_FALSE(number.empty()) << stopped.out << stopped.err;
          EXPECT_EQ(added, std::vector<std::string>{number})
              << "answered as posted: " << stopped.out << stopped.err;
          answered.insert(number);
        } else {
          if (!run_ended) {
            EXPECT_EQ(stopped.exit_code, 1) << stopped.out << stopped.err;
          }
          EXPECT_EQ(stopped.out, "") << "nothing reads as posted";
          if (!commit_unknown) {
            EXPECT_TRUE(added.empty()) << "answered as not posted, yet on file: " << stopped.err;
          }
        }
      }

      const std::string next = next_purchase(timed_purchase(1000 + trial), after, figures);
      // The next purchase printed and took away what a stop left half written.
      std::error_code missing;
      EXPECT_EQ(std::distance(
                    fs::directory_iterator(root_.path() / "HOST" / "SPOOL" / "PARTIAL", missing),
                    fs::directory_iterator()),
                0)
          << "partial files are left in the spool after the next purchase";
      if (!next.empty()) answered.insert(next);
      last = audit(read_books(files), kDate);
      EXPECT_EQ(last.problem, "");
      const auto half_next = new_findings(after.half_posted, last.half_posted);
      const auto reused_next = new_findings(after.reused, last.reused);
      if (half_posted_fails) {
        EXPECT_TRUE(half_next.empty())
            << "the purchase after the stop is not whole:" << joined(half_next);
      }
      EXPECT_TRUE(reused_next.empty())
          << "the purchase after the stop reused a number:" << joined(reused_next);
      if (!next.empty()) {
        EXPECT_EQ(last.operations[next], 1) << "the purchase after the stop, " << next;
      }
    }
    for (const std::string& number : answered) {
      EXPECT_EQ(last.operations.count(number), 1u)
          << number << " was answered as posted and is not on file";
    }
    if (half_posted_fails) {
      EXPECT_EQ(last.described(), "") << "after the last trial";
    }
    return figures;
  }

  // One line for scripts/kill-postings.
  void report(const char* kind, const Figures& figures, const char* note = "") {
    std::string answers;
    for (const auto& [answer, count] : figures.answers) {
      answers += (answers.empty() ? "; answered: " : ", ") + std::to_string(count) + " " + answer;
    }
    std::printf(
        "%s: %s: %d trials (%d drawn around the commit; %d stopped before their posting "
        "committed, %d after it, %d not reached%s); half-posted %d, numbers reused %d, next "
        "purchases not posted %d%s\n",
        kind, storage().c_str(), figures.trials, figures.around_commit,
        figures.stopped_before_commit, figures.stopped_after_commit, figures.ended_first,
        answers.c_str(), figures.half_posted, figures.numbers_reused, figures.next_not_posted,
        note);
    std::fflush(stdout);
  }
};

// On the root's one store and on a server: a purchase killed at any moment is on file whole or
// not at all, and the next one posts.
TEST_F(PostingKillTest, APurchaseKilledAtAnyMomentIsOnFileWholeOrNotAtAll) {
  if (storage() == "files") GTEST_SKIP() << "a root of files of their own: FilesOfTheirOwnKillTest";
  const Figures figures = run_trials(Stop::kKill);
  report("kill trials", figures);
}

// On a server: a purchase whose sessions are ended while it runs, as a restart of the server
// or an administrator ends them, is on file whole or not at all, answers what happened, and the
// next one posts.
TEST_F(PostingKillTest, APurchaseCutOffFromTheServerIsOnFileWholeOrNotAtAll) {
  if (storage() != "postgresql") GTEST_SKIP() << "the files of this run are not on a server";
  const Figures figures = run_trials(Stop::kCutOff);
  report("session cuts", figures);
}

// A root whose recmgr.toml keeps every record file a file of its own (layout "files"): End
// Transaction commits the files one by one, so a kill in the middle of it leaves the first ones
// committed and the posting half-way. This case counts how often, and fails only when a number is
// given twice or the next purchase cannot post.
class FilesOfTheirOwnKillTest : public PostingKillTest {
 protected:
  void SetUp() override {
    if (!root_.keeps_files_of_their_own()) {
      GTEST_SKIP() << "this run keeps its roots' files elsewhere";
    }
    PostingKillTest::SetUp();
  }
};

TEST_F(FilesOfTheirOwnKillTest, AKillInTheMiddleOfEndCanLeaveAPostingHalfWay) {
  ASSERT_EQ(storage(), "files");
  const Figures figures = run_trials(Stop::kKill, false);
  report("kill trials", figures, " (expected: End commits file by file on this layout)");
}

}  // namespace
