// The print queue read back (host/queue/): the jobs of the job file, one job's lines from its
// lines file and its text copy from the index file, laid out on their pages; files written
// through the record manager with the queue's layouts, as the position report leaves them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/queue/printed_pages.hpp"
#include "host/queue/queue_reader.hpp"
#include "tests/host/queue_files.hpp"
#include "tests/support/temp_root.hpp"

namespace {

namespace q = cambio::host::queue;
using cambio::testing::QueueJob;

// A report of two pages drawn with box characters (0xDA 0xC4 0xBF, 0xB3) and an Ñ (0xA5).
QueueJob two_page_job() {
  // Everything the two reading tests expect of job 7 comes from here. The counts must agree with
  // the rows of printed, because write_queue copies pages and lines into the job record without
  // counting the rows.
  QueueJob job;
  job.number = 7;
  job.title = "POSICION DE CAMBIOS SUCURSAL 0101 A\xA5O 2026";
  job.pages = 2;
  job.lines = 5;
  job.date = 20261222;
  job.time = 1030;
  job.text_copy = "C:\\QUEN\\TEXTOS\\00000042\\POSICION_DE_CAMBIOS";
  // The controls are chosen so that the layout shows: 99 begins a page, 01 goes to the next line,
  // 02 leaves one line empty and 03 leaves two. Page 1 therefore comes out as four lines, with an
  // empty one before TOTAL DIA, and page 2 as PAGINA 2, two empty lines and FIN.
  job.printed = {{1, 1, "99", "\xDA\xC4\xC4\xBF POSICION"},
                 {1, 2, "01", "\xB3 DOLAR \xB3"},
                 {1, 3, "02", "TOTAL DIA"},
                 {2, 1, "99", "PAGINA 2"},
                 {2, 2, "03", "FIN"}};
  return job;
}

// What is not given keeps the defaults of QueueJob: no counts, no printed lines, no text copy, and
// a lines file that is made but empty, at the path write_queue derives from the number and run
// mode.
QueueJob job(char run_mode, int number, const std::string& title) {
  QueueJob made;
  made.run_mode = run_mode;
  made.number = number;
  made.title = title;
  return made;
}

TEST(PrintQueueTest, TheJobsAreListedByRunModeAndNumberWithoutTheControlRecords) {
  cambio::testing::TempRoot root;
  // The jobs are handed over out of order, 2/1, 1/7 and 1/8, so the order 1/7, 1/8, 2/1 checked
  // below cannot come from the order of writing.
  cambio::testing::write_queue({job('2', 1, "OTRO MODO"), two_page_job(), job('1', 8, "ROTO")});
  const q::JobListing listing = q::list_jobs(nullptr);
  ASSERT_EQ(listing.outcome, q::Outcome::kDone) << listing.problem;
  EXPECT_EQ(listing.job_file, "C:\\CAMBIO\\QUEUE\\HUSKA01.DAT");
  // The job file holds five records, since write_queue adds a control record with number 0 for
  // both run modes. Three jobs mean that these two were passed over. It is an ASSERT because the
  // lines below index the vector.
  ASSERT_EQ(listing.jobs.size(), 3u);
  const q::Job& first = listing.jobs[0];
  EXPECT_EQ(first.run_mode, '1');
  EXPECT_EQ(first.number, "00000007");
  EXPECT_EQ(first.title, "POSICION DE CAMBIOS SUCURSAL 0101 A\xA5O 2026");
  EXPECT_EQ(first.pages, 2);
  EXPECT_EQ(first.lines, 5);
  EXPECT_EQ(first.date, 20261222);
  EXPECT_EQ(first.time, 1030);
  // The audit code, user code, queue code and program are constants of job_record in
  // queue_files.cpp, not fields of QueueJob, so a change there must be made here too.
  EXPECT_EQ(first.audit_code, 4711);
  EXPECT_EQ(first.user_code, 42);
  EXPECT_EQ(first.queue_code, "Q001");
  EXPECT_EQ(first.lines_file, "C:\\CAMBIO\\QUEUE\\00000007.1");
  EXPECT_EQ(first.program, "ZUVOT02");
  EXPECT_EQ(listing.jobs[1].number, "00000008");
  EXPECT_EQ(listing.jobs[1].pages, 0) << "a run that broke off has no counts";
  EXPECT_EQ(listing.jobs[2].run_mode, '2');
  EXPECT_EQ(listing.jobs[2].number, "00000001");
}

TEST(PrintQueueTest, AJobIsReadWithItsLinesAndTextCopyAndLaidOutOnItsPages) {
  cambio::testing::TempRoot root;
  // Both jobs have number 7, so a reader that looked up the number without the run mode could
  // return the wrong one.
  cambio::testing::write_queue({job('2', 7, "SAME NUMBER, OTHER MODE"), two_page_job()});
  // A number may be given short or with its leading zeros; both forms must lead to the same
  // record.
  for (const char* number : {"7", "00000007"}) {
    const q::JobPrint print = q::read_job(nullptr, "1", number);
    ASSERT_EQ(print.outcome, q::Outcome::kDone) << print.problem;
    EXPECT_EQ(print.job.title, "POSICION DE CAMBIOS SUCURSAL 0101 A\xA5O 2026");
    EXPECT_EQ(print.text_copy, "C:\\QUEN\\TEXTOS\\00000042\\POSICION_DE_CAMBIOS");
    ASSERT_EQ(print.lines.size(), 5u);
    EXPECT_EQ(print.lines[3].page, 2);
    EXPECT_EQ(print.lines[3].control, "99");
    EXPECT_EQ(print.lines[3].text, "PAGINA 2") << "without the padding of its 300 bytes";

    // The lines just read go straight into the layout, so this also proves that page, control and
    // text come out of the file in the form printed_pages needs.
    const std::vector<q::PrintedPage> pages = q::printed_pages(print.lines);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].number, 1);
    EXPECT_EQ(pages[0].lines, (std::vector<std::string>{"\xDA\xC4\xC4\xBF POSICION",
                                                        "\xB3 DOLAR \xB3", "", "TOTAL DIA"}));
    EXPECT_EQ(pages[1].number, 2);
    EXPECT_EQ(pages[1].lines, (std::vector<std::string>{"PAGINA 2", "", "", "FIN"}));
  }
  // The other run mode's job has neither lines nor a text copy. Its index record holds spaces
  // where the path would be, and these come back as an empty string.
  const q::JobPrint other = q::read_job(nullptr, "2", "7");
  ASSERT_EQ(other.outcome, q::Outcome::kDone) << other.problem;
  EXPECT_EQ(other.job.title, "SAME NUMBER, OTHER MODE");
  EXPECT_TRUE(other.lines.empty()) << "a job without lines has an empty lines file";
  EXPECT_EQ(other.text_copy, "");
}

