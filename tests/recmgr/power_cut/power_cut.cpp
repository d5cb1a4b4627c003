/*
 * Cuts the power under processes that write a record file and measures what is left of their
 * writes. For each cut a copy of one ext4 image gets a cut disk, a loop device and a mount stacked
 * on it; the writers run, the power goes, the stack is taken down from the top, and only then is
 * the surviving image checked. The writers' logs lie outside the cut disk, so they tell what had
 * been acknowledged. Findings about the record file become fields of the outcome, while trouble of
 * the harness itself is thrown as HarnessError. The self-test drives the same cut disk with known
 * block patterns instead of writers.
 */
#include "tests/recmgr/power_cut/power_cut.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

#include "tests/recmgr/power_cut/machine.hpp"
#include "tests/recmgr/power_cut/record_writers.hpp"

namespace cambio::testing::power_cut {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Serves as the pattern size, the buffer alignment and the step of the image scan. It equals the
// block size given to mkfs.ext4, so file blocks start at multiples of it on the image.
constexpr std::size_t kBlock = 4096;

// The seed of the index-th draw from a seed (splitmix64).
std::uint64_t mix(std::uint64_t seed, std::uint64_t index) {
  // The + 1 keeps seed 0 with index 0 from staying 0 through all the steps below. Unsigned
  // overflow wraps, which is wanted here.
  std::uint64_t value = seed + 0x9E3779B97F4A7C15ULL * (index + 1);
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
  return value ^ (value >> 31);
}

std::mt19937_64 seeded(std::uint64_t seed) {
  // seed_seq takes 32-bit values, so both halves go in; otherwise seeds that differ only in the
  // upper half would give the same sequence.
  std::seed_seq sequence{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)};
  return std::mt19937_64(sequence);
}

long to_long(const std::string& text) {
  // An empty text counts as 0, which is what a key absent from a report map yields through
  // operator[].
  return text.empty() ? 0 : std::strtol(text.c_str(), nullptr, 10);
}

// The last lines of a command's output, on one line.
std::string last_lines(const std::string& text, int count) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) lines.push_back(line);
  std::string out;
  // Compares before subtracting, as the sizes are unsigned: 5 lines with a count of 2 start at
  // index 3, and 1 line starts at 0 instead of wrapping round.
  const std::size_t from = lines.size() > static_cast<std::size_t>(count)
                               ? lines.size() - static_cast<std::size_t>(count)
                               : 0;
  for (std::size_t i = from; i < lines.size(); ++i) out += (out.empty() ? "" : " | ") + lines[i];
  return out;
}

// Copies an image, holes as holes.
void sparse_copy(const fs::path& from, const fs::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  struct stat source {};
  if (in < 0 || out < 0 || ::fstat(in, &source) != 0)
    throw HarnessError("cannot copy " + from.string() + " to " + to.string());
  off_t at = 0;
  // Jumps from one stretch of data to the next. After the last one lseek fails and the loop ends;
  // the skipped ranges stay holes, since the target was truncated when it was opened.
  while ((at = ::lseek(in, at, SEEK_DATA)) >= 0) {
    // The end of a file counts as a hole, so the last stretch has an end too.
    const off_t end = ::lseek(in, at, SEEK_HOLE);
    while (at < end) {
      off_t from_at = at;
      off_t to_at = at;
      const ssize_t copied =
          ::copy_file_range(in, &from_at, out, &to_at, static_cast<std::size_t>(end - at), 0);
      // A short copy is normal and the loop goes on from there. A result of 0 means no progress
      // and is treated as an error, or the loop would never end.
      if (copied <= 0) throw HarnessError("cannot copy " + from.string());
      at += copied;
    }
  }
  // A hole at the end of the source is not copied by the loop, so the size has to be set by hand.
  if (::ftruncate(out, source.st_size) != 0) throw HarnessError("cannot size " + to.string());
  ::close(in);
  ::close(out);
}

