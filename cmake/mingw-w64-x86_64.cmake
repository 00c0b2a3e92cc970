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
# user's Wine setup is touched, with Wine's own diagnostics silenced.
#
# They also run without address space randomisation. With it, now and then
# a randomly placed mapping takes the fixed address where Wine puts the
# shared user data page, and Wine gives up before the program starts
# ("failed to map the shared user data", about one start in 3,000 here).
find_program(PIXELVANE_WINE NAMES wine64 wine PATHS /usr/lib/wine)
find_program(PIXELVANE_SETARCH setarch)
set(PIXELVANE_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "Wine prefix the tests run in")
if(PIXELVANE_WINE)
  set(pixelvane_fixed_layout)
  if(PIXELVANE_SETARCH)
    set(pixelvane_fixed_layout "${PIXELVANE_SETARCH}" "${CMAKE_HOST_SYSTEM_PROCESSOR}" --addr-no-randomize)
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env "WINEPREFIX=${PIXELVANE_WINEPREFIX}" WINEDEBUG=-all ${pixelvane_fixed_layout} "${PIXELVANE_WINE}")
endif()
