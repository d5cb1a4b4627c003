// The record manager's files through power cuts (docs/power-cut.md), in brief: a few cuts of
// each case, on an ext4 file system over a disk that loses what was not flushed. Every write a
// synced writer was told was done is there after the cut and the file opens and verifies,
// whatever an accelerated writer did beside it.
//
// First the disk itself: what was flushed before a cut is on the image, what was only written
// is kept as the cut says, through each layer the runs stack on it. A disk that kept more than
// it should would hide a fault; one that lost flushed data would show faults that are not there.
//
// Skipped where the machine cannot mount: without root, /dev/fuse, loop devices or e2fsprogs.
// CAMBIO_POWER_CUT_CUTS and CAMBIO_POWER_CUT_SEED change the number of cuts and their seed.
#include "tests/recmgr/power_cut/power_cut.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "tests/recmgr/power_cut/machine.hpp"

namespace cambio::testing::power_cut {
void PrintTo(const Case& what, std::ostream* out) { *out << what.name; }

namespace {

namespace fs = std::filesystem;

// A work folder of the test's own in the system's temporary folder, removed afterwards.
class PowerCutFixture {
 protected:
  void make_work_folder() { settings_.work = power_cut::make_work_folder(); }
  void remove_work_folder() {
    std::error_code ignored;
    if (!settings_.work.empty()) fs::remove_all(settings_.work, ignored);
  }
  Settings settings_;
};

// Why this machine cannot run power cuts; empty when it can.
std::string missing_here() { return missing_from_machine(CAMBIO_CUT_DISK_BINARY); }

struct DiskCase {
  Level level;
  double keep;
};
void PrintTo(const DiskCase& disk, std::ostream* out) {
  *out << level_name(disk.level) << ", keep " << disk.keep;
}

class CutDiskTest : public ::testing::TestWithParam<DiskCase>, protected PowerCutFixture {
 protected:
  void SetUp() override {
    if (const std::string missing = missing_here(); !missing.empty())
      GTEST_SKIP() << "power cuts cannot run here: " << missing;
    make_work_folder();
  }
  void TearDown() override { remove_work_folder(); }
};

INSTANTIATE_TEST_SUITE_P(
    Layers, CutDiskTest,
    ::testing::Values(DiskCase{Level::kFile, 0.0}, DiskCase{Level::kFile, 1.0},
                      DiskCase{Level::kFile, 0.5}, DiskCase{Level::kBlockDevice, 0.0},
                      DiskCase{Level::kBlockDevice, 1.0}, DiskCase{Level::kBlockDevice, 0.5},
                      DiskCase{Level::kFileSystem, 0.0}, DiskCase{Level::kFileSystem, 1.0}),
    [](const ::testing::TestParamInfo<DiskCase>& disk) {
      std::string name = level_name(disk.param.level);
      name += disk.param.keep == 0.0   ? "_KeepsNone"
              : disk.param.keep == 1.0 ? "_KeepsAll"
                                       : "_KeepsSome";
      for (char& c : name)
        if (c == '-') c = '_';
      return name;
    });

TEST_P(CutDiskTest, FlushedDataSurvivesTheCutAndUnflushedDataIsKeptAsTheCutSays) {
  const DiskCase disk = GetParam();
  const SelfTestOutcome out = self_test(disk.level, disk.keep, settings_);
  EXPECT_TRUE(out.flushed_found) << "data flushed before the cut is not on the image";
  // Every unflushed write reached the disk's daemon: no cache in between (the loop device's, the
  // served file's) held it back, so that the cut can drop it.
  EXPECT_GE(out.unflushed_at_cut, out.unflushed_written);
  EXPECT_TRUE(out.write_after_cut_refused) << "the disk took a write after the power went";
  if (disk.level != Level::kFile)
    std::cout << "loop device " << (out.direct_io ? "with" : "without") << " direct I/O\n";
  if (disk.keep == 0.0) {
    EXPECT_EQ(out.unflushed_found, 0) << "unflushed data survived a cut that keeps none";
  } else if (disk.keep == 1.0) {
    EXPECT_EQ(out.unflushed_found, out.unflushed_written);
  } else {
    EXPECT_GT(out.unflushed_found, 0);
    EXPECT_LT(out.unflushed_found, out.unflushed_written);
    EXPECT_EQ(out.unflushed_found, out.kept) << "the image holds other blocks than the disk kept";
  }
}

class PowerCutTest : public ::testing::TestWithParam<Case>, protected PowerCutFixture {
 protected:
  void SetUp() override {
    if (const std::string missing = missing_here(); !missing.empty())
      GTEST_SKIP() << "power cuts cannot run here: " << missing;
    make_work_folder();
    settings_.cuts = 6;
    settings_.seed = 20240611;
    settings_.min_write_ms = 200;
    settings_.max_write_ms = 800;
    if (const char* cuts = std::getenv("CAMBIO_POWER_CUT_CUTS")) settings_.cuts = std::atoi(cuts);
    if (const char* seed = std::getenv("CAMBIO_POWER_CUT_SEED"))
      settings_.seed = std::strtoull(seed, nullptr, 10);
    settings_.progress = &std::cout;
  }
  void TearDown() override { remove_work_folder(); }
};

INSTANTIATE_TEST_SUITE_P(Writers, PowerCutTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& what) {
                           std::string name = what.param.name;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

TEST_P(PowerCutTest, EveryAcknowledgedSyncedWriteSurvivesAndTheFileOpens) {
  const RunOutcome run = run_cuts(GetParam(), settings_);
  std::cout << run.summary();
  EXPECT_EQ(run.harness_error, "") << "the harness could not go on";
  for (const CutOutcome& cut : run.cuts) EXPECT_FALSE(cut.failed()) << cut.describe();
  EXPECT_EQ(run.synced_lost(), 0) << "acknowledged synced writes lost across the cuts";
}

}  // namespace
}  // namespace cambio::testing::power_cut