// A fresh ext4 image, made once a run and copied for each cut.
fs::path make_template(const Settings& settings) {
  const fs::path image = settings.work / "template.img";
  {
    const int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Only the size is set, so the image starts as one hole. The value is widened to off_t before
    // the shift: 64 megabytes become 67108864 bytes without overflowing an int.
    if (fd < 0 || ::ftruncate(fd, off_t{settings.disk_megabytes} << 20) != 0)
      throw HarnessError("cannot make " + image.string());
    ::close(fd);
  }
  // Inode tables and journal written out now, so that no lazy initialisation writes to the disk
  // while the record file is written.
  const CommandResult made =
      run_command({"mkfs.ext4", "-q", "-F", "-b", "4096", "-m", "0", "-E",
                   "lazy_itable_init=0,lazy_journal_init=0,nodiscard", image.string()},
                  120000);
  if (made.exit_code != 0) throw HarnessError("mkfs.ext4 failed: " + made.output);
  return image;
}

// Each writer takes one draw from the cut's generator, so the order here is part of what a seed
// reproduces. The logs go into the cut's folder, not below its mount point, and therefore survive
// the cut.
std::vector<Writer> writers_of(const Case& what, const fs::path& folder, std::mt19937_64& random) {
  std::vector<Writer> writers;
  for (int i = 1; i <= what.synced_writers; ++i) {
    const std::string branch = "S00" + std::to_string(i);
    writers.push_back({WriterKind::kSynced, branch, folder / (branch + ".log"), random()});
  }
  if (what.transaction_writer)
    writers.push_back({WriterKind::kTransaction, "T001", folder / "T001.log", random()});
  if (what.accelerated_writer)
    writers.push_back({WriterKind::kAccelerated, "A001", folder / "A001.log", random()});
  return writers;
}

const char* kind_name(WriterKind kind) {
  switch (kind) {
    case WriterKind::kSynced:
      return "synced writer";
    case WriterKind::kTransaction:
      return "transaction writer";
    case WriterKind::kAccelerated:
      return "accelerated writer";
  }
  return "writer";
}

