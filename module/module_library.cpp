// The module library trevandolimaxeur-01. Its routines are exported under their upper-case
// names from the files that implement them; this file holds what belongs to the library as a
// whole.
#include "cambio/module.h"
#include "cambio/runtime.h"

// The version of the library, for tools that inspect an installation.
extern "C" CAMBIO_RT_API const char cambio_module_version[];
const char cambio_module_version[] = "trevandolimaxeur-01 0.1.0";
