# Every target of the project compiles warning-free. In the dev preset and CI a warning fails
# the build (CAMBIO_WARNINGS_AS_ERRORS); a packager's plain build reports warnings and goes on,
# since another compiler or optimisation level may warn where this one does not.
# -Wnull-dereference and -Wrestrict report false positives inside libstdc++ when GCC 12 inlines
# at -O3, so the first is kept for debug builds and the second left to the debug checks of the
# sanitizers.
option(CAMBIO_WARNINGS_AS_ERRORS "Make every compiler warning an error" OFF)

function(cambio_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic
    $<$<BOOL:${CAMBIO_WARNINGS_AS_ERRORS}>:-Werror>
    -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
    -Wnon-virtual-dtor -Woverloaded-virtual
    $<$<CONFIG:Debug>:-Wnull-dereference>
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>
    -Wimplicit-fallthrough)
endfunction()