// Sleeps, a little at a time, so that an interruption is seen.
void pause_for(int ms) {
  // Uses the steady clock, so a change of the system time neither shortens nor stretches the
  // pause.
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < until) {
    if (interrupted()) throw HarnessError("interrupted");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// After the cut: the image mounted again (ext4 recovers its journal), e2fsck, then the file.
void check_after_cut(CutOutcome& out, const std::vector<Writer>& writers, const fs::path& durable,
                     const fs::path& mountpoint, const Settings& settings) {
  const fs::path root = mountpoint / "root";
  // This first mount serves only to let ext4 replay its journal; both objects go at the end of the
  // block, so e2fsck gets an unmounted file system. A mount that fails is a finding about the cut
  // and is recorded, not passed on.
  try {
    LoopDevice loop(durable, false);
    Mount recovered(loop.path(), mountpoint, "ext4");
  } catch (const HarnessError& error) {
    out.mount_failure = error.what();
  }
  // With -n the image is opened read-only and nothing is repaired, and -f forces the full check
  // even if the file system is marked clean.
  const CommandResult fsck = run_command({"e2fsck", "-fn", durable.string()}, 120000);
  out.fsck_exit = fsck.exit_code;
  out.fsck_output = fsck.output;
  // Counted ahead of the early return, so that the totals are right for an image that does not
  // mount as well.
  for (const Writer& writer : writers) {
    const long logged = static_cast<long>(read_writer_log(writer.log).written.size());
    if (writer.kind == WriterKind::kAccelerated) {
      out.accelerated_logged += logged;
    } else {
      out.synced_logged += logged;
    }
  }
  // Until the check shows otherwise, every acknowledged synced write counts as lost. This value
  // stands if the file system did not mount.
  out.synced_lost = out.synced_logged;
  if (!out.mount_failure.empty()) return;

  LoopDevice loop(durable, false);
  Mount mounted(loop.path(), mountpoint, "ext4");
  const fs::path result = durable.parent_path() / "check.txt";
  // The record file is opened in a process of its own, so a crash or a hang there becomes a check
  // failure and does not end the harness. Its findings come back through check.txt.
  Process checker([&] { return check_record_file(root, writers, result); });
  const int checked = checker.wait(180000);
  if (checked != 0)
    out.check_failure = checked < 0 ? "the check did not end in 180 s"
                                    : "the check process ended with " + std::to_string(checked);
  auto values = parse_report(read_file(result));
  // -1 stands for a check that reported no open status. As it is not 0, the cut counts as failed.
  out.open_status = values.count("open") != 0 ? static_cast<int>(to_long(values["open"])) : -1;
  out.synced_lost = 0;
  for (const Writer& writer : writers) {
    // What the log holds, whatever the check got to: a check that died found nothing.
    const long logged = static_cast<long>(read_writer_log(writer.log).written.size());
    const long found = to_long(values[writer.branch + ".found"]);
    const int get_status = static_cast<int>(to_long(values[writer.branch + ".get_status"]));
    // Accelerated writes may be missing after a cut without failing it, so they are counted and
    // leave the loss figures alone.
    if (writer.kind == WriterKind::kAccelerated) {
      out.accelerated_found += found;
      continue;
    }
    // With 120 writes logged and 117 found, 3 are added to the loss.
    out.synced_lost += logged - found;
    // Keeps the first status other than 0; a later writer's does not replace it.
    if (out.get_status == 0) out.get_status = get_status;
    if (logged > found)
      out.lost_example += (out.lost_example.empty() ? "" : "; ") + writer.branch + " " +
                          values[writer.branch + ".missing"];
  }
  // A second opinion by the separate cambio-files program, run while the file system is still
  // mounted.
  const CommandResult verify = run_command(
      {settings.files_binary.string(), "--root", root.string(), "verify", kRecordFile}, 180000);
  out.verify_exit = verify.exit_code;
  out.verify_output = verify.output;
}

CutOutcome run_one_cut(const Case& what, const Settings& settings, int index,
                       const fs::path& template_image) {
  CutOutcome out;
  out.index = index;
  // Derived from the run's seed and the index alone, so a cut draws the same values whatever the
  // cuts before it did. The timing of the writers is not reproduced by it.
  out.seed = mix(settings.seed, static_cast<std::uint64_t>(index));
  std::mt19937_64 random = seeded(out.seed);
  // A maximum below the minimum gives a span of 0, so the minimum is used. With 200 and 1000 the
  // span is 800 and the draw modulo 801 gives 200 to 1000 ms.
  const int span = std::max(settings.max_write_ms - settings.min_write_ms, 0);
  const int write_ms =
      settings.min_write_ms + static_cast<int>(random() % static_cast<unsigned>(span + 1));
  // Mostly at a flush that finds unflushed blocks: the writes a synced commit pushed out, and
  // the unsynced ones that went out with them, are on the disk and not yet kept.
  const bool armed = random() % 8 != 0;
  // Drawn even when the cut is not armed, so the draws after it do not shift. A draw of 3 gives 2
  // << 3, that is 16 blocks.
  const std::size_t threshold = std::size_t{2} << (random() % 6);  // 2 to 64
  // Mostly a share of them, block by block, as a disk's cache writes them in its own order.
  switch (random() % 8) {
    case 0:
      out.keep = 0.0;
      break;
    case 1:
      out.keep = 1.0;
      break;
    // Six draws in eight land here, with a share from 0.05 up to 0.95.
    default:
      out.keep = 0.05 + 0.9 * std::uniform_real_distribution<double>(0.0, 1.0)(random);
  }
  const std::uint64_t disk_seed = random();

  const fs::path folder = settings.work / ("cut-" + std::to_string(index));
  // In a work folder that is used again, the logs of an earlier run must not be taken for this
  // cut's.
  fs::remove_all(folder);
  fs::create_directories(folder / "disk");
  fs::create_directories(folder / "mnt");
  const fs::path durable = folder / "durable.img";
  const fs::path mountpoint = folder / "mnt";
  const fs::path root = mountpoint / "root";
  sparse_copy(template_image, durable);
  const std::vector<Writer> writers = writers_of(what, folder, random);

  {
    // The block holds the whole stack. Should something throw, the destructors run in reverse
    // order of declaration: processes, mount, loop device, disk.
    CutDisk disk({settings.cut_disk_binary, durable, folder / "disk", folder / "disk.report",
                  out.keep, disk_seed});
    LoopDevice loop(disk.disk(), true);
    Mount mounted(loop.path(), mountpoint, "ext4");
    fs::create_directories(root);
    {
      // The settings are on the disk before anything is written, as an administrator's are.
      const std::string text = what.one_store ? "[storage]\nlayout = \"one-store\"\n"
                                              : "[storage]\nlayout = \"files\"\n";
      const int fd = ::open((root / "recmgr.toml").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const bool written =
          fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
          ::fsync(fd) == 0;
      if (fd >= 0) ::close(fd);
      // Syncing the file does not promise that its directory entry is durable, so the root is
      // synced too. Otherwise the cut could take the layout setting away.
      const int root_fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
      if (!written || root_fd < 0 || ::fsync(root_fd) != 0) {
        if (root_fd >= 0) ::close(root_fd);
        throw HarnessError("the root's recmgr.toml cannot be written");
      }
      ::close(root_fd);
    }
    {
      // Create finishes before a writer starts, so the cut falls on writes and not on the making
      // of the file. A failure here leaves nothing to test and is a harness error.
      Process creator([&] { return create_record_file(root); });
      const int created = creator.wait(60000);
      if (created != 0)
        throw HarnessError("Create of the record file answered " + std::to_string(created));
    }
    // running[i] belongs to writers[i]; the loop after the pause relies on the two having the same
    // order.
    std::vector<std::unique_ptr<Process>> running;
    for (const Writer& writer : writers)
      running.push_back(
          std::make_unique<Process>([&root, writer] { return run_writer(root, writer); }));
    pause_for(write_ms);
    // A writer is meant to run until it is killed, so one that has already ended fails the cut.
    // This is looked at before the power goes, because afterwards I/O errors could stop a healthy
    // writer.
    for (std::size_t i = 0; i < writers.size(); ++i) {
      if (running[i]->running()) continue;
      const WriterLog log = read_writer_log(writers[i].log);
      out.writer_failures.push_back(std::string(kind_name(writers[i].kind)) + " " +
                                    writers[i].branch + " stopped before the cut (exit " +
                                    std::to_string(running[i]->wait(0)) + ")" +
                                    (log.notes.empty() ? "" : ": " + log.notes.back()));
    }
    std::ostringstream moment;
    moment << "after " << write_ms << " ms, ";
    if (armed) {
      const auto start = Clock::now();
      disk.arm(threshold);
      // A flush with enough unflushed blocks may never come, for instance with few writers and a
      // threshold of 64. After 500 ms the power is cut anyway and the moment text says so.
      if (disk.wait_for_cut(500)) {
        moment
            << "at the first flush with " << threshold << "+ unflushed blocks ("
            << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count()
            << " ms later)";
      } else {
        disk.cut();
        moment << "at once (no flush with " << threshold << "+ unflushed blocks came in 0.5 s)";
      }
    } else {
      disk.cut();
      moment << "at once";
    }
    out.moment = moment.str();
    // The writers die only after the cut, so they are still writing when the power goes. From here
    // each layer is released before the one below it: processes, mount, loop device, disk.
    for (auto& process : running) process->kill();
    running.clear();
    mounted.unmount();
    loop.detach();
    auto report = disk.shut_down();
    out.unflushed = to_long(report["unflushed"]);
    out.kept = to_long(report["kept"]);
  }
  // Runs outside the block, once the cut disk is shut down and the image has its final content.
  check_after_cut(out, writers, durable, mountpoint, settings);

  // What stays of a failed cut is the durable image, the writers' logs, the disk and check reports
  // and the two tool outputs. A cut that passed leaves nothing.
  if (out.failed() && settings.keep_failed) {
    out.kept_image = durable;
    std::ofstream(folder / "e2fsck.txt") << out.fsck_output;
    std::ofstream(folder / "verify.txt") << out.verify_output;
    fs::remove_all(folder / "disk");
    fs::remove_all(folder / "mnt");
  } else {
    fs::remove_all(folder);
  }
  return out;
}

// A 4 KiB block that no other block of the self-test holds.
std::array<char, kBlock> pattern(std::uint64_t tag, std::uint64_t number) {
  // The content follows from tag and number alone, so count_blocks can make the expected blocks
  // again without anything being stored by the writer.
  std::mt19937_64 random = seeded(mix(tag, number));
  std::array<char, kBlock> block{};
  for (std::size_t i = 0; i < kBlock; i += 8) {
    const std::uint64_t value = random();
    std::memcpy(block.data() + i, &value, 8);
  }
  return block;
}

// An aligned buffer for O_DIRECT.
struct Aligned {
  explicit Aligned(std::size_t size) : size_(size) {
    // posix_memalign returns its error instead of setting errno. Alignment to 4096 bytes is what
    // lets the buffer be used on a descriptor opened with O_DIRECT.
    if (::posix_memalign(&data_, kBlock, size) != 0) throw HarnessError("out of memory");
  }
  ~Aligned() { std::free(data_); }
  // Not copyable, because two owners would free the same memory.
  Aligned(const Aligned&) = delete;
  Aligned& operator=(const Aligned&) = delete;
  char* data() { return static_cast<char*>(data_); }
  std::size_t size() const { return size_; }

 private:
  void* data_ = nullptr;
  std::size_t size_;
};

void write_blocks(int fd, std::uint64_t tag, int count, off_t first_block) {
  Aligned buffer(kBlock * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const auto block = pattern(tag, static_cast<std::uint64_t>(i));
    std::memcpy(buffer.data() + kBlock * static_cast<std::size_t>(i), block.data(), kBlock);
  }
  // All blocks go out in one call, and a short write counts as a failure. First block 16 with 32
  // blocks means 131072 bytes from offset 65536, which fills blocks 16 to 47.
  if (::pwrite(fd, buffer.data(), buffer.size(), first_block * static_cast<off_t>(kBlock)) !=
      static_cast<ssize_t>(buffer.size()))
    throw HarnessError(std::string("self-test write: ") + std::strerror(errno));
}

// How many of the `count` blocks of `tag` the file holds at their place (or, with `anywhere`,
// at any block of it).
int count_blocks(const fs::path& file, std::uint64_t tag, int count, off_t first_block,
                 bool anywhere) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw HarnessError("cannot read " + file.string());
  std::vector<std::array<char, kBlock>> wanted;
  for (int i = 0; i < count; ++i) wanted.push_back(pattern(tag, static_cast<std::uint64_t>(i)));
  // One flag for each wanted block, so a block found twice, say in the journal and in its file,
  // counts once.
  std::vector<bool> seen(static_cast<std::size_t>(count), false);
  std::array<char, kBlock> block{};
  if (anywhere) {
    // Goes through the file in aligned steps until a read comes back short, which is the end. Data
    // is recognised only where it starts on a block boundary.
    for (off_t at = 0; ::pread(fd, block.data(), kBlock, at) == static_cast<ssize_t>(kBlock);
         at += static_cast<off_t>(kBlock))
      for (std::size_t i = 0; i < wanted.size(); ++i)
        if (!seen[i] && block == wanted[i]) seen[i] = true;
  } else {
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      const off_t at = (first_block + static_cast<off_t>(i)) * static_cast<off_t>(kBlock);
      // A read that is short or fails counts as a missing block, not as an error.
      seen[i] = ::pread(fd, block.data(), kBlock, at) == static_cast<ssize_t>(kBlock) &&
                block == wanted[i];
    }
  }
  ::close(fd);
  return static_cast<int>(std::count(seen.begin(), seen.end(), true));
}

}  // namespace

