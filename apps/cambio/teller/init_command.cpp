#include "apps/cambio/teller/init_command.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <grp.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "apps/cambio/backup/plain_file_copy.hpp"
#include "apps/cambio/counter/branch_setup.hpp"
#include "apps/cambio/counter/session.hpp"
#include "apps/cambio/demo/demo_root.hpp"
#include "apps/cambio/interruption.hpp"
#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "host/locations/location_table.hpp"
#include "host/printing/code_page.hpp"
#include "runtime/fixed_clock_root.hpp"
#include "runtime/host_path.hpp"
#include "runtime/root_files.hpp"
#include "runtime/terminal_text.hpp"

// The host's usage trace goes to the files now, not when the process ends.
extern "C" int cambio_host_flush(void);

namespace cambio::app {
namespace {

namespace fs = std::filesystem;

// A root to make a branch in: missing, or holding nothing but its storage settings.
std::string refuse_used_root(const std::string& root) {
  std::error_code error;
  if (!fs::exists(root, error)) return {};
  if (!fs::is_directory(root, error)) return fmt::format("{} is not a folder", root);
  for (const auto& entry : fs::directory_iterator(root, error)) {
    if (entry.path().filename() != "recmgr.toml") {
      return fmt::format(
          "{} holds files already ({}); a branch is made in an empty folder (or one that holds "
          "only its recmgr.toml)",
          root, entry.path().filename().string());
    }
  }
  return {};
}

constexpr const char* kOneStoreSettings =
    "# Where the record manager keeps this root's record files (docs/configuration.md): every\n"
    "# file in one store, recmgr.mdb, so that a posting commits all its files at once.\n"
    "[storage]\n"
    "layout = \"one-store\"\n";

// Why a write failed, in words: a full disk is said so.
std::string reason(int error) {
  return error == ENOSPC ? "the disk is full" : std::strerror(error);
}

// Empty when written whole; else why not. The file and its folders get the modes of their place
// whatever the umask, and no link is followed below the root.
std::string write_text(const fs::path& path, const std::string& text) {
  const int fd = rt::open_output(path.string(), O_WRONLY | O_CREAT | O_TRUNC, true);
  if (fd < 0) return rt::output_error_text(errno);
  std::string_view rest = text;
  int error = 0;
  while (!rest.empty() && error == 0) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error = n < 0 ? errno : ENOSPC;
    if (n > 0) rest.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  return error == 0 ? std::string() : rt::output_error_text(error);
}

// The whole text of a small file; nullopt when it cannot be read.
std::optional<std::string> read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

// Gives a folder the operators' group, set-group-ID, readable by the group: every file and
// folder made below it takes the group, and the root's modes (0640, 02750) follow from it.
// Empty, or why not.
std::string give_group(const fs::path& folder, gid_t group, const std::string& group_name) {
  if (::chown(folder.c_str(), static_cast<uid_t>(-1), group) != 0) {
    return fmt::format("{} cannot be given the group '{}': {}{}", folder.string(), group_name,
                       std::strerror(errno),
                       errno == EPERM ? " (this user is not a member of it)" : "");
  }
  if (::chmod(folder.c_str(), rt::kGroupModes.folder) != 0) {
    return fmt::format("{} cannot be made readable by the group '{}': {}", folder.string(),
                       group_name, std::strerror(errno));
  }
  return {};
}

// Whether the disk that holds folder has no room left, so that a step the record manager
// refused can be said to have met a full disk.
bool disk_full(const fs::path& folder) {
  struct statvfs disk {};
  constexpr unsigned long long kLeast = 64 * 1024;
  return ::statvfs(folder.c_str(), &disk) == 0 &&
         static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize < kLeast;
}

// The record files a failed set-up left on the root's server: the server held none before.
void remove_server_files() {
  if (recmgr_files_on_server() != 1) return;
  std::vector<std::string> paths;
  recmgr_list_files(
      [](const char* path, void* context) {
        static_cast<std::vector<std::string>*>(context)->push_back(path);
      },
      &paths);
  for (std::string field : paths) {
    field.resize(44, ' ');
    recmgr_remove_server_file(field.c_str());
  }
}

// A branch is made in a folder of its own beside the root (.NAME.init-XXXXXX in the same
// parent, so on the same disk) and put in place by one rename once it is whole: a failed init
// leaves the root as it was, and the folder beside it is removed.
class BranchBuild {
 public:
  explicit BranchBuild(std::string root) : root_(fs::absolute(std::move(root)).lexically_normal()) {
    if (root_.filename().empty()) root_ = root_.parent_path();
  }
  ~BranchBuild() {
    if (!building_.empty()) {
      std::error_code error;
      fs::remove_all(building_, error);
    }
  }
  BranchBuild(const BranchBuild&) = delete;
  BranchBuild& operator=(const BranchBuild&) = delete;

  const fs::path& root() const { return root_; }
  const fs::path& building() const { return building_; }

