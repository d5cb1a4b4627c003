// `cambio queue`: the jobs of the print queue listed, one job shown page by page in UTF-8 and
// written as a PDF, on queue files the test writes through the record manager with the queue's
// layouts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/apps/tool_run.hpp"
#include "tests/host/queue_files.hpp"
#include "tests/support/temp_root.hpp"

namespace {

using cambio::testing::QueueJob;
using cambio::testing::ToolRun;

// GoogleTest builds a new fixture object for each TEST_F, so every test starts on its own root and
// no job leaks from one test into the next. A test first lays down its jobs with write_queue,
// which is given no path, and then runs the tool against root_ through cambio().
class QueueCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { cambio::testing::make_cambio_root(root_.path().string()); }
  // Puts --root before the test's own words, so a test names only the subcommand and its options
  // and cannot run on another root by mistake.
  ToolRun cambio(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{"--root", root_.path().string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return cambio::testing::run_cambio(words);
  }

  // Job 123 of run mode 1: two pages, a box drawn in the host's code page and an Ñ (0xA5).
  static QueueJob report() {
    QueueJob job;
    job.number = 123;
    // The escape ends after A5 because O is not a hexadecimal digit; a letter from A to F there
    // would be read as part of it and change the byte.
    job.title = "POSICION DE CAMBIOS A\xA5O 2026";
    job.pages = 2;
    job.lines = 5;
    // Dates are plain year-month-day numbers and times hour-minute numbers without a leading zero:
    // 20261222 and 930 come out as 2026-12-22 and 09:30.
    job.date = 20261222;
    job.time = 930;
    job.text_copy = "C:\\QUEN\\TEXTOS\\00000042\\POSICION_DE_CAMBIOS_22_12_2026";
    // Each entry is page, line in the page, line advance and text. An advance of 02 leaves one
    // blank line before the text and 03 leaves two, as the shown pages below expect; 99 stands on
    // the first line of each page. The five entries over two pages agree with the counts set
    // above, which must be kept in step by hand.
    job.printed = {{1, 1, "99", "\xDA\xC4\xC4\xC4\xBF"},
                   {1, 2, "01", "\xB3 840 \xB3 DOLAR"},
                   {1, 3, "02", "\xC0\xC4\xC4\xC4\xD9"},
                   {2, 1, "99", "SALDO ANTERIOR"},
                   {2, 2, "03", "TOTAL"}};
    return job;
  }

  cambio::testing::TempRoot root_;
};

const std::string kHeader = "job       mode  date        time   pages   lines  title\n";

TEST_F(QueueCommandTest, TheJobsAreListed) {
  // Pages and lines are left at their defaults, which the listing prints as 0. Job 1 is expected
  // after job 123, so the rows are not in order of job number alone.
  QueueJob other;
  other.run_mode = '2';
  other.number = 1;
  other.title = "OTRO";
  other.date = 20261223;
  other.time = 1705;
  cambio::testing::write_queue({report(), other});
  const ToolRun run = cambio({"queue"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out,
            kHeader +
                "00000123  1     2026-12-22  09:30      2       5  POSICION DE CAMBIOS AÑO "
                "2026\n"
                "00000001  2     2026-12-23  17:05      0       0  OTRO\n"
                "2 jobs in C:\\CAMBIO\\QUEUE\\HUSKA01.DAT\n");
}

// The jobs made before a day go, each with its index record and its lines file; the others stay
// as they were.
TEST_F(QueueCommandTest, JobsMadeBeforeADayArePurgedWithTheirLines) {
  QueueJob older = report();
  older.number = 7;
  older.date = 20261130;
  // Dated on the cutoff day itself: the purge takes only jobs strictly before 20261201, so this
  // one stays.
  QueueJob same_day = report();
  same_day.number = 8;
  same_day.date = 20261201;
  QueueJob no_lines = report();
  no_lines.number = 9;
  no_lines.date = 20261115;
  // A job whose lines file was never made must still be purged, with nothing said on the error
  // output.
  no_lines.make_lines_file = false;
  cambio::testing::write_queue({older, same_day, no_lines, report()});
  const auto lines_on_disk = root_.path() / "C" / "CAMBIO" / "QUEUE" / "00000007.1";
  // Noted before the purge, because finding no file afterwards proves a removal only if the file
  // was there to begin with.
  const bool files_on_disk = std::filesystem::exists(lines_on_disk);
  // Taken before the purge and compared after it, so that a change to the kept job's record or
  // lines would show.
  const std::string kept_job = cambio({"queue", "show", "8"}).out;

  const ToolRun purged = cambio({"queue", "purge", "--before", "20261201"});
  EXPECT_EQ(purged.exit_code, 0) << purged.err;
  EXPECT_EQ(purged.out,
            "purged job 00000007 of run mode 1 (20261130)\n"
            "purged job 00000009 of run mode 1 (20261115)\n"
            "2 jobs purged from before 20261201; 2 kept\n");
  EXPECT_EQ(purged.err, "");
  const ToolRun listed = cambio({"queue"});
  EXPECT_EQ(listed.out.find("00000007"), std::string::npos) << listed.out;
  EXPECT_EQ(listed.out.find("00000009"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("2 jobs in"), std::string::npos) << listed.out;
  EXPECT_EQ(cambio({"queue", "show", "7"}).exit_code, 1);
  EXPECT_EQ(cambio({"queue", "show", "8"}).out, kept_job);
  if (files_on_disk) {
    EXPECT_FALSE(std::filesystem::exists(lines_on_disk)) << "the emptied lines file is removed";
  }

  // Finding nothing left to purge is a success, not an error.
  const ToolRun again = cambio({"queue", "purge", "--before", "20261201"});
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(again.out, "0 jobs purged from before 20261201; 2 kept\n");
  // Eight digits in the right form but no real day: this is refused with exit code 2, while a job
  // that is not there gives 1.
  const ToolRun no_day = cambio({"queue", "purge", "--before", "20261131"});
  EXPECT_EQ(no_day.exit_code, 2);
  EXPECT_NE(no_day.err.find("November 2026 has no day 31"), std::string::npos) << no_day.err;
}

TEST_F(QueueCommandTest, AJobIsShownPageByPageInUtf8) {
  // Shares number 123 with the first job, so only the run mode tells them apart. Its page and line
  // counts are still the copied 2 and 5 though it prints one line, which shows that the heading
  // takes them from the job's record and does not count the lines.
  QueueJob same_number = report();
  same_number.run_mode = '2';
  same_number.title = "MODO 2";
  same_number.text_copy = "";
  same_number.printed = {{1, 1, "99", "OTRA"}};
  cambio::testing::write_queue({report(), same_number});
  const std::string shown =
      "job 00000123 of run mode 1: POSICION DE CAMBIOS AÑO 2026\n"
      "2 pages, 5 lines, made 2026-12-22 09:30\n"
      "text copy C:\\QUEN\\TEXTOS\\00000042\\POSICION_DE_CAMBIOS_22_12_2026\n"
      "---- page 1 ----\n"
      "┌───┐\n"
      "│ 840 │ DOLAR\n"
      "\n"
      "└───┘\n"
      "---- page 2 ----\n"
      "SALDO ANTERIOR\n"
      "\n"
      "\n"
      "TOTAL\n";
  // Leading zeros do not matter, and without --mode the job of run mode 1 is meant. The first list
  // spells out its type because the element type of the braced range is deduced from it.
  for (const std::vector<std::string>& words : {std::vector<std::string>{"queue", "show", "123"},
                                                {"queue", "show", "00000123", "--mode", "1"}}) {
    const ToolRun run = cambio(words);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, shown);
  }
  const ToolRun run = cambio({"queue", "show", "123", "--mode", "2"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out,
            "job 00000123 of run mode 2: MODO 2\n"
            "2 pages, 5 lines, made 2026-12-22 09:30\n"
            "---- page 1 ----\n"
            "OTRA\n");
}

TEST_F(QueueCommandTest, AJobIsWrittenAsAPdfOfItsPages) {
  // In the queue but with no printed line, so it must fail with a message of its own and not as an
  // unknown job.
  QueueJob empty;
  empty.number = 124;
  empty.title = "ROTO";
  cambio::testing::write_queue({report(), empty});
  const ToolRun run = cambio({"queue", "pdf", "123"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with("%PDF-")) << run.out.substr(0, 16);
  EXPECT_TRUE(run.out.ends_with("%%EOF\n"));
  // The line end in the searched text keeps a count such as 20 from matching.
  EXPECT_NE(run.out.find("/Count 2\n"), std::string::npos) << "one PDF page per page of the job";
  EXPECT_NE(run.out.find("DejaVuSansMono"), std::string::npos) << "a face with the box characters";

  const ToolRun no_lines = cambio({"queue", "pdf", "124"});
  EXPECT_EQ(no_lines.exit_code, 1);
  EXPECT_EQ(no_lines.out, "");
  EXPECT_EQ(no_lines.err,
            "cambio: job 00000124 of run mode 1 printed no line: there is no page to make\n");
}

// A root where no report ran has a queue of no job; a job asked for there, or one the queue does
// not hold, is said and exits with 1.
TEST_F(QueueCommandTest, NoQueueListsNoJobAndNoJobIsSaidAndExitsWithOne) {
  // No queue has been written yet: listing it succeeds with zero jobs, while asking for one job
  // fails.
  const ToolRun none = cambio({"queue"});
  EXPECT_EQ(none.exit_code, 0) << none.err;
  EXPECT_EQ(none.out, "0 jobs: no report has queued one yet\n");
  const ToolRun no_queue = cambio({"queue", "show", "123"});
  EXPECT_EQ(no_queue.exit_code, 1);
  EXPECT_EQ(no_queue.out, "");
  EXPECT_TRUE(
      no_queue.err.ends_with("cambio: there is no print queue: the job file "
                             "C:\\CAMBIO\\QUEUE\\HUSKA01.DAT is not there\n"))
      << no_queue.err;

  // From here the job file exists, so the complaint changes from a missing queue to a missing job.
  cambio::testing::write_queue({report()});
  const struct {
    std::vector<std::string> words;
    const char* said;
  } kCases[] = {
      {{"queue", "show", "124"},
       "cambio: there is no job 00000124 of run mode 1 in the job file "
       "C:\\CAMBIO\\QUEUE\\HUSKA01.DAT\n"},
      {{"queue", "show", "123", "--mode", "2"},
       "cambio: there is no job 00000123 of run mode 2 in the job file "
       "C:\\CAMBIO\\QUEUE\\HUSKA01.DAT\n"},
      {{"queue", "pdf", "124"},
       "cambio: there is no job 00000124 of run mode 1 in the job file "
       "C:\\CAMBIO\\QUEUE\\HUSKA01.DAT\n"},
      {{"queue", "show", "../1"}, "cambio: '../1' is not a job number of 1 to 8 digits\n"},
  };
  for (const auto& c : kCases) {
    const ToolRun run = cambio(c.words);
    EXPECT_EQ(run.exit_code, 1) << c.said;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.said);
  }
  // Only a failure with no output is required here; the exact exit code is left open.
  const ToolRun bad_mode = cambio({"queue", "show", "123", "--mode", "3"});
  EXPECT_NE(bad_mode.exit_code, 0);
  EXPECT_EQ(bad_mode.out, "");
}

}  // namespace
