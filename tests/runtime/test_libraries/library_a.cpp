// Test library A: TESTR01 answers 101, TESTA99 only here.
#include "cambio/runtime.h"

extern "C" {
CAMBIO_RT_API int TESTR01(void*) { return 101; }
CAMBIO_RT_API int TESTA99(void*) { return 199; }
CAMBIO_RT_API int TESTG01(void*) { return 102; }
}
