# The web build: Debian's emscripten toolchain, with the narrow fallback for the pieces its C++
# library lacks included ahead of every source.
set(EMSCRIPTEN_ROOT_PATH /usr/share/emscripten)
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(CMAKE_CXX_FLAGS_INIT "-include ${CMAKE_CURRENT_LIST_DIR}/web/atomic_ref.h")
