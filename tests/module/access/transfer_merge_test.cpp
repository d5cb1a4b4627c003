// ZUVOR11 against the real record manager in a temporary root: what a merge adds to the
// operations file, when the transfer file goes, and that a failed merge loses nothing.
#include "module/access/transfer_merge.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "module/access/file_creator.hpp"
#include "module/frame/usage_trace.hpp"
#include "records/common_area.hpp"
#include "records/exchange_amounts.hpp"
#include "runtime/fields/copy.hpp"
#include "runtime/host_path.hpp"
#include "tests/support/common_area_buffer.hpp"
#include "tests/support/host_double.hpp"
#include "tests/support/host_file_presence.hpp"
#include "tests/support/temp_root.hpp"

namespace {

namespace ca = cambio::records::common_area;
namespace ea = cambio::records::exchange_amounts;
namespace trace = cambio::fx::usage_trace;
using cambio::testing::Arguments;

// Found on disk at C/TRANSFER/OPS.TRF below the temporary root, which is where transfer_exists()
// looks.
constexpr const char* kTransferPath = "C:\\TRANSFER\\OPS.TRF";
constexpr const char* kOperationsPath = "C:\\DATA\\ZUVOA02.DAT";

std::string padded(std::string_view text, std::size_t width) {
  std::string out(text);
  out.resize(width, ' ');
  return out;
}

// The first argument is key 0 as one text of 21 characters: "000120261222840020002" is branch
// 0001, date 20261222, currency 840, type 02 and number 0002. The customer is copied without a
// limit and must fit its field.
std::string operation(const char* key21, const char* customer) {
  std::string r = padded(key21, ea::kLength);
  std::memcpy(r.data() + ea::customer_name.offset, customer, std::strlen(customer));
  return r;
}

// A record file of the operations layout, straight on the record manager.
class File {
 public:
  explicit File(const char* path) : path_(padded(path, 44)) {}
  // Runs whether or not the file was opened, and ignores the status.
  ~File() { call(RECMGR_OP_CLOSE, nullptr); }
  int create() {
    // The specification comes from the same function that the tests use as the expected layout,
    // with the length and page size that KEPLA02's fake returns. The result must hold a value, as
    // it is dereferenced unchecked.
    std::string spec = *cambio::fx::file_specification("ZUVOA02 ", 149, 4096);
    // Create works on a block of its own, so block_ stays unused until open().
    std::array<char, RECMGR_POSITION_BLOCK_SIZE> scratch{};
    std::int16_t op = RECMGR_OP_CREATE, status = -1, key = 0, arg = 0;
    auto length = static_cast<std::int16_t>(spec.size());
    std::string path = path_;
    RECMGR(&op, &status, scratch.data(), spec.data(), &length, path.data(), &key, &arg, &arg);
    return status;
  }
  // The path goes in as the key and the mode as the key number; data is a scratch buffer.
  int open(std::int16_t mode = RECMGR_MODE_NORMAL) {
    return call(RECMGR_OP_OPEN, path_.data(), nullptr, static_cast<std::int16_t>(ea::kLength),
                mode);
  }
  // The record is taken by value because the record manager gets writable pointers to it. Its
  // start doubles as the key buffer.
  int insert(std::string record) { return call(RECMGR_OP_INSERT, record.data(), record.data()); }
  // Begin, End or Abort Transaction.
  int transaction(std::int16_t op) { return call(op, nullptr); }
  // The file's specification as Stat shows it: record length, key count, segments.
  std::string stat() {
    std::string image(1024, '\0');
    call(RECMGR_OP_STAT, image.data(), image.data(), static_cast<std::int16_t>(image.size()));
    return image;
  }
  // Reads in the order of key 0, starting with Get First and going on with Get Next. The first
  // status other than 0 ends the walk, so the list alone does not tell the end of the file from an
  // error.
  std::vector<std::string> records() {
    std::vector<std::string> all;
    std::string r(ea::kLength, ' ');
    for (std::int16_t op = RECMGR_OP_GET_FIRST; call(op, r.data(), r.data()) == 0;
         op = RECMGR_OP_GET_NEXT) {
      all.push_back(r);
    }
    return all;
  }

