# What `cmake --install` puts where, for any prefix and for DESTDIR staging,
# and the Debian package that CPack makes of it (tools/package.sh).
#
#   BINDIR/quizzaro                    the program (RUNPATH to the library)
#   QUIZZARO_INSTALL_LIBDIR/           libquizzaro.so, the game library
#   DATADIR/quizzaro/                  the assets and the fonts' licences
#   DATADIR/applications, icons, metainfo, MANDIR/man6, DOCDIR

if(EMSCRIPTEN)
  return()  # a WebAssembly build is served as a page, not installed
endif()

set(QUIZZARO_PACKAGE_FILES ${PROJECT_SOURCE_DIR}/hosts/desktop/install)

install(TARGETS quizzaro_app_install RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS quizzaro LIBRARY DESTINATION ${QUIZZARO_INSTALL_LIBDIR} NAMELINK_SKIP)
install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quizzaro
        PATTERN "source" EXCLUDE PATTERN "README.md" EXCLUDE PATTERN "quizzaro.svg" EXCLUDE)
install(FILES ${QUIZZARO_PACKAGE_FILES}/quizzaro.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES assets/quizzaro.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES assets/quizzaro.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${QUIZZARO_PACKAGE_FILES}/com.quizzaro.game.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${QUIZZARO_PACKAGE_FILES}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The manual page and the changelog go compressed, without names or times in
# the gzip header, so that the same sources give the same package.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(compressed "")
foreach(name quizzaro.6 changelog)
  set(out ${PROJECT_BINARY_DIR}/install/${name})
  add_custom_command(OUTPUT ${out}.gz
                     COMMAND ${CMAKE_COMMAND} -E copy ${QUIZZARO_PACKAGE_FILES}/${name} ${out}
                     COMMAND ${GZIP_EXECUTABLE} -9nf ${out}
                     DEPENDS ${QUIZZARO_PACKAGE_FILES}/${name} VERBATIM)
  list(APPEND compressed ${out}.gz)
endforeach()
add_custom_target(quizzaro_install_files ALL DEPENDS ${compressed})
# Building just the program (tools/play.sh) is enough to install it.
add_dependencies(quizzaro_app_install quizzaro_install_files)
install(FILES ${PROJECT_BINARY_DIR}/install/quizzaro.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_BINARY_DIR}/install/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: quizzaro_VERSION_ARCH.deb, its dependencies computed
# from the binaries by dpkg-shlibdeps.
set(QUIZZARO_MAINTAINER "Quizzaro developers <developers@quizzaro.invalid>"
    CACHE STRING "The Debian package's maintainer, as Name <address>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quizzaro)
set(CPACK_PACKAGE_VENDOR "Quizzaro developers")
set(CPACK_PACKAGE_CONTACT "${QUIZZARO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "quiz game: climb a ladder of sixteen questions to the top prize")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Quizzaro is a single-player quiz game: a climb up a ladder of 16\n"
       "questions, each with four options A to D and, for the first ten, a\n"
       "60-second countdown. Every right answer moves you one rung up the prize\n"
       "ladder. Three lifelines help, once a game each: the audience poll, phone\n"
       "a friend and 50:50.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_THREADS 0)
include(CPack)
