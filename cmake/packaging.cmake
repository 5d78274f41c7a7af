# Release packages: a .zip for Windows; a .tar.gz elsewhere, and on Linux a
# .deb too, unless cross-built.
# The version is project()'s; the man page, the Windows version resource and
# the packages all take it from there.

include(GNUInstallDirs)
# The .zip holds the program at its top; elsewhere it goes in bin/.
if(WIN32)
  install(TARGETS paritygen paritycheck RUNTIME DESTINATION .)
else()
  install(TARGETS paritygen paritycheck RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT dynamic)
endif()

# A .tar.gz is unpacked on a Linux of any age or make, or in a container
# holding nothing else: its program brings its C and C++ libraries along.
# The .deb keeps the program linked as usual, as Debian wants it.  Off
# unless asked for, because not every system has the static libraries.
option(PARITYGEN_STATIC "Put a statically linked paritygen in the .tar.gz" OFF)
if(PARITYGEN_STATIC)
  if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    message(FATAL_ERROR "PARITYGEN_STATIC is for Linux builds")
  endif()
  # The same sources as paritygen.  Plain -static, not -static-pie: no
  # program interpreter and no dynamic section at all.  Named paritygen in
  # a folder of its own, so that it is installed under that name.
  add_executable(paritygen-static ${PROJECT_SOURCE_DIR}/src/main.cpp)
  target_link_libraries(paritygen-static PRIVATE pgcore)
  target_link_options(paritygen-static PRIVATE -static)
  set_target_properties(paritygen-static PROPERTIES OUTPUT_NAME paritygen
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/static)
  add_executable(paritycheck-static ${PROJECT_SOURCE_DIR}/src/paritycheck.cpp)
  target_link_libraries(paritycheck-static PRIVATE pgcore)
  target_compile_definitions(paritycheck-static PRIVATE PARITYGEN_VERSION="${PROJECT_VERSION}")
  target_link_options(paritycheck-static PRIVATE -static)
  set_target_properties(paritycheck-static PROPERTIES OUTPUT_NAME paritycheck
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/static)
  # Only the .tar.gz takes them: a plain cmake --install installs the others.
  install(TARGETS paritygen-static paritycheck-static RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
          COMPONENT static EXCLUDE_FROM_ALL)
  set(PARITYGEN_TGZ_PROGRAM static)
else()
  set(PARITYGEN_TGZ_PROGRAM dynamic)
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  # The hardening Debian asks of a packaged program: relocations resolved at
  # start and then made read-only.
  target_link_options(paritygen PRIVATE -Wl,-z,relro,-z,now)
  target_link_options(paritycheck PRIVATE -Wl,-z,relro,-z,now)
  if(PARITYGEN_STATIC)
    target_link_options(paritygen-static PRIVATE -Wl,-z,relro,-z,now)
    target_link_options(paritycheck-static PRIVATE -Wl,-z,relro,-z,now)
  endif()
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
  set(PARITYGEN_RC_NAME paritygen)
  set(PARITYGEN_RC_SUMMARY ${PARITYGEN_SUMMARY})
  configure_file(pkg/version.rc.in version.rc @ONLY)
  target_sources(paritygen PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/version.rc)
  set(PARITYGEN_RC_NAME paritycheck)
  set(PARITYGEN_RC_SUMMARY "Checks the test files that paritygen writes")
  configure_file(pkg/version.rc.in paritycheck.rc @ONLY)
  target_sources(paritycheck PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/paritycheck.rc)

  # Text files with CR LF, as Notepad wants them, named so that it opens them.
  configure_file(pkg/README-windows.txt README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
          DESTINATION .)
else()
  string(TIMESTAMP PARITYGEN_DATE "%Y-%m-%d" UTC)
  string(TIMESTAMP PARITYGEN_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  # The licence text as a field of Debian's copyright format: every line
  # indented by one space, an empty one written as a dot.
  string(FIND "${license}" "Permission is hereby" at)
  string(SUBSTRING "${license}" ${at} -1 text)
  string(STRIP "${text}" text)
  string(REPLACE "\n\n" "\n.\n" text "${text}")
  string(REPLACE "\n" "\n " PARITYGEN_LICENSE_TEXT " ${text}")
  configure_file(man/paritygen.1.in paritygen.1 @ONLY)
  configure_file(man/paritycheck.1.in paritycheck.1 @ONLY)
  configure_file(pkg/changelog.in changelog @ONLY)
  configure_file(pkg/copyright.in copyright @ONLY)
  # The user's README; the developers' README.md stays with the sources.
  configure_file(pkg/README-linux.txt README @ONLY)

  # Compressed as Debian wants them: at the highest level, with no name or
  # time in the header.
  find_program(GZIP_PROGRAM gzip REQUIRED)
  add_custom_command(OUTPUT paritygen.1.gz paritycheck.1.gz changelog.gz
                     COMMAND ${GZIP_PROGRAM} -9nkf paritygen.1 paritycheck.1 changelog
                     DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/paritygen.1 ${CMAKE_CURRENT_BINARY_DIR}/paritycheck.1
                             ${CMAKE_CURRENT_BINARY_DIR}/changelog
                     VERBATIM)
  add_custom_target(docs ALL DEPENDS paritygen.1.gz paritycheck.1.gz changelog.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/paritygen.1.gz ${CMAKE_CURRENT_BINARY_DIR}/paritycheck.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT docs)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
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
