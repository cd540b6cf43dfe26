# SPDX-License-Identifier: GPL-3.0-or-later
# The web build: Debian's emscripten toolchain, with the narrow fallback for the pieces its C++
# library lacks included ahead of every source.
set(EMSCRIPTEN_ROOT_PATH /usr/share/emscripten)
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
# Exceptions on, as natively: a refused allocation or a broken invariant reaches the code that
# handles it (a smaller table, a message on the page) instead of aborting the worker.
set(CMAKE_CXX_FLAGS_INIT "-include ${CMAKE_CURRENT_LIST_DIR}/web/atomic_ref.h -fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
