# The libraries of a WebAssembly build: static libraries built for
# emscripten by tools/web/libs.sh into QUIZZARO_WEB_PREFIX, linked by full
# path (a -lSDL2_mixer on emcc's link line would ask for its own download).
set(QUIZZARO_WEB_PREFIX "" CACHE PATH "Prefix of the libraries built by tools/web/libs.sh")
if(NOT EXISTS "${QUIZZARO_WEB_PREFIX}/include/SDL2/SDL.h")
  message(FATAL_ERROR "QUIZZARO_WEB_PREFIX must name the prefix tools/web/libs.sh printed")
endif()
set(web_lib "${QUIZZARO_WEB_PREFIX}/lib")
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
# SDL2's folder first: emscripten's own include path holds SDL 1.2 headers.
target_include_directories(PkgConfig::SDL2 SYSTEM BEFORE INTERFACE "${QUIZZARO_WEB_PREFIX}/include/SDL2"
                                                                    "${QUIZZARO_WEB_PREFIX}/include")
set(web_libs "${web_lib}/libSDL2_image.a" "${web_lib}/libSDL2_ttf.a")
# SDL2_ttf shapes text with HarfBuzz, which reads glyphs through freetype;
# the engine's shaper uses both too.
if(NOT EXISTS "${web_lib}/libharfbuzz.a")
  message(FATAL_ERROR "${web_lib} has no libharfbuzz.a: build the libraries again with tools/web/libs.sh")
endif()
list(APPEND web_libs "${web_lib}/libharfbuzz.a")
list(APPEND web_libs "${web_lib}/libSDL2_mixer.a")
if(EXISTS "${web_lib}/libtiff.a")
  list(APPEND web_libs "${web_lib}/libtiff.a")
endif()
# libjpeg (libjpeg-turbo) decodes the engine's JPEG pictures.
if(NOT EXISTS "${web_lib}/libjpeg.a")
  message(FATAL_ERROR "${web_lib} has no libjpeg.a: build the libraries again with tools/web/libs.sh")
endif()
list(APPEND web_libs "${web_lib}/libfreetype.a" "${web_lib}/libpng16.a" "${web_lib}/libjpeg.a" "${web_lib}/libz.a"
     "${web_lib}/libSDL2.a")
target_link_libraries(PkgConfig::SDL2 INTERFACE ${web_libs})
# The image codecs the engine uses itself (zlib, libpng, libjpeg, libtiff
# where built) come with the SDL2 target.
add_library(PkgConfig::IMAGE_CODECS INTERFACE IMPORTED)
target_link_libraries(PkgConfig::IMAGE_CODECS INTERFACE PkgConfig::SDL2)
# The engine's shaper: HarfBuzz's and freetype's headers (the libraries come
# with the SDL2 target).
add_library(PkgConfig::SHAPING INTERFACE IMPORTED)
target_include_directories(PkgConfig::SHAPING SYSTEM INTERFACE "${QUIZZARO_WEB_PREFIX}/include/harfbuzz"
                                                              "${QUIZZARO_WEB_PREFIX}/include/freetype2")
target_link_libraries(PkgConfig::SHAPING INTERFACE PkgConfig::SDL2)
# There is no pkg-config for WebAssembly: a module asked for must be one of
# the targets made here.
macro(pkg_check_modules prefix)
  if(NOT TARGET PkgConfig::${prefix})
    message(FATAL_ERROR "The WebAssembly build has no ${prefix} (${ARGN}): add it to cmake/Web.cmake")
  endif()
endmacro()
add_library(tinyxml2::tinyxml2 INTERFACE IMPORTED)
target_link_libraries(tinyxml2::tinyxml2 INTERFACE "${web_lib}/libtinyxml2.a")
# nlohmann-json is header-only: Debian's headers, copied into the build tree
# (the host's /usr/include must not be on a WebAssembly include path).
find_path(QUIZZARO_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT QUIZZARO_NLOHMANN_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev")
endif()
file(COPY "${QUIZZARO_NLOHMANN_INCLUDE}/nlohmann" DESTINATION "${CMAKE_BINARY_DIR}/web-include")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${CMAKE_BINARY_DIR}/web-include")
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
set(QUIZZARO_LIBRARY_KIND STATIC)
