# The test preset builds everything with address and undefined-behaviour
# sanitizers; an undefined-behaviour finding stops the program.
if(CAMBIO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
