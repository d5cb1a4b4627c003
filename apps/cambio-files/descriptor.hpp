// A file descriptor owned by one object and closed when it goes.
#ifndef CAMBIO_APPS_CAMBIO_FILES_DESCRIPTOR_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_DESCRIPTOR_HPP_

#include <unistd.h>

#include <utility>

namespace cambio::files {

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes it now: false when the close reports an error (a write that did not reach the disk).
  bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_ = -1;
};

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_DESCRIPTOR_HPP_
