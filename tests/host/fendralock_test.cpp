// Fendralock, the printer routine: every document from its first "01" to its "98" becomes one
// spool file in HOST\SPOOL\ with its lines in order, seen under its name only once it is whole;
// the error flag says whether each line was written; the request comes back with the spool
// file's sequence and path. The spool's sequence numbers go on whatever the sequence file was
// left holding.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cambio/runtime.h"
#include "host/printing/spool_folder.hpp"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/private_mount.hpp"
#include "tests/support/temp_root.hpp"

// Runs FENDRALOCK as a caller would, with a common area and a 748-byte print request built by
// hand, against a temporary root folder. Each check compares up to three things: the error flag in
// the common area, the request bytes after the call, and the files under HOST. The routine keeps
// its open document between calls, so a test is a sequence of "01" calls closed by a "98" or cut
// short by a cancel, and the fixture cancels the routine when a test ends. The clock is pinned,
// which makes the spool file names predictable. Later tests add other processes and a small full
// disk.
extern "C" int FENDRALOCK(void* common, void* print_request);

namespace {

// Offset in the common area of a one-character flag: '0' for written, '1' for not written. The
// tests put '?' there to see whether a call touched it at all.
constexpr std::size_t kErrorFlag = 2122;

// A print request as the module fills it.
std::string request(const std::string& function, const std::string& document,
                    const std::string& line = "") {
  // The buffer ends exactly where the path field does: offset 668 plus 80 bytes is 748.
  std::string r(748, ' ');
  r.replace(0, 14, "COMPRA DIVISAS");
  // Replaces as many blanks as the line has bytes, so the request stays 748 long. A line may have
  // up to 300 bytes before it runs into the function code at 500.
  r.replace(200, line.size(), line);
  r.replace(500, 2, function);
  r.replace(502, 4, document);
  // These four digits and the "P1" after them fill offsets 506 to 511, the same six bytes in which
  // the routine answers the sequence.
  r.replace(506, 4, "0000");
  r.replace(510, 2, "P1");
  r.replace(662, 2, "00");
  // left() does not touch these two bytes, so comparing whole requests also shows that the routine
  // leaves them alone.
  r.replace(664, 2, "\x01\x02");  // not set by the caller
  r.replace(666, 2, "07");
  return r;
}

// The request as the routine leaves it after a line of the spool file `sequence` at `path`.
std::string left(std::string r, const std::string& sequence, const std::string& path) {
  // Six digits cover both the "0000" and the "P1" that request() put there.
  r.replace(506, 6, sequence);
  r.replace(666, 2, "07");
  // The path must have at most 80 characters; a longer one would make the unsigned subtraction
  // wrap round to a huge count. An empty path gives 80 blanks, the answer when there is no spool
  // file.
  r.replace(668, 80, path + std::string(80 - path.size(), ' '));
  return r;
}

// Gives each test its own root folder and common area. The routine's open document belongs to the
// process and not to the fixture, so it has to be dropped explicitly between tests.
class FendralockTest : public ::testing::Test {
 protected:
  FendralockTest() {
    // Date and time in one string. The time part, 10300000, comes back in every spool file name;
    // the date in the name is taken from the common area at offset 98 instead.
    rt_set_clock("2026122210300000");
    common_.data()[kErrorFlag] = '0';
    // The four fields set here reappear in the expected output: offset 11 begins the spool file
    // name, 98 is the date in it, and 24 and 165 are the branch and user in the error log.
    set_common(11, "CAJA0001");
    set_common(24, "0101");
    set_common(98, "20261222");
    set_common(165, "00000042");
  }
  ~FendralockTest() override {
    // Runs before the members are destroyed, so the root folder still exists while the routine
    // lets go of a document a test left open.
    rt_cancel("Fendralock");
    rt_clear_clock();
  }

  void set_common(std::size_t offset, const std::string& text) {
    // Copies just the bytes given, without padding or a terminator: a shorter text would leave the
    // tail of the old value in the field.
    std::copy(text.begin(), text.end(), common_.data() + offset);
  }

