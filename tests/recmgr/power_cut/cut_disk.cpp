// cambio-cut-disk: a FUSE file system of two files that stands for a disk losing power.
//
//   cambio-cut-disk --durable IMAGE --keep FRACTION --seed N --report FILE MOUNTPOINT
//
// MOUNTPOINT/disk is the disk (CutDiskImage over the durable image IMAGE, as long as IMAGE is at
// the start); a loop device over it holds a file system, whose flushes reach this program as
// fsync of that file. MOUNTPOINT/control takes commands, one write each:
//
//   cut        the power goes now
//   arm N      the power goes at the first flush that finds at least N unflushed blocks
//   stop       unmount (as SIGTERM does)
//
// and reads back the disk's state as "name=value" lines (state=running|armed|cut, writes,
// flushes, unflushed, refused). When the file system is unmounted, IMAGE is written out (after
// a cut keeping each unflushed block with the probability FRACTION, drawn from the seed N) and
// the state, with `kept`, goes to FILE. The program stays in the foreground and serves one
// request at a time.
#define FUSE_USE_VERSION 31

#include <fcntl.h>
#include <fuse.h>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/recmgr/power_cut/cut_disk_image.hpp"

namespace {

using cambio::testing::power_cut::CutDiskImage;

constexpr const char* kDisk = "/disk";
constexpr const char* kControl = "/control";

std::unique_ptr<CutDiskImage> disk;

void* on_init(fuse_conn_info* connection, fuse_config* config) {
  // Nothing is cached in the kernel: every read and write of the disk comes here, in order.
  connection->want &= ~static_cast<unsigned>(FUSE_CAP_WRITEBACK_CACHE);
  config->direct_io = 1;
  config->kernel_cache = 0;
  config->entry_timeout = 0;
  config->attr_timeout = 0;
  config->negative_timeout = 0;
  return nullptr;
}

int on_getattr(const char* path, struct stat* out, fuse_file_info*) {
  std::memset(out, 0, sizeof *out);
  if (std::strcmp(path, "/") == 0) {
    out->st_mode = S_IFDIR | 0755;
    out->st_nlink = 2;
  } else if (std::strcmp(path, kDisk) == 0) {
    out->st_mode = S_IFREG | 0600;
    out->st_nlink = 1;
    out->st_size = disk->size();
  } else if (std::strcmp(path, kControl) == 0) {
    out->st_mode = S_IFREG | 0600;
    out->st_nlink = 1;
    out->st_size = 4096;
  } else {
    return -ENOENT;
  }
  return 0;
}

int on_readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
               fuse_readdir_flags) {
  if (std::strcmp(path, "/") != 0) return -ENOENT;
  fill(buffer, ".", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  fill(buffer, "..", nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  fill(buffer, kDisk + 1, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  fill(buffer, kControl + 1, nullptr, 0, static_cast<fuse_fill_dir_flags>(0));
  return 0;
}

int on_open(const char* path, fuse_file_info* file) {
  if (std::strcmp(path, kDisk) != 0 && std::strcmp(path, kControl) != 0) return -ENOENT;
  file->direct_io = 1;
  file->keep_cache = 0;
  return 0;
}

int on_read(const char* path, char* out, std::size_t length, off_t offset, fuse_file_info*) {
  if (std::strcmp(path, kDisk) == 0) return static_cast<int>(disk->read(out, length, offset));
  if (std::strcmp(path, kControl) != 0) return -ENOENT;
  const std::string state = disk->report();
  if (offset >= static_cast<off_t>(state.size())) return 0;
  const std::size_t piece = std::min(length, state.size() - static_cast<std::size_t>(offset));
  std::memcpy(out, state.data() + offset, piece);
  return static_cast<int>(piece);
}

int on_write(const char* path, const char* in, std::size_t length, off_t offset, fuse_file_info*) {
  if (std::strcmp(path, kDisk) == 0) return static_cast<int>(disk->write(in, length, offset));
  if (std::strcmp(path, kControl) != 0) return -ENOENT;
  const std::string command(in, length);
  if (command.rfind("cut", 0) == 0) {
    disk->cut();
  } else if (command.rfind("arm ", 0) == 0) {
    disk->arm(std::strtoul(command.c_str() + 4, nullptr, 10));
  } else if (command.rfind("stop", 0) == 0) {
    // The loop ends once this request is answered (a signal could come between its check and
    // its next read, and never wake it).
    fuse_exit(fuse_get_context()->fuse);
  } else {
    return -EINVAL;
  }
  return static_cast<int>(length);
}

int on_truncate(const char* path, off_t, fuse_file_info*) {
  // The disk keeps its size; the control file takes commands whatever is done to it.
  return std::strcmp(path, kControl) == 0 ? 0 : -EPERM;
}

// A flush of the disk (its last descriptor closed), fsync and fdatasync all make it durable.
int flush_disk(const char* path) {
  if (std::strcmp(path, kDisk) != 0) return 0;
  return disk->flush();
}

int on_flush(const char* path, fuse_file_info*) { return flush_disk(path); }
int on_fsync(const char* path, int, fuse_file_info*) { return flush_disk(path); }

// A discard or zeroing of a range (the loop device's for its file system) writes zeros over it;
// a plain allocation changes nothing on a disk that has all its blocks.
int on_fallocate(const char* path, int mode, off_t offset, off_t length, fuse_file_info*) {
  if (std::strcmp(path, kDisk) != 0) return -EOPNOTSUPP;
  if ((mode & (FALLOC_FL_PUNCH_HOLE | FALLOC_FL_ZERO_RANGE)) != 0)
    return disk->zero(offset, length);
  if ((mode & ~FALLOC_FL_KEEP_SIZE) != 0) return -EOPNOTSUPP;
  return 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: cambio-cut-disk --durable IMAGE --keep FRACTION --seed N --report FILE "
               "MOUNTPOINT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string durable;
  std::string report;
  std::string mountpoint;
  double keep = 0.0;
  unsigned long long seed = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--durable" && has_value) {
      durable = argv[++i];
    } else if (arg == "--report" && has_value) {
      report = argv[++i];
    } else if (arg == "--keep" && has_value) {
      keep = std::strtod(argv[++i], nullptr);
    } else if (arg == "--seed" && has_value) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (mountpoint.empty() && !arg.empty() && arg[0] != '-') {
      mountpoint = arg;
    } else {
      return usage();
    }
  }
  if (durable.empty() || report.empty() || mountpoint.empty() || keep < 0 || keep > 1)
    return usage();
  // FUSE moves the program to / once it serves: the report's path must not depend on where it
  // started.
  report = std::filesystem::absolute(report).string();

  const int fd = ::open(durable.c_str(), O_RDWR | O_CLOEXEC);
  struct stat image {};
  if (fd < 0 || ::fstat(fd, &image) != 0) {
    std::perror(durable.c_str());
    return 1;
  }
  disk = std::make_unique<CutDiskImage>(fd, image.st_size);

  fuse_operations operations{};
  operations.init = on_init;
  operations.getattr = on_getattr;
  operations.readdir = on_readdir;
  operations.open = on_open;
  operations.read = on_read;
  operations.write = on_write;
  operations.truncate = on_truncate;
  operations.flush = on_flush;
  operations.fsync = on_fsync;
  operations.fallocate = on_fallocate;

  std::string program = argv[0];
  std::string foreground = "-f";
  std::string single = "-s";
  std::string options_flag = "-o";
  std::string options = "fsname=cambio-cut-disk,subtype=cambio-cut-disk";
  std::vector<char*> fuse_args = {program.data(),      foreground.data(), single.data(),
                                  options_flag.data(), options.data(),    mountpoint.data()};
  const int served =
      fuse_main(static_cast<int>(fuse_args.size()), fuse_args.data(), &operations, nullptr);

  const int written = disk->shut_down(keep, seed);
  ::close(fd);
  std::FILE* out = std::fopen(report.c_str(), "w");
  if (out == nullptr) {
    std::perror(report.c_str());
    return 1;
  }
  std::fputs(disk->report().c_str(), out);
  // FUSE's loop ends with the signal that stopped it (SIGTERM is how the test stops the disk).
  std::fprintf(out, "served=%d\nwritten=%d\n", served, written);
  std::fclose(out);
  return written != 0 ? 1 : 0;
}
