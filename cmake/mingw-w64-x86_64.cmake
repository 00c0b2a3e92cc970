# Cross-compiles a 64-bit Windows pixelvane.exe on Debian with MinGW-w64
# (package g++-mingw-w64-x86-64-posix, the POSIX threads flavour) and runs
# what was built under Wine:
#
#   cmake --preset windows        (build-windows/, with this file as the toolchain)
#
# The programs are linked statically, so pixelvane.exe needs no MinGW DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PIXELVANE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PIXELVANE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PIXELVANE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PIXELVANE_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PIXELVANE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs run under Wine, in a prefix of the build's own so that no
# user's Wine setup is touched. This is the one place that names the prefix:
# the runner prepares it on first use, and scripts/ci-windows.sh reads it
# from the cache to start afresh.
set(PIXELVANE_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "Wine prefix the tests run in")
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${CMAKE_CURRENT_LIST_DIR}/run-under-wine.sh" "${PIXELVANE_WINEPREFIX}")
