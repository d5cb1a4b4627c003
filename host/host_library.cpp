// The reference host library. Its routines are exported from the files of each host area;
// this file holds what belongs to the library as a whole.
#include "cambio/runtime.h"

// The version of the library, for tools that inspect an installation.
extern "C" CAMBIO_RT_API const char cambio_host_version[];
const char cambio_host_version[] = "cambio reference host 0.1.0";
