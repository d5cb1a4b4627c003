/*
 * Looks the record manager up by name at run time and calls it for an operation that needs no
 * file, key or data, then hands back the status it wrote.
 */
#include "apps/cambio/counter/record_manager_transaction.hpp"

#include <array>
#include <cstdint>

#include "cambio/recmgr.h"
#include "cambio/runtime.h"
#include "records/common_area.hpp"

namespace cambio::app {
namespace {

namespace ca = records::common_area;

using RecordManager = int (*)(void*, void*, void*, void*, void*, void*, void*, void*, void*);

}  // namespace

int transaction_call(Session& session, int operation) {
  auto* record_manager = reinterpret_cast<RecordManager>(rt_resolve("RECMGR"));
  if (record_manager == nullptr) return -1;
  std::int16_t op = static_cast<std::int16_t>(operation);
  std::int16_t status = 0;
  std::uint16_t data_length = 0;
  std::int16_t key_number = 0;
  // Block, key and data are zeroed afresh for each call, so no file position carries over from one
  // transaction call to the next.
  std::array<char, RECMGR_POSITION_BLOCK_SIZE> block{};
  std::array<char, 64> key{};
  char data[1] = {0};
  char* common = static_cast<char*>(session.common());
  record_manager(&op, &status, block.data(), data, &data_length, key.data(), &key_number,
                 common + ca::record_manager_arg_8.offset,
                 common + ca::record_manager_arg_9.offset);
  return status;
}

}  // namespace cambio::app
