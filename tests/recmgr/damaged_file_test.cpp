// Damaged and cut record files: opening and walking them answers statuses, never a crash or a
// walk without end. A file cut short answers 2 at its Open; a file cut while this process has
// it mapped answers 2 on the call that meets the missing pages, 3006 on the handle's next call,
// and 2 again at the next Open. Random damage (bit flips, pages overwritten, copied over one
// another or zeroed, cuts) is tried on copies of one file, every key walked both ways, then
// written to: a damaged page is found when the file is first opened, before any write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "tests/recmgr/child_process.hpp"
#include "tests/recmgr/layouts.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/recmgr/recmgr_fixture.hpp"

namespace cambio::testing::recmgr {
namespace {

constexpr int kRecords = 500;
constexpr std::size_t kPage = 4096;

// A call that meets a fault leaves what it held (the guard leaves it by a long jump): the
// allocations made while a damaged file is read are not leaks of the record manager's.
class FaultsMayLeak {
 public:
#if defined(__SANITIZE_ADDRESS__)
  FaultsMayLeak() { __lsan_disable(); }
  ~FaultsMayLeak() { __lsan_enable(); }
#endif
};

Bytes numbered_operation(int n) {
  return sample_operation("D" + std::to_string(n * 7919 % 100000), n % 9000);
}

class DamagedFileTest : public RecmgrTest {
 protected:
  void SetUp() override {
    RecordFile file(operations_layout());
    ASSERT_EQ(file.create(kOperationsPath), kOk);
    // Written in one transaction: one commit, and a file as long as its pages (a file written
    // through its map on an accelerated open is as long as the map).
    ASSERT_EQ(file.open(kOperationsPath), kOk);
    ASSERT_EQ(file.call(RECMGR_OP_BEGIN_TRANSACTION), kOk);
    for (int n = 0; n < kRecords; ++n) ASSERT_EQ(file.insert(numbered_operation(n)), kOk);
    ASSERT_EQ(file.call(RECMGR_OP_END_TRANSACTION), kOk);
    ASSERT_EQ(file.close(), kOk);
    std::ifstream in(data_folder() / "OPERATIONS.DAT", std::ios::binary);
    image_.assign(std::istreambuf_iterator<char>(in), {});
    ASSERT_GT(image_.size(), 4 * kPage);
  }

