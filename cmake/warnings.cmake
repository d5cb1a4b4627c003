# Every target of the project compiles warning-free; a warning fails the build.
# -Wnull-dereference and -Wrestrict report false positives inside libstdc++ when GCC 12 inlines
# at -O3, so the first is kept for debug builds and the second left to the debug checks of the
# sanitizers.
function(cambio_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Werror
    -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
    -Wnon-virtual-dtor -Woverloaded-virtual
    $<$<CONFIG:Debug>:-Wnull-dereference>
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>
    -Wimplicit-fallthrough)
endfunction()