 private:
  // Data and key fall back to one scratch buffer of a record's length. The length is a local copy,
  // so the size the record manager returns is dropped.
  int call(std::int16_t op, char* key, char* data = nullptr,
           std::int16_t length = static_cast<std::int16_t>(ea::kLength),
           std::int16_t key_number = 0) {
    std::int16_t status = -1, arg = 0;
    std::string scratch(ea::kLength, ' ');
    RECMGR(&op, &status, block_.data(), data ? data : scratch.data(), &length,
           key ? key : scratch.data(), &key_number, &arg, &arg);
    return status;
  }
  std::string path_;
  std::array<char, RECMGR_POSITION_BLOCK_SIZE> block_{};
};

// Sets up the common area that ZUVOR11 takes its orders from, and host routines that answer from
// the temporary root. Tests prepare the two files through File, run merge(), and read the result
// back through a fresh handle, so they see what is in the files and not what the module believes.
class TransferMergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt_set_clock("2026122210300000");
    const cambio::fields::Record area = common_.record();
    // Mode T together with a path is what makes a merge run; the test for nothing to merge changes
    // one or the other.
    cambio::fields::write(area, ca::transfer_mode, "T");
    cambio::fields::write(area, ca::transfer_file_path, kTransferPath);
    cambio::fields::write(area, ca::record_manager_arg_8, 0);
    cambio::fields::write(area, ca::record_manager_arg_9, 0);
    cambio::fields::write(area, ca::create_delegate_flag, "N");
    cambio::fields::write(area, ca::fatal_report_flag, "N");
    cambio::fields::write(area, ca::run_mode, "1");
    host_.fake("Keplr974", {0, trace::kLength});
    host_.fake("Tobra04", {0, 5, trace::kLength, trace::kExtensionLength, 7, 4, 3});
    host_.fake("KEPLR31", {0, 8, 2, 2});
    host_.fake("RT_TOUPPER", {8, 2}, [](const Arguments& a) { return RT_TOUPPER(a[0], a[1]); });
    host_.fake("Keplr995", {0, 8, 44, 44});
    host_.fake("KEPLR01", {0, 8, 44, 2, 2, 2});
    host_.fake("KEPLA02", {0, 5, 174, 7, 4, 3}, [](const Arguments& a) {
      // The answer is the operations file whichever routine asks: 8 + 44 + 44 + 70 + 8 = 174
      // bytes, the last eight being length 0149 and page size 4096.
      a.set(2, "ZUVOA02 " + padded(kOperationsPath, 44) + padded("", 44) + std::string(70, ' ') +
                   "01494096");
      a.set(3, "0000000");
      return 0;
    });
    host_.fake("EXIST", {44, 2}, [](const Arguments& a) {
      a.set(1, cambio::testing::exist_answer(a.bytes(0)));
      return 0;
    });
    host_.fake("REMOVE", {44, 2}, [](const Arguments& a) {
      a.set(1, cambio::testing::remove_answer(a.bytes(0)));
      return 0;
    });
    forward_record_manager();
  }
  void TearDown() override { rt_clear_clock(); }

  // The record manager itself, watched; fail_insert > 0 refuses that Insert with status 18.
  void forward_record_manager(int fail_insert = 0) {
    // Counting restarts with each installation, so the number given means the Insert counted from
    // here.
    inserts_ = 0;
    host_.fake("RECMGR", {2, 0, 0, 0, 0, 0, 0, 0, 0}, [this, fail_insert](const Arguments& a) {
      std::int16_t op = 0;
      std::memcpy(&op, a[0], 2);
      // The count starts at 1, so with fail_insert at 0 no Insert is refused. Inserts made through
      // File go directly to the record manager and are not counted.
      if (op == RECMGR_OP_INSERT && ++inserts_ == fail_insert) {
        const std::int16_t full = RECMGR_STATUS_DISK_FULL;
        // The refusal is given both in the status argument and as the return value, and the Insert
        // does not reach the file.
        std::memcpy(a[1], &full, 2);
        return static_cast<int>(full);
      }
      return RECMGR(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
    });
  }

  // All records go in under one transaction. The assertions return from this helper alone, so
  // after a failure the calling test still runs on.
  void transfer_file(const std::vector<std::string>& records) {
    File file(kTransferPath);
    ASSERT_EQ(file.create(), 0);
    ASSERT_EQ(file.open(), 0);
    ASSERT_EQ(file.transaction(RECMGR_OP_BEGIN_TRANSACTION), 0);
    for (const std::string& r : records) ASSERT_EQ(file.insert(r), 0);
    ASSERT_EQ(file.transaction(RECMGR_OP_END_TRANSACTION), 0);
  }
  bool transfer_exists() const {
    return std::filesystem::exists(root_.path() / "C" / "TRANSFER" / "OPS.TRF");
  }
  void merge() {
    char unused[1] = {' '};
    ZUVOR11(common_.data(), unused);
    // The cancel ends the module's state after each merge, so the next one in the same test starts
    // from the beginning.
    rt_cancel("ZUVOR11");
  }
  std::vector<std::string> operations() {
    File file(kOperationsPath);
    // A file that cannot be opened counts as empty, which lets a test expect no records where the
    // operations file was never made.
    if (file.open() != 0) return {};
    return file.records();
  }

  cambio::testing::TempRoot root_;
  cambio::testing::CommonAreaBuffer common_;
  cambio::testing::HostDouble host_;
  // Inserts the module has attempted since the last reset, the refused one included.
  int inserts_ = 0;
};

