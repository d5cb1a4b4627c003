/*
 * Makes a temporary file on construction, takes the caller's bytes through get(), and gives the
 * file its final name in put_in_place. All writing must come before that call, which closes the
 * descriptor. Until placed_ is set, a failure there leaves the temporary name for the destructor
 * to remove.
 */
#include "apps/cambio-files/new_file_below.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "apps/cambio-files/failure.hpp"

namespace cambio::files {

std::string write_failure_reason(int error) {
  return error == ENOSPC ? "the disk is full" : std::strerror(error);
}

NewFileBelow::NewFileBelow(int folder, std::string name, std::string shown)
    : folder_(folder), name_(std::move(name)), shown_(std::move(shown)) {
  std::random_device seed;
  std::mt19937 pick(seed());
  std::uniform_int_distribution<int> letter(0, 25);
  for (int attempt = 0; attempt < 100 && !file_.valid(); ++attempt) {
    std::string suffix(6, 'a');
    for (char& c : suffix) c = static_cast<char>('a' + letter(pick));
    temporary_ = name_ + ".partial-" + suffix;
    file_ = Descriptor(::openat(folder_, temporary_.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    // Only a name already taken is worth another random suffix; any other error ends the loop at
    // once.
    if (!file_.valid() && errno != EEXIST) break;
  }
  if (!file_.valid())
    throw Failure(fmt::format("{}: cannot be written: {}", shown_, write_failure_reason(errno)));
}

NewFileBelow::~NewFileBelow() {
  if (!placed_) ::unlinkat(folder_, temporary_.c_str(), 0);
}

void NewFileBelow::put_in_place(bool replace) {
  // The data is synced before the name appears, so a crash cannot leave the final name on
  // unwritten contents.
  if (::fsync(file_.get()) != 0 || !file_.close())
    throw Failure(fmt::format("{}: cannot be written: {}", shown_, write_failure_reason(errno)));
  if (replace) {
    if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0)
      throw Failure(
          fmt::format("{}: cannot be put in place: {}", shown_, write_failure_reason(errno)));
  } else {
    if (::linkat(folder_, temporary_.c_str(), folder_, name_.c_str(), 0) != 0)
      throw Failure(fmt::format(
          "{}: cannot be put in place: {}", shown_,
          errno == EEXIST ? "something is there already" : write_failure_reason(errno)));
    ::unlinkat(folder_, temporary_.c_str(), 0);
  }
  // Set before the folder sync, so a failure there does not make the destructor unlink the
  // temporary name, already gone.
  placed_ = true;
  if (::fsync(folder_) != 0)
    throw Failure(fmt::format("{}: cannot be synced: {}", shown_, write_failure_reason(errno)));
}

}  // namespace cambio::files
