// The disk that cambio-cut-disk serves: a durable image (a file on the host, what the disk
// holds for sure) and, over it, the 4 KiB blocks written since the last flush, which a power
// cut may lose.
//
// Reads see the disk as written: an unflushed block where there is one, else the durable
// image. A flush (fsync, fdatasync or flush of the served file) moves every unflushed block into
// the durable image. A cut stops the disk: from then on every write and flush is refused with
// EIO, and reads go on seeing the disk as it was at the cut. When the disk is shut down the
// durable image is written out: after a cut it keeps each unflushed block with the probability
// `keep` (0: none, 1: all, between: a share chosen by the seed, block by block); without a cut
// the disk was shut down in order and keeps them all.
//
// A cut may also be armed: it then happens at the first flush that finds at least a given
// number of unflushed blocks, before that flush makes any of them durable (the moment where a
// disk holds the most it has been told to write and has not yet been told to keep).
#ifndef CAMBIO_TESTS_RECMGR_POWER_CUT_CUT_DISK_IMAGE_HPP_
#define CAMBIO_TESTS_RECMGR_POWER_CUT_CUT_DISK_IMAGE_HPP_

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace cambio::testing::power_cut {

class CutDiskImage {
 public:
  static constexpr std::size_t kBlockSize = 4096;

  // `durable_fd` is the durable image, open for reading and writing; the disk is as long as
  // `size`.
  CutDiskImage(int durable_fd, off_t size);

  off_t size() const { return size_; }

  // Bytes read, or -errno.
  long read(char* out, std::size_t length, off_t offset);
  // Bytes written, or -errno (-EIO after the cut, -ENOSPC past the end).
  long write(const char* in, std::size_t length, off_t offset);
  // Writes zeros over a range (a discard or a zeroing of the range): 0 or -errno.
  int zero(off_t offset, off_t length);
  // Makes every unflushed block durable: 0 or -errno (-EIO after the cut, or when an armed cut
  // happens at this flush).
  int flush();

  void cut();
  void arm(std::size_t min_unflushed);
  bool is_cut() const { return cut_; }

  // Shuts the disk down: writes the durable image out as described above. Returns 0 or -errno.
  int shut_down(double keep, std::uint64_t seed);

  // What happened, as "name=value" lines.
  std::string report() const;

 private:
  using Block = std::array<char, kBlockSize>;
  // The block as the disk shows it now.
  int load(std::uint64_t index, Block& block) const;
  int store_durable(std::uint64_t index, const Block& block) const;

  int fd_;
  off_t size_;
  std::map<std::uint64_t, Block> unflushed_;
  bool cut_ = false;
  bool armed_ = false;
  std::size_t armed_at_ = 0;

  // Counts for the report.
  std::uint64_t writes_ = 0;
  std::uint64_t flushes_ = 0;
  std::uint64_t refused_ = 0;
  std::size_t unflushed_at_cut_ = 0;
  std::size_t kept_ = 0;
  bool shut_down_ = false;
};

}  // namespace cambio::testing::power_cut

#endif  // CAMBIO_TESTS_RECMGR_POWER_CUT_CUT_DISK_IMAGE_HPP_
