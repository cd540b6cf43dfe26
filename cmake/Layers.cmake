# SPDX-License-Identifier: GPL-3.0-or-later
# Each library sees its own headers and, through what it links, those of the layers below it:
# its include root holds only its own directory, so an include that climbs a layer finds no
# file. The layers, bottom up: platform <- board <- engine <- ai (and solver) <- levels <-
# app and arena.
function(travolinde_layer target layer)
  set(root ${PROJECT_BINARY_DIR}/layers/${layer})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${layer})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${layer} ${root}/${layer} SYMBOLIC COPY_ON_ERROR)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
