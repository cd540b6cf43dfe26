# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DAUTHOR=<name> -DPAGES=<page;page> -P CheckManualPages.cmake
# Each manual page renders without a groff warning, and the game's page names the author
# that the information screen shows.
find_program(GROFF groff)
foreach(page IN LISTS PAGES)
  if(GROFF)
    execute_process(COMMAND ${GROFF} -ww -z -man ${page} RESULT_VARIABLE status
                    OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT status EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
      message(FATAL_ERROR "${page} does not render cleanly:\n${out}${err}")
    endif()
  endif()
  get_filename_component(name ${page} NAME)
  if(name STREQUAL "travolinde.6")
    file(READ ${page} text)
    string(FIND "${text}" ".SH AUTORE\n${AUTHOR}." at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${page}: the AUTORE section should name \"${AUTHOR}\"")
    endif()
  endif()
endforeach()
if(NOT GROFF)
  message(STATUS "groff not found: rendering not checked")
endif()
