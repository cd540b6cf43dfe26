# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DNEW=drawn.pot -DOLD=po/travolinde.pot -P keep-pot.cmake: the template drawn again
# replaces the kept one only when its messages differ; a new creation date alone leaves the
# kept file, and the tree, as they were.
file(READ "${NEW}" new_text)
set(old_text "")
if(EXISTS "${OLD}")
  file(READ "${OLD}" old_text)
endif()
set(date_line "\"POT-Creation-Date: [^\"]*\"\n")
string(REGEX REPLACE "${date_line}" "" new_messages "${new_text}")
string(REGEX REPLACE "${date_line}" "" old_messages "${old_text}")
if(NOT new_messages STREQUAL old_messages)
  file(WRITE "${OLD}" "${new_text}")
  message(STATUS "po/travolinde.pot: messages changed, template written")
endif()
