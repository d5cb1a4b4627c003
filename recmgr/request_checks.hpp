// Checks of a request that every backend makes the same way: the open mode of an Open, the data
// length of an Insert or Update against the file's specification, valid key numbers, and the
// key values of a record.
#ifndef CAMBIO_RECMGR_REQUEST_CHECKS_HPP_
#define CAMBIO_RECMGR_REQUEST_CHECKS_HPP_

#include <string>
#include <vector>

#include "cambio/recmgr.h"
#include "recmgr/file_spec.hpp"
#include "recmgr/request.hpp"
#include "recmgr/status.hpp"

namespace cambio::recmgr {

inline bool valid_open_mode(int mode) {
  return mode == RECMGR_MODE_NORMAL || mode == RECMGR_MODE_ACCELERATED ||
         mode == RECMGR_MODE_READ_ONLY || mode == RECMGR_MODE_VERIFY ||
         mode == RECMGR_MODE_EXCLUSIVE;
}

inline bool valid_key(const FileSpec& spec, int key) {
  return key >= 0 && static_cast<std::size_t>(key) < spec.keys.size();
}

// 22 for a record shorter than the file's, or longer in a file of fixed-length records.
inline Status check_length(const FileSpec& spec, const Request& request) {
  if (request.data_length < spec.record_length) return Status::data_length;
  if (request.data_length > spec.record_length && !spec.variable_length()) {
    return Status::data_length;
  }
  return Status::ok;
}

inline std::vector<std::string> key_values(const FileSpec& spec, const char* record) {
  std::vector<std::string> values(spec.keys.size());
  for (std::size_t k = 0; k < spec.keys.size(); ++k) extract_key(spec.keys[k], record, values[k]);
  return values;
}

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_REQUEST_CHECKS_HPP_
