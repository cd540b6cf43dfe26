# SPDX-License-Identifier: GPL-3.0-or-later
# Compiler warnings and sanitizers for the targets defined in this project's own directories.
include_guard(GLOBAL)

function(travolinde_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    # Code built from elsewhere (GoogleTest's sources) lives outside the source tree.
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${sub} NORMALIZE inside)
    if(inside)
      travolinde_collect_targets(${sub} sub_targets)
      list(APPEND targets ${sub_targets})
    endif()
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(travolinde_apply_project_flags dir)
  travolinde_collect_targets(${dir} targets)
  set(warnings -Wall -Wextra -Wpedantic)
  if(TRAVOLINDE_WERROR)
    list(APPEND warnings -Werror)
  endif()
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    target_compile_options(${target} PRIVATE ${warnings})
    if(TRAVOLINDE_SANITIZE)
      target_compile_options(${target} PRIVATE -fsanitize=address,undefined
                                               -fno-omit-frame-pointer -fno-sanitize-recover=all)
      # The standard library checks its own preconditions (bounds of operator[], front() of an
      # empty container) without changing its layout.
      target_compile_definitions(${target} PRIVATE _GLIBCXX_ASSERTIONS)
      target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
    if(TRAVOLINDE_SANITIZE_THREAD)
      target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
      target_link_options(${target} PRIVATE -fsanitize=thread)
    endif()
  endforeach()
endfunction()
