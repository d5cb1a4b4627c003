/*
 * Keeps the disk's contents in two layers: a durable file reached through an open descriptor, and
 * an in-memory map of whole blocks laid over it. Reads and partial writes look in the map before
 * the file, so the newest data wins. Writes and zeroing touch the map alone; the file changes in a
 * flush that is let through and at shutdown. After a cut the map is frozen, and shutdown decides
 * block by block what reaches the file.
 */
#include "tests/recmgr/power_cut/cut_disk_image.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

namespace cambio::testing::power_cut {
namespace {

constexpr auto kBlock = static_cast<off_t>(CutDiskImage::kBlockSize);

}  // namespace

CutDiskImage::CutDiskImage(int durable_fd, off_t size) : fd_(durable_fd), size_(size) {}

// The zero fill comes first because callers reuse one Block across iterations and the file may end
// inside the block: with 1000 bytes left, the other 3096 must read as zeros, not as the previous
// block.
int CutDiskImage::load(std::uint64_t index, Block& block) const {
  if (auto found = unflushed_.find(index); found != unflushed_.end()) {
    block = found->second;
    return 0;
  }
  block.fill('\0');
  const off_t at = static_cast<off_t>(index) * kBlock;
  std::size_t done = 0;
  while (done < kBlockSize) {
    const ssize_t got =
        ::pread(fd_, block.data() + done, kBlockSize - done, at + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -errno;
    if (got == 0) break;  // past the end of a sparse image: zeros
    done += static_cast<std::size_t>(got);
  }
  return 0;
}

int CutDiskImage::store_durable(std::uint64_t index, const Block& block) const {
  const off_t at = static_cast<off_t>(index) * kBlock;
  std::size_t done = 0;
  while (done < kBlockSize) {
    const ssize_t wrote =
        ::pwrite(fd_, block.data() + done, kBlockSize - done, at + static_cast<off_t>(done));
    if (wrote < 0 && errno == EINTR) continue;
    // A write that makes no progress is turned into EIO, since retrying it could loop forever.
    if (wrote <= 0) return wrote < 0 ? -errno : -EIO;
    done += static_cast<std::size_t>(wrote);
  }
  return 0;
}

long CutDiskImage::read(char* out, std::size_t length, off_t offset) {
  if (offset < 0) return -EINVAL;
  if (offset >= size_) return 0;
  // Clips the length so a read crossing the end of the disk comes back short. The loop then splits
  // it at block borders: offset 4000 with length 200 takes 96 bytes from block 0 and 104 from
  // block 1.
  length = std::min(length, static_cast<std::size_t>(size_ - offset));
  std::size_t done = 0;
  Block block;
  while (done < length) {
    const off_t at = offset + static_cast<off_t>(done);
    const auto index = static_cast<std::uint64_t>(at / kBlock);
    const auto within = static_cast<std::size_t>(at % kBlock);
    const std::size_t piece = std::min(kBlockSize - within, length - done);
    if (const int error = load(index, block); error != 0) return error;
    std::memcpy(out + done, block.data() + within, piece);
    done += piece;
  }
  return static_cast<long>(done);
}

long CutDiskImage::write(const char* in, std::size_t length, off_t offset) {
  // Tested before the range checks, so after a cut even a malformed request counts as refused.
  if (cut_) {
    ++refused_;
    return -EIO;
  }
  if (offset < 0) return -EINVAL;
  if (offset + static_cast<off_t>(length) > size_) return -ENOSPC;
  ++writes_;
  std::size_t done = 0;
  Block block;
  while (done < length) {
    const off_t at = offset + static_cast<off_t>(done);
    const auto index = static_cast<std::uint64_t>(at / kBlock);
    const auto within = static_cast<std::size_t>(at % kBlock);
    const std::size_t piece = std::min(kBlockSize - within, length - done);
    // A piece smaller than a block must be merged into the block's current contents, because the
    // map holds whole blocks. A full block is overwritten entirely and needs no load.
    if (piece < kBlockSize) {
      if (const int error = load(index, block); error != 0) return error;
    }
    std::memcpy(block.data() + within, in + done, piece);
    unflushed_[index] = block;
    done += piece;
  }
  return static_cast<long>(done);
}

int CutDiskImage::zero(off_t offset, off_t length) {
  if (cut_) {
    ++refused_;
    return -EIO;
  }
  if (offset < 0 || length < 0) return -EINVAL;
  // Unlike write, a range running past the end is clipped, not refused. Pieces stop at block
  // borders, so kZeros is long enough: offset 4000 with length 5000 gives 96, 4096 and 808 bytes.
  // Each piece adds one to writes_.
  const off_t end = std::min(size_, offset + length);
  static const Block kZeros{};
  for (off_t at = offset; at < end;) {
    const off_t piece = std::min(kBlock - at % kBlock, end - at);
    const long wrote = write(kZeros.data(), static_cast<std::size_t>(piece), at);
    if (wrote < 0) return static_cast<int>(wrote);
    at += piece;
  }
  return 0;
}

int CutDiskImage::flush() {
  // The cut must come before the test of cut_ below, so that the flush that triggers it is itself
  // refused and stores nothing.
  if (!cut_ && armed_ && unflushed_.size() >= armed_at_) cut();
  if (cut_) {
    ++refused_;
    return -EIO;
  }
  ++flushes_;
  // The map is cleared only once all blocks are stored. If one fails, they all stay in the map,
  // reads remain right and a later flush can store them again.
  for (const auto& [index, block] : unflushed_)
    if (const int error = store_durable(index, block); error != 0) return error;
  unflushed_.clear();
  return 0;
}

void CutDiskImage::cut() {
  if (cut_) return;
  cut_ = true;
  // Remembered because shut_down empties the map, while the report still has to give the number at
  // the cut. A second cut returns early and leaves it alone.
  unflushed_at_cut_ = unflushed_.size();
}

void CutDiskImage::arm(std::size_t min_unflushed) {
  armed_ = true;
  // At least 1, so a flush with nothing unflushed cannot set off the cut.
  armed_at_ = std::max<std::size_t>(min_unflushed, 1);
}

int CutDiskImage::shut_down(double keep, std::uint64_t seed) {
  if (shut_down_) return 0;
  shut_down_ = true;
  if (!cut_) keep = 1.0;
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> draw(0.0, 1.0);
  for (const auto& [index, block] : unflushed_) {
    // One draw per block whatever the fraction, so that a seed picks the same blocks.
    const double value = draw(random);
    // The map runs in index order, so the draws match the same blocks for a given seed and set of
    // blocks. With keep 0.5, draws of 0.3 and 0.7 keep the first block and lose the second.
    // Raising keep only adds blocks to those kept.
    if (keep >= 1.0 || value < keep) {
      if (const int error = store_durable(index, block); error != 0) return error;
      ++kept_;
    }
  }
  unflushed_.clear();
  return 0;
}

std::string CutDiskImage::report() const {
  std::string out;
  const auto line = [&out](const char* name, std::uint64_t value) {
    out += name;
    out += '=';
    out += std::to_string(value);
    out += '\n';
  };
  out += cut_ ? "state=cut\n" : armed_ ? "state=armed\n" : "state=running\n";
  line("writes", writes_);
  line("flushes", flushes_);
  line("unflushed", cut_ ? unflushed_at_cut_ : unflushed_.size());
  line("refused", refused_);
  if (shut_down_) line("kept", kept_);
  return out;
}

}  // namespace cambio::testing::power_cut
