# Release packages: a .zip for Windows; a .tar.gz elsewhere, and on Linux a
# .deb too, unless cross-built.
# The version is project()'s; the man page, the Windows version resource and
# the packages all take it from there.

include(GNUInstallDirs)

# A .tar.gz is unpacked on a Linux of any age or make, or in a container
# holding nothing else: its program brings its C and C++ libraries along
# (pg_program builds NAME-static for it).  The .deb keeps the program linked
# as usual, as Debian wants it.  Off unless asked for, because not every
# system has the static libraries.
option(PARITYGEN_STATIC "Put statically linked programs in the .tar.gz" OFF)
if(PARITYGEN_STATIC)
  set(PARITYGEN_TGZ_PROGRAM static)
else()
  set(PARITYGEN_TGZ_PROGRAM dynamic)
endif()

set(PARITYGEN_SUMMARY "Writes test data for an exercise on arrays and parity")
set(PARITYGEN_MAINTAINER "the paritygen authors <paritygen@example.org>"
    CACHE STRING "Name and address in the Debian package and its changelog")

# The licence's own copyright line, so it is written in one place.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" PARITYGEN_COPYRIGHT "${license}")
set(PARITYGEN_COPYRIGHT_LINE ${CMAKE_MATCH_1})
string(REGEX REPLACE "^[0-9, -]* " "" PARITYGEN_AUTHORS "${PARITYGEN_COPYRIGHT_LINE}")

# What a tool stamps as the time is the commit's, so that two builds of one
# commit give the same bytes; a SOURCE_DATE_EPOCH set by the caller wins.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(PARITYGEN_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  find_package(Git QUIET)
  if(Git_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE PARITYGEN_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET)
  endif()
  if(PARITYGEN_EPOCH)
    # string(TIMESTAMP) below reads it too.
    set(ENV{SOURCE_DATE_EPOCH} ${PARITYGEN_EPOCH})
  else()
    message(STATUS "No git history and no SOURCE_DATE_EPOCH: the packages carry today's date")
  endif()
endif()

if(WIN32)
  # File and product version as four numbers, missing ones 0.
  set(numbers ${PROJECT_VERSION_MAJOR})
  foreach(part MINOR PATCH TWEAK)
    if(PROJECT_VERSION_${part} STREQUAL "")
      list(APPEND numbers 0)
    else()
      list(APPEND numbers ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  string(REPLACE ";" "," PARITYGEN_RC_VERSION "${numbers}")
  enable_language(RC)
else()
  string(TIMESTAMP PARITYGEN_DATE "%Y-%m-%d" UTC)
  string(TIMESTAMP PARITYGEN_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  find_program(GZIP_PROGRAM gzip REQUIRED)
endif()

# What a program brings to the packages: its version resource on Windows;
# elsewhere its man page, man/NAME.1.in, compressed as Debian wants it (at
# the highest level, with no name or time in the header); and its install
# entries: at the .zip's top on Windows, in bin/ elsewhere, and the static
# NAME-static in the .tar.gz.
function(pg_package name summary)
  if(WIN32)
    set(PARITYGEN_RC_NAME ${name})
    set(PARITYGEN_RC_SUMMARY ${summary})
    configure_file(${PROJECT_SOURCE_DIR}/pkg/version.rc.in ${name}.rc @ONLY)
    target_sources(${name} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc)
    install(TARGETS ${name} RUNTIME DESTINATION .)
    return()
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT dynamic)
  if(PARITYGEN_STATIC)
    # Only the .tar.gz takes it: a plain cmake --install installs the other.
    install(TARGETS ${name}-static RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT static EXCLUDE_FROM_ALL)
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/man/${name}.1.in ${name}.1 @ONLY)
  add_custom_command(OUTPUT ${name}.1.gz COMMAND ${GZIP_PROGRAM} -9nkf ${name}.1
                     DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${name}.1 VERBATIM)
  add_custom_target(${name}_man ALL DEPENDS ${name}.1.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT docs)
endfunction()

# What the packages hold beside the programs, and CPack; once every program
# is defined.
macro(pg_package_all)
  if(WIN32)
    # Text files with CR LF, as Notepad wants them, named so that it opens them.
    configure_file(pkg/README-windows.txt README.txt @ONLY NEWLINE_STYLE CRLF)
    configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
            DESTINATION .)
  else()
    # The licence text as a field of Debian's copyright format: every line
    # indented by one space, an empty one written as a dot.
    string(FIND "${license}" "Permission is hereby" at)
    string(SUBSTRING "${license}" ${at} -1 text)
    string(STRIP "${text}" text)
    string(REPLACE "\n\n" "\n.\n" text "${text}")
    string(REPLACE "\n" "\n " PARITYGEN_LICENSE_TEXT " ${text}")
    configure_file(pkg/changelog.in changelog @ONLY)
    configure_file(pkg/copyright.in copyright @ONLY)
    # The user's README; the developers' README.md stays with the sources.
    configure_file(pkg/README-linux.txt README @ONLY)
    add_custom_command(OUTPUT changelog.gz COMMAND ${GZIP_PROGRAM} -9nkf changelog
                       DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog VERBATIM)
    add_custom_target(docs ALL DEPENDS changelog.gz)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README ${CMAKE_CURRENT_BINARY_DIR}/copyright
                  ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT docs)
  endif()

  set(CPACK_PACKAGE_VENDOR ${PARITYGEN_AUTHORS})
  set(CPACK_PACKAGE_CONTACT ${PARITYGEN_MAINTAINER})
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PARITYGEN_SUMMARY})
  set(CPACK_PACKAGE_DESCRIPTION
      "For every case, paritygen writes an input file holding an array of random
positive integers, and an answer file holding the least number of swaps of
two elements that leaves every element with the parity of its position, or
-1. It reads the case count and the array lengths from standard input. The
values come from a fixed, never seeded random stream, so the same input
gives the same files on every platform. paritycheck checks such a folder
afterwards: unfinished and hand-edited cases are found, and answers written
on request.")
  # The .exe comes stripped from the linker: strip would put a time back into
  # its header.
  if(NOT WIN32)
    set(CPACK_STRIP_FILES ON)
  endif()
  set(CPACK_PACKAGE_CHECKSUM SHA256)
  if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  else()
    # The processor as the .tar.gz's name gives it; 32-bit ARM with hard
    # float is armhf, where CMake says only arm.
    set(PARITYGEN_PACKAGE_MACHINE ${CMAKE_SYSTEM_PROCESSOR}
        CACHE STRING "The processor in the .tar.gz's name")
    set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${PARITYGEN_PACKAGE_MACHINE})
    set(CPACK_GENERATOR TGZ)
    # A .deb only for this machine: dpkg-shlibdeps reads the libraries of the
    # system it runs on.
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING)
      list(APPEND CPACK_GENERATOR DEB)
    endif()
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/pkg/modes.cmake)
  # cpack runs later, in an environment of its own: it gets the time here.
  configure_file(pkg/cpack-project.cmake.in cpack-project.cmake @ONLY)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/cpack-project.cmake)
  include(CPack)
endmacro()
