# Whether the Linux program carries its own copies of libjpeg-turbo, giflib
# and libwebp: linked from the static archives Debian's -dev packages ship,
# they spare the dynamic loader three libraries at every start (0.85 of a
# 1 x 1 conversion's time, bench/README.md, "The fixed cost of a
# conversion"). libspng has no archive in Debian 12, so it and zlib stay
# shared. A program that carries a library must carry its notices too: the
# Debian package ships the copyright file of the package each archive came
# from (third_party_notices.cmake), so an archive is taken only where dpkg
# names its package and that package's copyright file is there.
#
# Sets PIXELVANE_STATIC_DECODERS (an option, ON by default when every archive
# and copyright file is found), and when it is on, for each library linked in
# (PIXELVANE_LINKED_IN: libjpeg-turbo, giflib, libwebp) PIXELVANE_<NAME>_ARCHIVES,
# PIXELVANE_<NAME>_PACKAGE, PIXELVANE_<NAME>_VERSION (the package's Debian
# version) and PIXELVANE_<NAME>_COPYRIGHT (its copyright file).
set(PIXELVANE_LINKED_IN libjpeg-turbo giflib libwebp)
set(libjpeg-turbo_archives jpeg)
set(giflib_archives gif)
# libwebpmux is the tests' alone, but it is linked the way libwebp is, so
# that no program holds two copies of libwebp.
set(libwebp_archives webp webpdemux webpmux)

find_program(DPKG_QUERY dpkg-query)
set(archives_found ON)
foreach(library IN LISTS PIXELVANE_LINKED_IN)
  string(TOUPPER "${library}" key)
  string(REPLACE "-" "_" key "${key}")
  set(archives "")
  set(packages "")
  foreach(name IN LISTS ${library}_archives)
    find_library(PIXELVANE_${name}_ARCHIVE lib${name}.a)
    set(archive "${PIXELVANE_${name}_ARCHIVE}")
    set(package "")
    if(archive AND DPKG_QUERY)
      get_filename_component(archive_real "${archive}" REALPATH)
      execute_process(COMMAND ${DPKG_QUERY} --search "${archive_real}"
                      OUTPUT_VARIABLE owner ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
      # "PACKAGE:ARCHITECTURE: PATH", or "PACKAGE: PATH".
      string(REGEX MATCH "^[^:, ]+" package "${owner}")
    endif()
    if(NOT package OR NOT EXISTS "/usr/share/doc/${package}/copyright")
      set(archives_found OFF)
    endif()
    list(APPEND archives "${archive}")
    list(APPEND packages "${package}")
  endforeach()
  list(REMOVE_DUPLICATES packages)
  list(LENGTH packages count)
  if(NOT count EQUAL 1)
    set(archives_found OFF)
  endif()
  set(PIXELVANE_${key}_ARCHIVES "${archives}")
  set(PIXELVANE_${key}_PACKAGE "${packages}")
endforeach()

option(PIXELVANE_STATIC_DECODERS
       "Link libjpeg-turbo, giflib and libwebp statically (Debian's archives, with their notices)"
       ${archives_found})
if(NOT PIXELVANE_STATIC_DECODERS)
  return()
endif()
if(NOT archives_found)
  message(FATAL_ERROR "PIXELVANE_STATIC_DECODERS needs the static archives of "
                      "${PIXELVANE_LINKED_IN}, from Debian packages with their copyright files "
                      "(libjpeg62-turbo-dev, libgif-dev, libwebp-dev)")
endif()
foreach(library IN LISTS PIXELVANE_LINKED_IN)
  string(TOUPPER "${library}" key)
  string(REPLACE "-" "_" key "${key}")
  set(package "${PIXELVANE_${key}_PACKAGE}")
  execute_process(COMMAND ${DPKG_QUERY} --show "--showformat=\${Version}" "${package}"
                  OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  set(PIXELVANE_${key}_VERSION "${version}")
  set(PIXELVANE_${key}_COPYRIGHT "/usr/share/doc/${package}/copyright")
  # An upgraded package configures the build again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PIXELVANE_${key}_COPYRIGHT}"
                                                                ${PIXELVANE_${key}_ARCHIVES})
endforeach()