const std::vector<Case>& cases() {
  // Static, since find_case and main hand out pointers into it.
  static const std::vector<Case> table = {
      {"synced", 1, false, false},
      {"two-synced", 2, false, false},
      {"synced-accelerated", 1, false, true},
      {"synced-transaction-accelerated", 1, true, true},
      {"one-store", 1, true, true, true},
  };
  return table;
}

const Case* find_case(const std::string& name) {
  for (const Case& c : cases())
    if (c.name == name) return &c;
  // No match gives null, which main reports as an unknown case.
  return nullptr;
}

bool CutOutcome::failed() const {
  // Lost accelerated writes are left out on purpose of this condition: they are reported, but do
  // not make a cut fail.
  return open_status != 0 || synced_lost > 0 || get_status != 0 || verify_exit != 0 ||
         fsck_exit != 0 || !mount_failure.empty() || !check_failure.empty() ||
         !writer_failures.empty();
}

std::string CutOutcome::describe() const {
  std::ostringstream out;
  out << "cut " << index << " (seed " << seed << "): " << moment << "; " << unflushed
      << " unflushed blocks, " << kept << " kept (keep " << keep << "); synced " << synced_logged
      << " written, " << synced_lost << " lost; accelerated " << accelerated_logged << " written, "
      << accelerated_found << " found";
  if (!failed()) {
    out << ": ok";
    return out.str();
  }
  out << ": FAILED:";
  if (!mount_failure.empty()) out << " the file system did not mount (" << mount_failure << ");";
  for (const std::string& failure : writer_failures) out << " " << failure << ";";
  if (!check_failure.empty()) out << " " << check_failure << ";";
  // Without a mount neither the open nor the verify was tried, so their values say nothing and are
  // not printed, here and below.
  if (mount_failure.empty() && open_status != 0)
    out << " the file did not open (status " << open_status << ");";
  // If the file does not open, the writes may still be in it; they are called out of reach, and no
  // missing records are listed.
  if (synced_lost > 0 && mount_failure.empty() && open_status != 0) {
    out << " " << synced_lost << " acknowledged synced writes out of reach;";
  } else if (synced_lost > 0) {
    out << " " << synced_lost << " acknowledged synced writes lost (records " << lost_example
        << ");";
  }
  if (get_status != 0) out << " Get Equal answered " << get_status << ";";
  if (mount_failure.empty() && verify_exit != 0)
    out << " cambio-files verify exited " << verify_exit << " (" << last_lines(verify_output, 2)
        << ");";
  if (fsck_exit != 0)
    out << " e2fsck -fn exited " << fsck_exit << " (" << last_lines(fsck_output, 2) << ");";
  if (!kept_image.empty()) out << " image kept: " << kept_image.string();
  return out.str();
}

