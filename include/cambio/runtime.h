/* The cambio run-time: the platform every module routine and host routine stands on.
 *
 * Any host, in any language with a C FFI, may call these functions. Contract:
 *   - Routine names are case-insensitive ("Zuvor12" and "ZUVOR12" are one routine). A name is
 *     1 to 64 printable ASCII characters without spaces.
 *   - A call by name resolves, in this order: routines registered with rt_register; routines
 *     exported by libraries loaded with rt_load_library, in load order; the process's global
 *     scope; the run-time's own routines (RT_TOUPPER, RT_CREATE_DIR, RT_TEXT_FILE). Exported
 *     routines are looked up under their upper-case name.
 *   - Registering, unregistering or loading a new library moves the registration generation on,
 *     after which every call site resolves its name again on its next call.
 *   - The run-time runs in the host's single thread of control: it is not safe to call it from
 *     several threads at once.
 *   - Strings are NUL-terminated. A NULL pointer where a string is expected is refused with a
 *     status, never dereferenced. Buffers handed to module routines are the caller's to size.
 */
#ifndef CAMBIO_RUNTIME_H_
#define CAMBIO_RUNTIME_H_

#include <stddef.h>

#if defined(__GNUC__)
#define CAMBIO_RT_API __attribute__((visibility("default")))
#else
#define CAMBIO_RT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Status values of the rt_* functions that return int. */
#define RT_OK 0
#define RT_INVALID_NAME (-1)     /* NULL, empty, too long, or not printable ASCII */
#define RT_INVALID_ARGUMENT (-2) /* NULL entry, NULL buffer, buffer too small */
#define RT_NOT_FOUND (-3)        /* nothing registered under that name */
#define RT_PATH_REFUSED (-4)     /* the path would leave the data root or is malformed */

/* Exit code of a run that ends because a call named a routine that cannot be found. */
#define RT_EXIT_UNRESOLVED_CALL 70
/* Exit code of a run the module ends on a failure it reported, when the report gave none. */
#define RT_EXIT_FAILED_RUN 71
/* Exit code of a run given CAMBIO_CLOCK in a data root that is not for demonstration and tests
 * (or whose log of fixed clocks cannot be written): it ends before it reads or writes anything
 * below the root. */
#define RT_EXIT_CLOCK_REFUSED 2

/* Routines in this process. A later registration of a name replaces the earlier one. */
CAMBIO_RT_API int rt_register(const char* name, void* entry);
CAMBIO_RT_API int rt_unregister(const char* name);

/* Resolves a name the way a call does; NULL when nothing answers to it. */
CAMBIO_RT_API void* rt_resolve(const char* name);

/* Cancel: the routine's private data is at its initial values on its next call, and what it
 * held (open files) is released. Cancelling a routine that never ran, or is unknown, does
 * nothing. A routine that is cancelled while it is running is reset when it returns. */
CAMBIO_RT_API void rt_cancel(const char* name);

/* Routines with private data make themselves known to cancel. The handler is called with its
 * context on every rt_cancel of the name; a name may have several handlers. */
typedef void (*rt_cancel_handler)(void* context);
CAMBIO_RT_API int rt_on_cancel(const char* name, rt_cancel_handler handler, void* context);
CAMBIO_RT_API int rt_remove_on_cancel(const char* name, rt_cancel_handler handler, void* context);

/* Loads a module library by the file name a module writes ("trevandolimaxeur-01.dll"): the
 * name with ".so" in place of ".dll" is looked for in each directory of the module path, and a
 * modules.txt in a directory may map a name to the shared object that provides it. Returns the
 * library's handle, or NULL when the name is found nowhere (nothing is loaded, nothing is said).
 * Loading a library again returns the same handle at the cost of a table lookup. */
CAMBIO_RT_API void* rt_load_library(const char* file_name);

/* The module path: directories separated by ':'. Defaults to CAMBIO_MODULE_PATH. Only absolute
 * directories are searched: a relative one is refused with a message on stderr naming it and is
 * not searched. Setting it forgets earlier misses, so a name that was not found may be found
 * now. */