TEST(PrintQueueTest, PagesFollowTheControlsAndThePageNumbers) {
  // The page is optional because a line's page field may hold no number; std::nullopt stands for
  // that case.
  const auto line = [](std::optional<long> page, const char* control, const char* text) {
    return q::Line{page, control, text};
  };
  // The last case shows both uses of a missing number: after page 4 a 99 without one begins page
  // 5, and the 03 after it stays on page 5, below two empty lines.
  const struct {
    const char* name;
    std::vector<q::Line> lines;
    std::vector<q::PrintedPage> pages;
  } kCases[] = {
      {"no lines", {}, {}},
      {"a first line that is no 99 begins its page",
       {line(3, "01", "A"), line(3, "02", "B")},
       {{3, {"A", "", "B"}}}},
      {"a new page number begins a page without a 99",
       {line(1, "99", "A"), line(2, "01", "B")},
       {{1, {"A"}}, {2, {"B"}}}},
      {"00 and unknown controls print on a line of their own",
       {line(1, "99", "A"), line(1, "00", "B"), line(1, "7x", "C")},
       {{1, {"A", "B", "C"}}}},
      {"a page number that is none counts on from the last",
       {line(4, "99", "A"), line(std::nullopt, "99", "B"), line(std::nullopt, "03", "C")},
       {{4, {"A"}}, {5, {"B", "", "", "C"}}}},
  };
  for (const auto& c : kCases) {
    const std::vector<q::PrintedPage> pages = q::printed_pages(c.lines);
    // The sizes must agree before the loop runs, since it indexes the expected pages with the
    // count of the actual ones.
    ASSERT_EQ(pages.size(), c.pages.size()) << c.name;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      EXPECT_EQ(pages[i].number, c.pages[i].number) << c.name;
      EXPECT_EQ(pages[i].lines, c.pages[i].lines) << c.name;
    }
  }
}

