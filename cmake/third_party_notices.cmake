# The notices of the libraries linked into the program: THIRD-PARTY.txt of
# the Windows .zip, the name, version and licence texts of every library in
# pixelvane.exe, taken from the sources the build compiled
# (windows_libraries.cmake), with CR LF line ends; and THIRD-PARTY of the
# Debian package, the copyright files of the Debian packages whose static
# archives the Linux program links (static_decoders.cmake).

# The upstream version in a Debian version: no epoch, no Debian revision, no
# mark of a repacked tarball.
function(upstream_version debian_version out)
  string(REGEX REPLACE "^[0-9]+:" "" version "${debian_version}")
  string(REGEX REPLACE "-[^-]*$" "" version "${version}")
  string(REGEX REPLACE "[.+~]dfsg.*$" "" version "${version}")
  set(${out} "${version}" PARENT_SCOPE)
endfunction()

# The text of licence file `part` of the source folder `folder`: the whole
# file, or for FILE#HEADING the section from that heading (underlined with
# =) to the next.
function(licence_text folder part out)
  string(REPLACE "#" ";" pieces "${part}")
  list(GET pieces 0 name)
  file(READ "${folder}/${name}" text)
  list(LENGTH pieces count)
  if(count GREATER 1)
    list(GET pieces 1 heading)
    string(FIND "${text}" "${heading}\n===" start)
    if(start EQUAL -1)
      message(FATAL_ERROR "${folder}/${name} has no section \"${heading}\"")
    endif()
    string(SUBSTRING "${text}" ${start} -1 text)
    # The next heading: a line of text over a line of =.
    string(REGEX MATCH "\n\n[^\n]+\n=+\n" next "${text}")
    if(next)
      string(FIND "${text}" "${next}" end)
      string(SUBSTRING "${text}" 0 ${end} text)
    endif()
  endif()
  string(STRIP "${text}" text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(write_third_party_notices path)
  set(rule "================================================================")
  set(listing "")
  set(sections "")
  foreach(library IN LISTS PIXELVANE_BUNDLED_LIBRARIES)
    string(TOUPPER "${library}" key)
    string(REPLACE "-" "_" key "${key}")
    upstream_version("${PIXELVANE_${key}_VERSION}" version)
    set(title "${library} ${version} (Debian's source package ${PIXELVANE_${key}_VERSION})")
    string(APPEND listing "  ${title}\n")
    string(APPEND sections "\n${rule}\n${title}\n${rule}\n")
    foreach(part IN LISTS PIXELVANE_${key}_LICENCES)
      licence_text("${PIXELVANE_${key}_SOURCE}" "${part}" text)
      string(APPEND sections "\n${text}\n")
    endforeach()
  endforeach()
  set(notices "pixelvane.exe carries these libraries, built from Debian's sources with\n"
              "Debian's patches, each under its own licence, given below:\n\n${listing}${sections}")
  string(CONCAT notices ${notices})
  string(REPLACE "\n" "\r\n" notices "${notices}")
  file(WRITE "${path}" "${notices}")
endfunction()

function(write_debian_notices path)
  set(rule "================================================================")
  set(listing "")
  set(sections "")
  foreach(library IN LISTS PIXELVANE_LINKED_IN)
    string(TOUPPER "${library}" key)
    string(REPLACE "-" "_" key "${key}")
    upstream_version("${PIXELVANE_${key}_VERSION}" version)
    set(title "${library} ${version} (Debian's package ${PIXELVANE_${key}_PACKAGE} "
              "${PIXELVANE_${key}_VERSION})")
    string(CONCAT title ${title})
    string(APPEND listing "  ${title}\n")
    file(READ "${PIXELVANE_${key}_COPYRIGHT}" text)
    string(STRIP "${text}" text)
    string(APPEND sections
           "\n${rule}\n${title}\n${PIXELVANE_${key}_COPYRIGHT}:\n${rule}\n\n${text}\n")
  endforeach()
  file(WRITE "${path}"
    "The program pixelvane carries these libraries, linked in from the static\n"
    "archives of Debian's packages, each under its own licence. The copyright\n"
    "file of each package follows as Debian ships it.\n\n${listing}${sections}")
endfunction()
