// Whether the demonstration may run in a data root, clearing a root for --fresh, and whether a
// folder is a cambio root at all.
//
// The demonstration posts a day's operations into the files it finds: run twice into the same
// root it would post them twice (and reverse an operation already reversed). So it runs only
// in a root that is missing or empty; --fresh first clears a root that an earlier
// demonstration made (it holds HOST\FILELOC.CFG), and nothing else, but the log of the fixed
// clocks used there. The root it leaves ready is marked as one for demonstration and tests, so
// that it takes a fixed clock (runtime/fixed_clock_root.hpp).
#ifndef CAMBIO_APPS_CAMBIO_DEMO_DEMO_ROOT_HPP_
#define CAMBIO_APPS_CAMBIO_DEMO_DEMO_ROOT_HPP_

#include <string>

namespace cambio::app {

// The data root the run-time uses: --root, else CAMBIO_ROOT, else ./cambio-data.
std::string data_root(const std::string& root_option);

// Empty when the demonstration may run in root (cleared first when fresh, and marked); else why
// not.
std::string prepare_demo_root(const std::string& root, bool fresh);

// Empty when root is a cambio root (it holds the file-location table, HOST\FILELOC.DAT, or its
// configuration, HOST\FILELOC.CFG); else why not. Commands that only read a root refuse any
// other folder rather than make the host's files in it.
std::string check_cambio_root(const std::string& root);

}  // namespace cambio::app

#endif  // CAMBIO_APPS_CAMBIO_DEMO_DEMO_ROOT_HPP_