int RunOutcome::failed() const {
  return static_cast<int>(
      std::count_if(cuts.begin(), cuts.end(), [](const CutOutcome& c) { return c.failed(); }));
}

long RunOutcome::synced_lost() const {
  long lost = 0;
  // A cut whose file system did not mount adds all its logged synced writes.
  for (const CutOutcome& c : cuts) lost += c.synced_lost;
  return lost;
}

std::string RunOutcome::summary() const {
  long synced = 0, accelerated = 0, accelerated_found = 0;
  int losing = 0, not_opened = 0, not_verified = 0, fsck = 0, not_mounted = 0, stopped = 0,
      checks = 0;
  std::map<int, int> open_statuses;
  for (const CutOutcome& c : cuts) {
    synced += c.synced_logged;
    accelerated += c.accelerated_logged;
    accelerated_found += c.accelerated_found;
    if (c.synced_lost > 0) ++losing;
    // Such a cut is counted as not mounted only, not as a file that failed to open or verify as
    // well. Otherwise one cut can raise several counters, so they need not add up to the number of
    // failed cuts.
    if (!c.mount_failure.empty()) {
      ++not_mounted;
    } else {
      if (c.open_status != 0) {
        ++not_opened;
        ++open_statuses[c.open_status];
      }
      if (c.verify_exit != 0) ++not_verified;
    }
    if (c.fsck_exit != 0) ++fsck;
    if (!c.writer_failures.empty()) ++stopped;
    if (!c.check_failure.empty()) ++checks;
  }
  std::ostringstream out;
  out << "case " << case_name << ": " << cuts.size() << " cuts, " << failed() << " failed\n";
  if (!harness_error.empty())
    out << "  STOPPED: the harness could not go on at " << harness_error << "\n";
  out << "  synced writes acknowledged " << synced << ", lost " << synced_lost() << " (in "
      << losing << " cuts)\n"
      << "  accelerated writes acknowledged " << accelerated << ", found after the cut "
      << accelerated_found << "\n"
      << "  files that did not open: " << not_opened;
  // The map is sorted by status and its first entry opens the bracket: status 3 twice and status 5
  // once print as " (status 3 x2, status 5 x1)".
  for (const auto& [status, count] : open_statuses)
    out << (status == open_statuses.begin()->first ? " (" : ", ") << "status " << status << " x"
        << count;
  if (!open_statuses.empty()) out << ")";
  out << "\n  files that did not verify: " << not_verified << "\n"
      << "  file systems that did not mount: " << not_mounted
      << ", that e2fsck found damaged: " << fsck << "\n"
      << "  cuts where a writer stopped before the power went: " << stopped << "\n"
      << "  checks that crashed or hung: " << checks << "\n";
  return out.str();
}

