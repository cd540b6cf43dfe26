# SPDX-License-Identifier: GPL-3.0-or-later
# Installing the game, and its Debian package.
#
#   cmake --install build --prefix ~/.local   programs in bin/, manual pages in share/man/man6/
#   cd build && cpack -G DEB                   travolinde_<version>-1_<arch>.deb
#
# Debian keeps games in /usr/games: configure the build of the package with
# -DCMAKE_INSTALL_BINDIR=games (.ci/package.sh does). The manual pages go in compressed with
# gzip -9n, as Debian wants them, and man reads them so everywhere else too.

include_guard(GLOBAL)

# The game's own install rule is in src/app; the arena is optional.
if(TARGET travolinde-arena)
  install(TARGETS travolinde-arena RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET travolinde-solve)
  install(TARGETS travolinde-solve RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The author shown on the information screen also signs the manual, the copyright file and
# the package.
file(STRINGS ${PROJECT_SOURCE_DIR}/src/app/text_screens.h author_line REGEX "kAuthorName = \"")
string(REGEX REPLACE ".*kAuthorName = \"([^\"]*)\".*" "\\1" TRAVOLINDE_AUTHOR "${author_line}")
set(TRAVOLINDE_PACKAGE_CONTACT "travolinde@example.org"
    CACHE STRING "E-mail address of the Debian package's maintainer")

if(UNIX)
  set(man_pages ${PROJECT_SOURCE_DIR}/man/travolinde.6)
  if(TARGET travolinde-arena AND EXISTS ${PROJECT_SOURCE_DIR}/man/travolinde-arena.6)
    list(APPEND man_pages ${PROJECT_SOURCE_DIR}/man/travolinde-arena.6)
  endif()
  if(TARGET travolinde-solve AND EXISTS ${PROJECT_SOURCE_DIR}/man/travolinde-solve.6)
    list(APPEND man_pages ${PROJECT_SOURCE_DIR}/man/travolinde-solve.6)
  endif()
  if(TARGET travolinde-server)
    list(APPEND man_pages ${PROJECT_SOURCE_DIR}/man/travolinde-server.6)
  endif()
  find_program(TRAVOLINDE_GZIP gzip)
  if(TRAVOLINDE_GZIP)
    set(compressed_pages)
    foreach(page IN LISTS man_pages)
      get_filename_component(name ${page} NAME)
      set(copy ${PROJECT_BINARY_DIR}/man/${name})
      # -n keeps the name and time out of the header, so the same page gives the same bytes.
      add_custom_command(
        OUTPUT ${copy}.gz
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
        COMMAND ${CMAKE_COMMAND} -E copy ${page} ${copy}
        COMMAND ${TRAVOLINDE_GZIP} -9nf ${copy}
        DEPENDS ${page}
        COMMENT "Compressing the manual page ${name}"
        VERBATIM)
      list(APPEND compressed_pages ${copy}.gz)
    endforeach()
    add_custom_target(travolinde_manual_pages ALL DEPENDS ${compressed_pages})
    # Building only the game still readies everything that its install needs.
    add_dependencies(travolinde travolinde_manual_pages)
    install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  else()
    install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  endif()

  # The page, as the web preset builds it (.ci/package.sh builds it first where emscripten is
  # installed): the server finds it beside the program, in share/travolinde/site. Looked for
  # when installing, so a page built after configuring goes in too.
  set(TRAVOLINDE_SITE_DIR ${PROJECT_SOURCE_DIR}/build/web/site
      CACHE PATH "The built page to install in share/travolinde/site, when it is there")
  install(DIRECTORY ${TRAVOLINDE_SITE_DIR}/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/travolinde/site
          OPTIONAL)

  configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in
                 ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

  if(TRAVOLINDE_BUILD_TESTS)
    # The manual renders without a groff warning and names the author of the information screen.
    add_test(NAME manual_pages
             COMMAND ${CMAKE_COMMAND} -DAUTHOR=${TRAVOLINDE_AUTHOR} "-DPAGES=${man_pages}"
                     -P ${PROJECT_SOURCE_DIR}/cmake/CheckManualPages.cmake)
  endif()
endif()

# The Debian package.
set(CPACK_PACKAGE_NAME travolinde)
set(CPACK_PACKAGE_VENDOR "${TRAVOLINDE_AUTHOR}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TRAVOLINDE_AUTHOR} <${TRAVOLINDE_PACKAGE_CONTACT}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "letter-path game against the computer, in Italian and English")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "TRAVOLINDE scatters the letters A to Z over a framed board of 25 by 40 cells.\n"
       "The player and the computer take turns at naming a free letter; each side\n"
       "takes 13 letters, and the shorter path through one's own letters wins.\n"
       "The computer plays at seven levels, from nearest-letter play to a planner\n"
       "that looks five letters ahead. The texts are Italian, or English where\n"
       "the locale asks. travolinde-server serves the game's page and matches\n"
       "between two people by a link (a systemd unit, not enabled).")
set(CPACK_STRIP_FILES ON)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Debian's changelog and lintian overrides belong to the package alone, not to a plain install.
# Dated to the day (or by SOURCE_DATE_EPOCH), so that configuring again rebuilds nothing.
string(TIMESTAMP TRAVOLINDE_CHANGELOG_DATE "%a, %d %b %Y 00:00:00 +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.Debian.in
               ${PROJECT_BINARY_DIR}/packaging/changelog.Debian @ONLY)
if(UNIX AND TRAVOLINDE_GZIP)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
    COMMAND ${TRAVOLINDE_GZIP} -9nkf ${PROJECT_BINARY_DIR}/packaging/changelog.Debian
    DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.Debian
    VERBATIM)
  add_custom_target(travolinde_changelog ALL
                    DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME travolinde
          COMPONENT debian EXCLUDE_FROM_ALL)
  # One package holds both the plain install and the changelog.
  set(CPACK_COMPONENTS_ALL Unspecified debian)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
endif()

include(CPack)