TEST(PrintQueueTest, AJobThatCannotBeShownIsSaidSoAndNothingOutsideTheRootIsRead) {
  cambio::testing::TempRoot root;
  {
    // This block must come before write_queue, while the root has no job file. Listing and reading
    // then have to give the same message.
    const q::JobListing listing = q::list_jobs(nullptr);
    EXPECT_EQ(listing.outcome, q::Outcome::kNoQueue);
    EXPECT_EQ(listing.problem,
              "there is no print queue: the job file C:\\CAMBIO\\QUEUE\\HUSKA01.DAT is not there");
    EXPECT_EQ(q::read_job(nullptr, "1", "7").problem, listing.problem);
  }
  // Its job record names the usual path 00000009.1, but no file is made there, so the lookup of
  // the job succeeds and the lines file is what is missing.
  QueueJob lost = job('1', 9, "LINES LOST");
  lost.make_lines_file = false;
  QueueJob outside = job('1', 10, "LINES OUTSIDE");
  // The path climbs out of the data root. make_lines_file is off so that the test itself does not
  // try to create a file there.
  outside.lines_file = "..\\..\\ETC\\PASSWD";
  outside.make_lines_file = false;
  QueueJob nameless = job('1', 11, "NO LINES FILE");
  // One space, not an empty string: write_queue replaces an empty path with the usual one, while a
  // space leaves the field of the job record blank.
  nameless.lines_file = " ";
  nameless.make_lines_file = false;
  cambio::testing::write_queue({two_page_job(), lost, outside, nameless});
  const struct {
    const char* mode;
    const char* number;
    q::Outcome outcome;
    const char* problem;
  } kCases[] = {
      {"1", "8", q::Outcome::kNoJob,
       "there is no job 00000008 of run mode 1 in the job file C:\\CAMBIO\\QUEUE\\HUSKA01.DAT"},
      {"2", "7", q::Outcome::kNoJob,
       "there is no job 00000007 of run mode 2 in the job file C:\\CAMBIO\\QUEUE\\HUSKA01.DAT"},
      {"3", "7", q::Outcome::kBadRequest, "the run mode '3' is not 1 or 2"},
      {"1", "", q::Outcome::kBadRequest, "'' is not a job number of 1 to 8 digits"},
      {"1", "7a", q::Outcome::kBadRequest, "'7a' is not a job number of 1 to 8 digits"},
      {"1", "123456789", q::Outcome::kBadRequest,
       "'123456789' is not a job number of 1 to 8 digits"},
      {"1", "0", q::Outcome::kBadRequest, "job numbers start at 1"},
      {"1", "9", q::Outcome::kNoLines,
       "the lines file C:\\CAMBIO\\QUEUE\\00000009.1 of job 00000009 of run mode 1 is not there"},
      {"1", "10", q::Outcome::kUnreadable,
       "the lines file ..\\..\\ETC\\PASSWD cannot be read: record manager status 11 (job "
       "00000010 of run mode 1)"},
      {"1", "11", q::Outcome::kNoLines, "job 00000011 of run mode 1 names no lines file"},
  };
  for (const auto& c : kCases) {
    const q::JobPrint print = q::read_job(nullptr, c.mode, c.number);
    EXPECT_EQ(print.outcome, c.outcome) << c.number;
    EXPECT_EQ(print.problem, c.problem);
    // A refusal carries no lines, whichever step it came from.
    EXPECT_TRUE(print.lines.empty());
  }
}

TEST(PrintQueueTest, TheQueueIsWhereTheTableSaysAndItsRecordsMayBeLonger) {
  cambio::testing::TempRoot root;
  // The folder has to be there first, as std::ofstream does not create one.
  std::filesystem::create_directories(root.path() / "HOST");
  // The stream is a temporary, so the table is written and closed at the end of this statement,
  // before the queue is read. The first entry names a whole file, while the other two end in a
  // backslash and name just a folder.
  std::ofstream(root.path() / "HOST" / "FILELOC.CFG") << "HUSKA01 300 1024 D:\\PRINT\\HUSKA01.DAT\n"
                                                         "HUSKA02 400 4096 D:\\PRINT\\\n"
                                                         "HUSKA03 128 1024 D:\\PRINT\\\n";
  // The values follow the order of QueueShape: folder, job, line and index length. The lengths
  // 300, 400 and 128 must match the table above; they exceed the defaults 256, 318 and 96, and the
  // extra bytes are spaces.
  cambio::testing::write_queue({two_page_job()}, {"D:\\PRINT\\", 300, 400, 128});
  const q::JobListing listing = q::list_jobs(nullptr);
  ASSERT_EQ(listing.outcome, q::Outcome::kDone) << listing.problem;
  EXPECT_EQ(listing.job_file, "D:\\PRINT\\HUSKA01.DAT");
  ASSERT_EQ(listing.jobs.size(), 1u);
  const q::JobPrint print = q::read_job(nullptr, "1", "7");
  ASSERT_EQ(print.outcome, q::Outcome::kDone) << print.problem;
  EXPECT_EQ(print.job.lines_file, "D:\\PRINT\\00000007.1");
  EXPECT_EQ(print.lines.size(), 5u);
  EXPECT_EQ(print.text_copy, "C:\\QUEN\\TEXTOS\\00000042\\POSICION_DE_CAMBIOS")
      << "the index file found through its folder entry";
}

}  // namespace
