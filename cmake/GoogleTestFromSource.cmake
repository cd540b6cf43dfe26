# SPDX-License-Identifier: GPL-3.0-or-later
# GoogleTest for a cross build: Debian ships the libraries for the build machine only, so the
# sources of package googletest are compiled with the cross compiler. Provides GTest::gtest and
# GTest::gtest_main as find_package(GTest) does.
set(googletest_source /usr/src/googletest/googletest)
if(NOT EXISTS ${googletest_source}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${googletest_source} (apt-get install googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(${googletest_source} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# Its own code is not held to this project's warnings.
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)