  // One call; the error flag is set to '?' first, so that the answer shows what was left.
  std::string print(std::string& r) {
    common_.data()[kErrorFlag] = '?';
    // The routine writes its answer into the request itself, so a test that compares before and
    // after takes a copy first.
    FENDRALOCK(common_.data(), r.data());
    return std::string(1, common_.data()[kErrorFlag]);
  }

  std::set<std::string> spool_folder() const {
    std::set<std::string> names;
    // Before the first document there is no folder, and directory_iterator would throw; an empty
    // set stands for that case.
    if (!std::filesystem::is_directory(root_.path() / "HOST" / "SPOOL")) return names;
    for (const auto& item : std::filesystem::directory_iterator(root_.path() / "HOST" / "SPOOL")) {
      names.insert(item.path().filename().string());
    }
    return names;
  }

  std::string spool(const std::string& name) const { return root_.read("HOST/SPOOL/" + name); }

  // The documents written so far: what is in the spool under a spool file's name.
  std::set<std::string> documents() const {
    std::set<std::string> names;
    for (const std::string& name : spool_folder()) {
      // The suffix keeps out SEQUENCE and the PARTIAL folder, which sit beside the documents.
      if (name.ends_with(".TXT")) names.insert(name);
    }
    return names;
  }

  // The files of documents being written (or left half written).
  std::set<std::string> partial_files() const {
    std::set<std::string> names;
    const auto folder = root_.path() / "HOST" / "SPOOL" / "PARTIAL";
    if (!std::filesystem::is_directory(folder)) return names;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
      names.insert(item.path().filename().string());
    }
    return names;
  }

  // A whole document of these lines; the error flag of its end.
  std::string print_document(const std::vector<std::string>& lines) {
    // The flags of the single lines are dropped: once a line is lost, the end answers "1" as well.
    for (const std::string& line : lines) {
      std::string r = request("01", "0138", line);
      print(r);
    }
    std::string end = request("98", "0138");
    return print(end);
  }

  cambio::testing::TempRoot root_;
  cambio::testing::CommonAreaBuffer common_;
};

TEST_F(FendralockTest, TwoDocumentsBecomeTwoSpoolFilesWithTheirLinesInOrder) {
  // The parts of the name are the field at offset 11, the date, the time, the document code from
  // the request and the sequence number. The second document differs in the last two: 0038 and
  // 000002.
  const std::string first = "CAJA0001-20261222-10300000-0138-000001.TXT";
  const std::string second = "CAJA0001-20261222-10300000-0038-000002.TXT";
  // One case per line: blanks at the end, nothing at all, bytes above 0x7F, and control characters
  // inside the text. In the last, the line feed becomes a blank and the carriage return at the end
  // leaves nothing, which gives "ONE LINE".
  const std::string lines[] = {"  COMPRA DE DIVISAS      ", "", "\xDA\xC4\xC4\xBF NI\xA5O",
                               "ONE\nLINE\r"};
  for (const std::string& line : lines) {
    std::string r = request("01", "0138", line);
    const std::string sent = r;
    EXPECT_EQ(print(r), "0") << "the line was written";
    // Each line of the document, not just the first, gets the same sequence and path back.
    EXPECT_EQ(r, left(sent, "000001", "HOST\\SPOOL\\" + first));
  }
  std::string end = request("98", "0138");
  const std::string end_sent = end;
  EXPECT_EQ(print(end), "0") << "every line of the document was written";
  EXPECT_EQ(end, left(end_sent, "000001", "HOST\\SPOOL\\" + first));

  for (const char* line : {"NARROW 1", "NARROW 2"}) {
    std::string r = request("01", "0038", line);
    EXPECT_EQ(print(r), "0");
    EXPECT_EQ(r.substr(506, 6), "000002");
  }
  end = request("98", "0038");
  EXPECT_EQ(print(end), "0");

  // The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(spool_folder(), (std::set<std::string>{first, second, "SEQUENCE", "PARTIAL"}));
  EXPECT_TRUE(std::filesystem::is_empty(root_.path() / "HOST" / "SPOOL" / "PARTIAL"));
  EXPECT_EQ(spool(first), "  COMPRA DE DIVISAS\n\n\xDA\xC4\xC4\xBF NI\xA5O\nONE LINE\n")
      << "trailing spaces dropped, the bytes as they came, one text line per line";
  EXPECT_EQ(spool(second), "NARROW 1\nNARROW 2\n");
  EXPECT_EQ(root_.read("HOST/ERRORS.LOG"), "");
}

