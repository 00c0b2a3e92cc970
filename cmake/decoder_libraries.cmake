# The libraries the readers, the preview and the tests' encoders use, under
# one name each on every system:
#   libjpeg      libjpeg-turbo: the JPEG reader, and the tests' JPEG encoder
#   giflib       the GIF reader and encoder
#   libwebp      libwebp and libwebpdemux: the WebP reader
#   libwebpmux   libwebpmux: the tests' animated WebP encoder
#   libspng      libspng on zlib: the PNG reader and the preview's encoder
# On Linux they are the system's, found with pkg-config; libjpeg-turbo,
# giflib and libwebp are linked from their static archives where Debian
# ships them (static_decoders.cmake). For Windows they are
# built here, linked statically, from Debian's sources of the same versions
# (windows_libraries.cmake), so that both systems decode every file with the
# same code and write the same scripts.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows_libraries.cmake)
  return()
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBJPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(LIBWEBP REQUIRED IMPORTED_TARGET libwebp libwebpdemux)
pkg_check_modules(LIBWEBPMUX REQUIRED IMPORTED_TARGET libwebpmux)
pkg_check_modules(SPNG REQUIRED IMPORTED_TARGET spng)
# giflib has no pkg-config file in Debian's package.
find_path(GIFLIB_INCLUDE_DIR gif_lib.h REQUIRED)
find_library(GIFLIB_LIBRARY gif REQUIRED)

include(${CMAKE_CURRENT_LIST_DIR}/static_decoders.cmake)

add_library(libjpeg INTERFACE)
add_library(libwebp INTERFACE)
add_library(libwebpmux INTERFACE)
add_library(giflib INTERFACE)
target_include_directories(giflib INTERFACE ${GIFLIB_INCLUDE_DIR})
if(PIXELVANE_STATIC_DECODERS)
  # The archives, with the headers pkg-config names; libwebp's need libm.
  target_include_directories(libjpeg SYSTEM INTERFACE ${LIBJPEG_INCLUDE_DIRS})
  target_link_libraries(libjpeg INTERFACE ${PIXELVANE_jpeg_ARCHIVE})
  target_include_directories(libwebp SYSTEM INTERFACE ${LIBWEBP_INCLUDE_DIRS})
  target_link_libraries(libwebp INTERFACE ${PIXELVANE_webpdemux_ARCHIVE} ${PIXELVANE_webp_ARCHIVE}
                                          m)
  target_include_directories(libwebpmux SYSTEM INTERFACE ${LIBWEBPMUX_INCLUDE_DIRS})
  target_link_libraries(libwebpmux INTERFACE ${PIXELVANE_webpmux_ARCHIVE} ${PIXELVANE_webp_ARCHIVE}
                                             m)
  target_link_libraries(giflib INTERFACE ${PIXELVANE_gif_ARCHIVE})
else()
  target_link_libraries(libjpeg INTERFACE PkgConfig::LIBJPEG)
  target_link_libraries(libwebp INTERFACE PkgConfig::LIBWEBP)
  target_link_libraries(libwebpmux INTERFACE PkgConfig::LIBWEBPMUX)
  target_link_libraries(giflib INTERFACE ${GIFLIB_LIBRARY})
endif()
add_library(libspng INTERFACE)
target_link_libraries(libspng INTERFACE PkgConfig::SPNG)
