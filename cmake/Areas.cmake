# Helpers shared by every folder's CMakeLists.txt.

# Adds each listed folder. Every listed folder must have a CMakeLists.txt: a
# lost or misspelt folder would otherwise drop its library without a word and
# only show up as missing symbols, or not at all. A floor that is not built
# yet gets a CMakeLists.txt that defines nothing.
function(vt_add_dirs)
  foreach(dir ${ARGN})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      message(FATAL_ERROR "listed folder has no CMakeLists.txt: ${CMAKE_CURRENT_SOURCE_DIR}/${dir}")
    endif()
    add_subdirectory(${dir})
  endforeach()
endfunction()

# vt_library(<name> [DIR <folder>] [ROOT <folder>] [DEPS <targets>...] [LIBS <system libs>...] [EXCLUDE <regex>...])
# One library from every .cpp below the folder (default: the current one). The
# folder is the public include directory, unless ROOT names another.
function(vt_library name)
  cmake_parse_arguments(A "" "DIR;ROOT" "DEPS;LIBS;EXCLUDE;INCLUDES" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  if(NOT A_ROOT)
    set(A_ROOT ${A_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.c)
  foreach(rx ${A_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${rx}")
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${A_ROOT} ${A_INCLUDES})
    target_link_libraries(${name} PUBLIC ${A_DEPS} ${A_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${A_ROOT} ${A_INCLUDES})
    target_link_libraries(${name} INTERFACE ${A_DEPS} ${A_LIBS})
  endif()
endfunction()

# vt_test(<name> DEPS <targets>... [DIR <folder>])
# One GoogleTest program from every .cpp of the folder (default: the current one).
# Tests find real drawings through VT_TESTDATA and their own fixtures through
# VT_SOURCE_DIR.
function(vt_test name)
  cmake_parse_arguments(A "" "DIR" "DEPS;LIBS" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${A_DEPS} ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VT_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VT_BINARY_DIR="${CMAKE_BINARY_DIR}"
    VT_TESTDATA="${CMAKE_SOURCE_DIR}/../shared/testdata")
  # The label names the program, so a run can pick the tests of some programs.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "VT_BINARY_DIR=${CMAKE_BINARY_DIR}" LABELS ${name})
endfunction()
