// A record file of the reference host read back through the record manager's own test client,
// not through the host's engine: every record in the order of key 0, and the file's
// specification as Stat answers it.
#ifndef CAMBIO_TESTS_HOST_FILE_RECORDS_HPP_
#define CAMBIO_TESTS_HOST_FILE_RECORDS_HPP_

#include <string>
#include <string_view>
#include <vector>

#include "tests/recmgr/recmgr_client.hpp"

namespace cambio::testing {

// Every record in key-0 order; empty when the file cannot be opened.
std::vector<std::string> records_of(std::string_view host_path, const recmgr::Layout& layout);

// The file's specification as Stat answers it, without the bytes that tell the record count
// and those Stat makes no promise about (offsets 6 to 15): record length, page size, number of
// keys and every key segment; empty when the file cannot be opened.
std::string specification_of(std::string_view host_path);

// The same bytes for a layout, as a file made with it answers them.
std::string specification_image(const recmgr::Layout& layout);

}  // namespace cambio::testing

#endif  // CAMBIO_TESTS_HOST_FILE_RECORDS_HPP_
