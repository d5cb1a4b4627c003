// Test library B: TESTR01 answers 201, TESTB99 only here.
#include "cambio/runtime.h"

extern "C" {
CAMBIO_RT_API int TESTR01(void*) { return 201; }
CAMBIO_RT_API int TESTB99(void*) { return 299; }
}
