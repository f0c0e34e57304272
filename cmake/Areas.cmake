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

# vt_build_library(<name> SOURCES <files>... [INCLUDES <dirs>...] [LINK <items>...])
# The library <name> from the files, with the include folders and link items
# it hands on to its users, and <name>_static, the same code as an archive:
# what the program and the benchmarks link, so that what is timed and shipped
# is one self-contained program. In a build of shared floors (VT_SHARED_LIBS)
# the files are compiled once and linked twice: <name> is then the shared
# library that the test programs load, and <name>_static links the archives of
# the floors below. Otherwise <name>_static is <name>.
function(vt_build_library name)
  cmake_parse_arguments(A "" "" "SOURCES;INCLUDES;LINK" ${ARGN})
  if(NOT VT_SHARED_LIBS)
    add_library(${name} STATIC ${A_SOURCES})
    target_include_directories(${name} PUBLIC ${A_INCLUDES})
    target_link_libraries(${name} PUBLIC ${A_LINK})
    add_library(${name}_static ALIAS ${name})
    return()
  endif()
  add_library(${name}_objects OBJECT ${A_SOURCES})
  target_include_directories(${name}_objects PUBLIC ${A_INCLUDES})
  target_link_libraries(${name}_objects PUBLIC ${A_LINK})
  add_library(${name} SHARED $<TARGET_OBJECTS:${name}_objects>)
  target_include_directories(${name} PUBLIC ${A_INCLUDES})
  target_link_libraries(${name} PUBLIC ${A_LINK})
  add_library(${name}_static STATIC $<TARGET_OBJECTS:${name}_objects>)
  set_target_properties(${name}_static PROPERTIES OUTPUT_NAME ${name})
  target_include_directories(${name}_static PUBLIC ${A_INCLUDES})
  vt_static_links(links ${A_LINK})
  target_link_libraries(${name}_static PUBLIC ${links})
endfunction()

# vt_static_links(<out> <items>...): the items with each of our libraries
# replaced by its archive. Decided when the build is generated: a library may
# name one of a floor defined after it (the module table names the modules).
function(vt_static_links out)
  set(links)
  foreach(item ${ARGN})
    if(item MATCHES "^(platform|vt)_[A-Za-z0-9_]+$")
      list(APPEND links "$<IF:$<TARGET_EXISTS:${item}_static>,${item}_static,${item}>")
    else()
      list(APPEND links ${item})
    endif()
  endforeach()
  set(${out} ${links} PARENT_SCOPE)
endfunction()

# vt_compile_options(<library> <options>...): compile options of a library's
# own files, in either kind of build.
function(vt_compile_options name)
  if(TARGET ${name}_objects)
    target_compile_options(${name}_objects PRIVATE ${ARGN})
  else()
    target_compile_options(${name} PRIVATE ${ARGN})
  endif()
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
    vt_build_library(${name} SOURCES ${srcs} INCLUDES ${A_ROOT} ${A_INCLUDES} LINK ${A_DEPS} ${A_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${A_ROOT} ${A_INCLUDES})
    target_link_libraries(${name} INTERFACE ${A_DEPS} ${A_LIBS})
    if(VT_SHARED_LIBS)
      add_library(${name}_static INTERFACE)
      target_include_directories(${name}_static INTERFACE ${A_ROOT} ${A_INCLUDES})
      vt_static_links(links ${A_DEPS} ${A_LIBS})
      target_link_libraries(${name}_static INTERFACE ${links})
    else()
      add_library(${name}_static ALIAS ${name})
    endif()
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
