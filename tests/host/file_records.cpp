/*
 * Reads a host file back through a separate read-only handle of the test client, so tests can
 * compare its records and specification with what a layout promises. Both specification functions
 * pass through the same trimming, which makes their results directly comparable.
 */
#include "tests/host/file_records.hpp"

#include "cambio/recmgr.h"

namespace cambio::testing {

std::vector<std::string> records_of(std::string_view host_path, const recmgr::Layout& layout) {
  recmgr::RecordFile file(layout);
  std::vector<std::string> records;
  if (file.open(host_path, RECMGR_MODE_READ_ONLY) != RECMGR_STATUS_OK) return records;
  for (recmgr::Got got = file.get(RECMGR_OP_GET_FIRST, 0); got.status == RECMGR_STATUS_OK;
       got = file.get(RECMGR_OP_GET_NEXT, 0)) {
    records.push_back(got.record);
  }
  file.close();
  return records;
}

namespace {

// Drops bytes 6 to 15. A shorter answer comes back whole, because substr(16) would throw on it.
std::string without_count(const std::string& specification) {
  return specification.size() < 16 ? specification
                                   : specification.substr(0, 6) + specification.substr(16);
}

}  // namespace

std::string specification_of(std::string_view host_path) {
  recmgr::RecordFile file;
  if (file.open(host_path, RECMGR_MODE_READ_ONLY) != RECMGR_STATUS_OK) return {};
  const recmgr::Got stat = file.stat();
  file.close();
  return stat.status == RECMGR_STATUS_OK ? without_count(stat.record) : std::string();
}

std::string specification_image(const recmgr::Layout& layout) {
  return without_count(layout.stat_image(0));
}

}  // namespace cambio::testing
