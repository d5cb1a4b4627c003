// A stream that reads an open file descriptor, which it owns: a file opened with care
// (no_link_open.hpp) read by code that takes a std::istream. A read that fails ends the
// stream, as an end of file would: a reader that counts what it reads finds it short.
#ifndef CAMBIO_APPS_CAMBIO_FILES_DESCRIPTOR_STREAM_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_DESCRIPTOR_STREAM_HPP_

#include <array>
#include <istream>
#include <streambuf>

#include "apps/cambio-files/descriptor.hpp"

namespace cambio::files {

class DescriptorBuffer : public std::streambuf {
 public:
  explicit DescriptorBuffer(Descriptor file) : file_(std::move(file)) {}

 protected:
  int_type underflow() override;

 private:
  Descriptor file_;
  std::array<char, 1 << 16> buffer_{};
};

class DescriptorStream : public std::istream {
 public:
  explicit DescriptorStream(Descriptor file) : std::istream(nullptr), buffer_(std::move(file)) {
    rdbuf(&buffer_);
  }

 private:
  DescriptorBuffer buffer_;
};

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_DESCRIPTOR_STREAM_HPP_
