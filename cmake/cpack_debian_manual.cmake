# Run by cpack after it has staged the files and before it packs them:
# Debian keeps manual pages compressed, by gzip -9n (without the name and
# time stamp, so that every build packs the same bytes).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_DIRECTORY}/*/share/man/man[1-9]/*.[1-9]")
foreach(page IN LISTS pages)
  execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE compressed)
  if(NOT compressed EQUAL 0)
    message(FATAL_ERROR "gzip could not compress the manual page ${page}")
  endif()
endforeach()
