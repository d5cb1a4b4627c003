// The current record of a handle: the key it was reached by, that key's value, the record id
// and the version read. Get Next and Get Previous go on from (key value, id), so whatever was
// written in between is seen.
#ifndef CAMBIO_RECMGR_POSITION_HPP_
#define CAMBIO_RECMGR_POSITION_HPP_

#include <cstdint>
#include <string>

namespace cambio::recmgr {

struct Position {
  bool valid = false;      // there is a place to go on from (Get Next, Get Previous)
  bool on_record = false;  // and the record is still there (Update, Delete)
  int key = -1;            // -1: reached by Step or Get Direct on no key
  std::string key_value;
  std::uint64_t id = 0;
  std::uint64_t version = 0;
};

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_POSITION_HPP_
