/*
 * Checks one committed state of an LMDB file by reading its pages through the file descriptor
 * while a read transaction keeps that state's pages from being reused. check_pages finds the
 * header page of the snapshot, then a Checker walks the free tree, the main tree and the named
 * trees found there, and last compares the free list with the pages those walks used. The Checker
 * marks pages across all trees but counts entries and pages per tree. The first problem is thrown
 * as Damage and becomes the result's text. headers_sound looks at the two header pages alone.
 */
#include "recmgr/lmdb/page_check.hpp"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "recmgr/lmdb/reader_table.hpp"

namespace cambio::recmgr {
namespace {

// Page header: number (8), pad (2), flags (2), lower and upper bounds of the free space (2 + 2)
// or, on an overflow page, the number of pages (4); then the node offsets (2 each).
constexpr std::size_t kPageHeader = 16;
// Once kMemoryFlags is masked off, a page has to carry exactly the one kind expected at its place.
constexpr std::uint16_t kBranch = 0x01;
constexpr std::uint16_t kLeaf = 0x02;
constexpr std::uint16_t kOverflow = 0x04;
constexpr std::uint16_t kMeta = 0x08;
// Flags of a page in memory that may reach the disk with it.
constexpr std::uint16_t kMemoryFlags = 0x10 | 0x4000 | 0x8000;

// Node: data size or child page (2 + 2, and the flags as its top 16 bits on a branch), flags
// (2), key size (2), then the key and the data.
constexpr std::size_t kNodeHeader = 8;
// kBigData means the node holds only the number of its first overflow page, kSubData that its data
// is a tree record. kDupData is refused here.
constexpr std::uint16_t kBigData = 0x01;
constexpr std::uint16_t kSubData = 0x02;
constexpr std::uint16_t kDupData = 0x04;

// Meta page: after the page header, magic (4), version (4), address (8), map size (8), the free
// and main trees (48 each), last page (8), transaction id (8).
constexpr std::uint32_t kMagic = 0xBEEFC0DE;
constexpr std::uint32_t kVersion = 1;
// Magic, version, address and map size take 4 + 4 + 8 + 8 = 24 bytes, so the free tree starts at
// 16 + 24 = 40 and the main tree 48 bytes later, at 88.
constexpr std::size_t kMetaFreeDb = kPageHeader + 24;
constexpr std::size_t kMetaMainDb = kPageHeader + 72;
constexpr std::size_t kMetaLastPage = kPageHeader + 120;
constexpr std::size_t kMetaTxnId = kPageHeader + 128;

// Tree record: pad (4; the page size in the meta's free tree), flags (2), depth (2), branch,
// leaf and overflow pages, entries, root (8 each).
constexpr std::size_t kDbLength = 48;
// All bits set is the root of a tree without pages.
constexpr std::uint64_t kNoPage = ~std::uint64_t{0};
constexpr std::uint16_t kIntegerKey = 0x08;
constexpr std::uint16_t kDupSort = 0x04;
// Also bounds the recursion of walk, which goes down one call per level.
constexpr int kMostDepth = 32;
constexpr int kSnapshotTries = 20;

// Copies the bytes because fields may lie at unaligned addresses; numbers are read in the
// machine's own byte order.
template <class T>
T load(const char* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

struct Tree {
  std::uint16_t flags = 0;
  std::uint16_t depth = 0;
  std::uint64_t branch_pages = 0;
  std::uint64_t leaf_pages = 0;
  std::uint64_t overflow_pages = 0;
  std::uint64_t entries = 0;
  std::uint64_t root = kNoPage;
};

Tree read_tree(const char* at) {
  Tree tree;
  tree.flags = load<std::uint16_t>(at + 4);
  tree.depth = load<std::uint16_t>(at + 6);
  tree.branch_pages = load<std::uint64_t>(at + 8);
  tree.leaf_pages = load<std::uint64_t>(at + 16);
  tree.overflow_pages = load<std::uint64_t>(at + 24);
  tree.entries = load<std::uint64_t>(at + 32);
  tree.root = load<std::uint64_t>(at + 40);
  return tree;
}

// Decides what a leaf's data has to be: a list of free pages, a tree record, or content that is
// not examined.
enum class Kind { kFree, kMain, kData };

struct Damage {
  std::string problem;
};

class Checker {
 public:
  // Pages count from 0, so seen_ needs last_page + 1 entries.
  Checker(int fd, std::size_t page_size, std::uint64_t last_page)
      : fd_(fd), page_size_(page_size), last_page_(last_page), seen_(last_page + 1, false) {}

  std::uint64_t pages_read() const { return pages_read_; }

  // Checks a tree; named trees found in the main tree are checked after it.
  void check_tree(const Tree& tree, Kind kind, const std::string& name) {
    name_ = name;
    kind_ = kind;
    // Counts start again for each tree, while seen_ is kept, so a page shared by two trees is
    // found.
    counts_ = {};
    if (tree.root == kNoPage) {
      if (tree.entries != 0 || tree.depth != 0 || tree.branch_pages + tree.leaf_pages != 0) {
        fail("holds no page but counts {} entries", tree.entries);
      }
      return;
    }
    if (tree.depth == 0 || tree.depth > kMostDepth) fail("has a depth of {}", tree.depth);
    if ((tree.flags & kDupSort) != 0) fail("has flags {:#x}", tree.flags);
    // walk tells leaves from branches by this depth: the root is level 1, and a page at level
    // depth_ has to be a leaf.
    depth_ = tree.depth;
    integer_keys_ = (tree.flags & kIntegerKey) != 0;
    walk(tree.root, 1, std::nullopt, std::nullopt);
    // Finds losses that leave each page well formed, such as an entry missing from a leaf.
    if (counts_.entries != tree.entries || counts_.branch != tree.branch_pages ||
        counts_.leaf != tree.leaf_pages || counts_.overflow != tree.overflow_pages) {
      fail("holds {} entries on {}/{}/{} pages where its header counts {} on {}/{}/{}",
           counts_.entries, counts_.branch, counts_.leaf, counts_.overflow, tree.entries,
           tree.branch_pages, tree.leaf_pages, tree.overflow_pages);
    }
  }

  std::vector<std::pair<std::string, Tree>>& named_trees() { return named_; }

  // Every page the free list names lies in the file, once, and in no tree.
  void check_free_pages() {
    std::vector<bool> listed(last_page_ + 1, false);
    for (const std::uint64_t page : free_pages_) {
      // Pages 0 and 1 are the headers and never free. The range test comes first because the page
      // then indexes seen_ and listed.
      if (page < 2 || page > last_page_) fail_free("names page {}, outside the file", page);
      if (seen_[page]) fail_free("names page {}, which a tree uses", page);
      if (listed[page]) fail_free("names page {} twice", page);
      listed[page] = true;
    }
  }

 private:
  struct Counts {
    std::uint64_t entries = 0, branch = 0, leaf = 0, overflow = 0;
  };

  // Throws rather than returns, so code after a failed test may rely on what was tested.
  template <typename... Args>
  [[noreturn]] void fail(fmt::format_string<Args...> format, Args&&... args) {
    throw Damage{
        fmt::format("the {} tree {}", name_, fmt::format(format, std::forward<Args>(args)...))};
  }
  template <typename... Args>
  [[noreturn]] void fail_free(fmt::format_string<Args...> format, Args&&... args) {
    throw Damage{fmt::format("the free list {}", fmt::format(format, std::forward<Args>(args)...))};
  }

  std::string read_pages(std::uint64_t page, std::uint64_t count) {
    std::string bytes(count * page_size_, '\0');
    std::size_t done = 0;
    // pread may return less than asked, so reading goes on from done; 0 bytes means the file ended
    // early.
    while (done < bytes.size()) {
      const ssize_t got = ::pread(fd_, bytes.data() + done, bytes.size() - done,
                                  static_cast<off_t>(page * page_size_ + done));
      if (got < 0 && errno == EINTR) continue;
      // Names the page where reading stopped: from page 10 with 4096-byte pages and 9000 bytes
      // done, 10 + 2 = 12.
      if (got <= 0) fail("reaches page {}, which cannot be read", page + done / page_size_);
      done += static_cast<std::size_t>(got);
    }
    pages_read_ += count;
    return bytes;
  }

  // Refusing a second visit also ends a walk whose child pointers form a loop.
  void take(std::uint64_t page) {
    if (page < 2 || page > last_page_) fail("reaches page {}, outside the file", page);
    if (seen_[page]) fail("reaches page {} a second time", page);
    seen_[page] = true;
  }

  int compare(std::string_view a, std::string_view b) const {
    // On a little-endian machine a byte comparison would put 256 (00 01 ...) before 1 (01 00 ...),
    // so integer keys are compared as numbers.
    if (integer_keys_ && a.size() == 8 && b.size() == 8) {
      const auto x = load<std::uint64_t>(a.data());
      const auto y = load<std::uint64_t>(b.data());
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int order = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (order != 0) return order;
    // When one key is the beginning of the other, the shorter sorts first: "ab" before "abc".
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
  }

  // The data of a leaf node: in the page, or on its overflow pages.
  std::string node_data(std::uint64_t page, const char* data, std::uint16_t flags, std::size_t room,
                        std::uint32_t size) {
    if ((flags & kBigData) == 0) {
      if (size > room) fail("has a node on page {} longer than its page", page);
      return std::string(data, size);
    }
    // The node itself holds just an 8-byte page number here; size is the length of the data on the
    // overflow pages.
    if (room < 8) fail("has a node on page {} longer than its page", page);
    const auto first = load<std::uint64_t>(data);
    take(first);
    std::string head = read_pages(first, 1);
    const auto head_flags =
        static_cast<std::uint16_t>(load<std::uint16_t>(head.data() + 10) & ~kMemoryFlags);
    // count is held to last_page_ before it is added to first, so the sum cannot wrap. The one
    // page header counts too: 10000 bytes need 10016, too many for two 4096-byte pages but not for
    // three.
    const auto count = load<std::uint32_t>(head.data() + 12);
    if (load<std::uint64_t>(head.data()) != first || head_flags != kOverflow || count == 0 ||
        count > last_page_ || first + count - 1 > last_page_ ||
        std::uint64_t{size} + kPageHeader > std::uint64_t{count} * page_size_) {
      fail("has a bad overflow page {}", first);
    }
    // Only the first overflow page has a header; the rest are claimed by number.
    for (std::uint64_t p = first + 1; p < first + count; ++p) take(p);
    counts_.overflow += count;
    // Other trees need only the page accounting, so their overflow content is not returned.
    if (kind_ != Kind::kFree) return {};
    std::string all = read_pages(first, count);
    return all.substr(kPageHeader, size);
  }

  // Keys below this page have to be at least low and less than high; an absent bound sets no
  // limit.
  void walk(std::uint64_t page, int level, std::optional<std::string> low,
            std::optional<std::string> high) {
    if (level > depth_) fail("is deeper than its header's {} levels", depth_);
    take(page);
    const std::string bytes = read_pages(page, 1);
    const char* base = bytes.data();
    const auto flags = static_cast<std::uint16_t>(load<std::uint16_t>(base + 10) & ~kMemoryFlags);
    const auto lower = load<std::uint16_t>(base + 12);
    const auto upper = load<std::uint16_t>(base + 14);
    const bool leaf = level == depth_;
    if (load<std::uint64_t>(base) != page) fail("has page {} numbered otherwise", page);
    if (flags != (leaf ? kLeaf : kBranch)) fail("has page {} of kind {:#x}", page, flags);
    // lower ends the array of 2-byte offsets and upper starts the nodes. A lower of 22 means (22 -
    // 16) / 2 = 3 nodes.
    if (lower < kPageHeader || lower > upper || upper > page_size_ || (lower - kPageHeader) % 2) {
      fail("has page {} with bounds {} and {}", page, lower, upper);
    }
    const std::size_t keys = (lower - kPageHeader) / 2;
    // A tree without entries has no root page, so an empty page cannot belong to one.
    if (keys == 0) fail("has an empty page {}", page);
    (leaf ? counts_.leaf : counts_.branch) += 1;
    std::optional<std::string> previous;
    for (std::size_t i = 0; i < keys; ++i) {
      const auto offset = load<std::uint16_t>(base + kPageHeader + 2 * i);
      // Makes sure the 8-byte node header lies inside the page before it is read, and keeps room
      // from going below zero.
      if (offset < upper || offset % 2 != 0 || offset + kNodeHeader > page_size_) {
        fail("has page {} with node {} at {}", page, i, offset);
      }
      const char* node = base + offset;
      const auto lo = load<std::uint16_t>(node);
      const auto hi = load<std::uint16_t>(node + 2);
      const auto node_flags = load<std::uint16_t>(node + 4);
      const auto key_size = load<std::uint16_t>(node + 6);
      // What is left for key and data: a node at 4000 in a 4096-byte page has 4096 - 4000 - 8 = 88
      // bytes.
      const std::size_t room = page_size_ - offset - kNodeHeader;
      if (key_size > room) fail("has page {} with a key longer than its page", page);
      const std::string key(node + kNodeHeader, key_size);
      // The first key of a branch page is not stored: it is its parent's bound.
      const bool bounded = leaf || i > 0;
      if (bounded) {
        // Equal keys fail as well, since duplicates are not allowed in these trees.
        if (previous && compare(*previous, key) >= 0)
          fail("has keys out of order on page {}", page);
        if (low && compare(key, *low) < 0) fail("has a key below its bound on page {}", page);
        if (high && compare(key, *high) >= 0) fail("has a key above its bound on page {}", page);
        previous = key;
      }
      if (!leaf) {
        // A branch node spreads a 48-bit page number over three fields: lo 5, hi 1 and flags 0
        // give 65536 + 5 = 65541.
        const std::uint64_t child =
            lo | (std::uint64_t{hi} << 16) | (std::uint64_t{node_flags} << 32);
        std::optional<std::string> child_high = high;
        // The next node is read ahead of its own turn in the loop, so its offset and key size are
        // tested here too.
        if (i + 1 < keys) {
          const auto next = load<std::uint16_t>(base + kPageHeader + 2 * (i + 1));
          if (next < upper || next + kNodeHeader > page_size_) {
            fail("has page {} with node {} at {}", page, i + 1, next);
          }
          const auto next_size = load<std::uint16_t>(base + next + 6);
          if (next_size > page_size_ - next - kNodeHeader) {
            fail("has page {} with a key longer than its page", page);
          }
          child_high = std::string(base + next + kNodeHeader, next_size);
        }
        // In a page bounded by "a" and "z" with stored keys "g" and "p", the three children get a
        // to g, g to p and p to z.
        walk(child, level + 1, bounded ? std::optional<std::string>(key) : low, child_high);
        continue;
      }
      // On a leaf the same two fields are a 32-bit length: lo 10 and hi 1 give 65546 bytes.
      const std::uint32_t size = lo | (std::uint32_t{hi} << 16);
      if ((node_flags & ~(kBigData | kSubData)) != 0 || (node_flags & kDupData) != 0) {
        fail("has page {} with a node of flags {:#x}", page, node_flags);
      }
      const std::string data =
          node_data(page, node + kNodeHeader + key_size, node_flags, room - key_size, size);
      ++counts_.entries;
      if (kind_ == Kind::kMain) {
        if (node_flags != kSubData || data.size() != kDbLength) {
          fail("has an entry that is no table on page {}", page);
        }
        // Only collected here, because name_, kind_ and counts_ describe one tree at a time and
        // the main tree is still being walked.
        named_.emplace_back(key, read_tree(data.data()));
      } else if (node_flags == kSubData) {
        fail("has a table inside it on page {}", page);
      } else if (kind_ == Kind::kFree) {
        if (data.size() < 8) fail("has a short entry on page {}", page);
        // The first number counts the page numbers after it: 32 bytes hold 32 / 8 - 1 = 3 of them.
        // The length test above keeps the subtraction from wrapping.
        const auto count = load<std::uint64_t>(data.data());
        // Compared without multiplying: a damaged count would wrap round.
        if (count != data.size() / 8 - 1 || data.size() % 8 != 0) {
          fail("has an entry of the wrong size on page {}", page);
        }
        for (std::uint64_t n = 1; n <= count; ++n) {
          free_pages_.push_back(load<std::uint64_t>(data.data() + 8 * n));
        }
      }
    }
  }

  int fd_;
  std::size_t page_size_;
  std::uint64_t last_page_;
  std::vector<bool> seen_;
  std::vector<std::uint64_t> free_pages_;
  std::vector<std::pair<std::string, Tree>> named_;
  std::string name_;
  Kind kind_ = Kind::kData;
  int depth_ = 0;
  bool integer_keys_ = false;
  Counts counts_;
  std::uint64_t pages_read_ = 0;
};

struct Meta {
  bool valid = false;
  std::uint32_t page_size = 0;
  Tree free;
  Tree main;
  std::uint64_t last_page = 0;
  std::uint64_t txnid = 0;
};

Meta read_meta(int fd, std::size_t page_size, std::size_t which) {
  Meta meta;
  char bytes[kMetaTxnId + 8];
  // A short read leaves the header invalid, as a wrong kind, magic or version does.
  if (::pread(fd, bytes, sizeof bytes, static_cast<off_t>(page_size * which)) !=
      static_cast<ssize_t>(sizeof bytes)) {
    return meta;
  }
  const auto flags = static_cast<std::uint16_t>(load<std::uint16_t>(bytes + 10) & ~kMemoryFlags);
  if (flags != kMeta || load<std::uint32_t>(bytes + kPageHeader) != kMagic ||
      load<std::uint32_t>(bytes + kPageHeader + 4) != kVersion) {
    return meta;
  }
  meta.valid = true;
  // The page size sits in the first four bytes of the free tree's record, which read_tree skips.
  meta.page_size = load<std::uint32_t>(bytes + kMetaFreeDb);
  meta.free = read_tree(bytes + kMetaFreeDb);
  meta.main = read_tree(bytes + kMetaMainDb);
  meta.last_page = load<std::uint64_t>(bytes + kMetaLastPage);
  meta.txnid = load<std::uint64_t>(bytes + kMetaTxnId);
  return meta;
}

}  // namespace

bool headers_sound(int fd) {
  // The page size is not known yet, but header 0 starts at offset 0 whatever it is.
  const Meta first = read_meta(fd, 0, 0);
  if (!first.valid) return false;
  const std::uint32_t size = first.page_size;
  // The last test passes powers of two only: 8192 & 8191 is 0, but 12288 & 12287 is 8192.
  if (size < 4096 || size > 65536 || (size & (size - 1)) != 0) return false;
  const Meta second = read_meta(fd, size, 1);
  return second.valid && second.page_size == size;
}

PageCheckResult check_pages(MDB_env* env) {
  PageCheckResult result;
  int fd = -1;
  MDB_stat stat;
  if (mdb_env_get_fd(env, &fd) != MDB_SUCCESS || mdb_env_stat(env, &stat) != MDB_SUCCESS) {
    result.problem = "the file cannot be read";
    return result;
  }
  const std::size_t page_size = stat.ms_psize;
  for (int attempt = 0; attempt < kSnapshotTries; ++attempt) {
    MDB_txn* snapshot = nullptr;
    result.storage_result = begin_read_transaction(env, &snapshot);
    if (result.storage_result != MDB_SUCCESS) {
      result.problem = "the file cannot be read";
      return result;
    }
    const std::uint64_t txnid = mdb_txn_id(snapshot);
    std::optional<Meta> meta;
    for (std::size_t which = 0; which < 2; ++which) {
      Meta candidate = read_meta(fd, page_size, which);
      // LMDB writes its two headers in turn, so the header of transaction 10 is overwritten when
      // 12 commits; only a matching id describes this snapshot.
      if (candidate.valid && candidate.txnid == txnid) meta = candidate;
    }
    if (!meta) {
      // Writers moved on past the snapshot's header page: look again.
      mdb_txn_abort(snapshot);
      continue;
    }
    struct stat file {};
    try {
      // Page numbers start at 0: a file of 40960 bytes has pages 0 to 9 at 4096 each, so a last
      // page of 10 fails. Tested before the Checker sizes its page marks by that number.
      if (::fstat(fd, &file) != 0 ||
          meta->last_page >= static_cast<std::uint64_t>(file.st_size) / page_size) {
        throw Damage{"the header counts more pages than the file holds"};
      }
      if (meta->page_size != page_size) {
        throw Damage{fmt::format("the header gives pages of {} bytes", meta->page_size)};
      }
      Checker checker(fd, page_size, meta->last_page);
      checker.check_tree(meta->free, Kind::kFree, "free-page");
      checker.check_tree(meta->main, Kind::kMain, "main");
      const auto named = checker.named_trees();
      for (const auto& [name, tree] : named)
        checker.check_tree(tree, Kind::kData, "\"" + name + "\"");
      // Comes last because it needs the marks of every tree.
      checker.check_free_pages();
      result.sound = true;
      result.pages_read = checker.pages_read();
    } catch (const Damage& damage) {
      result.problem = damage.problem;
    } catch (const std::bad_alloc&) {
      result.problem = "the header counts more pages than can be checked";
    }
    // The snapshot stays open until the walk has ended, with or without damage found.
    mdb_txn_abort(snapshot);
    return result;
  }
  result.problem = "no committed state held still long enough to be checked";
  // Tells the caller that the tries ran out, not that damage was found.
  result.busy = true;
  return result;
}

}  // namespace cambio::recmgr
