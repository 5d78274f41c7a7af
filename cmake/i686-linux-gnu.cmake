# 32-bit x86 Linux; an x86-64 host runs its programs itself.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(triple i686-linux-gnu)
set(qemu "")
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
