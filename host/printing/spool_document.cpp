/*
 * Writes one spool document from its first line to its final name. begin() holds the spool's
 * sequence lock while it clears abandoned files, picks a free number and makes the locked partial
 * file; the lock is let go when begin() returns, so documents can be written side by side.
 * write_line() appends to the partial file, and end() syncs it, links it to its final name and
 * drops the partial one. An open descriptor in fd_ marks a document in progress, and discard()
 * returns the object to its empty state from any point.
 */
#include "host/printing/spool_document.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/printing/spool_name.hpp"
#include "host/printing/spool_partial.hpp"
#include "host/printing/spool_sequence.hpp"
#include "runtime/clock.hpp"
#include "runtime/host_path.hpp"
#include "runtime/root_files.hpp"

namespace cambio::host::spool {
namespace {

// Names tried for one document before it gives up: each taken name costs a sequence number.
constexpr int kNameAttempts = 100;

}  // namespace

// Line breaks become spaces before the trimming, so trailing ones go too: "TOTAL \r\n" becomes
// "TOTAL". For a line of spaces only, find_last_not_of gives npos, npos + 1 is 0, and the whole
// text is erased.
std::string spool_line(std::string_view line) {
  std::string text(line);
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

SpoolDocument::~SpoolDocument() { discard(); }

bool SpoolDocument::begin(std::string_view station, std::string_view business_date,
                          std::string_view document_code, std::string& problem) {
  discard();
  const rt::MappedPath folder = rt::map_host_path(kFolder);
  if (!folder.ok()) {
    problem =
        fmt::format("the spool folder {} cannot be used: {}", kFolder, rt::describe(folder.error));
    return false;
  }
  // Made, and walked from the root, without following a link: a spool folder that is a link
  // would put the customers' vouchers wherever it points.
  if (const int error = rt::make_folders(folder.path); error != 0) {
    problem = fmt::format("the spool folder {} cannot be made: {}", kFolder,
                          error == ENOTDIR ? "something else is there" : file_error_text(error));
    return false;
  }
  const std::string partial = partial_folder(problem);
  if (partial.empty()) return false;
  // Held until begin() returns, on every path. The sweep, the choice of number and the making of
  // the partial file all depend on it.
  SequenceLock lock;
  if (!lock.take(partial, problem)) return false;
  remove_abandoned_partial_files(partial);
  const int last = lock.last_given(problem);
  if (last < 0) return false;

  char time[8];
  rt::current_time(time);
  int sequence = last;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    // After 999999 the numbering starts again at 1; with 0 as the last number the first document
    // also gets 1.
    sequence = sequence >= kMaxSequence ? 1 : sequence + 1;
    const std::string name = spool::file_name(station, business_date, std::string_view(time, 8),
                                              document_code, sequence);
    const std::string host_path = std::string(kFolder) + name;
    const rt::MappedPath mapped = rt::map_host_path(host_path);
    if (!mapped.ok()) {
      problem = fmt::format("{} cannot be used: {}", host_path, rt::describe(mapped.error));
      return false;
    }
    struct stat info {};
    // lstat looks at the name itself, so even a link that points nowhere counts as taken.
    if (::lstat(mapped.path.c_str(), &info) == 0) continue;  // taken: the next number
    if (errno != ENOENT) {
      problem = fmt::format("{} cannot be made: {}", host_path, file_error_text(errno));
      return false;
    }
    // Kept before the file is made: if making it fails, the number is skipped rather than given to
    // a second document.
    if (!lock.keep(sequence, problem)) return false;
    PartialFile file = make_partial_file(partial, name, problem);
    if (file.fd < 0) return false;
    // The members are set only once nothing can fail any more, so a failed begin() leaves the
    // object closed and empty.
    fd_ = file.fd;
    file_name_ = name;
    host_path_ = host_path;
    path_ = mapped.path;
    partial_path_ = std::move(file.path);
    sequence_ = sequence;
    lines_ = 0;
    return true;
  }
  problem = fmt::format("no free name in {} after {} sequence numbers", kFolder, kNameAttempts);
  return false;
}

bool SpoolDocument::write_line(std::string_view line, std::string& problem) {
  if (fd_ < 0) {
    problem = "no spool file is open";
    return false;
  }
  const std::string text = spool_line(line) + '\n';
  // Cleared because a write that takes no bytes sets no errno; file_error_text() then reads 0 as a
  // full disk instead of reporting an older error.
  errno = 0;
  if (!write_whole(fd_, text)) {
    problem = fmt::format("line {} of {} cannot be written: {}", lines_ + 1, host_path_,
                          file_error_text(errno));
    return false;
  }
  ++lines_;
  return true;
}

bool SpoolDocument::end(std::string& problem) {
  if (fd_ < 0) return true;
  // Whole on the disk before it has its name; never over a file that is there.
  errno = 0;
  if (::fsync(fd_) != 0) {
    problem = fmt::format("{} cannot be written: {}", host_path_, file_error_text(errno));
    discard();
    return false;
  }
  // link() fails with EEXIST where rename() would replace the file. This matters because the name
  // was only seen to be free in begin(), and the spool has been unlocked since.
  if (::link(partial_path_.c_str(), path_.c_str()) != 0) {
    problem = fmt::format("{} cannot be put in place: {}", host_path_,
                          errno == EEXIST ? "a file is there already" : file_error_text(errno));
    discard();
    return false;
  }
  ::unlink(partial_path_.c_str());
  // With this path empty, a later discard() or the destructor leaves the finished document alone.
  partial_path_.clear();
  // The lock goes last: until the partial name is gone, no one takes it for an abandoned one.
  const int closed = ::close(fd_);
  // Reset even when close() failed, so discard() does not close the same number again, which by
  // then may belong to another file.
  fd_ = -1;
  if (closed != 0) {
    problem = fmt::format("{} cannot be closed: {}", host_path_, file_error_text(errno));
    ::unlink(path_.c_str());
    discard();
    return false;
  }
  return true;
}

// Unlinks before closing, so the lock covers the partial file for as long as it has a name. Safe
// to repeat, and it does not touch path_, the final name.
void SpoolDocument::discard() {
  if (!partial_path_.empty()) ::unlink(partial_path_.c_str());
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  file_name_.clear();
  host_path_.clear();
  path_.clear();
  partial_path_.clear();
  sequence_ = 0;
  lines_ = 0;
}

}  // namespace cambio::host::spool
