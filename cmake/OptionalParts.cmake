# SPDX-License-Identifier: GPL-3.0-or-later
# Tests and benchmarks are optional parts: a player with only a compiler and CMake builds the
# game, and a developer who asks for a part by name (ON) gets an error when its library is missing.
include_guard(GLOBAL)

# travolinde_optional_part(<option> <package> <debian-package> <what> <result-variable>)
function(travolinde_optional_part option package debian what result)
  set(wanted OFF)
  if(${option} STREQUAL "AUTO")
    if(CMAKE_CROSSCOMPILING AND package STREQUAL "GTest")
      # A cross build compiles GoogleTest from its sources (tests/CMakeLists.txt).
      if(EXISTS /usr/src/googletest/googletest/CMakeLists.txt)
        set(wanted ON)
      endif()
    else()
      find_package(${package} QUIET)
      if(${package}_FOUND)
        set(wanted ON)
      endif()
    endif()
    if(NOT wanted)
      message(STATUS "${what} skipped: ${package} not found (Debian package ${debian})")
    endif()
  elseif(${option})
    set(wanted ON)
  endif()
  set(${result} ${wanted} PARENT_SCOPE)
endfunction()
