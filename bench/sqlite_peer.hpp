// SQLite as the record manager's peer, in WAL mode with synchronous=FULL, in the same folder as
// the record manager's files; every key an indexed column (unique where the file's key is):
//   - SqlitePeer, of a synced Insert: the operations records, one insert a transaction;
//   - SqlitePostingPeer, of a posting's writes (bench/posting_files.hpp): one table a file, and
//     one transaction doing the record writes of one posting, the same records with the same
//     keys.
// Present when the build found SQLite.
#ifndef CAMBIO_BENCH_SQLITE_PEER_HPP_
#define CAMBIO_BENCH_SQLITE_PEER_HPP_

#include <cstdint>
#include <filesystem>
#include <string>

namespace cambio::bench {

class SqlitePeer {
 public:
  ~SqlitePeer();
  // A new database in folder with the records 0 .. count - 1 (inserted in one transaction);
  // empty, or what failed.
  std::string open(const std::filesystem::path& folder,
                   const unsigned char* (*record)(std::uint64_t), std::uint64_t count);
  // One insert in its own transaction; false when it failed.
  bool insert(const unsigned char* record);
  std::string error() const;

 private:
  struct State;
  State* state_ = nullptr;
};

class SqlitePostingPeer {
 public:
  ~SqlitePostingPeer();
  // A new database in folder with a table for each file of a posting and the records that
  // exist before the first posting; empty, or what failed.
  std::string open(const std::filesystem::path& folder);
  // The writes of one posting in one transaction, committed; serial is the last serial used,
  // and goes on from there. False when a step failed.
  bool post(std::uint64_t* serial);
  std::string error() const;

 private:
  struct State;
  State* state_ = nullptr;
};

}  // namespace cambio::bench

#endif  // CAMBIO_BENCH_SQLITE_PEER_HPP_
