// What the power-cut test needs of the machine, each with a bound on every wait: child
// processes, commands, loop devices, mounts, the cut disk's FUSE daemon.
//
// Everything is undone by the destructors, in the reverse order of its making, failures and
// interruptions included. And everything goes with the test's process when it dies some other
// way: the test runs in a mount namespace of its own (its mounts vanish with its last process),
// its loop devices clear themselves when their last user lets go, and every child is killed
// when the test's process dies.
//
// The cut disk's daemon mounts its file system in a mount namespace of its own, and the test
// reaches the disk through /proc/PID/root. Were the daemon in the test's namespace, it could be
// the last process there when everything dies at once: the namespace's ext4 would then be
// unmounted, and synced, by the daemon's own exit, through a loop device whose writes wait for
// that same daemon.
#ifndef CAMBIO_TESTS_RECMGR_POWER_CUT_MACHINE_HPP_
#define CAMBIO_TESTS_RECMGR_POWER_CUT_MACHINE_HPP_

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace cambio::testing::power_cut {

// A step of the test's own that could not be done (a mount refused, a daemon that did not
// start, a wait that ran out): the run stops, unlike a fault found in what is tested.
class HarnessError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Empty when this machine can run the test, else why not (not root, no /dev/fuse, ...).
std::string missing_from_machine(const std::filesystem::path& cut_disk_binary);

// Puts this process into a mount namespace of its own whose mounts do not propagate.
void enter_private_mount_namespace();

// SIGINT and SIGTERM end the run through the destructors instead of killing it.
void stop_on_interrupt();
bool interrupted();

// A forked child that runs `body` and _exits with its result; killed when this process dies.
class Process {
 public:
  explicit Process(const std::function<int()>& body);
  // Runs a program: `argv[0]` is its path, `environment` is added to this process's, stdout and
  // stderr go to `output`; with `own_mount_namespace`, in a mount namespace of its own.
  Process(const std::vector<std::string>& argv,
          const std::map<std::string, std::string>& environment,
          const std::filesystem::path& output, bool own_mount_namespace = false);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  bool running();
  // The exit code, or 128 + the signal; -1 when it did not end within the bound (it is then
  // killed and reaped, and `timed_out()` says so).
  int wait(int timeout_ms);
  void kill();
  bool timed_out() const { return timed_out_; }

 private:
  bool reap(int flags);
  pid_t pid_ = -1;
  bool reaped_ = false;
  bool timed_out_ = false;
  int exit_code_ = -1;
};

struct CommandResult {
  int exit_code = -1;  // -1 when it did not end in time
  std::string output;  // stdout and stderr together
};
CommandResult run_command(const std::vector<std::string>& argv, int timeout_ms,
                          const std::map<std::string, std::string>& environment = {});

// A loop device over a file, cleared when this object goes (or, if something still holds it,
// when that lets go).
class LoopDevice {
 public:
  // `direct_io`: the loop device reads and writes its file with O_DIRECT, past the page cache,
  // where the kernel allows it (`direct_io()` tells).
  LoopDevice(const std::filesystem::path& file, bool direct_io);
  ~LoopDevice();
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;

  const std::string& path() const { return path_; }
  bool direct_io() const { return direct_io_; }
  // Clears the device and waits (bounded) until it is free.
  void detach();

 private:
  int fd_ = -1;
  int number_ = -1;
  std::string path_;
  bool direct_io_ = false;
};

// A mounted file system, unmounted when this object goes.
class Mount {
 public:
  // Throws HarnessError when the mount fails, with the kernel's reason.
  Mount(const std::string& device, const std::filesystem::path& at, const std::string& type,
        const std::string& options = "");
  ~Mount();
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;

  const std::filesystem::path& at() const { return at_; }
  // Unmounts, waiting at most a bound, then detaches it lazily.
  void unmount();

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
};

// Unmounts `at` (a child does it, so that a hung unmount cannot hang the test); when that fails
// or takes too long, detaches it lazily. False when it had to.
bool unmount(const std::filesystem::path& at, int timeout_ms);

// The cut disk: cambio-cut-disk serving MOUNTPOINT/disk over a durable image.
class CutDisk {
 public:
  struct Settings {
    std::filesystem::path binary;
    std::filesystem::path durable;     // the durable image, written out at the end
    std::filesystem::path mountpoint;  // an empty folder
    std::filesystem::path report;      // where the daemon leaves its report
    double keep = 0.0;                 // the share of the unflushed blocks a cut keeps
    unsigned long long seed = 0;       // which ones
  };
  explicit CutDisk(Settings settings);
  ~CutDisk();
  CutDisk(const CutDisk&) = delete;
  CutDisk& operator=(const CutDisk&) = delete;

  // The served file, as this process reaches it (through the daemon's mount namespace).
  std::filesystem::path disk() const { return view() / "disk"; }
  // The disk's state: state, writes, flushes, unflushed, refused.
  std::map<std::string, std::string> state() const;
  void cut();
  void arm(std::size_t min_unflushed);
  // Waits (bounded) for an armed cut; false when it did not come.
  bool wait_for_cut(int timeout_ms) const;
  // Stops the daemon, which unmounts the disk and writes the durable image out; answers its
  // report (state, unflushed, kept, ...). Throws HarnessError when the daemon does not end well.
  // Nothing may use the disk any more (the loop device over it cleared).
  std::map<std::string, std::string> shut_down();

 private:
  // The mountpoint in the daemon's mount namespace.
  std::filesystem::path view() const;
  void command(const std::string& text) const;
  Settings settings_;
  std::unique_ptr<Process> daemon_;
};

// A new work folder in the system's temporary folder, cambio-power-cut-XXXXXX, marked with this
// process as its owner. Folders of that name left behind by runs that were killed (their owner
// is gone) are removed first.
std::filesystem::path make_work_folder();

// "name=value" lines.
std::map<std::string, std::string> parse_report(const std::string& text);
std::string read_file(const std::filesystem::path& path);

}  // namespace cambio::testing::power_cut

#endif  // CAMBIO_TESTS_RECMGR_POWER_CUT_MACHINE_HPP_
