# Run by cpack after it has staged the files and before it packs them:
# Debian keeps manual pages, changelogs and the documentation over 4 KiB
# beside the copyright file (THIRD-PARTY, the linked-in libraries' copyright
# files) compressed, by gzip -9n (without the name and time stamp, so that
# every build packs the same bytes).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_DIRECTORY}/*/share/man/man[1-9]/*.[1-9]"
                        "${CPACK_TEMPORARY_DIRECTORY}/*/share/doc/*/changelog"
                        "${CPACK_TEMPORARY_DIRECTORY}/*/share/doc/*/THIRD-PARTY")
foreach(page IN LISTS pages)
  execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE compressed)
  if(NOT compressed EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${page}")
  endif()
endforeach()