TEST_F(FendralockTest, ASpoolFolderThatCannotBeMadeLosesTheDocumentAndSaysWhy) {
  std::filesystem::create_directories(root_.path() / "HOST");
  // A plain file under the folder's name makes creating the folder fail, whatever rights the test
  // runs with.
  std::ofstream(root_.path() / "HOST" / "SPOOL") << "a file where the folder goes";
  for (const char* line : {"LINE 1", "LINE 2"}) {
    std::string r = request("01", "0138", line);
    const std::string sent = r;
    EXPECT_EQ(print(r), "1") << "the line was not written";
    EXPECT_EQ(r, left(sent, "000000", "")) << "no spool file";
  }
  std::string end = request("98", "0138");
  EXPECT_EQ(print(end), "1") << "the document is not whole";
  const std::string log = root_.read("HOST/ERRORS.LOG");
  // rfind with position 0 tests for a prefix. What follows it, such as the system's own reason, is
  // left open.
  EXPECT_EQ(log.rfind("20261222 10300000 user=00000042 branch=0101 routine=Fendralock the "
                      "document is not printed: the spool folder HOST\\SPOOL\\ cannot be made",
                      0),
            0u)
      << log;
  // Three calls failed, two lines and the end, yet the log has a single entry.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << "once per document: " << log;

  // There is no cancel here: the "98" above has already closed the lost document, so the next line
  // tries the folder afresh. It gets 000001, which shows that the lost document used up no number.
  std::filesystem::remove(root_.path() / "HOST" / "SPOOL");
  std::string r = request("01", "0138", "AGAIN");
  EXPECT_EQ(print(r), "0") << "the next document is printed";
  end = request("98", "0138");
  EXPECT_EQ(print(end), "0");
  EXPECT_EQ(spool("CAJA0001-20261222-10300000-0138-000001.TXT"), "AGAIN\n");
}

TEST_F(FendralockTest, AnEndWithoutADocumentDoesNothing) {
  std::string end = request("98", "0138");
  const std::string sent = end;
  common_.data()[kErrorFlag] = '?';
  FENDRALOCK(common_.data(), end.data());
  EXPECT_EQ(end, sent);
  EXPECT_EQ(common_.data()[kErrorFlag], '?');
  // The folders come with the first line of a document, so an end alone must not create even HOST.
  EXPECT_FALSE(std::filesystem::exists(root_.path() / "HOST")) << "nothing is made";

  std::string r = request("01", "0138", "ONE");
  print(r);
  print(end);
  // A fresh request is needed because the call before wrote a sequence and path into `end`.
  std::string again = request("98", "0138");
  const std::string again_sent = again;
  common_.data()[kErrorFlag] = '?';
  FENDRALOCK(common_.data(), again.data());
  EXPECT_EQ(again, again_sent) << "a second end finds no document";
  EXPECT_EQ(common_.data()[kErrorFlag], '?');
}

TEST_F(FendralockTest, AnUnknownFunctionIsRefusedAndTheOpenDocumentGoesOn) {
  std::string r = request("01", "0138", "FIRST");
  EXPECT_EQ(print(r), "0");
  // Sent between two lines of an open document, to show that the refusal neither closes it nor
  // adds to it.
  std::string unknown = request("05", "0138", "NOT PRINTED");
  const std::string sent = unknown;
  EXPECT_EQ(print(unknown), "1");
  EXPECT_EQ(unknown, sent) << "the request is left as it was";
  EXPECT_NE(root_.read("HOST/ERRORS.LOG")
                .find("routine=Fendralock the print function '05' is neither 01 nor 98"),
            std::string::npos)
      << root_.read("HOST/ERRORS.LOG");
  r = request("01", "0138", "SECOND");
  EXPECT_EQ(print(r), "0");
  std::string end = request("98", "0138");
  EXPECT_EQ(print(end), "0");
  EXPECT_EQ(spool("CAJA0001-20261222-10300000-0138-000001.TXT"), "FIRST\nSECOND\n");
}

