// `cambio merge`: a transfer file handed to the module's merge, the count shown afterwards, the
// transfer file gone; a file that is not there, a path outside the root, or a disk too small
// for the merge refused clearly.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "tests/apps/tool_run.hpp"
#include "tests/recmgr/layouts.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/recmgr/recmgr_fixture.hpp"
#include "tests/support/private_mount.hpp"
#include "tests/support/temp_root.hpp"

namespace {

namespace fs = std::filesystem;

class MergeCommandTest : public ::testing::Test {
 protected:
  cambio::testing::ToolRun cambio(const std::vector<std::string>& words) {
    std::vector<std::string> all{"--root", root_.path().string(), "--clock", "2026122210000000"};
    all.insert(all.end(), words.begin(), words.end());
    return cambio::testing::run_cambio(all);
  }
  cambio::testing::TempRoot root_;
};

TEST_F(MergeCommandTest, MergesATransferFileOnceAndRefusesWhatIsNoTransferFile) {
  // The demo's operations file, saved and loaded under another name, is a transfer file of
  // three operations.
  ASSERT_EQ(cambio({"demo"}).exit_code, 0);
  const std::string saved = (root_.path() / "OPS.SAVE").string();
  const std::string root = root_.path().string();
  ASSERT_EQ(cambio::testing::run_cambio_files(
                {"--root", root, "save", "C:\\CAMBIO\\DATA\\ZUVOA02.DAT", saved})
                .exit_code,
            0);
  ASSERT_EQ(
      cambio::testing::run_cambio_files({"--root", root, "load", "C:\\TRANSFER\\OPS.TRF", saved})
          .exit_code,
      0);
  fs::remove(saved);

  const auto merged = cambio({"merge", "C:\\TRANSFER\\OPS.TRF"});
  EXPECT_EQ(merged.exit_code, 0) << merged.out << merged.err;
  EXPECT_NE(merged.out.find("merged 3 records; the operations file holds 6 (was 3)"),
            std::string::npos)
      << merged.out;
  const auto gone =
      cambio::testing::run_cambio_files({"--root", root, "stat", "C:\\TRANSFER\\OPS.TRF"});
  EXPECT_NE(gone.err.find("file not found (status 12)"), std::string::npos)
      << "the merged transfer file is removed: " << gone.err;

  const auto again = cambio({"merge", "C:\\TRANSFER\\OPS.TRF"});
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_NE(again.err.find("no record file that can be opened"), std::string::npos);
  const auto outside = cambio({"merge", "C:\\..\\..\\OPS.TRF"});
  EXPECT_EQ(outside.exit_code, 2);
  EXPECT_NE(outside.err.find("no host path below the data root"), std::string::npos);

  // The operations file is never its own transfer file: refused before anything runs.
  const auto itself = cambio({"merge", "c:\\cambio\\data\\zuvoa02.dat"});
  EXPECT_EQ(itself.exit_code, 2);
  EXPECT_NE(itself.err.find("is the operations file itself"), std::string::npos) << itself.err;
  const auto stat = cambio::testing::run_cambio_files(
      {"--root", root_.path().string(), "stat", "C:\\CAMBIO\\DATA\\ZUVOA02.DAT"});
  EXPECT_NE(stat.out.find("records        6\n"), std::string::npos) << stat.out;
}

namespace rm = cambio::testing::recmgr;

constexpr const char* kOperations = "C:\\CAMBIO\\DATA\\ZUVOA02.DAT";
constexpr const char* kTransfer = "C:\\TRANSFER\\OPS.TRF";

// A record file of the operations layout with count records, their movements from first by
// step: the operations file's and the transfer file's fall between each other in every key.
std::string make_operations(const char* path, int count, int first, int step) {
  rm::RecordFile file(rm::operations_layout());
  if (file.create(path) != rm::kOk || file.open(path) != rm::kOk ||
      file.call(RECMGR_OP_BEGIN_TRANSACTION) != rm::kOk) {
    return std::string("cannot make ") + path + "; ";
  }
  for (int n = 0; n < count; ++n) {
    rm::Operation operation;
    operation.movement = (first + n * step) % 10000;
    operation.date = 20260101 + (first + n * step) / 10000;
    operation.customer_name = "CLIENTE " + std::to_string(first + n * step);
    operation.document_number = std::to_string(10000000 + first + n * step);
    if (file.insert(rm::operation_record(operation)) != rm::kOk) {
      return std::string("cannot fill ") + path + "; ";
    }
  }
  if (file.call(RECMGR_OP_END_TRANSACTION) != rm::kOk) return std::string("cannot end ") + path;
  file.close();
  return {};
}

long long count_of(const char* path) {
  rm::RecordFile file(rm::operations_layout());
  if (file.open(path, RECMGR_MODE_READ_ONLY) != rm::kOk) return -1;
  const long long count = rm::stat_count(file);
  file.close();
  return count;
}

// Fills the disk that holds folder but for about room bytes.
void fill_disk(const fs::path& folder, std::uintmax_t room) {
  const fs::path filler = folder / "FILLER";
  {
    std::ofstream out(filler, std::ios::binary);
    const std::string block(4096, 'x');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
  }
  fs::resize_file(filler, fs::file_size(filler) > room ? fs::file_size(filler) - room : 0);
}

// A disk too small for the merge, in both LMDB layouts: cambio merge says how much room the
// disk has and what the merge needs, and the operations file and the transfer file are as they
// were. Far too small (room for less than the transfer's records take), it is said before
// anything is written; short of the pages the merge copies from a larger operations file, when
// the record manager runs out of room.
TEST(MergeOnASmallDiskTest, IsRefusedWithTheDisksRoomAndLeavesBothFilesAsTheyWere) {
  struct Case {
    const char* name;
    int operations;
    int transfer;
    std::uintmax_t room;
    const char* words;
  };
  const Case cases[] = {
      {"far too small", 2, 3000, 256 << 10, "MB free; the merge needs about 1.8 MB"},
      {"short of the copied pages", 4000, 2000, 1536 << 10,
       "MB free; the merge needs more than that"},
  };
  cambio::testing::TempRoot place;
  for (const char* layout : {"files", "one-store"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(layout) + ", " + c.name);
      const fs::path disk = place.path() / (std::string(layout) + std::to_string(c.transfer));
      const fs::path said = disk.string() + ".said";
      fs::create_directories(disk);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        if (!cambio::testing::mount_private_tmpfs(disk.string(), "16m")) {
          ::_exit(cambio::testing::kNoPrivateMount);
        }
        const fs::path root = disk / "ROOT";
        fs::create_directories(root);
        std::ofstream(root / "recmgr.toml") << "[storage]\nlayout = \"" << layout << "\"\n";
        rt_set_root(root.c_str());
        std::string problems = make_operations(kOperations, c.operations, 0, 2) +
                               make_operations(kTransfer, c.transfer, 1, 2);
        rm::RecordFile().call(RECMGR_OP_RESET);
        fill_disk(disk, c.room);
        // The system's clock: a fixed one would want the root marked and room for its log.
        const cambio::testing::ToolRun run =
            cambio::testing::run_cambio({"--root", root.string(), "merge", kTransfer});
        if (run.exit_code != 1) problems += "exit " + std::to_string(run.exit_code) + "; ";
        if (run.err.find("the disk holding " + root.string() + " has ") == std::string::npos ||
            run.err.find(c.words) == std::string::npos) {
          problems += "no word of the disk's room: " + run.err + "; ";
        }
        const std::string kept = "not merged: the operations file is as it was (" +
                                 std::to_string(c.operations) + " records) and " + kTransfer +
                                 " stays";
        if (run.out.find(kept) == std::string::npos) problems += "out: " + run.out + "; ";
        if (count_of(kOperations) != c.operations || count_of(kTransfer) != c.transfer) {
          problems += "the files changed: " + std::to_string(count_of(kOperations)) + " and " +
                      std::to_string(count_of(kTransfer)) + " records; ";
        }
        std::ofstream(said) << problems;
        ::_exit(0);
      }
      int status = 0;
      ::waitpid(child, &status, 0);
      if (WIFEXITED(status) && WEXITSTATUS(status) == cambio::testing::kNoPrivateMount) {
        GTEST_SKIP() << "no disk of its own for this test";
      }
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      std::ifstream in(said);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "");
    }
  }
}

}  // namespace