// Deliberately out of key order: sorted by key, the second record comes first, because its date is
// a day earlier, and currency 840 precedes 978 among the others.
const std::vector<std::string> kTransfer = {
    operation("000120261222840020002", "LUIS GOMEZ"),
    operation("000120261221840010001", "ANA PEREZ"),
    operation("000120261222978010003", "EVA DIAZ"),
};

TEST_F(TransferMergeTest, RecordsAreAddedInKeyOrderToANewOperationsFileAndTheTransferGoes) {
  transfer_file(kTransfer);
  merge();
  EXPECT_EQ(operations(), (std::vector<std::string>{kTransfer[1], kTransfer[0], kTransfer[2]}));
  EXPECT_FALSE(transfer_exists());
  EXPECT_EQ(host_.call_count("KEPLR31"), 0u);
  File made(kOperationsPath);
  ASSERT_EQ(made.open(), 0);
  const std::string spec = made.stat();
  const std::string wanted = *cambio::fx::file_specification("ZUVOA02 ", 149, 4096);
  EXPECT_EQ(spec.substr(4, 2), wanted.substr(4, 2)) << "five keys";
  // The first six bytes of each segment are compared: position, length and flags. The remaining
  // ten are left out.
  for (std::size_t segment = 0; segment < 13; ++segment) {
    EXPECT_EQ(spec.substr(16 + 16 * segment, 6), wanted.substr(16 + 16 * segment, 6))
        << "segment " << segment;
  }
  EXPECT_EQ(host_.calls("REMOVE").at(0).arguments[0], padded(kTransferPath, 44));
}

TEST_F(TransferMergeTest, RecordsWhoseKeysExistAreAddedAgain) {
  transfer_file(kTransfer);
  merge();
  transfer_file(kTransfer);
  merge();
  // Key 0 allows duplicates, so a second merge of the same records doubles them. Nothing but the
  // removal of the transfer file keeps a merge from being repeated.
  EXPECT_EQ(operations().size(), 6u);
}

TEST_F(TransferMergeTest, NothingToMergeMakesNoChange) {
  const struct {
    const char* mode;
    const char* path;
    bool traced;
  } kCases[] = {{"T", "", false}, {"X", kTransferPath, false}, {"T", kTransferPath, true}};
  // The first case has no path and the second another mode; both end before the usage trace. The
  // third has valid fields but no file on disk, so it is traced and then stops.
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.mode) + c.path);
    host_.clear_events();
    cambio::fields::write(common_.record(), ca::transfer_mode, c.mode);
    cambio::fields::write(common_.record(), ca::transfer_file_path, c.path);
    merge();  // no transfer file on disk
    EXPECT_EQ(host_.call_count("Tobra04"), c.traced ? 1u : 0u);
    EXPECT_EQ(host_.call_count("REMOVE"), 0u);
    EXPECT_EQ(host_.call_count("KEPLR31"), 0u);
    // The open in operations() fails or finds no records, so no case has added anything.
    EXPECT_TRUE(operations().empty());
  }
}

