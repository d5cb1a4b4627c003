// What runs on the record file during a power-cut run, each in a child process of its own: the
// writers, and after the cut the check of what they were told was written.
//
// Every writer inserts operations records (layouts.hpp) of a branch of its own, the n-th with a
// key 0 told apart by n, into one file, and appends to a log of its own the numbers of the
// records it was told were written (with a plain write: the logs lie on the host's disk, which
// keeps its power). A status other than 0 and 84 ends a writer, after a line "# status S" in its
// log.
#ifndef CAMBIO_TESTS_RECMGR_POWER_CUT_RECORD_WRITERS_HPP_
#define CAMBIO_TESTS_RECMGR_POWER_CUT_RECORD_WRITERS_HPP_

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/recmgr/recmgr_client.hpp"

namespace cambio::testing::power_cut {

inline constexpr const char* kRecordFile = "C:\\DATA\\OPERATIONS.DAT";

enum class WriterKind {
  kSynced,       // open mode 0: one Insert, synced, at a time
  kTransaction,  // open mode 0: Begin Transaction, a few Inserts, End Transaction
  kAccelerated,  // open mode -1: Inserts in bursts, without sync
};

struct Writer {
  WriterKind kind;
  std::string branch;  // four characters: the first segment of key 0, the writer's own
  std::filesystem::path log;
  std::uint64_t seed;  // bursts and batch sizes
};

// The n-th record of a branch.
recmgr::Bytes writer_record(const std::string& branch, std::int64_t n);

// Creates the record file (Create, op 14) below `root`: its status.
int create_record_file(const std::filesystem::path& root);

// Writes until killed or refused; the exit code of the writer's process.
int run_writer(const std::filesystem::path& root, const Writer& writer);

// The numbers a writer logged, and its notes ("# ..." lines).
struct WriterLog {
  std::vector<std::int64_t> written;
  std::vector<std::string> notes;
};
WriterLog read_writer_log(const std::filesystem::path& log);

// After the cut: opens the file (normal mode) and looks up every record each writer logged with
// Get Equal on key 0. `result` gets "name=value" lines: open (the status), then per writer
// "<branch>.logged", "<branch>.found", "<branch>.missing" (the first few not found) and
// "<branch>.get_status" (the first Get that answered neither 0 nor 4, else 0).
int check_record_file(const std::filesystem::path& root, const std::vector<Writer>& writers,
                      const std::filesystem::path& result);

}  // namespace cambio::testing::power_cut

#endif  // CAMBIO_TESTS_RECMGR_POWER_CUT_RECORD_WRITERS_HPP_
