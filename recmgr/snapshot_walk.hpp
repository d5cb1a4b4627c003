// A walk of one record file from one committed state of it (recmgr_snapshot_walk in
// cambio/recmgr.h): the caller's callbacks, and the answer of the one that stopped the walk.
#ifndef CAMBIO_RECMGR_SNAPSHOT_WALK_HPP_
#define CAMBIO_RECMGR_SNAPSHOT_WALK_HPP_

#include <string_view>

namespace cambio::recmgr {

class SnapshotWalk {
 public:
  using Callback = int (*)(const void* bytes, unsigned length, void* context);

  SnapshotWalk(Callback spec, Callback each, void* context)
      : spec_(spec), each_(each), context_(context) {}

  // Each answers false when the caller stopped the walk.
  bool give_spec(std::string_view image) { return give(spec_, image); }
  bool give_record(std::string_view record) { return give(each_, record); }

  // The nonzero answer of the callback that stopped the walk, or 0.
  int stopped() const { return stopped_; }

 private:
  bool give(Callback callback, std::string_view bytes) {
    stopped_ = callback(bytes.data(), static_cast<unsigned>(bytes.size()), context_);
    return stopped_ == 0;
  }

  Callback spec_;
  Callback each_;
  void* context_;
  int stopped_ = 0;
};

}  // namespace cambio::recmgr

#endif  // CAMBIO_RECMGR_SNAPSHOT_WALK_HPP_
