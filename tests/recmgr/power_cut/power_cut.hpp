// The power-cut runs (docs/power-cut.md): a record file on ext4, on a loop device, over the cut
// disk (cambio-cut-disk), written by several processes at once until the power goes; then the
// disk as it would come back, mounted again, and the file looked at.
//
// A cut passes when every write a synced writer was told was done (an Insert on a normal open,
// an End Transaction, status 0) is in the file, the file opens, `cambio-files verify` finds it
// clean, and e2fsck finds the file system clean. Accelerated writes may be lost.
#ifndef CAMBIO_TESTS_RECMGR_POWER_CUT_POWER_CUT_HPP_
#define CAMBIO_TESTS_RECMGR_POWER_CUT_POWER_CUT_HPP_

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace cambio::testing::power_cut {

// Who writes the file until the cut.
struct Case {
  std::string name;
  int synced_writers;       // one Insert at a time on a normal open
  bool transaction_writer;  // Begin Transaction, a few Inserts, End Transaction
  bool accelerated_writer;  // Inserts on an accelerated open, in bursts
  bool one_store = false;   // the root keeps its files in its one store (recmgr.mdb)
};
const std::vector<Case>& cases();
// nullptr when no case has the name.
const Case* find_case(const std::string& name);

struct Settings {
  std::filesystem::path work;  // the run's own folder: everything it writes lies below it
  std::filesystem::path cut_disk_binary = CAMBIO_CUT_DISK_BINARY;
  std::filesystem::path files_binary = CAMBIO_FILES_BINARY;
  std::uint64_t seed = 1;
  int cuts = 3;
  // How long the writers write before the power goes, drawn per cut.
  int min_write_ms = 300;
  int max_write_ms = 1500;
  int disk_megabytes = 256;
  bool keep_failed = false;  // leave the images of failed cuts in the work folder
  std::ostream* progress = nullptr;
};

// What one cut showed.
struct CutOutcome {
  int index = 0;
  std::uint64_t seed = 0;
  std::string moment;  // when the power went
  double keep = 0;     // the share of the unflushed blocks the disk was to keep
  long unflushed = 0;  // blocks written and not flushed at the cut
  long kept = 0;       // of those, what the disk kept
  long synced_logged = 0, synced_lost = 0;  // synced inserts and End Transactions together
  long accelerated_logged = 0, accelerated_found = 0;
  std::string lost_example;  // a few records not found, by writer
  int open_status = -1;      // the Open after the cut
  int get_status = 0;        // a Get that answered neither 0 nor 4, the first
  int verify_exit = -1;      // cambio-files verify
  std::string verify_output;
  int fsck_exit = -1;  // e2fsck -fn
  std::string fsck_output;
  std::string mount_failure;                 // the file system did not mount after the cut
  std::string check_failure;                 // the check process did not end well (a crash, a hang)
  std::vector<std::string> writer_failures;  // writers that stopped before the cut
  std::filesystem::path kept_image;          // a failed cut's image, when kept

  bool failed() const;
  // One line.
  std::string describe() const;
};

struct RunOutcome {
  std::string case_name;
  std::vector<CutOutcome> cuts;
  // Why the run stopped before its last cut, when the harness could not go on.
  std::string harness_error;
  int failed() const;
  long synced_lost() const;
  // The figures of the run, a few lines.
  std::string summary() const;
};

// Runs `settings.cuts` cuts of a case; stops at the first cut the harness itself could not do
// (`harness_error`). Throws HarnessError when it cannot start.
RunOutcome run_cuts(const Case& what, const Settings& settings);

// The self-test of the cut disk: data written and flushed survives a cut, data written and not
// flushed is kept as the cut says, at each level the runs stack on the disk.
enum class Level {
  kFile,         // the served file itself: pwrite and fsync
  kBlockDevice,  // a loop device over it: O_DIRECT and buffered writes, fsync of the device
  kFileSystem,   // ext4 on that loop device: a file fsynced, a file only written back
};
const char* level_name(Level level);

struct SelfTestOutcome {
  bool flushed_found = false;  // everything flushed before the cut is on the image
  int unflushed_written = 0;   // blocks written and not flushed before the cut
  int unflushed_found = 0;     // of those, found on the image
  long unflushed_at_cut = 0;   // the disk's count of unflushed blocks at the cut
  long kept = 0;               // the disk's count of blocks it kept
  bool write_after_cut_refused = false;
  bool direct_io = false;  // the loop device reads and writes past the page cache
};
SelfTestOutcome self_test(Level level, double keep, const Settings& settings);

}  // namespace cambio::testing::power_cut

#endif  // CAMBIO_TESTS_RECMGR_POWER_CUT_POWER_CUT_HPP_