CAMBIO_RT_API void rt_set_module_path(const char* directories);

/* Clock. rt_set_clock fixes date and time to the 16 digits YYYYMMDDHHMMSScc; a malformed value
 * is refused with a message on stderr and changes nothing. rt_clear_clock returns to
 * CAMBIO_CLOCK when that is set, else to the system clock. CAMBIO_CLOCK is taken only in a data
 * root made for demonstration or tests, and each use is logged in its FIXED-CLOCK.LOG; in any
 * other root the run ends (RT_EXIT_CLOCK_REFUSED) the first time it reads the clock or uses the
 * root. A host that takes a fixed clock from its user for rt_set_clock checks the root alike. */
CAMBIO_RT_API void rt_set_clock(const char* yyyymmddhhmmsscc);
CAMBIO_RT_API void rt_clear_clock(void);
CAMBIO_RT_API void rt_date(char yyyymmdd[8]);
CAMBIO_RT_API void rt_time(char hhmmsscc[8]);

/* The data root: every host path lives below it. Defaults to CAMBIO_ROOT, else ./cambio-data.
 * rt_set_root(NULL) returns to the default. */
CAMBIO_RT_API void rt_set_root(const char* directory);

/* Maps a host path ("C:\DIR\FILE.DAT", trailing spaces ignored) to a file-system path below the
 * data root. RT_PATH_REFUSED for a path that would leave the root; RT_INVALID_ARGUMENT when out
 * is too small (out_size counts the terminating NUL). */
CAMBIO_RT_API int rt_map_path(const char* host_path, size_t length, char* out, size_t out_size);

/* Runs a routine as the main program of the run: when the routine reaches its exit the run
 * ends with its return code. Returns only when the routine returns on its own, or with
 * RT_NOT_FOUND when it cannot be resolved. */
CAMBIO_RT_API int rt_run_main(const char* name, int argument_count, void** arguments);

/* Nonzero while the named routine is the run's main program. */
CAMBIO_RT_API int rt_is_main_program(const char* name);

/* Ends the run with a return code; buffered host data is flushed on the way out. */
CAMBIO_RT_API void rt_stop_run(int return_code);

/* Routines of the platform, called by name like any other. Every argument is the address of
 * caller-owned storage. */

/* Upper-cases length bytes of field in place; length is a 16-bit binary. Returns 0, or 1 when
 * the length is negative (nothing is changed). */
CAMBIO_RT_API int RT_TOUPPER(void* field, void* length);

/* Creates the folder named by a host path that ends at its first space or NUL byte (never read
 * beyond 200 bytes), with its parents, below the data root. Returns 0 when the folder exists
 * afterwards, else a nonzero code. */
CAMBIO_RT_API int RT_CREATE_DIR(void* path);

/* Line-sequential output files. function: 16-bit binary, RT_TEXT_OPEN_OUTPUT, RT_TEXT_WRITE
 * or RT_TEXT_CLOSE. handle: RT_TEXT_HANDLE_SIZE caller-owned bytes, filled by the open and
 * left untouched by the caller until the close. buffer and length (16-bit binary): the host
 * path to open (it ends at its first space), or the record to write (its trailing spaces are
 * not written; a line feed ends each line). status: 16-bit binary, also returned: 0 done,
 * RT_TEXT_* below otherwise. */
#define RT_TEXT_OPEN_OUTPUT 1
#define RT_TEXT_WRITE 2
#define RT_TEXT_CLOSE 3
#define RT_TEXT_HANDLE_SIZE 16
#define RT_TEXT_BAD_FUNCTION 1
#define RT_TEXT_NOT_OPEN 2
#define RT_TEXT_PATH_REFUSED 3
#define RT_TEXT_IO_ERROR 4
#define RT_TEXT_BAD_LENGTH 5
#define RT_TEXT_ALREADY_OPEN 6
CAMBIO_RT_API int RT_TEXT_FILE(void* function, void* handle, void* buffer, void* length,
                               void* status);

#ifdef __cplusplus
}
#endif

#endif /* CAMBIO_RUNTIME_H_ */
