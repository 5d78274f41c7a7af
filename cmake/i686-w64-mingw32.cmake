# Cross-build for 32-bit x86 Windows with Debian's MinGW-w64; the tests, if
# built, run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(triple i686-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc)
set(CMAKE_CXX_COMPILER ${triple}-g++)
set(CMAKE_RC_COMPILER ${triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Only the tests need Wine.  They run in the user's WINEPREFIX if one is set
# when they run, else in a prefix of the build's own rather than ~/.wine.
if(PARITYGEN_TESTS)
  find_program(WINE_PROGRAM wine REQUIRED)
  # A shell command's start, with no ';' that would split the list below.
  set(WINE_ENV "export WINEPREFIX=\"\${WINEPREFIX:-${CMAKE_BINARY_DIR}/wine}\" &&")
  set(CMAKE_CROSSCOMPILING_EMULATOR sh -c "${WINE_ENV} exec \"\$0\" \"\$@\"" ${WINE_PROGRAM})
endif()
