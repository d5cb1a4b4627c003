// The command line of `cambio` as people type it, through the real binary: every option that
// takes a date refuses one the calendar does not have in the same words, a period that ends
// before it starts is refused alike everywhere, a mistyped option or command is named with the
// nearest one, a missing one with an example, `cambio help [COMMAND]` shows the help, and
// --counter is taken before the command as after it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/apps/example_branch_root.hpp"
#include "tests/apps/tool_run.hpp"

namespace {

using cambio::testing::ToolRun;

// "'TEXT' is no date: WHY; a date is written YYYYMMDD, such as 20261222", as an option says it.
std::string no_date(const std::string& command, const std::string& option, const std::string& text,
                    const std::string& why) {
  // With an empty reason the "; " goes too: for '2026122' the text runs "is no date: a date is
  // written YYYYMMDD". The command appears twice, in front and in the help hint, so a two-word
  // command such as "day close" is passed whole.
  return "cambio: " + command + ": " + option + ": '" + text + "' is no date: " + why +
         (why.empty() ? "" : "; ") + "a date is written YYYYMMDD, such as 20261222 (`cambio help " +
         command + "` tells more)\n";
}

// Runs the binary on a fresh example branch that already has a USD rate, so a test can post a
// purchase straight away. Most refusals are tables of Case that expect_cases runs one by one,
// comparing the full error text. The tests that do post check the start of the output, where the
// transaction number stands.
class CommandLineTest : public cambio::testing::ExampleBranchRootTest {
 protected:
  void SetUp() override {
    // The base makes the branch that the rate below is set in, so it has to run first.
    ExampleBranchRootTest::SetUp();
    // The buying rate must not be above the selling rate, or the command is refused and the set-up
    // fails.
    ASSERT_EQ(cambio({"rates", "set", "USD", "--buy", "3.7410", "--sell", "3.7560"}).exit_code, 0);
  }
  // A complete purchase of 100.00 USD. The extra words go at the end, so an option passed here
  // always stands after the command.
  static std::vector<std::string> purchase(std::vector<std::string> extra = {}) {
    std::vector<std::string> words{"buy",    "--currency", "USD", "--amount",
                                   "100.00", "--customer", "ANA", "--document-type",
                                   "DNI",    "--document", "1"};
    words.insert(words.end(), extra.begin(), extra.end());
    return words;
  }
};

struct Case {
  std::vector<std::string> words;
  // 2 where the command line is mistaken, 1 where the request is understood but refused, as the
  // amount 1,000.50 is.
  int exit_code;
  std::string err;  // the whole of stderr
};

// The cases run in order on the same branch with nothing reset between them, so a case that posted
// by mistake would still be in the books for whatever follows. The caller supplies the run, a
// lambda around the fixture's cambio.
void expect_cases(CommandLineTest* test, const std::vector<Case>& cases,
                  const std::function<ToolRun(std::vector<std::string>)>& run) {
  (void)test;
  for (const Case& c : cases) {
    // Joins the words into one line for the trace, so a failure shows the command that caused it.
    std::string line;
    for (const auto& w : c.words) line += w + " ";
    SCOPED_TRACE(line);
    const ToolRun ran = run(c.words);
    EXPECT_EQ(ran.exit_code, c.exit_code) << ran.out << ran.err;
    EXPECT_EQ(ran.err, c.err);
    // A refusal goes to stderr only; output that is piped onward stays empty.
    EXPECT_EQ(ran.out, "");
  }
}

TEST_F(CommandLineTest, EveryDateOptionRefusesADayTheCalendarHasNotInTheSameWords) {
  const std::string feb30 = "February 2027 has no day 30";
  // Text of the wrong shape, such as 2027-01-05 or the seven digits 2026122, gets only the
  // reminder of the format. Eight digits get a reason as well. In 20261399 both month and day are
  // wrong, and the month is the one named. The reprint date is a plain argument, so it is called
  // DATE rather than by an option.
  const std::vector<Case> cases = {
      {{"operations", "--date", "20270230"}, 2, no_date("operations", "--date", "20270230", feb30)},
      {{"operations", "--from", "20270230"}, 2, no_date("operations", "--from", "20270230", feb30)},
      {{"operations", "--to", "2027-01-05"}, 2, no_date("operations", "--to", "2027-01-05", "")},
      {{"rates", "set", "USD", "--buy", "3.7", "--sell", "3.8", "--date", "20270230"},
       2,
       no_date("rates set", "--date", "20270230", feb30)},
      {{"rates", "show", "--date", "20261399"},
       2,
       no_date("rates show", "--date", "20261399", "there is no month 13")},
      {{"report", "position", "--from", "20270229", "--to", "20270301"},
       2,
       no_date("report position", "--from", "20270229", "February 2027 has no day 29")},
      {{"reverse", "--transaction", "100001", "--date", "20261200"},
       2,
       no_date("reverse", "--date", "20261200", "December 2026 has no day 0")},
      {{"reprint", "0001", "20261232", "100001"},
       2,
       no_date("reprint", "DATE", "20261232", "December 2026 has no day 32")},
      {{"ledger", "--date", "20260431"},
       2,
       no_date("ledger", "--date", "20260431", "April 2026 has no day 31")},
      {{"day", "close", "--date", "2026122"}, 2, no_date("day close", "--date", "2026122", "")},
  };
  expect_cases(this, cases, [this](std::vector<std::string> words) { return cambio(words); });
  // Asking for CSV does not change the refusal.
  EXPECT_EQ(cambio({"rates", "show", "--date", "20270230", "--csv"}).exit_code, 2);
  // A leap day is a day.
  const ToolRun leap = cambio({"ledger", "--date", "20280229", "--csv"});
  // 2028 is divisible by four, so 29 February exists, whereas 20270229 above is refused. A day
  // without postings is no error either.
  EXPECT_EQ(leap.exit_code, 0) << leap.err;
  // The clock is given before the command, so this goes straight to run_cambio. Its first eight
  // digits are the date, and they are checked by the same calendar rule.
  const ToolRun clock = cambio::testing::run_cambio({"--clock", "2027023010000000", "check"});
  EXPECT_EQ(clock.exit_code, 2);
  EXPECT_NE(
      clock.err.find("the clock 2027023010000000 names no moment: '20270230' is no date: " + feb30),
      std::string::npos)
      << clock.err;
}

TEST_F(CommandLineTest, APeriodThatEndsBeforeItStartsIsRefusedAlikeEverywhere) {
  // One string serves both commands, since the message names the period and not the command.
  const std::string refused =
      "cambio: the period from 20270105 to 20270101 ends before it starts: --from is its first "
      "day and --to its last, such as --from 20270101 --to 20270105\n";
  const std::vector<Case> cases = {
      {{"operations", "--from", "20270105", "--to", "20270101"}, 2, refused},
      {{"report", "position", "--from", "20270105", "--to", "20270101"}, 2, refused},
      {{"operations", "--date", "20261222", "--from", "20261201"},
       2,
       "cambio: operations: --date excludes --from (`cambio help operations` tells more)\n"},
  };
  expect_cases(this, cases, [this](std::vector<std::string> words) { return cambio(words); });
  // Both ends belong to the period, so the same day twice is a period of one day.
  EXPECT_EQ(cambio({"operations", "--from", "20261222", "--to", "20261222"}).exit_code, 0);
}

TEST_F(CommandLineTest, AMistakenCommandLineIsNamedWithTheNearestRightOneOrAnExample) {
  // A suggestion appears only when something is near enough: --curency leads to --currency, while
  // --xyzzy gets no guess. Several cases are whole purchases with a single wrong part, which would
  // post if that part were let through. Naming the counter on both sides of the command is refused
  // when the two differ, here 1 and 2.
  const std::vector<Case> cases = {
      {{"buy", "--curency", "USD", "--amount", "1.00"},
       2,
       "cambio: buy has no option --curency: did you mean --currency? (`cambio help buy` tells "
       "more)\n"},
      {{"byu"},
       2,
       "cambio: there is no command 'byu': did you mean buy? (`cambio help` tells more)\n"},
      {{"help", "byu"},
       2,
       "cambio: there is no command 'byu': did you mean buy? (`cambio help` tells more)\n"},
      {{"rates", "sett", "USD"},
       2,
       "cambio: rates has no command 'sett': did you mean set? (`cambio help rates` tells more)\n"},
      {{"operations", "--xyzzy"},
       2,
       "cambio: operations has no option --xyzzy (`cambio help operations` tells more)\n"},
      {{"buy", "--amount", "1.00"},
       2,
       "cambio: buy needs --currency: the currency, such as --currency USD (`cambio help buy` "
       "tells more)\n"},
      {{"rates"},
       2,
       "cambio: rates needs a command: set or show (`cambio help rates` tells more)\n"},
      {purchase({"--root", "/tmp"}), 2,
       "cambio: --root is given before the command, as in `cambio --root ... buy`\n"},
      {purchase({"--counter", "x"}), 2,
       "cambio: buy: --counter: 'x' is no counter: a counter is 1 to 9, such as --counter 2 "
       "(`cambio help buy` tells more)\n"},
      {{"--counter", "2", "rates", "show"},
       2,
       "cambio: --counter goes with buy, sell and reverse, not `cambio rates show`\n"},
      {{"--counter", "1", "buy", "--currency", "USD", "--amount", "1.00", "--customer", "A",
        "--document-type", "DNI", "--document", "1", "--counter", "2"},
       2,
       "cambio: --counter 1 before the command and --counter 2 after it: name one counter\n"},
      {{"buy", "--currency", "USD", "--amount", "1,000.50", "--customer", "A", "--document-type",
        "DNI", "--document", "1"},
       1,
       "cambio: the amount '1,000.50' is not an amount such as 1000.50: digits and a decimal "
       "point, no commas or signs\n"},
      {{"reverse", "--transaction", "1"},
       2,
       "cambio: '1' is no transaction: a transaction is six digits, such as --transaction "
       "100001\n"},
  };
  expect_cases(this, cases, [this](std::vector<std::string> words) { return cambio(words); });
  // The header alone means that the operations file is still empty after these cases.
  EXPECT_EQ(
      cambio({"operations", "--csv"}).out,
      "date,transaction,type,currency,amount,rate,local,state,customer,time,teller,reverses\n")
      << "nothing was posted";
}

TEST_F(CommandLineTest, HelpShowsTheHelpOfCambioOrOfTheCommandNamed) {
  const ToolRun all = cambio({"help"});
  EXPECT_EQ(all.exit_code, 0) << all.err;
  EXPECT_NE(all.out.find("Subcommands:"), std::string::npos) << all.out;
  // The line break and two spaces in front match a row of the command list, not the same word
  // inside a description.
  for (const char* command : {"\n  reverse ", "\n  till ", "\n  journal "}) {
    EXPECT_NE(all.out.find(command), std::string::npos) << all.out;
  }
  const ToolRun one = cambio({"help", "rates", "set"});
  EXPECT_EQ(one.exit_code, 0) << one.err;
  EXPECT_NE(one.out.find("Usage: cambio rates set [OPTIONS] CURRENCY"), std::string::npos)
      << one.out;
  EXPECT_NE(one.out.find("such as --buy 3.7410"), std::string::npos) << one.out;
  // Both ways of asking must print the same text, so help for a nested command cannot drift from
  // its --help.
  EXPECT_EQ(one.out, cambio({"rates", "set", "--help"}).out);
}

// --counter names the counter before the command as after it.
TEST_F(CommandLineTest, TheCounterIsTakenBeforeTheCommandAsAfterIt) {
  std::vector<std::string> before{"--counter", "2"};
  const std::vector<std::string> bought = purchase();
  before.insert(before.end(), bought.begin(), bought.end());
  const ToolRun first = cambio(before);
  EXPECT_EQ(first.exit_code, 0) << first.err;
  // Position 0 means that the output starts with this text. The first digit is the counter:
  // counter 2 begins at 200001, where a purchase without --counter gets 100001.
  EXPECT_EQ(first.out.find("transaction 200001: purchase"), 0u) << first.out;
  const ToolRun second = cambio(purchase({"--counter", "2"}));
  EXPECT_EQ(second.exit_code, 0) << second.err;
  // The number follows on from the first purchase, which shows that both spellings reached the
  // same counter.
  EXPECT_EQ(second.out.find("transaction 200002: purchase"), 0u) << second.out;
}

// A reversal of today's operation needs no --date; a reprint takes the branch as 1 for 0001.
TEST_F(CommandLineTest, AReversalIsOfTodayUnlessDatedAndAReprintTakesTheBranchUnpadded) {
  ASSERT_EQ(cambio(purchase()).exit_code, 0);
  // The reversal is a transaction of its own and takes the next number, 100002.
  const ToolRun reversal = cambio({"reverse", "--transaction", "100001"});
  EXPECT_EQ(reversal.exit_code, 0) << reversal.err;
  EXPECT_EQ(reversal.out.find("transaction 100002: reversal of the purchase 100.00 USD"), 0u)
      << reversal.out;
  // The number exists but on 20261222, so the message adds the date to give. The exit code is 1,
  // as the command line itself is well formed.
  const ToolRun other_day = cambio({"reverse", "--transaction", "100001", "--date", "20261221"});
  EXPECT_EQ(other_day.exit_code, 1);
  EXPECT_EQ(other_day.err,
            "cambio: there is no operation 100001 of 20261221 to reverse; the operations file "
            "holds 100001 of another day (give --date 20261222)\n");
  // No day holds 100009, so the hint about another day is left out.
  const ToolRun nowhere = cambio({"reverse", "--transaction", "100009", "--date", "20261221"});
  EXPECT_EQ(nowhere.err, "cambio: there is no operation 100009 of 20261221 to reverse\n");
  // The branch is typed as 2 and shown as 0002, the same padding that lets a reprint take 1 for
  // 0001.
  const ToolRun other_branch = cambio({"reverse", "--transaction", "100001", "--branch", "2"});
  EXPECT_EQ(other_branch.exit_code, 1);
  EXPECT_EQ(other_branch.err,
            "cambio: this root is branch 0001: an operation of branch 0002 is reversed at its own "
            "branch\n");

  for (const char* branch : {"1", "0001"}) {
    const ToolRun reprint = cambio({"reprint", branch, "20261222", "100001"});
    EXPECT_EQ(reprint.exit_code, 0) << branch << reprint.err;
    // Only the start of the spool path is compared; the file name after it is left open.
    EXPECT_EQ(reprint.out.find("reprinted to HOST\\SPOOL\\"), 0u) << reprint.out;
  }
}

}  // namespace
