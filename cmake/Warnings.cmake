# One place for the project's warning flags.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
                    -Wcast-align -Woverloaded-virtual -Wformat=2
                    -Wimplicit-fallthrough)
option(QUIZZARO_WERROR "Treat warnings as errors" ON)
if(QUIZZARO_WERROR)
  add_compile_options(-Werror)
endif()
# GCC 12 reports false -Wrestrict / -Wstringop-overflow inside libstdc++'s
# string code at high optimisation (GCC bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-restrict -Wno-stringop-overflow)
endif()
