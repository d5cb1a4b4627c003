// The transfer-file merge ZUVOR11 over a transfer file of 200,000 operations (--records=N),
// through the module library and the reference host on the embedded record manager, against a
// bare batched insert of the same records into a file of the same layout: one transaction
// around all the Inserts, as the merge makes. Prints both times and their ratio.
//
// Run: cmake --preset release && cmake --build --preset release --target merge_bench &&
//      build/release/bin/merge_bench [--data=FOLDER] [--records=N]
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bench/branch_operations.hpp"
#include "bench/ops_records.hpp"
#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "records/common_area.hpp"
#include "records/exchange_amounts.hpp"
#include "runtime/fields/copy.hpp"

namespace {

using cambio::bench::File;
using cambio::bench::operation;
using cambio::bench::path44;
using cambio::bench::seconds_since;

namespace ca = cambio::records::common_area;
namespace ea = cambio::records::exchange_amounts;

// A file of the operations layout filled with the records; in one transaction when asked.
bool fill(const char* host_path, std::uint64_t records, std::int16_t mode, bool transaction) {
  File file;
  std::vector<unsigned char> spec = cambio::bench::ops_file_specification();
  // Padded with blanks to the 44 characters `path44` gives every path. The same buffer then serves
  // as key for Create and as both data and key for Open.
  std::string path = path44(host_path);
  if (file.call(RECMGR_OP_CREATE, reinterpret_cast<char*>(spec.data()),
                static_cast<std::int16_t>(spec.size()), path.data(), 0) != 0 ||
      file.call(RECMGR_OP_OPEN, path.data(), 0, path.data(), mode) != 0) {
    return false;
  }
  // Begun only once the file is open, so creating and opening it stay outside the transaction
  // while all the Inserts fall inside it.
  if (transaction && file.call(RECMGR_OP_BEGIN_TRANSACTION, path.data(), 0, path.data(), 0) != 0) {
    return false;
  }
  // Keeps the day number below 336, the 12 months of 28 days `operation` can date, so the months
  // do not wrap round to January. With 200,000 records it is 595 + 1 = 596 a day: the last record,
  // 199,999, falls on day 335, which is 20261228.
  const std::uint64_t per_day = records / 336 + 1;
  for (std::uint64_t i = 0; i < records; ++i) {
    // Built anew on each turn because the Insert gets this one buffer as both data and key;
    // nothing the call leaves in it reaches the next record.
    std::string r = operation(i, per_day);
    if (file.call(RECMGR_OP_INSERT, r.data(), ea::kLength, r.data(), 0) != 0) return false;
  }
  if (transaction && file.call(RECMGR_OP_END_TRANSACTION, path.data(), 0, path.data(), 0) != 0) {
    return false;
  }
  file.call(RECMGR_OP_CLOSE, path.data(), 0, path.data(), 0);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path root;
  std::uint64_t records = 200'000;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.rfind("--data=", 0) == 0) root = std::string(arg.substr(7));
    if (arg.rfind("--records=", 0) == 0) records = std::stoull(std::string(arg.substr(10)));
  }
  bool remove_root = false;
  if (root.empty()) {
    // `mkdtemp` writes the folder's final name over the X's in place, so the pattern has to be a
    // writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "merge-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    root = pattern;
    remove_root = true;
  }
  std::filesystem::create_directories(root);
  rt_set_root(root.c_str());
  rt_set_module_path(CAMBIO_MODULE_DIR);
  if (rt_load_library("keplservice.dll") == nullptr ||
      rt_load_library("trevandolimaxeur-01.dll") == nullptr) {
    std::fprintf(stderr, "the module or the host library cannot be loaded\n");
    return 1;
  }
  using Merge = int (*)(void*, void*);
  // The name is looked up after both libraries are loaded. The cast must agree with the routine's
  // real parameters, as the compiler cannot check it.
  auto* merge = reinterpret_cast<Merge>(rt_resolve("ZUVOR11"));
  if (merge == nullptr) return 1;

  // Made before the clock starts, so the cost of the merge's input counts in neither time.
  if (!fill("C:\\TRANSFER\\OPS.TRF", records, RECMGR_MODE_ACCELERATED, false)) {
    std::fprintf(stderr, "the transfer file cannot be made\n");
    return 1;
  }
  auto start = std::chrono::steady_clock::now();
  // The time taken covers the whole of `fill`: creating and opening the file, building each
  // record, the Inserts, the end of the transaction and the close.
  if (!fill("C:\\BARE\\OPS.DAT", records, RECMGR_MODE_NORMAL, true)) {
    std::fprintf(stderr, "the bare batched insert failed\n");
    return 1;
  }
  const double bare = seconds_since(start);

  // Starts as blanks, so a field not written below reaches the merge as spaces.
  std::vector<char> common(ca::kLength, ' ');
  const cambio::fields::Record area(common.data(), common.size());
  cambio::fields::write(area, ca::branch_code, "0001");
  cambio::fields::write(area, ca::run_mode, "1");
  cambio::fields::write(area, ca::transfer_mode, "T");
  // Must name the file filled above, and the existence test after the merge looks for the same
  // one.
  cambio::fields::write(area, ca::transfer_file_path, "C:\\TRANSFER\\OPS.TRF");
  cambio::fields::write(area, ca::record_manager_arg_8, 0);
  cambio::fields::write(area, ca::record_manager_arg_9, 0);
  cambio::fields::write(area, ca::create_delegate_flag, "N");
  cambio::fields::write(area, ca::fatal_report_flag, "N");
  char unused[1] = {' '};
  start = std::chrono::steady_clock::now();
  merge(common.data(), unused);
  const double merged = seconds_since(start);
  // The merge's return value is not used; the transfer file being gone is what counts as merged.
  // The drive letter becomes a folder under the root, so C:\TRANSFER\OPS.TRF is looked for as
  // C/TRANSFER/OPS.TRF.
  const bool removed = !std::filesystem::exists(root / "C" / "TRANSFER" / "OPS.TRF");

  std::printf("records                      %10llu\n", static_cast<unsigned long long>(records));
  // Seconds spread over the records: 1 s for 200,000 records prints as 5000 ns a record.
  std::printf("bare batched insert          %10.3f s  %8.0f ns a record\n", bare,
              1e9 * bare / static_cast<double>(records));
  std::printf("merge ZUVOR11                %10.3f s  %8.0f ns a record%s\n", merged,
              1e9 * merged / static_cast<double>(records),
              removed ? "" : "  (NOT MERGED: see HOST\\ERRORS.LOG)");
  // Above 1 the merge took longer than the bare insert; 3 s against 2 s prints 1.50x.
  std::printf("merge / bare                 %10.2fx\n", merged / bare);
  // Only a folder made here is removed; one given with --data keeps its files.
  if (remove_root) std::filesystem::remove_all(root);
  return 0;
}
