# Installation and packages. `cmake --install` puts the program, its manual
# page, the licence and the changelog (and THIRD-PARTY, the copyright files
# of the libraries linked in, where there are any) under a prefix; `cpack` in
# a build folder makes a Debian package on Linux and, in the Windows cross
# build, a .zip of pixelvane.exe with LICENSE.txt, README.txt and
# THIRD-PARTY.txt (the licences of the libraries linked into it). Only the
# program is installed: the tests, GoogleTest (built with INSTALL_GTEST off in the cross
# build), the fuzz targets and the benchmarks have no install rules. The
# `package` and `windows-package` presets build no tests, so that cpack
# there builds the program alone.
include(GNUInstallDirs)

set(PIXELVANE_PACKAGE_CONTACT "Pixelvane maintainers <maintainers@pixelvane.invalid>"
    CACHE STRING "Maintainer of the packages cpack makes, as \"Name <address>\"")

set(packaging_files ${CMAKE_BINARY_DIR}/packaging)
file(READ ${CMAKE_SOURCE_DIR}/LICENSE licence)

if(WIN32)
  # A folder to unpack anywhere: the program, the licence and a README for
  # Windows users, with the line ends Notepad expects.
  configure_file(${CMAKE_SOURCE_DIR}/packaging/README-windows.txt ${packaging_files}/README.lf @ONLY)
  file(READ ${packaging_files}/README.lf readme)
  foreach(text IN ITEMS licence readme)
    string(REPLACE "\n" "\r\n" ${text}_crlf "${${text}}")
  endforeach()
  file(WRITE ${packaging_files}/LICENSE.txt "${licence_crlf}")
  file(WRITE ${packaging_files}/README.txt "${readme_crlf}")
  include(${CMAKE_CURRENT_LIST_DIR}/third_party_notices.cmake)
  write_third_party_notices(${packaging_files}/THIRD-PARTY.txt)
  install(TARGETS pixelvane RUNTIME DESTINATION .)
  install(FILES ${packaging_files}/LICENSE.txt ${packaging_files}/README.txt
                ${packaging_files}/THIRD-PARTY.txt DESTINATION .)
else()
  install(TARGETS pixelvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  configure_file(${CMAKE_SOURCE_DIR}/man/pixelvane.1.in ${packaging_files}/pixelvane.1 @ONLY)
  install(FILES ${packaging_files}/pixelvane.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The licence in Debian's machine-readable copyright format: the text
  # indented by one space, a blank line as " .".
  string(REGEX REPLACE "\n$" "" licence_body "${licence}")
  string(REPLACE "\n" "\n " licence_body "${licence_body}")
  string(REPLACE "\n \n" "\n .\n" licence_body "${licence_body}")
  string(REPLACE "\n \n" "\n .\n" licence_body "${licence_body}")
  # A program with libraries linked in carries their copyright files in
  # THIRD-PARTY beside its own, which says so.
  set(linked_in "")
  if(PIXELVANE_STATIC_DECODERS)
    include(${CMAKE_CURRENT_LIST_DIR}/third_party_notices.cmake)
    write_debian_notices(${packaging_files}/THIRD-PARTY)
    install(FILES ${packaging_files}/THIRD-PARTY DESTINATION ${CMAKE_INSTALL_DOCDIR})
    set(names ${PIXELVANE_LINKED_IN})
    list(POP_BACK names last)
    list(JOIN names ", " names)
    string(CONCAT linked_in
      "Comment: The program carries ${names} and ${last},\n"
      " linked in statically from Debian's packages; their copyright files are\n"
      " in the file THIRD-PARTY beside this one (gzipped in the Debian package).\n")
  endif()
  file(WRITE ${packaging_files}/copyright
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: pixelvane\n"
    "${linked_in}"
    "\n"
    "Files: *\n"
    "Copyright: 2026 The Pixelvane developers\n"
    "License: Zlib\n"
    " ${licence_body}\n")
  configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${packaging_files}/changelog @ONLY)
  install(FILES ${packaging_files}/copyright ${packaging_files}/changelog
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME pixelvane)
set(CPACK_PACKAGE_VENDOR "Pixelvane")
set(CPACK_PACKAGE_CONTACT "${PIXELVANE_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "turn ${PIXELVANE_FORMATS} pictures into image scripts for Sauerbraten")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Pixelvane reads pictures in the formats ${PIXELVANE_FORMATS}, and image\n"
  "scripts read back, and writes image scripts (.cfg) for the game\n"
  "Sauerbraten, which set the picture's width, an alpha switch and every\n"
  "pixel's red, green, blue and alpha values. Started without arguments it\n"
  "asks for one picture after another, and given pictures it converts them\n"
  "all.")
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
  # links, libc6 among them (the C++ runtime is linked in, src/CMakeLists.txt,
  # and so are the decoders where their archives are, static_decoders.cmake).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpack_debian_manual.cmake)
endif()

include(CPack)
