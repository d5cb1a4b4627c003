// Record files on a server whose connection is lost: every handle opened through it answers
// 3006 and changes nothing more, the process's transaction is undone, the next Open connects
// afresh, and a file asked about is never called missing for a lost session. Runs where the tests'
// files are on the PostgreSQL test server.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/recmgr/layouts.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/recmgr/recmgr_fixture.hpp"
#include "tests/support/postgresql_test_server.hpp"

namespace cambio::testing::recmgr {
namespace {

Bytes record(const std::string& key) { return one_key_record(key, "payload of " + key); }

// Ends this process's sessions on the server, as a failover or an administrator would.
void cut_this_process_off() {
  std::string problem;
  EXPECT_GT(end_sessions_of_this_process(&problem), 0) << "a session to end " << problem;
}

class ServerConnectionTest : public RecmgrTest {
 protected:
  void SetUp() override {
    if (!on_server()) GTEST_SKIP() << "the files of this run are not on a server";
    RecordFile maker(one_key_layout());
    ASSERT_EQ(maker.create(kOneKeyPath), kOk);
    ASSERT_EQ(maker.open(kOneKeyPath), kOk);
    ASSERT_EQ(maker.insert(record("A")), kOk);
    ASSERT_EQ(maker.close(), kOk);
  }

  std::vector<Bytes> contents() {
    RecordFile reader(one_key_layout());
    if (reader.open(kOneKeyPath, RECMGR_MODE_READ_ONLY) != kOk) return {};
    std::vector<Bytes> records = walk(reader, 0);
    reader.close();
    return records;
  }
};

TEST_F(ServerConnectionTest, ALostConnectionAnswers3006UntilTheFileIsOpenedAgain) {
  RecordFile file(one_key_layout());
  ASSERT_EQ(file.open(kOneKeyPath), kOk);
  ASSERT_EQ(file.get(RECMGR_OP_GET_FIRST, 0).status, kOk);
  cut_this_process_off();

  EXPECT_EQ(file.get(RECMGR_OP_GET_FIRST, 0).status, RECMGR_STATUS_REOPEN);
  EXPECT_EQ(file.insert(record("B")), RECMGR_STATUS_REOPEN) << "the handle stays lost";
  EXPECT_EQ(file.call(RECMGR_OP_UNLOCK), RECMGR_STATUS_REOPEN);
  EXPECT_EQ(file.close(), kOk);

  ASSERT_EQ(file.open(kOneKeyPath), kOk) << "the next Open connects afresh";
  EXPECT_EQ(file.insert(record("C")), kOk);
  EXPECT_EQ(file.close(), kOk);
  EXPECT_EQ(contents(), (std::vector<Bytes>{record("A"), record("C")}));
}

TEST_F(ServerConnectionTest, ATransactionCutOffIsUndoneAndEndAnswers36) {
  RecordFile file(one_key_layout());
  ASSERT_EQ(file.open(kOneKeyPath), kOk);
  ASSERT_EQ(file.call(RECMGR_OP_BEGIN_TRANSACTION), kOk);
  ASSERT_EQ(file.insert(record("IN-TRANSACTION")), kOk);
  cut_this_process_off();
  EXPECT_EQ(file.insert(record("AFTER")), RECMGR_STATUS_REOPEN);
  EXPECT_EQ(file.call(RECMGR_OP_END_TRANSACTION), RECMGR_STATUS_TRANSACTION_ERROR)
      << "a transaction whose connection was lost never ends as done";
  EXPECT_EQ(file.close(), kOk);
  EXPECT_EQ(contents(), (std::vector<Bytes>{record("A")}));
}

// The server ends the session between two questions about a file: the file is still there, and
// a missing one still missing. A lost session is never taken for a missing file, which a caller
// would make anew, empty.
TEST_F(ServerConnectionTest, ALostSessionNeverReadsAsAMissingFile) {
  RecordFile file(one_key_layout());
  ASSERT_EQ(file.open(kOneKeyPath), kOk);
  ASSERT_EQ(file.insert(record("B")), kOk);
  ASSERT_EQ(file.insert(record("C")), kOk);
  ASSERT_EQ(file.close(), kOk);
  const Bytes there = path44(kOneKeyPath);
  const Bytes missing = path44("C:\\DATA\\MISSING.DAT");
  ASSERT_EQ(recmgr_server_file_exists(there.c_str()), 1);
  for (const Bytes* path : {&there, &missing}) {
    cut_this_process_off();
    EXPECT_EQ(recmgr_server_file_exists(path->c_str()), path == &there ? 1 : 0) << *path;
  }
  EXPECT_EQ(contents(), (std::vector<Bytes>{record("A"), record("B"), record("C")}));
}

// A server that cannot be reached: Open and Create answer 2, never 3006 (which an access
// module would answer with another Open at once, for ever), whether a file is there cannot be
// told (-1, not "missing"), and nothing is made below the root.
TEST_F(RecmgrTest, AServerThatCannotBeReachedAnswers2AtOpenAndCreate) {
  {
    std::ofstream settings(root_.path() / "recmgr.toml");
    settings << "[storage]\nbackend = \"postgresql\"\nschema = \"unreachable\"\n"
                "connection = \"host=/nonexistent/cambio-no-server port=1\"\n";
  }
  RecordFile file(one_key_layout());
  EXPECT_EQ(file.create(kOneKeyPath), RECMGR_STATUS_IO_ERROR);
  EXPECT_EQ(file.open(kOneKeyPath), RECMGR_STATUS_IO_ERROR);
  EXPECT_EQ(recmgr_server_file_exists(path44(kOneKeyPath).c_str()), -1)
      << "a file the server cannot be asked about is not missing";
  EXPECT_TRUE(everything().empty());
}

}  // namespace
}  // namespace cambio::testing::recmgr