  // Makes the folder beside the root (in the operators' group, when given), with the root's
  // storage settings; empty, or why not.
  std::string begin(std::optional<gid_t> group, const std::string& group_name) {
    std::error_code error;
    if (const int made = rt::make_folders(root_.parent_path().string()); made != 0)
      return fmt::format("{} cannot be made: {}", root_.parent_path().string(),
                         rt::output_error_text(made));
    // A root that is a file system of its own (a mount point) cannot be replaced by a rename
    // from beside it: the branch is built in a hidden folder inside it, and its entries are moved
    // into the root one by one once it is whole.
    struct stat root_info {};
    struct stat parent_info {};
    inside_ = ::stat(root_.c_str(), &root_info) == 0 &&
              ::stat(root_.parent_path().c_str(), &parent_info) == 0 &&
              root_info.st_dev != parent_info.st_dev;
    std::string pattern =
        inside_
            ? (root_ / ".init-XXXXXX").string()
            : (root_.parent_path() / ("." + root_.filename().string() + ".init-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
      return fmt::format("a folder beside {} cannot be made: {}", root_.string(), reason(errno));
    building_ = pattern;
    group_ = group;
    group_name_ = group_name;
    // The root's files are its owner's, unless a group reads them; mkdtemp's 0700 is narrowed
    // by the umask, so the mode is set.
    if (group_) {
      if (std::string why = give_group(building_, *group_, group_name_); !why.empty()) return why;
    } else if (::chmod(building_.c_str(), rt::kOwnerModes.folder) != 0) {
      return fmt::format("{} cannot be made private: {}", building_.string(), reason(errno));
    }
    // Everything from here on is made in the branch's root-to-be, with its modes.
    rt_set_root(building_.c_str());
    // Settings an administrator wrote before (a server, or another layout) are kept; else the
    // branch's record files live in the root's one store, so that each posting commits whole.
    const fs::path settings = root_ / "recmgr.toml";
    if (fs::exists(settings, error)) {
      const std::optional<std::string> text = read_text(settings);
      if (!text) return fmt::format("{} cannot be read", settings.string());
      if (std::string why = write_text(building_ / "recmgr.toml", *text); !why.empty())
        return fmt::format("{} cannot be copied: {}", settings.string(), why);
      settings_kept_ = true;
    } else if (std::string why = write_text(building_ / "recmgr.toml", kOneStoreSettings);
               !why.empty()) {
      return fmt::format("recmgr.toml cannot be written: {}", why);
    }
    return {};
  }

  // Puts the whole branch in place of the root: a missing or empty root is replaced by a
  // rename, one that holds only its settings is exchanged with the new one in one step.
  std::string put_in_place() {
    sync_folders(building_.string());
    const int folder = ::open(building_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      const bool synced = ::syncfs(folder) == 0;
      const int error = errno;
      ::close(folder);
      if (!synced) return fmt::format("{} cannot be synced: {}", building_.string(), reason(error));
    }
    std::error_code error;
    if (inside_) {
      // The root is a mount point of its own: it takes the group itself.
      if (group_) {
        if (std::string why = give_group(root_, *group_, group_name_); !why.empty()) return why;
      }
      for (const auto& entry : fs::directory_iterator(building_, error)) {
        const fs::path name = entry.path().filename();
        if (name == "recmgr.toml" && settings_kept_) continue;  // the root has them
        if (::rename(entry.path().c_str(), (root_ / name).c_str()) != 0)
          return fmt::format("{} cannot be put in place: {}", (root_ / name).string(),
                             reason(errno));
      }
      if (error) return fmt::format("{} cannot be read: {}", building_.string(), error.message());
      sync_folders(root_.string());
      return {};  // what is left of the folder goes with it
    }
    if (!settings_kept_) {
      if (::rename(building_.c_str(), root_.c_str()) != 0)
        return fmt::format("{} cannot be put in place: {}", root_.string(), reason(errno));
      building_.clear();
      return {};
    }
    if (::renameat2(AT_FDCWD, building_.c_str(), AT_FDCWD, root_.c_str(), RENAME_EXCHANGE) != 0)
      return fmt::format("{} cannot be put in place: {}", root_.string(), reason(errno));
    // building_ now names the root as it was: its settings only.
    return {};
  }

 private:
  fs::path root_;
  fs::path building_;
  bool settings_kept_ = false;
  bool inside_ = false;  // built inside the root, which is a mount point
  std::optional<gid_t> group_;
  std::string group_name_;
};

}  // namespace

int run_init(const std::string& root, const std::string& config_path, bool for_demo_and_tests,
             const std::optional<GivenClock>& clock) {
  if (clock && !for_demo_and_tests) {
    fmt::print(stderr,
               "cambio init: a fixed clock ({}) is refused: it is for roots made for "
               "demonstration or tests only, and a branch's own root keeps the real time; "
               "`cambio init ROOT --config branch.toml --for-demo-and-tests` makes such a root\n",
               clock->given);
    return 2;
  }
  const ParsedBranch parsed = read_branch_config(config_path);
  if (!parsed.config) {
    fmt::print(stderr, "cambio init: {}\n", rt::terminal_text(parsed.problem));
    return 1;
  }
  const BranchConfig& config = *parsed.config;
  if (std::string refused = refuse_used_root(root); !refused.empty()) {
    fmt::print(stderr, "cambio init: {}\n", rt::terminal_text(refused));
    return 1;
  }
  std::optional<gid_t> group;
  if (!config.files_group.empty()) {
    const struct group* found = ::getgrnam(config.files_group.c_str());
    if (found == nullptr) {
      fmt::print(stderr,
                 "cambio init: {}: [files] group '{}' is no group of this system; nothing is made "
                 "in {}\n",
                 config_path, config.files_group, root);
      return 1;
    }
    group = found->gr_gid;
  }
  // A signal waits for the branch to be whole or given up: either way the root is as it was
  // or made.
  take_interruptions();
  BranchBuild build(root);
  bool on_empty_server = false;  // the record files made so far are all this init's
  auto fail = [&](const std::string& why) {
    cambio_host_flush();  // into the folder that goes
    const bool full =
        why.find("the disk is full") == std::string::npos &&
        disk_full(build.building().empty() ? build.root().parent_path() : build.building());
    fmt::print(stderr, "cambio init: {}{}; nothing is made in {}\n", rt::terminal_text(why),
               full ? ": the disk is full" : "", rt::terminal_text(root));
    if (on_empty_server) remove_server_files();
    return interrupted() ? interrupted_exit_code() : 1;
  };
  if (std::string why = build.begin(group, config.files_group); !why.empty()) return fail(why);
  if (for_demo_and_tests) {
    // Before anything else is written: a fixed clock is taken in such a root only.
    if (std::string why = rt::mark_root_for_demo_and_tests(build.building().string());
        !why.empty()) {
      return fail(why);
    }
    if (std::string why = log_clock_use(clock, build.building().string()); !why.empty()) {
      return fail(why);
    }
  }
  if (recmgr_files_on_server() == 1) {
    std::vector<std::string> paths;
    recmgr_list_files(
        [](const char* path, void* context) {
          static_cast<std::vector<std::string>*>(context)->push_back(path);
        },
        &paths);
    if (!paths.empty()) {
      fmt::print(stderr,
                 "cambio init: the server of {} keeps {} record files already; a branch is made "
                 "on a server that holds none\n",
                 rt::terminal_text(root), paths.size());
      return 1;
    }
    on_empty_server = true;
  }
  // The host's settings first: the money-laundering threshold of the branch; and the default
  // file-location configuration, which a new branch takes as it is.
  if (std::string why = write_text(build.building() / "HOST" / "SETTINGS.CFG",
                                   fmt::format("# The reference host's settings "
                                               "(docs/configuration.md).\naml-threshold = {}\n",
                                               config.aml_threshold));
      !why.empty()) {
    return fail("HOST/SETTINGS.CFG cannot be written: " + why);
  }
  if (const host::file_location::TableLoad locations =
          host::file_location::load_table(nullptr, false);
      !locations.ok()) {
    return fail(fmt::format("the file-location table cannot be made: {}", locations.problem));
  }
  int set_up = 0;
  {
    Session session(session_settings(config, config.counters.front()));
    set_up = set_up_branch(session, config);
  }
  if (set_up != 0) {
    return fail("the branch could not be set up (see above)");
  }
  if (interrupted()) return fail(Interrupted().what());
  if (std::string why =
          write_text(build.building() / kBranchConfigPath, branch_config_text(config));
      !why.empty()) {
    return fail(fmt::format("{} cannot be written: {}", kBranchConfigPath, why));
  }
  cambio_host_flush();
  if (std::string why = build.put_in_place(); !why.empty()) return fail(why);
  // What the run writes at its end (the trace) goes to the root where the branch now is.
  rt_set_root(root.c_str());
  fmt::print("branch {} {} made in {}: {} counters, {} currencies\n",
             rt::terminal_text(config.branch_code), host::host_text_to_utf8(config.branch_name),
             rt::terminal_text(root), config.counters.size(), config.currencies.size());
  return 0;
}

std::optional<BranchConfig> root_branch_config() {
  const std::string path = (fs::path(rt::data_root()) / kBranchConfigPath).string();
  if (!fs::exists(path)) {
    fmt::print(stderr, "cambio: {} holds no {}: make the branch with `cambio init`\n",
               rt::terminal_text(rt::data_root()), kBranchConfigPath);
    return std::nullopt;
  }
  ParsedBranch parsed = read_branch_config(path);
  if (!parsed.config) {
    fmt::print(stderr, "cambio: {}\n", rt::terminal_text(parsed.problem));
    return std::nullopt;
  }
  return parsed.config;
}

int run_config_show() {
  const std::optional<BranchConfig> config = root_branch_config();
  if (!config) return 1;
  fmt::print("# {} in {}\n{}", kBranchConfigPath, rt::terminal_text(rt::data_root()),
             branch_config_text(*config));
  return 0;
}

}  // namespace cambio::app
