// A file that this process writes through its map while only accelerated handles have it open,
// and maps plainly again for a normal handle or a transaction: whatever the handles wrote, in
// whichever mapping, is in the file, handles walking it go on where they were, and another
// process sees every commit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/recmgr/child_process.hpp"
#include "tests/recmgr/layouts.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/recmgr/recmgr_fixture.hpp"

namespace cambio::testing::recmgr {
namespace {

Bytes nth(int n) { return sample_operation("M" + std::to_string(n * 7919 % 100000), n % 9000); }

using MappingTest = RecmgrTest;

TEST_F(MappingTest, WritesThroughEitherMappingAreAllKeptAndSeen) {
  // Forked before this process calls the record manager: counts what it sees when sent 0, and
  // ends when sent 1.
  Child reader([](Channel& channel) {
    for (auto asked = channel.receive(-1); asked && read_le32(*asked, 0) == 0;
         asked = channel.receive(-1)) {
      RecordFile file(operations_layout());
      if (file.open(kOperationsPath, RECMGR_MODE_READ_ONLY) != kOk) return 3;
      if (!channel.send(le32(static_cast<std::uint32_t>(stat_count(file))))) return 4;
      file.close();
    }
    return 0;
  });
  auto seen_by_other_process = [&reader] {
    EXPECT_TRUE(reader.channel().send(le32(0)));
    auto count = reader.channel().receive();
    return count ? static_cast<long long>(read_le32(*count, 0)) : -1;
  };

  const Layout layout = operations_layout();
  RecordFile maker(layout);
  ASSERT_EQ(maker.create(kOperationsPath), kOk);
  int written = 0;
  auto insert_some = [&](RecordFile& file, int count) {
    for (int i = 0; i < count; ++i) ASSERT_EQ(file.insert(nth(written++)), kOk);
  };

  RecordFile accelerated(layout);
  ASSERT_EQ(accelerated.open(kOperationsPath, RECMGR_MODE_ACCELERATED), kOk);
  insert_some(accelerated, 40);
  EXPECT_EQ(seen_by_other_process(), written);
  const Got first = accelerated.get(RECMGR_OP_GET_FIRST, 0);
  ASSERT_EQ(first.status, kOk);

  // A normal open maps the file plainly; the accelerated handle goes on from its record.
  RecordFile normal(layout);
  ASSERT_EQ(normal.open(kOperationsPath), kOk);
  insert_some(normal, 20);
  const Got next = accelerated.get(RECMGR_OP_GET_NEXT, 0);
  ASSERT_EQ(next.status, kOk);
  EXPECT_GT(next.key, first.key);
  insert_some(accelerated, 20);
  EXPECT_EQ(seen_by_other_process(), written);
  ASSERT_EQ(normal.close(), kOk);
  ASSERT_EQ(accelerated.close(), kOk);

  // Alone again, an accelerated handle writes through the map; a transaction maps it plainly.
  ASSERT_EQ(accelerated.open(kOperationsPath, RECMGR_MODE_ACCELERATED), kOk);
  insert_some(accelerated, 20);
  ASSERT_EQ(accelerated.call(RECMGR_OP_BEGIN_TRANSACTION), kOk);
  insert_some(accelerated, 20);
  ASSERT_EQ(accelerated.call(RECMGR_OP_END_TRANSACTION), kOk);
  insert_some(accelerated, 20);
  EXPECT_EQ(seen_by_other_process(), written);
  ASSERT_EQ(accelerated.close(), kOk);

  RecordFile file(layout);
  ASSERT_EQ(file.open(kOperationsPath, RECMGR_MODE_READ_ONLY), kOk);
  EXPECT_EQ(stat_count(file), written);
  std::vector<Bytes> expected;
  for (int n = 0; n < written; ++n) expected.push_back(nth(n));
  std::sort(expected.begin(), expected.end());
  for (int key = 0; key < 5; ++key) {
    std::vector<Bytes> walked = walk(file, key);
    std::sort(walked.begin(), walked.end());
    EXPECT_EQ(walked, expected) << "key " << key;
  }
  ASSERT_TRUE(reader.channel().send(le32(1)));
  EXPECT_EQ(reader.wait(), 0);
}

}  // namespace
}  // namespace cambio::testing::recmgr
