/*
 * Wraps processes, loop devices, mounts and the cut disk's daemon in objects that acquire in the
 * constructor and release in the destructor. Calls that may hang in the kernel, such as mount and
 * unmount, run in a forked child, which is polled and killed when its time is up. The daemon is
 * steered by writing words to its control file and watched by reading the same file back; its
 * final report is read after it has exited. The private mount namespace has to be entered before
 * anything is mounted, and a loop device over the cut disk must be detached before the daemon is
 * stopped.
 */
#include "tests/recmgr/power_cut/machine.hpp"

#include <fcntl.h>
#include <linux/loop.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace cambio::testing::power_cut {
namespace {

using Clock = std::chrono::steady_clock;

// Written by the signal handler and polled by normal code, hence the one type that C++ lets a
// plain handler store to.
volatile sig_atomic_t stop_requested = 0;

void on_stop_signal(int) { stop_requested = 1; }

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int elapsed_ms(Clock::time_point since) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// In a fresh child: dies with the test's process, and takes the default for the signals the
// test catches.
void become_child(pid_t parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The death signal is not sent if the parent died before prctl took effect. Checking the parent
  // afterwards closes that gap: the child has then been adopted by another process and leaves at
  // once.
  if (::getppid() != parent) ::_exit(126);
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGTERM, SIG_DFL);
  ::signal(SIGHUP, SIG_DFL);
  ::signal(SIGPIPE, SIG_DFL);
}

// The pointers lead into the strings of `argv`, which must therefore outlive the result and stay
// unchanged until the exec. The null entry ends the list, as exec requires.
std::vector<char*> c_argv(std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (std::string& arg : argv) out.push_back(arg.data());
  out.push_back(nullptr);
  return out;
}

