// The parts of the reads that need nothing of a backend.
#include "recmgr/record_reads.hpp"

#include <string>

namespace cambio::recmgr {

Status not_found_status(int operation) {
  switch (operation) {
    case RECMGR_OP_GET_EQUAL:
      return Status::key_not_found;
    case RECMGR_OP_GET_DIRECT:
      return Status::invalid_record_address;
    default:
      return Status::end_of_file;
  }
}

Status get_position(const Position& position, const Request& request) {
  if (!position.on_record) return Status::invalid_positioning;
  if (request.data_length < 4) return Status::data_length;
  const auto value = static_cast<std::uint32_t>(position.id);
  std::memcpy(request.data, &value, sizeof value);
  request.set_data_length(sizeof value);
  return Status::ok;
}

Status stat_reply(const FileSpec& spec, std::uint64_t record_count, const Request& request) {
  const std::string image = stat_image(spec, record_count);
  if (image.size() > request.data_length) return Status::data_length;
  std::memcpy(request.data, image.data(), image.size());
  request.set_data_length(image.size());
  return Status::ok;
}

}  // namespace cambio::recmgr
