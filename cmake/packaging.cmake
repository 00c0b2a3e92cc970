# Installation and packages. `cmake --install` puts the program and its
# manual page under a prefix; `cpack` in a build folder makes a Debian
# package on Linux and, in the Windows cross build, a .zip of pixelvane.exe
# with the README. Only the program is installed: the tests, GoogleTest (built
# with INSTALL_GTEST off in the cross build), the fuzz targets and the
# benchmarks have no install rules.
include(GNUInstallDirs)

if(WIN32)
  # A folder to unpack anywhere: the program and its README side by side.
  install(TARGETS pixelvane RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION .)
else()
  install(TARGETS pixelvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES man/pixelvane.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(PIXELVANE_PACKAGE_CONTACT "Pixelvane maintainers <maintainers@pixelvane.invalid>"
    CACHE STRING "Maintainer of the packages cpack makes, as \"Name <address>\"")

set(CPACK_PACKAGE_NAME pixelvane)
set(CPACK_PACKAGE_VENDOR "Pixelvane")
set(CPACK_PACKAGE_CONTACT "${PIXELVANE_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn pictures into image scripts for Sauerbraten")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Pixelvane reads BMP, PNG, JPEG, GIF and WebP pictures and writes image scripts\n"
  "(.cfg) for the game Sauerbraten, which set the picture's width, an alpha switch\n"
  "and every pixel's red, green, blue and alpha values. Started without arguments\n"
  "it asks for one picture after another, and given pictures it converts them all.")
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # dpkg-shlibdeps names the packages of every shared library the program
  # links, libc6 and libstdc++6 among them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpack_debian_manual.cmake)
endif()

include(CPack)