bool find_program(const std::string& name) {
  std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  // The system folders are added because mkfs.ext4 and e2fsck often live in sbin, which PATH may
  // leave out. With PATH unset they are all that is searched.
  path += ":/usr/sbin:/sbin:/usr/bin:/bin";
  std::stringstream folders(path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) continue;
    if (::access((std::filesystem::path(folder) / name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Runs `call` in a child (so that this process cannot hang in it) and answers its result:
// 0 or an errno; ETIMEDOUT when it took longer than the bound.
int in_child(const std::function<int()>& call, int timeout_ms) {
  // The errno travels as the child's exit code, which has room for 0 to 255. A negative answer
  // from wait therefore cannot be an errno and stands for the timeout.
  Process child(call);
  const int code = child.wait(timeout_ms);
  return code < 0 ? ETIMEDOUT : code;
}

}  // namespace

std::string missing_from_machine(const std::filesystem::path& cut_disk_binary) {
  if (::geteuid() != 0) return "the power-cut test mounts file systems and needs root";
  if (::access("/dev/fuse", R_OK | W_OK) != 0) return "no usable /dev/fuse";
  if (::access("/dev/loop-control", R_OK | W_OK) != 0) return "no loop devices (/dev/loop-control)";
  for (const char* program : {"mkfs.ext4", "e2fsck"})
    if (!find_program(program)) return std::string("no ") + program + " (e2fsprogs)";
  if (::access(cut_disk_binary.c_str(), X_OK) != 0)
    return "no " + cut_disk_binary.string() + " (built only where libfuse3-dev is installed)";
  // The tab and the newline make each match a whole name: "\tfuse\n" is found in "nodev\tfuse" but
  // not in the lines for fuseblk or fusectl.
  const std::string filesystems = read_file("/proc/filesystems");
  if (filesystems.find("\tfuse\n") == std::string::npos) return "the kernel has no fuse";
  if (filesystems.find("\text4\n") == std::string::npos) return "the kernel has no ext4";
  // A mount namespace of its own: refused in a container without the right to mount.
  const int unshared = in_child([] { return ::unshare(CLONE_NEWNS) == 0 ? 0 : errno; }, 10000);
  if (unshared != 0)
    return std::string("no mount namespace of its own: ") + std::strerror(unshared);
  return {};
}

void enter_private_mount_namespace() {
  if (::unshare(CLONE_NEWNS) != 0)
    throw HarnessError(std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno));
  // A new namespace starts with copies of the mounts that may still share events with the old one.
  // Making the whole tree private keeps the test's mounts from appearing outside.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    throw HarnessError(std::string("making the mounts private: ") + std::strerror(errno));
}

void stop_on_interrupt() {
  struct sigaction action {};
  // No SA_RESTART is set, so a blocking call interrupted by one of these signals may return EINTR.
  // The read, poll and waitpid loops here retry on it, and the run ends where interrupted() is
  // checked.
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal_number, &action, nullptr);
}

bool interrupted() { return stop_requested != 0; }

// The parent's pid is taken before the fork for the check in become_child. Flushing stdio first
// keeps text still buffered here from being printed a second time by the child.
Process::Process(const std::function<int()>& body) {
  const pid_t parent = ::getpid();
  std::fflush(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) throw HarnessError(std::string("fork: ") + std::strerror(errno));
  if (pid_ == 0) {
    become_child(parent);
    int code = 99;
    // No exception may leave the child: unwinding would run the destructors of the parent's
    // objects in the copy and undo mounts or devices that the parent still uses. For the same
    // reason it ends with _exit, which skips exit handlers and static destructors.
    try {
      code = body();
    } catch (...) {
      code = 98;
    }
    ::_exit(code);
  }
}

// Failures before the program starts can be read from the exit code: 124 for the namespace, 125
// for the output file or /dev/null, 127 for the exec. The namespace is made before the exec, so
// whatever the program mounts is already private to it.
Process::Process(const std::vector<std::string>& argv,
                 const std::map<std::string, std::string>& environment,
                 const std::filesystem::path& output, bool own_mount_namespace) {
  const pid_t parent = ::getpid();
  std::fflush(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) throw HarnessError(std::string("fork: ") + std::strerror(errno));
  if (pid_ == 0) {
    become_child(parent);
    if (own_mount_namespace && (::unshare(CLONE_NEWNS) != 0 ||
                                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0))
      ::_exit(124);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0) ::_exit(125);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    // exec takes pointers to non-const characters, so it is given a copy of the arguments.
    std::vector<std::string> copy = argv;
    std::vector<char*> args = c_argv(copy);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
}

Process::~Process() {
  if (pid_ > 0 && !reaped_) kill();
}

// True once the child's status has been collected, false while it still runs. After that waitpid
// is not called again, because the kernel may give the number to another process. A death by
// signal is told as 128 plus its number, so SIGKILL gives 137.
bool Process::reap(int flags) {
  if (reaped_) return true;
  int status = 0;
  pid_t done = -1;
  do {
    done = ::waitpid(pid_, &status, flags);
  } while (done < 0 && errno == EINTR);
  if (done != pid_) return false;
  reaped_ = true;
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

bool Process::running() { return pid_ > 0 && !reap(WNOHANG); }

// Polls, because waitpid has no timeout. The pauses grow 1, 2, 4, 8, 16 and then stay at 20 ms, so
// short children are noticed quickly and long ones cost little. The status is tried before the
// clock, so a child that has already ended gives its code even with a bound of 0.
int Process::wait(int timeout_ms) {
  if (pid_ <= 0) return -1;
  const auto start = Clock::now();
  int pause = 1;
  while (!reap(WNOHANG)) {
    if (elapsed_ms(start) > timeout_ms) {
      timed_out_ = true;
      kill();
      return -1;
    }
    sleep_ms(pause);
    pause = std::min(pause * 2, 20);
  }
  return exit_code_;
}

void Process::kill() {
  // Once reaped, the pid may belong to another process, so no signal is sent.
  if (pid_ <= 0 || reaped_) return;
  ::kill(pid_, SIGKILL);
  // A process killed in the middle of a write to a FUSE disk ends once its request is answered;
  // the daemon answers every request at once, so this is short.
  const auto start = Clock::now();
  while (!reap(WNOHANG) && elapsed_ms(start) < 30000) sleep_ms(2);
}

CommandResult run_command(const std::vector<std::string>& argv, int timeout_ms,
                          const std::map<std::string, std::string>& environment) {
  int pipe_fds[2];
  // Close-on-exec applies to both original ends, while the copies made by dup2 stay open in the
  // program. The pipe then reports its end when the program, and whatever inherited its output,
  // has let go.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
    throw HarnessError(std::string("pipe: ") + std::strerror(errno));
  const pid_t parent = ::getpid();
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) throw HarnessError(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    become_child(parent);
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    ::dup2(pipe_fds[1], 1);
    ::dup2(pipe_fds[1], 2);
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    std::vector<std::string> copy = argv;
    // execvp looks the program up in PATH after the extra environment is set, so a PATH given
    // there counts.
    std::vector<char*> args = c_argv(copy);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  CommandResult result;
  const auto start = Clock::now();
  bool timed_out = false;
  // Output is drained while the command runs, since a full pipe would block it. The loop ends at
  // the end of the output, on an error, or when the time is up. Each poll lasts at most 200 ms, or
  // less near the end: with 80 ms left it waits 80.
  for (;;) {
    const int left = timeout_ms - elapsed_ms(start);
    if (left <= 0) {
      timed_out = true;
      break;
    }
    pollfd descriptor{pipe_fds[0], POLLIN, 0};
    const int ready = ::poll(&descriptor, 1, std::min(left, 200));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  // The kill must come before the blocking waitpid, which would otherwise wait for a command that
  // has overrun its time.
  if (timed_out) ::kill(pid, SIGKILL);
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timed_out) {
    result.exit_code = -1;
    result.output += "\n(killed: did not end within " + std::to_string(timeout_ms) + " ms)";
  } else {
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return result;
}

// Both helper descriptors are closed before the final throw, because the destructor does not run
// for an object whose constructor fails. The device's own descriptor is kept open in fd_: with
// autoclear, closing the last one would clear the device.
LoopDevice::LoopDevice(const std::filesystem::path& file, bool direct_io) {
  const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
  if (control < 0) throw HarnessError(std::string("/dev/loop-control: ") + std::strerror(errno));
  const int backing = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  if (backing < 0) {
    ::close(control);
    throw HarnessError(file.string() + ": " + std::strerror(errno));
  }
  std::string failure;
  for (int attempt = 0; attempt < 20 && fd_ < 0; ++attempt) {
    // This names a free device but does not reserve it. Another process may bind it before
    // LOOP_CONFIGURE does, hence the repeated attempts, at most 20.
    const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
    if (number < 0) {
      failure = std::string("no free loop device: ") + std::strerror(errno);
      break;
    }
    const std::string path = "/dev/loop" + std::to_string(number);
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
      failure = path + ": " + std::strerror(errno);
      continue;
    }
    loop_config config{};
    config.fd = static_cast<__u32>(backing);
    // The device then takes requests in units of 4096 bytes, the same size as the blocks that
    // CutDiskImage keeps or loses.
    config.block_size = 4096;
    // Cleared by itself when the last user lets go, so that a test that dies leaves no device.
    config.info.lo_flags = LO_FLAGS_AUTOCLEAR | (direct_io ? LO_FLAGS_DIRECT_IO : 0);
    // The structure starts zeroed and the last byte is left alone, so the name stays terminated
    // even when a long path is cut short.
    std::strncpy(reinterpret_cast<char*>(config.info.lo_file_name), file.c_str(), LO_NAME_SIZE - 1);
    if (::ioctl(fd, LOOP_CONFIGURE, &config) != 0) {
      // Saved at once, because close may change errno before it is compared below.
      const int error = errno;
      failure = path + ": " + std::strerror(error);
      ::close(fd);
      // Taken by someone else meanwhile: try the next free one.
      if (error == EBUSY) continue;
      // A file the kernel cannot read with O_DIRECT: the loop device goes through the page
      // cache (the cut disk's daemon keeps its file out of it all the same).
      if (error == EINVAL && direct_io) {
        direct_io = false;
        continue;
      }
      break;
    }
    fd_ = fd;
    number_ = number;
    path_ = path;
  }
  ::close(backing);
  ::close(control);
  if (fd_ < 0)
    throw HarnessError("cannot set up a loop device over " + file.string() + ": " + failure);
  // Asks the kernel which mode is in force instead of trusting the request. If the query fails,
  // direct_io_ stays false.
  loop_info64 info{};
  if (::ioctl(fd_, LOOP_GET_STATUS64, &info) == 0)
    direct_io_ = (info.lo_flags & LO_FLAGS_DIRECT_IO) != 0;
}

LoopDevice::~LoopDevice() { detach(); }

void LoopDevice::detach() {
  if (fd_ < 0) return;
  ::ioctl(fd_, LOOP_CLR_FD);
  ::close(fd_);
  // Marks the object as detached, so a second call, or the destructor after an explicit detach,
  // does nothing.
  fd_ = -1;
  // The device is cleared once its last user lets go: wait for that, within a bound.
  const std::string backing = "/sys/block/loop" + std::to_string(number_) + "/loop/backing_file";
  // The backing_file entry is there while the device is bound to a file, so its disappearance
  // shows that the device is clear. After 20 s the wait is given up without an error.
  const auto start = Clock::now();
  while (::access(backing.c_str(), F_OK) == 0 && elapsed_ms(start) < 20000) sleep_ms(5);
}

Mount::Mount(const std::string& device, const std::filesystem::path& at, const std::string& type,
             const std::string& options)
    : at_(at) {
  // The child is forked without a new namespace, so its mount is visible to this process too. A
  // mount that takes over 60 s is reported as ETIMEDOUT.
  const int error = in_child(
      [&] {
        return ::mount(device.c_str(), at.c_str(), type.c_str(), 0,
                       options.empty() ? nullptr : options.c_str()) == 0
                   ? 0
                   : errno;
      },
      60000);
  if (error != 0)
    throw HarnessError("mount " + device + " on " + at.string() + ": " + std::strerror(error));
  mounted_ = true;
}

Mount::~Mount() { unmount(); }

void Mount::unmount() {
  if (!mounted_) return;
  // Cleared before the attempt, so the destructor does not try again whatever the outcome.
  mounted_ = false;
  power_cut::unmount(at_, 30000);
}

bool unmount(const std::filesystem::path& at, int timeout_ms) {
  const auto start = Clock::now();
  for (;;) {
    const int left = timeout_ms - elapsed_ms(start);
    // Each attempt gets at least a second, even when less is left: with a bound of 30000 ms and
    // 29500 gone, the child still has 1000 ms. The whole call can therefore run somewhat past
    // timeout_ms.
    const int error =
        in_child([&] { return ::umount2(at.c_str(), 0) == 0 ? 0 : errno; }, std::max(left, 1000));
    // EINVAL here means that `at` is not a mount point and ENOENT that it does not exist; both
    // leave nothing to unmount. Only EBUSY is worth another try, as a user of the mount may be
    // about to let go.
    if (error == 0 || error == EINVAL || error == ENOENT) return true;
    if (error != EBUSY || elapsed_ms(start) > timeout_ms) break;
    sleep_ms(20);
  }
  ::umount2(at.c_str(), MNT_DETACH);
  return false;
}

CutDisk::CutDisk(Settings settings) : settings_(std::move(settings)) {
  // An old report is removed first, so that shut_down cannot take it for this run's.
  std::filesystem::remove(settings_.report);
  std::ostringstream keep;
  keep << settings_.keep;
  daemon_ = std::make_unique<Process>(
      std::vector<std::string>{settings_.binary.string(), "--durable", settings_.durable.string(),
                               "--keep", keep.str(), "--seed", std::to_string(settings_.seed),
                               "--report", settings_.report.string(),
                               settings_.mountpoint.string()},
      std::map<std::string, std::string>{},
      settings_.report.parent_path() / (settings_.report.filename().string() + ".log"), true);
  // The folder's device number as seen from this process, outside the daemon's namespace, where
  // the FUSE mount does not show. It is what the loop below compares with.
  struct stat folder {};
  if (::stat(settings_.mountpoint.c_str(), &folder) != 0)
    throw HarnessError("no folder " + settings_.mountpoint.string());
  const auto start = Clock::now();
  for (;;) {
    struct stat control {};
    // A control file on another device than the folder can only come from the mounted file system,
    // so the disk is ready. If the constructor throws instead, the daemon_ member is destroyed and
    // kills the process.
    if (::stat((view() / "control").c_str(), &control) == 0 && control.st_dev != folder.st_dev)
      break;
    if (!daemon_->running())
      throw HarnessError("cambio-cut-disk ended at its start: " +
                         read_file(settings_.report.string() + ".log"));
    if (elapsed_ms(start) > 10000) throw HarnessError("cambio-cut-disk did not mount in 10 s");
    sleep_ms(5);
  }
}

CutDisk::~CutDisk() {
  // After shut_down the daemon has been reaped, so nothing is left to do.
  if (!daemon_ || !daemon_->running()) return;
  try {
    command("stop");
  } catch (const HarnessError&) {
    ::kill(daemon_->pid(), SIGTERM);
  }
  // A destructor must not throw, so this path ignores the exit code and the report; shut_down is
  // the one that checks them.
  if (daemon_->wait(20000) < 0) daemon_->kill();
}

std::filesystem::path CutDisk::view() const {
  // The leading slash has to go, because joining an absolute path would discard all that stands
  // before it. With pid 77 and mountpoint /tmp/w/mnt the result is /proc/77/root/tmp/w/mnt. It
  // leads to the disk only while the daemon lives.
  return std::filesystem::path("/proc") / std::to_string(daemon_->pid()) / "root" /
         settings_.mountpoint.relative_path();
}

void CutDisk::command(const std::string& text) const {
  const int fd = ::open((view() / "control").c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) throw HarnessError(std::string("the cut disk's control: ") + std::strerror(errno));
  // The command goes out in a single write, and a refusal comes back as that write's error. errno
  // is saved because close may change it.
  const ssize_t wrote = ::write(fd, text.data(), text.size());
  const int error = errno;
  ::close(fd);
  if (wrote != static_cast<ssize_t>(text.size()))
    throw HarnessError("the cut disk refused '" + text + "': " + std::strerror(error));
}

std::map<std::string, std::string> CutDisk::state() const {
  return parse_report(read_file(view() / "control"));
}

void CutDisk::cut() { command("cut"); }

void CutDisk::arm(std::size_t min_unflushed) { command("arm " + std::to_string(min_unflushed)); }

bool CutDisk::wait_for_cut(int timeout_ms) const {
  const auto start = Clock::now();
  while (elapsed_ms(start) < timeout_ms) {
    // If the control file cannot be read, state() is empty and the lookup gives an empty string,
    // which counts as not cut yet.
    if (state()["state"] == "cut") return true;
    sleep_ms(2);
  }
  return false;
}

std::map<std::string, std::string> CutDisk::shut_down() {
  // FUSE ends its loop and unmounts; the program then writes the image out.
  command("stop");
  const int code = daemon_->wait(60000);
  // A timeout gives -1 and so fails here as well. The report is read only after the exit, when the
  // daemon has finished with it.
  if (code != 0)
    throw HarnessError("cambio-cut-disk ended with " + std::to_string(code) + ": " +
                       read_file(settings_.report.string() + ".log"));
  auto report = parse_report(read_file(settings_.report));
  // A report without this line gives an empty string, which is treated as a failure too.
  if (report["written"] != "0") throw HarnessError("cambio-cut-disk did not write its image out");
  return report;
}

namespace {

constexpr const char* kWorkPrefix = "cambio-power-cut-";
constexpr const char* kOwnerFile = ".owner";

// A process told apart from a later one with its number: the number and its start time.
std::string process_mark(pid_t pid) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  // The program's name stands in parentheses and may itself contain spaces or parentheses, so
  // fields are counted from the last one. In "77 (a b) S 1 ..." the text after it starts with the
  // third field, "S". The mark joins pid and start time, as in "77 123456", and is empty when
  // there is no such process.
  const auto end_of_name = stat.rfind(')');
  if (end_of_name == std::string::npos) return {};
  std::stringstream fields(stat.substr(end_of_name + 2));
  std::string field;
  // The start time is the 22nd field; the 3rd is the first after the name.
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  return std::to_string(pid) + " " + field;
}

}  // namespace

std::filesystem::path make_work_folder() {
  const std::filesystem::path temporary = std::filesystem::temp_directory_path();
  std::error_code error;
  // With the error code, a temporary folder that cannot be listed does not throw here; the
  // clean-up is simply skipped.
  for (const auto& entry : std::filesystem::directory_iterator(temporary, error)) {
    if (entry.path().filename().string().rfind(kWorkPrefix, 0) != 0) continue;
    const std::string owner = read_file(entry.path() / kOwnerFile);
    if (owner.empty()) continue;  // not one of ours, or still being made
    // strtol stops at the space, so "77 123456" gives 77. The full mark is then compared, so a new
    // process that was given the number 77 does not protect a dead run's folder.
    const pid_t pid = static_cast<pid_t>(std::strtol(owner.c_str(), nullptr, 10));
    if (pid > 0 && process_mark(pid) == owner) continue;  // its run goes on
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
  std::string pattern = (temporary / (std::string(kWorkPrefix) + "XXXXXX")).string();
  // mkdtemp replaces the X characters inside `pattern`, which from here on holds the folder's real
  // name.
  if (::mkdtemp(pattern.data()) == nullptr) throw HarnessError("cannot make a work folder");
  std::ofstream(std::filesystem::path(pattern) / kOwnerFile) << process_mark(::getpid());
  return pattern;
}

std::map<std::string, std::string> parse_report(const std::string& text) {
  std::map<std::string, std::string> values;
  std::stringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const auto equals = line.find('=');
    // Splits at the first '=', so a value may contain more of them. A line without one is skipped,
    // and a repeated name keeps its last value.
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

// Reads to the end of the stream instead of asking for the size, as files under /proc report a
// size of 0. A file that cannot be opened gives an empty string, which make_work_folder and
// process_mark rely on.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace cambio::testing::power_cut
