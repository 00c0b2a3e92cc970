# The decoder libraries of the Windows build, built from Debian's own sources
# (with Debian's patches) at the versions of the Linux build's -dev packages,
# and linked statically into every program. scripts/library-sources.sh puts
# the sources into PIXELVANE_LIBRARY_SOURCES, one folder a source package
# with its Debian version beside it (NAME.version).
#
# libjpeg-turbo (with its SIMD code, assembled by nasm) and libwebp have CMake
# builds of their own and are built as external projects with this build's
# toolchain; zlib, libspng and giflib are a few C files each and are built
# here as targets of our own.
set(default_sources "$ENV{PIXELVANE_LIBRARY_SOURCES}")
if(NOT default_sources)
  if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(default_sources "$ENV{XDG_CACHE_HOME}/pixelvane/library-sources")
  else()
    set(default_sources "$ENV{HOME}/.cache/pixelvane/library-sources")
  endif()
endif()
set(PIXELVANE_LIBRARY_SOURCES "${default_sources}" CACHE PATH
    "Debian's sources of the libraries pixelvane.exe links (scripts/library-sources.sh)")

# Each library's source folder and Debian version, as PIXELVANE_<NAME>_SOURCE
# and PIXELVANE_<NAME>_VERSION; also the list the licence file is made from,
# with each library's licence files (FILE, or FILE#HEADING for the one
# section of FILE under that heading).
set(PIXELVANE_BUNDLED_LIBRARIES libjpeg-turbo libwebp giflib libspng zlib)
set(PIXELVANE_LIBJPEG_TURBO_LICENCES "LICENSE.md" "README.ijg#LEGAL ISSUES")
set(PIXELVANE_LIBWEBP_LICENCES COPYING PATENTS)
set(PIXELVANE_GIFLIB_LICENCES COPYING)
set(PIXELVANE_LIBSPNG_LICENCES LICENSE)
set(PIXELVANE_ZLIB_LICENCES LICENSE)
foreach(library IN LISTS PIXELVANE_BUNDLED_LIBRARIES)
  set(folder "${PIXELVANE_LIBRARY_SOURCES}/${library}")
  if(NOT EXISTS "${folder}.version" OR NOT IS_DIRECTORY "${folder}")
    message(FATAL_ERROR "The source of ${library} is not in ${PIXELVANE_LIBRARY_SOURCES}; "
                        "scripts/install-deps.sh --windows puts it there")
  endif()
  file(STRINGS "${folder}.version" version LIMIT_COUNT 1)
  string(TOUPPER "${library}" key)
  string(REPLACE "-" "_" key "${key}")
  set(PIXELVANE_${key}_SOURCE "${folder}")
  set(PIXELVANE_${key}_VERSION "${version}")
  # A new version in the cache configures the build again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${folder}.version")
endforeach()

enable_language(C)
include(ExternalProject)
set(libraries_prefix "${CMAKE_BINARY_DIR}/libraries")
file(MAKE_DIRECTORY "${libraries_prefix}/include")
# Third-party code is built with its own flags; its warnings, and its CMake
# files' warnings for their own developers, are not ours.
set(external_cmake_arguments
  -Wno-dev
  -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
  -DCMAKE_C_FLAGS=-w)

# libjpeg-turbo: the libjpeg library, static, with SIMD (the build fails
# rather than fall back to plain C, which would decode otherwise). Its build
# and install are the project's own, so that make's jobs reach it.
ExternalProject_Add(libjpeg_turbo_build
  SOURCE_DIR "${PIXELVANE_LIBJPEG_TURBO_SOURCE}"
  PREFIX "${libraries_prefix}/libjpeg-turbo"
  INSTALL_DIR "${libraries_prefix}"
  CMAKE_ARGS ${external_cmake_arguments}
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON
  BUILD_BYPRODUCTS "${libraries_prefix}/lib/libjpeg.a")
add_library(libjpeg STATIC IMPORTED GLOBAL)
set_target_properties(libjpeg PROPERTIES
  IMPORTED_LOCATION "${libraries_prefix}/lib/libjpeg.a"
  INTERFACE_INCLUDE_DIRECTORIES "${libraries_prefix}/include")
add_dependencies(libjpeg libjpeg_turbo_build)

# libwebp: its libraries, without the tools.
set(webp_options)
foreach(tool ANIM_UTILS CWEBP DWEBP GIF2WEBP IMG2WEBP VWEBP WEBPINFO WEBPMUX EXTRAS)
  list(APPEND webp_options -DWEBP_BUILD_${tool}=OFF)
endforeach()
ExternalProject_Add(libwebp_build
  SOURCE_DIR "${PIXELVANE_LIBWEBP_SOURCE}"
  PREFIX "${libraries_prefix}/libwebp"
  INSTALL_DIR "${libraries_prefix}"
  CMAKE_ARGS ${external_cmake_arguments} -DBUILD_SHARED_LIBS=OFF -DWEBP_BUILD_LIBWEBPMUX=ON
    ${webp_options}
  BUILD_BYPRODUCTS "${libraries_prefix}/lib/libwebp.a" "${libraries_prefix}/lib/libwebpdemux.a"
                   "${libraries_prefix}/lib/libwebpmux.a")
foreach(part webp webpdemux webpmux)
  add_library(lib${part}_archive STATIC IMPORTED GLOBAL)
  set_target_properties(lib${part}_archive PROPERTIES
    IMPORTED_LOCATION "${libraries_prefix}/lib/lib${part}.a"
    INTERFACE_INCLUDE_DIRECTORIES "${libraries_prefix}/include")
  add_dependencies(lib${part}_archive libwebp_build)
endforeach()
add_library(libwebp INTERFACE)
target_link_libraries(libwebp INTERFACE libwebpdemux_archive libwebp_archive)
add_library(libwebpmux INTERFACE)
target_link_libraries(libwebpmux INTERFACE libwebpmux_archive libwebp_archive)

# zlib, for libspng: the library's own files, as its Makefile lists them.
set(zlib_files adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate
               inftrees trees uncompr zutil)
list(TRANSFORM zlib_files PREPEND "${PIXELVANE_ZLIB_SOURCE}/")
list(TRANSFORM zlib_files APPEND ".c")
add_library(zlib STATIC ${zlib_files})
target_include_directories(zlib SYSTEM PUBLIC "${PIXELVANE_ZLIB_SOURCE}")
target_compile_options(zlib PRIVATE -w)

# libspng as Debian builds it: static, without its architecture-specific
# options (Debian's enable_opt=false).
add_library(libspng STATIC "${PIXELVANE_LIBSPNG_SOURCE}/spng/spng.c")
target_include_directories(libspng SYSTEM PUBLIC "${PIXELVANE_LIBSPNG_SOURCE}/spng")
target_compile_definitions(libspng PUBLIC SPNG_STATIC PRIVATE SPNG_DISABLE_OPT)
target_compile_options(libspng PRIVATE -w)
target_link_libraries(libspng PUBLIC zlib)

# giflib: the library's files, as its Makefile lists them.
set(giflib_files dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize)
list(TRANSFORM giflib_files PREPEND "${PIXELVANE_GIFLIB_SOURCE}/")
list(TRANSFORM giflib_files APPEND ".c")
add_library(giflib STATIC ${giflib_files})
target_include_directories(giflib SYSTEM PUBLIC "${PIXELVANE_GIFLIB_SOURCE}")
target_compile_options(giflib PRIVATE -w)