TEST_F(FendralockTest, ACancelDropsTheDocumentAndTheNextLineBeginsANewOne) {
  std::string r = request("01", "0138", "BROKEN OFF");
  print(r);
  rt_cancel("Fendralock");
  r = request("01", "0138", "NEW");
  EXPECT_EQ(print(r), "0");
  // The first line had already taken 000001 and recorded it in the sequence file, so the cancel
  // leaves a gap in the numbers.
  EXPECT_EQ(r.substr(506, 6), "000002") << "the number of the one broken off is not given again";
  std::string end = request("98", "0138");
  print(end);
  EXPECT_EQ(spool_folder(), (std::set<std::string>{"CAJA0001-20261222-10300000-0138-000002.TXT",
                                                   "SEQUENCE", "PARTIAL"}))
      << "a document broken off is not in the spool";
  EXPECT_EQ(spool("CAJA0001-20261222-10300000-0138-000002.TXT"), "NEW\n");
  EXPECT_TRUE(std::filesystem::is_empty(root_.path() / "HOST" / "SPOOL" / "PARTIAL"));
}

TEST_F(FendralockTest, TheNameIsMadeOfPlainCharactersWhateverTheFieldsHold) {
  // Each character other than a letter or digit becomes an underscore and small letters become
  // capitals, so this gives ___A_B_C. The eight blanks of the date shrink to a single underscore.
  set_common(11, "../A\\b c");
  set_common(98, "        ");
  std::string r = request("01", std::string("0\x01/.", 4), "LINE");
  EXPECT_EQ(print(r), "0");
  const std::string name = "___A_B_C-_-10300000-0___-000001.TXT";
  // 11 is the length of HOST\SPOOL\, and the name has 35 characters, so 34 blanks fill the field.
  EXPECT_EQ(r.substr(668, 80), "HOST\\SPOOL\\" + name + std::string(80 - 11 - name.size(), ' '));
  // The end carries 0138 while the line carried another code; the open document is closed all the
  // same.
  std::string end = request("98", "0138");
  print(end);
  EXPECT_EQ(spool_folder(), (std::set<std::string>{name, "SEQUENCE", "PARTIAL"}));
  std::set<std::string> everything;
  // Walks the whole root, because the "../" in the name could have put a file outside the spool
  // folder.
  for (const auto& item : std::filesystem::recursive_directory_iterator(root_.path())) {
    // The root's storage settings are the test run's.
    if (item.path().filename() == "recmgr.toml") continue;
    everything.insert(std::filesystem::relative(item.path(), root_.path()).string());
  }
  EXPECT_EQ(everything, (std::set<std::string>{"HOST", "HOST/SPOOL", "HOST/SPOOL/SEQUENCE",
                                               "HOST/SPOOL/PARTIAL", "HOST/SPOOL/" + name}));
}