TEST_F(TransferMergeTest, FailedMergeLeavesBothFilesAsTheyWereAndARetryMergesOnce) {
  transfer_file(kTransfer);
  {
    File file(kOperationsPath);
    ASSERT_EQ(file.create(), 0);
    ASSERT_EQ(file.open(), 0);
    // A record from before the merge shows whether undoing the merge also touches older data.
    ASSERT_EQ(file.insert(operation("000120261201840010009", "ANTES")), 0);
  }
  // Two Inserts succeed and the third is refused, so there are records to take back: the count
  // below must return to 1, not stay at 3.
  forward_record_manager(3);
  merge();
  EXPECT_EQ(host_.call_count("KEPLR31"), 1u) << "the refused insert is reported";
  EXPECT_EQ(operations().size(), 1u) << "none of the transfer's records stayed";
  EXPECT_TRUE(transfer_exists()) << "nothing of the transfer is lost";
  EXPECT_EQ(host_.call_count("REMOVE"), 0u);

  forward_record_manager();
  merge();
  // One older record and three from the transfer. Had the failed attempt left its two records
  // behind, there would be six.
  EXPECT_EQ(operations().size(), 4u) << "every record exactly once";
  EXPECT_FALSE(transfer_exists());
}

// The merge's transaction cannot grow the operations file's map while it runs. Here the file
// began with a small map: another handle of the process has it open accelerated, which maps it
// at about twice what it holds. The merge adds every record all the same.
TEST_F(TransferMergeTest, AMergeLargerThanTheMapTheOperationsFileBeganWithAddsEveryRecord) {
  constexpr int kRecords = 3000;  // about 1.5 MB in the operations file, its map 300 KB
  std::vector<std::string> records;
  for (int n = 0; n < kRecords; ++n) {
    char key[22];
    // The key has 8 + 2 + 2 + 5 + 4 = 21 characters, and with the end byte fills the array. The
    // month runs from 1 to 12, since 2999 / 250 is 11, and the day from 1 to 28; the number n at
    // the end keeps the keys distinct.
    std::snprintf(key, sizeof key, "00012026%02d%02d84001%04d", n / 250 + 1, n % 28 + 1, n);
    records.push_back(operation(key, "CLIENTE DE PRUEBA"));
  }
  transfer_file(records);
  File held(kOperationsPath);
  ASSERT_EQ(held.create(), 0);
  // This handle must stay open across the merge, as its accelerated mode is what gives the file
  // the small map.
  ASSERT_EQ(held.open(RECMGR_MODE_ACCELERATED), 0);
  ASSERT_EQ(held.insert(operation("000120261201840010009", "ANTES")), 0);

  merge();
  EXPECT_EQ(host_.call_count("KEPLR31"), 0u) << "no failure reported";
  EXPECT_EQ(operations().size(), kRecords + 1u);
  EXPECT_FALSE(transfer_exists());
}

}  // namespace

namespace {

// The operations file named as its own transfer file, by its own path or another spelling of
// it, or through a link: nothing is merged, nothing removed, and the refusal is reported.
TEST_F(TransferMergeTest, TheOperationsFileIsNeverMergedIntoItself) {
  transfer_file(kTransfer);
  // An ordinary merge first, to create the operations file with three records that a merge into
  // itself would double.
  merge();
  ASSERT_EQ(operations().size(), 3u);
  const std::filesystem::path ops = root_.path() / "C" / "DATA" / "ZUVOA02.DAT";
  std::filesystem::create_symlink(ops, root_.path() / "C" / "TRANSFER" / "LINK.TRF");
  // The second path differs only in case and the third reaches the file through the link, so
  // comparing the texts of the paths would not catch them.
  for (const char* path : {kOperationsPath, "c:\\data\\zuvoa02.dat", "C:\\TRANSFER\\LINK.TRF"}) {
    SCOPED_TRACE(path);
    host_.clear_events();
    cambio::fields::write(common_.record(), ca::transfer_file_path, path);
    // Reset by hand, since the forwarding is not installed again here and the count still includes
    // the first merge.
    inserts_ = 0;
    merge();
    EXPECT_EQ(inserts_, 0) << "refused before anything runs";
    EXPECT_EQ(operations().size(), 3u) << "no record added";
    EXPECT_EQ(host_.call_count("REMOVE"), 0u);
    EXPECT_EQ(host_.call_count("KEPLR31"), 1u) << "the refusal is reported";
  }
}

}  // namespace
