# SPDX-License-Identifier: GPL-3.0-or-later
# The release of the page's folder: one hash over every file the page loads, and their list
# with each one's own hash, in release.json. The service worker keeps a release under that hash and serves a page from
# one release only, so that a new one arrives whole.
#
#   cmake -DSITE=<folder> -P release.cmake
get_filename_component(SITE "${SITE}" ABSOLUTE)
# The folder's files and those of its folders (the catalogues in i18n/).
file(GLOB_RECURSE names RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM names release.json sw.js)
list(SORT names)
set(sums "")
set(files "")
foreach(name ${names})
  if(IS_DIRECTORY ${SITE}/${name})
    continue()
  endif()
  file(SHA256 ${SITE}/${name} sum)
  string(APPEND sums "${name} ${sum}\n")
  if(files)
    string(APPEND files ",\n    ")
  endif()
  string(APPEND files "{ \"name\": \"${name}\", \"sha256\": \"${sum}\" }")
endforeach()
if(NOT files)
  message(FATAL_ERROR "no page files in ${SITE}")
endif()
string(SHA256 release "${sums}")
string(SUBSTRING ${release} 0 16 release)
file(WRITE ${SITE}/release.json.new "{\n  \"release\": \"${release}\",\n  \"files\": [\n    ${files}\n  ]\n}\n")
file(RENAME ${SITE}/release.json.new ${SITE}/release.json)
message(STATUS "the page's release ${release}")
