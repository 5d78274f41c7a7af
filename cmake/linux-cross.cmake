# Every Linux cross-build, with Debian's cross compilers.  The preset names
# the target: PARITYGEN_TRIPLE, the cross compiler's prefix, and
# PARITYGEN_QEMU, the emulator that runs its programs here, empty when the
# host runs them itself or, in the package presets, which run no program of
# the target, unset.  Static links, so the emulator needs no target
# libraries.
if(NOT PARITYGEN_TRIPLE)
  message(FATAL_ERROR "linux-cross.cmake needs PARITYGEN_TRIPLE, e.g. aarch64-linux-gnu")
endif()
# CMake reads this file again for each compiler check, a project of its own
# that gets only the variables listed here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PARITYGEN_TRIPLE PARITYGEN_QEMU)

set(CMAKE_SYSTEM_NAME Linux)
# The triple's first word: aarch64, arm, s390x, powerpc, i686.
string(REGEX MATCH "^[^-]+" CMAKE_SYSTEM_PROCESSOR ${PARITYGEN_TRIPLE})

set(CMAKE_C_COMPILER ${PARITYGEN_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${PARITYGEN_TRIPLE}-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_FIND_ROOT_PATH /usr/${PARITYGEN_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

if(PARITYGEN_QEMU)
  find_program(QEMU_PROGRAM ${PARITYGEN_QEMU} REQUIRED)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_PROGRAM})
endif()
