// Record files on a server whose connection is lost: every handle opened through it answers
// 3006 and changes nothing more, the process's transaction is undone, and the next Open
// connects afresh. Runs where the tests' files are on the PostgreSQL test server.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/recmgr/layouts.hpp"
#include "tests/recmgr/recmgr_client.hpp"
#include "tests/recmgr/recmgr_fixture.hpp"

namespace cambio::testing::recmgr {
namespace {

Bytes record(const std::string& key) { return one_key_record(key, "payload of " + key); }

// Ends this process's sessions on the server, as a failover or an administrator would.
void cut_this_process_off() {
  PGconn* admin = PQconnectdb("");
  ASSERT_EQ(PQstatus(admin), CONNECTION_OK) << PQerrorMessage(admin);
  const std::string name = "cambio-recmgr " + std::to_string(::getpid());
  const char* values[] = {name.c_str()};
  PGresult* result = PQexecParams(
      admin,
      "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE application_name = $1",
      1, nullptr, values, nullptr, nullptr, 0);
  ASSERT_EQ(PQresultStatus(result), PGRES_TUPLES_OK) << PQerrorMessage(admin);
  EXPECT_NE(std::string(PQgetvalue(result, 0, 0)), "0") << "a session to end";
  PQclear(result);
  PQfinish(admin);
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

// A server that cannot be reached: Open and Create answer 2, never 3006 (which an access
// module would answer with another Open at once, for ever), and nothing is made below the root.
TEST_F(RecmgrTest, AServerThatCannotBeReachedAnswers2AtOpenAndCreate) {
  {
    std::ofstream settings(root_.path() / "recmgr.toml");
    settings << "[storage]\nbackend = \"postgresql\"\nschema = \"unreachable\"\n"
                "connection = \"host=/nonexistent/cambio-no-server port=1\"\n";
  }
  RecordFile file(one_key_layout());
  EXPECT_EQ(file.create(kOneKeyPath), RECMGR_STATUS_IO_ERROR);
  EXPECT_EQ(file.open(kOneKeyPath), RECMGR_STATUS_IO_ERROR);
  EXPECT_TRUE(everything().empty());
}

}  // namespace
}  // namespace cambio::testing::recmgr
