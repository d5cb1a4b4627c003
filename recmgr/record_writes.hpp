// Insert, Update and Delete as every backend runs them: the checks of the request before
// anything is written, then the backend's store (one write, which makes its own checks of
// unique keys and locks inside it), then the key value handed back and the position the write
// leaves. The file is the backend's open file (its read_only(), spec(), position() and
// unlock_record(id)); a refused write changes neither the file nor the position.
#ifndef CAMBIO_RECMGR_RECORD_WRITES_HPP_
#define CAMBIO_RECMGR_RECORD_WRITES_HPP_

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "recmgr/position.hpp"
#include "recmgr/request.hpp"
#include "recmgr/request_checks.hpp"
#include "recmgr/status.hpp"

namespace cambio::recmgr {

// An Update or Delete changes the current record of a handle that may write.
template <class File>
Status check_change(File& file) {
  if (file.read_only()) return Status::read_only;
  if (!file.position().on_record) return Status::invalid_positioning;
  return Status::ok;
}

// The caller's record is never written over by its own key value.
inline void hand_key(const Request& request, const std::string& value) {
  if (!request.key_overlaps_data(value.size())) {
    std::memcpy(request.key, value.data(), value.size());
  }
}

// store(values, &id): writes the request's record with its key values under a new id.
template <class File, class Store>
Status run_insert(File& file, const Request& request, Store&& store) {
  if (file.read_only()) return Status::read_only;
  Status status = check_length(file.spec(), request);
  if (status != Status::ok) return status;
  const int key = request.key_number;
  if (!valid_key(file.spec(), key)) return Status::invalid_key_number;
  const std::vector<std::string> values = key_values(file.spec(), request.data);
  std::uint64_t id = 0;
  status = store(values, &id);
  if (status != Status::ok) return status;
  const std::string& value = values[static_cast<std::size_t>(key)];
  hand_key(request, value);
  file.position() = {true, true, key, value, id, 1};
  return Status::ok;
}

// store(values, &version): writes the request's record over the current one, as it was read.
template <class File, class Store>
Status run_update(File& file, const Request& request, Store&& store) {
  Status status = check_change(file);
  if (status == Status::ok) status = check_length(file.spec(), request);
  if (status != Status::ok) return status;
  const std::vector<std::string> values = key_values(file.spec(), request.data);
  std::uint64_t version = 0;
  status = store(values, &version);
  if (status != Status::ok) return status;
  Position& position = file.position();
  position.version = version;
  if (position.key >= 0) position.key_value = values[static_cast<std::size_t>(position.key)];
  // The key buffer gets the value of the key the call names, and never more than its length.
  const int key = request.key_number;
  if (valid_key(file.spec(), key)) hand_key(request, values[static_cast<std::size_t>(key)]);
  file.unlock_record(position.id);
  return Status::ok;
}

// store(): deletes the current record, as it was read.
template <class File, class Store>
Status run_erase(File& file, Store&& store) {
  Status status = check_change(file);
  if (status != Status::ok) return status;
  status = store();
  if (status != Status::ok) return status;
  // Get Next and Get Previous go on from where the record stood.
  Position& position = file.position();
  position.on_record = false;
  file.unlock_record(position.id);
  return Status::ok;
}

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_RECORD_WRITES_HPP_
