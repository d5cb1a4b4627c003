#include "apps/cambio/teller/merge_command.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

#include "apps/cambio/counter/session.hpp"
#include "apps/cambio/interruption.hpp"
#include "apps/cambio/teller/merge_room.hpp"
#include "apps/cambio/teller/progress_ticker.hpp"
#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "records/common_area.hpp"
#include "runtime/host_path.hpp"
#include "runtime/terminal_text.hpp"

namespace cambio::app {
namespace {

namespace ca = records::common_area;

using RecordManager = int (*)(void*, void*, void*, void*, void*, void*, void*, void*, void*);

RecordManager g_record_manager = nullptr;
std::uint64_t g_inserted = 0;
bool g_disk_full = false;    // a call of the merge answered 18
bool g_end_refused = false;  // End Transaction did not answer 0

// Stands in for RECMGR while the merge runs: every call goes on to the record manager; the
// Inserts are counted and shown, and a full disk is noted.
int counting_record_manager(void* op, void* status, void* block, void* data, void* length,
                            void* key, void* key_number, void* arg_8, void* arg_9) {
  const int result =
      g_record_manager(op, status, block, data, length, key, key_number, arg_8, arg_9);
  std::int16_t code = 0;
  std::memcpy(&code, op, 2);
  if (result == RECMGR_STATUS_DISK_FULL) g_disk_full = true;
  if (code == RECMGR_OP_END_TRANSACTION && result != RECMGR_STATUS_OK) g_end_refused = true;
  if (code == RECMGR_OP_INSERT && result == RECMGR_STATUS_OK && ++g_inserted % 10000 == 0) {
    std::fprintf(stderr, "\rmerging: %llu records", static_cast<unsigned long long>(g_inserted));
  }
  return result;
}

// What Stat tells of a record file, or nullopt when it cannot be opened.
std::optional<RecordFileFacts> facts_of(const std::string& host_path) {
  std::array<char, RECMGR_POSITION_BLOCK_SIZE> block{};
  std::string path = host_path;
  path.resize(44, ' ');
  std::string data(4096, '\0');
  std::int16_t op = RECMGR_OP_OPEN, status = -1, length = 0, key = RECMGR_MODE_READ_ONLY, arg = 0;
  RECMGR(&op, &status, block.data(), data.data(), &length, path.data(), &key, &arg, &arg);
  if (status != 0) return std::nullopt;
  op = RECMGR_OP_STAT;
  length = static_cast<std::int16_t>(data.size());
  key = 0;
  RECMGR(&op, &status, block.data(), data.data(), &length, path.data(), &key, &arg, &arg);
  std::optional<RecordFileFacts> facts;
  if (status == 0) {
    facts = facts_of_specification(data.substr(0, static_cast<std::size_t>(length)));
  }
  op = RECMGR_OP_CLOSE;
  RECMGR(&op, &status, block.data(), data.data(), &length, path.data(), &key, &arg, &arg);
  return facts;
}

// The number of records of a record file, or -1.
long long records_of(const std::string& host_path) {
  const auto facts = facts_of(host_path);
  return facts ? static_cast<long long>(facts->records) : -1;
}

// The disk the operations file's records are written to: that of the file itself when it is a
// file of its own, else that of the root's one store. nullopt on a server.
std::optional<DiskRoom> operations_disk(const std::string& operations_place) {
  if (!records_on_the_roots_disk()) return std::nullopt;
  std::error_code error;
  if (recmgr_files_on_server() == 1 && !std::filesystem::is_regular_file(operations_place, error)) {
    return disk_room_of((std::filesystem::path(rt::data_root()) / "recmgr.mdb").string());
  }
  return disk_room_of(operations_place);
}

}  // namespace

int merge_transfer_file(const std::string& host_path) {
  take_interruptions();  // the merge is one transaction: it is finished
  if (host_path.size() > 44 || !rt::map_host_path(host_path).ok()) {
    fmt::print(stderr,
               "cambio merge: {} is no host path below the data root (44 characters at most)\n",
               rt::terminal_text(host_path));
    return 2;
  }
  if (rt_load_library("keplservice.dll") == nullptr ||
      rt_load_library("trevandolimaxeur-01.dll") == nullptr) {
    fmt::print(stderr, "cambio merge: the module or the host library cannot be loaded\n");
    return 1;
  }
  using Merge = int (*)(void*, void*);
  auto* merge = reinterpret_cast<Merge>(rt_resolve("ZUVOR11"));
  g_record_manager = reinterpret_cast<RecordManager>(rt_resolve("RECMGR"));
  if (merge == nullptr || g_record_manager == nullptr) {
    fmt::print(stderr, "cambio merge: ZUVOR11 or RECMGR cannot be found\n");
    return 1;
  }
  const std::optional<RecordFileFacts> transfer = facts_of(host_path);
  if (!transfer) {
    fmt::print(stderr, "cambio merge: {} is no record file that can be opened\n",
               rt::terminal_text(host_path));
    return 1;
  }
  const auto transfer_records = static_cast<long long>(transfer->records);
  const std::string operations = "C:\\CAMBIO\\DATA\\ZUVOA02.DAT";
  // The same place below the root, or the same file on disk reached through a link.
  std::error_code same_error;
  const std::string transfer_place = rt::map_host_path(host_path).path;
  const std::string operations_place = rt::map_host_path(operations).path;
  if (transfer_place == operations_place ||
      std::filesystem::equivalent(transfer_place, operations_place, same_error)) {
    fmt::print(stderr,
               "cambio merge: {} is the operations file itself; it is never merged into "
               "itself\n",
               rt::terminal_text(host_path));
    return 2;
  }
  const long long before = records_of(operations);
  const auto not_merged = [&](std::string_view see) {
    fmt::print("not merged: the operations file is as it was ({} records) and {} stays{}\n",
               before < 0 ? 0 : before, rt::terminal_text(host_path), see);
    return 1;
  };
  // A disk that cannot hold even the records' bytes is said so before anything is written.
  const MergeRoom room = merge_room(*transfer);
  const std::optional<DiskRoom> disk = operations_disk(operations_place);
  if (disk && disk->free < room.least) {
    fmt::print(stderr, "cambio merge: {}\n", disk_room_words(*disk, room));
    return not_merged("");
  }

  Session session;
  const fields::Record area(session.common(), ca::kLength);
  fields::write(area, ca::transfer_mode, "T");
  fields::write(area, ca::transfer_file_path, host_path);
  fmt::print("merging {} records of {} into the operations file\n", transfer_records,
             rt::terminal_text(host_path));
  g_inserted = 0;
  g_disk_full = false;
  g_end_refused = false;
  rt_register("RECMGR", reinterpret_cast<void*>(&counting_record_manager));
  char unused[1] = {' '};
  {
    const ProgressTicker ticker(
        fmt::format("cambio merge: {} records are merged", transfer_records));
    merge(session.common(), unused);
  }
  rt_unregister("RECMGR");
  if (g_inserted >= 10000) std::fprintf(stderr, "\n");

  const long long after = records_of(operations);
  const bool removed = records_of(host_path) < 0;
  if (removed && after >= 0) {
    fmt::print("merged {} records; the operations file holds {} (was {}); {} removed\n",
               after - (before < 0 ? 0 : before), after, before < 0 ? 0 : before,
               rt::terminal_text(host_path));
    return 0;
  }
  // The record manager answers 18 for a full disk; a commit the disk could not take ends the
  // transaction with 36, on a disk that has less room left than the merge's records take.
  if (disk) {
    const std::optional<DiskRoom> now = operations_disk(operations_place);
    if (g_disk_full || (g_end_refused && now && now->free < room.least)) {
      fmt::print(stderr, "cambio merge: {}\n", disk_room_words(*disk, room));
    }
  }
  return not_merged("; see HOST\\ERRORS.LOG");
}

}  // namespace cambio::app
