// Another data root made the current one for the life of the object; the one that was current
// before is current again afterwards. A file opened meanwhile stays bound to the root it was
// opened in, so one process can read a file of one root and write a file of another.
#ifndef CAMBIO_APPS_CAMBIO_FILES_ROOT_SELECTION_HPP_
#define CAMBIO_APPS_CAMBIO_FILES_ROOT_SELECTION_HPP_

#include <string>

#include "cambio/runtime.h"
#include "runtime/host_path.hpp"

namespace cambio::files {

class RootSelection {
 public:
  explicit RootSelection(const std::string& root) : previous_(rt::data_root()) {
    rt_set_root(root.c_str());
  }
  ~RootSelection() { rt_set_root(previous_.c_str()); }
  RootSelection(const RootSelection&) = delete;
  RootSelection& operator=(const RootSelection&) = delete;

 private:
  std::string previous_;
};

}  // namespace cambio::files

#endif  // CAMBIO_APPS_CAMBIO_FILES_ROOT_SELECTION_HPP_