// A process killed in the middle of a document leaves nothing under the document's name: the
// spool lists no file of it and shows none. The next process that prints takes away what it
// left, but never the document another process is writing at that moment.
TEST_F(FendralockTest, ADocumentOfAKilledProcessIsNeverSeenAndTheNextPrintClearsItAway) {
  const pid_t killed = ::fork();
  ASSERT_GE(killed, 0);
  // The child shares the root folder with the parent. SIGKILL gives it no chance to run
  // destructors or a cancel, so its half-written document stays on disk.
  if (killed == 0) {
    for (const char* line : {"LINE 1", "LINE 2"}) {
      std::string r = request("01", "0138", line);
      print(r);
    }
    ::kill(::getpid(), SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(killed, &status, 0), killed);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(documents(), std::set<std::string>{});
  EXPECT_EQ(partial_files().size(), 1u) << "what the killed process wrote, under another name";
  const auto listing = cambio::host::spool::list_spool_files();
  EXPECT_TRUE(listing.ok) << listing.problem;
  // The message is evaluated just when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(listing.files.empty()) << listing.files.front().name;
  EXPECT_FALSE(
      cambio::host::spool::read_spool_file("CAJA0001-20261222-10300000-0138-000001.TXT").ok);

  // A second process is in the middle of its document while this one prints one whole.
  int begun[2];
  // One byte on `begun` tells the parent that the child's document is open; one byte on `go` lets
  // the child end it. This fixes the order without sleeping.
  int go[2];
  ASSERT_EQ(::pipe(begun), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t writing = ::fork();
  ASSERT_GE(writing, 0);
  if (writing == 0) {
    std::string r = request("01", "0138", "HELD");
    print(r);
    char byte = 'b';
    // Exit code 2 means the pipes failed, 1 that the document was not whole.
    if (::write(begun[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1) ::_exit(2);
    std::string end = request("98", "0138");
    ::_exit(print(end) == "0" ? 0 : 1);
  }
  char byte = 0;
  ASSERT_EQ(::read(begun[0], &byte, 1), 1);
  const std::set<std::string> held = partial_files();
  // The child's first line removed the killed process's file, so the one left is the child's own.
  EXPECT_EQ(held.size(), 1u) << "the killed one's is gone with the next document begun";
  EXPECT_EQ(print_document({"WHOLE"}), "0");
  // The killed process took 000001 and the waiting child 000002, so this document gets 000003
  // although it is finished first.
  EXPECT_EQ(documents(), std::set<std::string>{"CAJA0001-20261222-10300000-0138-000003.TXT"});
  EXPECT_EQ(partial_files(), held) << "the one being written is kept";
  EXPECT_EQ(::write(go[1], &byte, 1), 1);
  ASSERT_EQ(::waitpid(writing, &status, 0), writing);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (const int fd : {begun[0], begun[1], go[0], go[1]}) ::close(fd);

  EXPECT_EQ(documents(), (std::set<std::string>{"CAJA0001-20261222-10300000-0138-000002.TXT",
                                                "CAJA0001-20261222-10300000-0138-000003.TXT"}));
  EXPECT_EQ(spool("CAJA0001-20261222-10300000-0138-000002.TXT"), "HELD\n");
  EXPECT_EQ(partial_files(), std::set<std::string>{});
}

// Whatever the sequence file holds, the next document takes a number no document of the spool
// has, and the file holds it afterwards.
TEST_F(FendralockTest, TheNumberingGoesOnFromTheSequenceFileOrFromTheSpool) {
  struct Case {
    const char* what;
    // No value means there is no file, which is a different case from an empty one.
    std::optional<std::string> sequence_file;
    const char* in_spool;  // a document there already, or nullptr
    const char* taken;
  };
  // A readable number is followed by the next one: 41 gives 000042, 999999 goes round to 000001,
  // and 000006 gives 000008 because 000007 is already a document. Without a readable number the
  // highest in the spool counts: 000007 gives 000008, and 000003 gives 000004 even though its name
  // begins with another station. With neither, numbering starts at 000001.
  const Case kCases[] = {
      {"the last number given", "000041\n", nullptr, "000042"},
      {"the last number of all", "999999\n", nullptr, "000001"},
      {"a number of fewer digits", "41\n", nullptr, "000042"},
      {"a number whose name is taken", "000006\n", "CAJA0001-20261222-10300000-0138-000007.TXT",
       "000008"},
      {"an empty file", "", "CAJA0001-20261221-09000000-0038-000007.TXT", "000008"},
      {"no file", std::nullopt, "CAJA0002-20261221-09000000-0138-000003.TXT", "000004"},
      {"no number in it", "12x\n", nullptr, "000001"},
  };
  const auto folder = root_.path() / "HOST" / "SPOOL";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the routine reads it.
    if (c.sequence_file) std::ofstream(folder / "SEQUENCE") << *c.sequence_file;
    if (c.in_spool != nullptr) std::ofstream(folder / c.in_spool) << "A VOUCHER\n";
    std::string r = request("01", "0138", "LINE");
    EXPECT_EQ(print(r), "0");
    EXPECT_EQ(r.substr(506, 6), c.taken);
    std::string end = request("98", "0138");
    EXPECT_EQ(print(end), "0");
    // Six digits and a line feed are written back, whatever form the file had before.
    EXPECT_EQ(spool("SEQUENCE"), std::string(c.taken) + "\n");
    EXPECT_EQ(spool("CAJA0001-20261222-10300000-0138-" + std::string(c.taken) + ".TXT"), "LINE\n");
  }
}

// A spool on a full disk: the document is lost and says so, the sequence file holds the number
// it held (or none, as before), nothing is left in the spool; once there is room the numbering
// goes on after the spool's last document.
TEST_F(FendralockTest, AFullDiskLeavesTheSequenceFileAsItWas) {
  const auto folder = root_.path() / "HOST" / "SPOOL";
  struct Case {
    // Bytes still free on the small disk when the document begins.
    std::size_t room;
    bool sequence_file;
  };
  const Case kCases[] = {
      {0, true}, {4096, true}, {12 * 1024, true}, {0, false}, {12 * 1024, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.room) + (c.sequence_file ? " with" : " without") +
                 " a sequence file");
    // Removes the error log too; otherwise "the disk is full" from an earlier case would satisfy
    // the search below.
    std::filesystem::remove_all(root_.path() / "HOST");
    const std::string said = cambio::testing::on_private_tmpfs(folder, "64k", [&]() -> std::string {
      if (c.sequence_file) std::ofstream(folder / "SEQUENCE") << "000041\n";
      // Carries number 41, so the next number is 000042 even in the cases without a sequence file.
      std::ofstream(folder / "CAJA0001-20261221-09000000-0138-000041.TXT") << "A VOUCHER\n";
      cambio::testing::fill_disk(folder, c.room);
      std::string problems;
      // Sixty lines of 299 characters and a line feed make 18000 bytes, more than the largest room
      // tried, 12288, so the document cannot fit in any case.
      if (print_document(std::vector<std::string>(60, std::string(299, 'x'))) != "1") {
        problems += "the document reads as printed; ";
      }
      if (root_.read("HOST/ERRORS.LOG").find("the disk is full") == std::string::npos) {
        problems += "no word of the full disk: " + root_.read("HOST/ERRORS.LOG") + "; ";
      }
      const bool kept_one = std::filesystem::exists(folder / "SEQUENCE");
      const std::string kept = spool("SEQUENCE");
      // A sequence file that exists must hold the old number or the next one in full, so an empty
      // or cut-off file counts as a problem. If there is none, that is wrong just when the case
      // began with one.
      if (kept_one ? kept != "000041\n" && kept != "000042\n" : c.sequence_file) {
        problems += "the sequence file holds '" + kept + "'; ";
      }
      // The one document allowed is the voucher put there before the disk was filled.
      if (documents().size() != 1) problems += "a document of the full disk is in the spool; ";
      if (!partial_files().empty()) problems += "a partial file is left; ";
      std::filesystem::remove(folder / "FILLER");
      std::string r = request("01", "0138", "WITH ROOM");
      print(r);
      const std::string taken = r.substr(506, 6);
      // If 000042 was stored before the disk ran full, that number is spent and 000043 follows.
      // From 000041, or from the voucher's name alone, it is 000042.
      if (taken != (kept == "000042\n" ? "000043" : "000042")) {
        problems += "with room, the document took " + taken + " after '" + kept + "'; ";
      }
      std::string end = request("98", "0138");
      if (print(end) != "0") problems += "with room, the document is not printed; ";
      if (spool("SEQUENCE") != taken + "\n") problems += "the number taken is not kept; ";
      return problems;
    });
    // Where the system does not grant a private disk the test is skipped, since filling a shared
    // one would prove nothing.
    if (said == cambio::testing::kNoDiskOfItsOwn) GTEST_SKIP() << "no small disk of its own";
    EXPECT_EQ(said, "");
  }
}

}  // namespace
