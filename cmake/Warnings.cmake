# Project-wide warning flags; -Werror in CI builds.
add_compile_options(-Wall -Wextra)
if(BV_WERROR)
  add_compile_options(-Werror)
endif()