RunOutcome run_cuts(const Case& what, const Settings& settings) {
  // Keeps the mounts made from here on out of the rest of the system's view, so it has to come
  // before the first of them.
  enter_private_mount_namespace();
  fs::create_directories(settings.work);
  // Stands outside the try block: without a template no cut is possible, so the error goes to the
  // caller.
  const fs::path template_image = make_template(settings);
  RunOutcome run;
  run.case_name = what.name;
  for (int index = 1; index <= settings.cuts; ++index) {
    try {
      if (interrupted()) throw HarnessError("interrupted");
      run.cuts.push_back(run_one_cut(what, settings, index, template_image));
    } catch (const HarnessError& error) {
      // The cuts finished so far stay in the result; the error is noted with the index it came at,
      // and no further cut is tried.
      run.harness_error = "cut " + std::to_string(index) + ": " + error.what();
      break;
    }
    if (settings.progress != nullptr)
      *settings.progress << what.name << " " << run.cuts.back().describe() << std::endl;
  }
  fs::remove(template_image);
  return run;
}

const char* level_name(Level level) {
  switch (level) {
    case Level::kFile:
      return "file";
    case Level::kBlockDevice:
      return "block-device";
    case Level::kFileSystem:
      return "file-system";
  }
  return "?";
}

SelfTestOutcome self_test(Level level, double keep, const Settings& settings) {
  enter_private_mount_namespace();
  // Tags that choose the pattern family, so blocks of one kind are not taken for another when the
  // image is searched.
  constexpr std::uint64_t kFlushed = 1;
  constexpr std::uint64_t kUnflushed = 2;
  constexpr std::uint64_t kBuffered = 3;
  constexpr int kBlocks = 32;
  const fs::path folder = settings.work / (std::string("self-test-") + level_name(level));
  fs::remove_all(folder);
  fs::create_directories(folder / "disk");
  fs::create_directories(folder / "mnt");
  const fs::path durable = folder / "durable.img";
  if (level == Level::kFileSystem) {
    Settings small = settings;
    // The template is made inside the self-test's own folder, so the rename stays within one
    // folder and a template in the work folder is not touched.
    small.work = folder;
    small.disk_megabytes = 64;
    fs::rename(make_template(small), durable);
  } else {
    const int fd = ::open(durable.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // 16 MiB are 4096 blocks, enough for the highest block written below, number 159.
    if (fd < 0 || ::ftruncate(fd, 16 << 20) != 0) throw HarnessError("cannot make the image");
    ::close(fd);
  }

  SelfTestOutcome out;
  out.unflushed_written = kBlocks;
  {
    CutDisk disk(
        {settings.cut_disk_binary, durable, folder / "disk", folder / "disk.report", keep, 7});
    if (level == Level::kFile) {
      const int fd = ::open(disk.disk().c_str(), O_RDWR | O_CLOEXEC);
      if (fd < 0) throw HarnessError("cannot open the cut disk");
      // The ranges do not overlap: flushed data fills blocks 16 to 47, unflushed data 64 to 95
      // and, at the block-device level, buffered data 128 to 159.
      write_blocks(fd, kFlushed, kBlocks, 16);
      if (::fsync(fd) != 0) throw HarnessError("fsync of the cut disk failed");
      write_blocks(fd, kUnflushed, kBlocks, 64);
      out.unflushed_at_cut = to_long(disk.state()["unflushed"]);
      disk.cut();
      const auto late = pattern(kBuffered, 0);
      out.write_after_cut_refused = ::pwrite(fd, late.data(), kBlock, 0) < 0 && errno == EIO;
      ::close(fd);
    } else if (level == Level::kBlockDevice) {
      LoopDevice loop(disk.disk(), true);
      out.direct_io = loop.direct_io();
      // Two ways to the same device: direct writes pass the page cache by and reach the cut disk
      // at once, while buffered ones get there only when fsync pushes them out.
      const int direct = ::open(loop.path().c_str(), O_RDWR | O_DIRECT | O_CLOEXEC);
      const int buffered = ::open(loop.path().c_str(), O_RDWR | O_CLOEXEC);
      if (direct < 0 || buffered < 0) throw HarnessError("cannot open " + loop.path());
      write_blocks(direct, kFlushed, kBlocks, 16);
      if (::fsync(direct) != 0) throw HarnessError("fsync of the loop device failed");
      write_blocks(buffered, kBuffered, kBlocks, 128);
      if (::fsync(buffered) != 0) throw HarnessError("fsync of the loop device failed");
      // Written after the last fsync, so these are the blocks the disk is free to lose.
      write_blocks(direct, kUnflushed, kBlocks, 64);
      out.unflushed_at_cut = to_long(disk.state()["unflushed"]);
      disk.cut();
      const auto late = pattern(kBuffered, 99);
      out.write_after_cut_refused = ::pwrite(direct, late.data(), kBlock, 0) < 0;
      ::close(direct);
      ::close(buffered);
      loop.detach();
    } else {
      LoopDevice loop(disk.disk(), true);
      out.direct_io = loop.direct_io();
      Mount mounted(loop.path(), folder / "mnt", "ext4");
      const fs::path kept = folder / "mnt" / "flushed";
      const fs::path lost = folder / "mnt" / "unflushed";
      const int flushed_fd = ::open(kept.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      write_blocks(flushed_fd, kFlushed, kBlocks, 0);
      // The directory is synced as well, so that the name of the flushed file is there after the
      // recovery.
      const int dir = ::open((folder / "mnt").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (::fsync(flushed_fd) != 0 || ::fsync(dir) != 0) throw HarnessError("fsync on ext4 failed");
      // Written back to the disk without a flush: what the kernel's writeback does at any time.
      const int unflushed_fd = ::open(lost.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      write_blocks(unflushed_fd, kUnflushed, kBlocks, 0);
      // Offset and length 0 cover the whole file. The call waits until the data is written to the
      // device, but neither commits metadata nor flushes the disk's cache, which makes these
      // blocks unflushed ones.
      if (::sync_file_range(unflushed_fd, 0, 0,
                            SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                SYNC_FILE_RANGE_WAIT_AFTER) != 0)
        throw HarnessError("sync_file_range on ext4 failed");
      out.unflushed_at_cut = to_long(disk.state()["unflushed"]);
      disk.cut();
      const auto late = pattern(kBuffered, 99);
      // On a mounted file system the late write itself succeeds, as it only fills the page cache.
      // The refusal has to show in the fsync, which needs the disk.
      out.write_after_cut_refused =
          ::pwrite(unflushed_fd, late.data(), kBlock, 0) == static_cast<ssize_t>(kBlock) &&
          ::fsync(unflushed_fd) != 0;
      ::close(flushed_fd);
      ::close(unflushed_fd);
      ::close(dir);
      mounted.unmount();
      loop.detach();
    }
    out.kept = to_long(disk.shut_down()["kept"]);
  }

  // The image is read only after the cut disk has been shut down, since what it keeps is settled
  // by then.
  if (level == Level::kFile) {
    out.flushed_found = count_blocks(durable, kFlushed, kBlocks, 16, false) == kBlocks;
    out.unflushed_found = count_blocks(durable, kUnflushed, kBlocks, 64, false);
  } else if (level == Level::kBlockDevice) {
    out.flushed_found = count_blocks(durable, kFlushed, kBlocks, 16, false) == kBlocks &&
                        count_blocks(durable, kBuffered, kBlocks, 128, false) == kBlocks;
    out.unflushed_found = count_blocks(durable, kUnflushed, kBlocks, 64, false);
  } else {
    // The unflushed file's data anywhere on the image; the flushed file read back through ext4
    // after its recovery.
    out.unflushed_found = count_blocks(durable, kUnflushed, kBlocks, 0, true);
    // Mounted only after the count above, because the recovery writes to the image itself.
    LoopDevice loop(durable, false);
    Mount mounted(loop.path(), folder / "mnt", "ext4");
    out.flushed_found =
        count_blocks(folder / "mnt" / "flushed", kFlushed, kBlocks, 0, false) == kBlocks;
  }
  fs::remove_all(folder);
  return out;
}

}  // namespace cambio::testing::power_cut