  // Writes bytes as the data file of C:\DATA\<name>.
  void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream out(data_folder() / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  std::string image_;
};

// Every walk a reader makes, each bounded: more records than the file was made with means the
// walk went round.
void walk_everything(RecordFile& file, const std::string& trial) {
  const int bound = 2 * kRecords;
  for (int key = 0; key < 5; ++key) {
    for (const auto& [first, next] : {std::pair{RECMGR_OP_GET_FIRST, RECMGR_OP_GET_NEXT},
                                      std::pair{RECMGR_OP_GET_LAST, RECMGR_OP_GET_PREVIOUS}}) {
      int steps = 0;
      for (Got got = file.get(first, key); got.status == kOk; got = file.get(next, key)) {
        ASSERT_LE(++steps, bound) << trial << ": key " << key << " walks on";
      }
    }
  }
  int steps = 0;
  if (file.get(RECMGR_OP_GET_FIRST, 0).status == kOk) {
    while (file.step_next().status == kOk) ASSERT_LE(++steps, bound) << trial << ": Step Next";
  }
  file.stat();
}

TEST_F(DamagedFileTest, AFileCutShortAnswers2AtItsOpen) {
  for (const std::size_t length : {image_.size() / 2, image_.size() - kPage, 3 * kPage}) {
    SCOPED_TRACE(length);
    write_file("CUT.DAT", image_.substr(0, length));
    RecordFile file(operations_layout());
    EXPECT_EQ(file.open("C:\\DATA\\CUT.DAT", RECMGR_MODE_READ_ONLY), RECMGR_STATUS_IO_ERROR);
    EXPECT_EQ(file.open("C:\\DATA\\CUT.DAT"), RECMGR_STATUS_IO_ERROR);
    std::filesystem::remove(data_folder() / "CUT.DAT");
  }
  write_file("CUT.DAT", image_.substr(0, kPage));
  RecordFile file(operations_layout());
  EXPECT_EQ(file.open("C:\\DATA\\CUT.DAT"), RECMGR_STATUS_NOT_A_RECORD_FILE);
}

TEST_F(DamagedFileTest, AFileCutWhileMappedAnswersAStatusAndIsCheckedAgainAtItsNextOpen) {
  [[maybe_unused]] FaultsMayLeak faults_may_leak;
  RecordFile file(operations_layout());
  ASSERT_EQ(file.open(kOperationsPath), kOk);
  ASSERT_EQ(file.get(RECMGR_OP_GET_FIRST, 0).status, kOk);
  ASSERT_EQ(::truncate((data_folder() / "OPERATIONS.DAT").c_str(), 2 * kPage), 0);

  // Some call meets the missing pages; it answers 2, and the handle's next call 3006.
  int status = kOk;
  for (int n = 0; n < kRecords && status == kOk; ++n) {
    status = file.get(RECMGR_OP_GET_LAST - n % 2, n % 5).status;
  }
  EXPECT_EQ(status, RECMGR_STATUS_IO_ERROR);
  EXPECT_EQ(file.get(RECMGR_OP_GET_FIRST, 0).status, RECMGR_STATUS_REOPEN);
  EXPECT_EQ(file.close(), kOk);
  EXPECT_EQ(file.open(kOperationsPath), RECMGR_STATUS_IO_ERROR);

  // The file made again is usable by the same process.
  write_file("OPERATIONS.DAT", image_);
  ASSERT_EQ(file.open(kOperationsPath), kOk);
  EXPECT_EQ(stat_count(file), kRecords);
  EXPECT_EQ(walk(file, 4).size(), static_cast<std::size_t>(kRecords));
}

// The header pages are checked before the storage reads them: a page size of zero (which the
// storage would divide by) or a lost mark makes the file no record file.
// A process that opens a file exactly as the last check of its pages (and the commits since)
// left it skips the check; a file written from outside since, in its place, is checked again:
// its damage answers 2 at the next Open, never a crash.
TEST_F(DamagedFileTest, AFileWrittenFromOutsideSinceItsLastCheckIsCheckedAgain) {
  [[maybe_unused]] FaultsMayLeak faults_may_leak;
  write_file("INPLACE.DAT", image_);
  const auto open_in_child = [] {
    Child opener([](Channel&) {
      RecordFile file(operations_layout());
      const int status = file.open("C:\\DATA\\INPLACE.DAT");
      if (status != kOk) return status;
      return walk(file, 0).size() == static_cast<std::size_t>(kRecords) ? 0 : 1;
    });
    return opener.wait();
  };
  ASSERT_EQ(open_in_child(), kOk) << "checked, and found sound";
  ASSERT_EQ(open_in_child(), kOk) << "as it was checked";
  // Every page past the two headers zeroed in place: the same file, written from outside.
  const std::string path = (data_folder() / "INPLACE.DAT").string();
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  const std::string zeros(image_.size() - 2 * kPage, '\0');
  ASSERT_EQ(::pwrite(fd, zeros.data(), zeros.size(), 2 * kPage),
            static_cast<ssize_t>(zeros.size()));
  ::close(fd);
  EXPECT_EQ(open_in_child(), RECMGR_STATUS_IO_ERROR);
}

TEST_F(DamagedFileTest, ABadHeaderAnswers30) {
  const struct {
    const char* name;
    std::size_t offset;
    std::string bytes;
  } cases[] = {
      {"page size zero in the first header", 40, std::string(4, '\0')},
      {"page size zero in the second header", kPage + 40, std::string(4, '\0')},
      {"page size not a power of two", 40, std::string("\x00\x11\x00\x00", 4)},
      {"the format's mark lost", 16, "XXXX"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = image_;
    bytes.replace(c.offset, c.bytes.size(), c.bytes);
    write_file("HEADER.DAT", bytes);
    RecordFile file(operations_layout());
    EXPECT_EQ(file.open("C:\\DATA\\HEADER.DAT", RECMGR_MODE_READ_ONLY),
              RECMGR_STATUS_NOT_A_RECORD_FILE);
  }
}

// Every page zeroed in turn: a page some tree uses makes the Open answer 2, in every mode, so no
// write ever meets it; a page no tree uses leaves a file that reads and takes writes whole.
TEST_F(DamagedFileTest, APageInUseThatIsDamagedIsFoundAtOpenBeforeAnyWrite) {
  [[maybe_unused]] FaultsMayLeak faults_may_leak;
  const std::size_t pages = image_.size() / kPage;
  int refused = 0;
  for (std::size_t page = 2; page < pages; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    std::string bytes = image_;
    bytes.replace(page * kPage, kPage, kPage, '\0');
    const std::string name = "ZEROED" + std::to_string(page) + ".DAT";
    write_file(name, bytes);
    RecordFile file(operations_layout());
    const int status = file.open("C:\\DATA\\" + name);
    if (status == RECMGR_STATUS_IO_ERROR) {
      ++refused;
      EXPECT_EQ(file.open("C:\\DATA\\" + name, RECMGR_MODE_READ_ONLY), RECMGR_STATUS_IO_ERROR);
    } else {
      ASSERT_EQ(status, kOk);
      EXPECT_EQ(walk(file, 2).size(), static_cast<std::size_t>(kRecords));
      EXPECT_EQ(file.insert(numbered_operation(kRecords)), kOk);
      EXPECT_EQ(stat_count(file), kRecords + 1);
      file.close();
    }
    for (const char* suffix : {"", "-lock", "-locks"}) {
      std::filesystem::remove(data_folder() / (name + suffix));
    }
  }
  EXPECT_GT(refused, 0);
}

enum class Damage { kBitFlips, kOverwrittenPage, kCopiedPage, kZeroedPage, kCut };

std::string damaged(std::string image, Damage damage, std::mt19937& random) {
  const std::size_t pages = image.size() / kPage;
  auto any_page = [&] { return std::uniform_int_distribution<std::size_t>(0, pages - 1)(random); };
  auto any_byte = [&] {
    return static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
  };
  switch (damage) {
    case Damage::kBitFlips: {
      const int flips = std::uniform_int_distribution<int>(1, 16)(random);
      for (int i = 0; i < flips; ++i) {
        const std::size_t at =
            std::uniform_int_distribution<std::size_t>(0, image.size() - 1)(random);
        image[at] = static_cast<char>(image[at] ^ (1 << (random() % 8)));
      }
      break;
    }
    case Damage::kOverwrittenPage: {
      const std::size_t page = any_page();
      for (std::size_t i = 0; i < kPage; ++i) image[page * kPage + i] = any_byte();
      break;
    }
    case Damage::kCopiedPage:
      image.replace(any_page() * kPage, kPage, image.substr(any_page() * kPage, kPage));
      break;
    case Damage::kZeroedPage:
      image.replace(any_page() * kPage, kPage, kPage, '\0');
      break;
    case Damage::kCut:
      image.resize(std::uniform_int_distribution<std::size_t>(0, image.size() - 1)(random));
      break;
  }
  return image;
}

TEST_F(DamagedFileTest, RandomDamageNeverCrashesOrHangsAReaderOrAWriter) {
  [[maybe_unused]] FaultsMayLeak faults_may_leak;
  std::mt19937 random(20261224);
  const Damage kinds[] = {Damage::kBitFlips, Damage::kOverwrittenPage, Damage::kCopiedPage,
                          Damage::kZeroedPage, Damage::kCut};
  for (int trial = 0; trial < 300; ++trial) {
    const Damage kind = kinds[trial % 5];
    const std::string name = "DAMAGED" + std::to_string(trial) + ".DAT";
    write_file(name, damaged(image_, kind, random));
    const std::string trial_name = "trial " + std::to_string(trial);
    for (const int mode : {RECMGR_MODE_READ_ONLY, RECMGR_MODE_NORMAL}) {
      RecordFile file(operations_layout());
      if (file.open("C:\\DATA\\" + name, mode) != kOk) continue;
      walk_everything(file, trial_name);
      if (mode == RECMGR_MODE_NORMAL) {
        file.insert(numbered_operation(kRecords + trial));
        if (file.get(RECMGR_OP_GET_FIRST, 1).status == kOk) file.update(numbered_operation(trial));
      }
      file.close();
    }
    for (const char* suffix : {"", "-lock", "-locks"}) {
      std::filesystem::remove(data_folder() / (name + suffix));
    }
  }
}

}  // namespace
}  // namespace cambio::testing::recmgr
