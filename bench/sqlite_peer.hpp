// SQLite as the peer of a synced Insert: the operations records in a table with the five keys
// as indexed columns, in WAL mode with synchronous=FULL, one insert a transaction, in the same
// folder as the record manager's file. Present when the build found SQLite.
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

}  // namespace cambio::bench

#endif  // CAMBIO_BENCH_SQLITE_PEER_HPP_
