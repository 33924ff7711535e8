# ff_folder_library(<folder> [DEPS targets...] [PRIVATE_DEPS targets...] [TEST_DEPS targets...]
#                   [EXCLUDE files...])
# Builds every *.cpp under <folder> (except *_test.cpp) into ff_<name>, <name> being the folder's
# last part (platform/core -> ff_core), and every *_test.cpp into the test program <name>_tests,
# one CTest case per test. New files need no CMake edit. DEPS are the folders below it whose
# headers it includes (public); PRIVATE_DEPS the libraries only its sources use (third-party
# ones stay there, so a folder above cannot include their headers); TEST_DEPS what only its tests
# add. EXCLUDE names sources (relative to the folder) that another target builds instead (the
# window module, cmake/WindowModule.cmake). A folder that does not exist gets no target (deps
# naming a missing target are dropped);
# its glob is still watched, so the build configures again when the folder appears.
function(ff_folder_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder})
    return()
  endif()
  set(deps)
  foreach(dep ${ARG_DEPS})
    if(TARGET ${dep})
      list(APPEND deps ${dep})
    endif()
  endforeach()
  set(sources ${all_sources})
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  foreach(file ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${folder}/${file})
  endforeach()
  set(tests ${all_sources})
  list(FILTER tests INCLUDE REGEX "_test\\.cpp$")
  get_filename_component(name ${folder} NAME)
  set(target ff_${name})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${deps} PRIVATE ${ARG_PRIVATE_DEPS})
    add_dependencies(${target} ff_layer_check)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${deps})
  endif()
  if(FF_TESTS AND tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${target} ${ARG_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    add_dependencies(${name}_tests ff_layer_check)
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "FF_SOURCE_DIR=${CMAKE_SOURCE_DIR};FF_BINARY_DIR=${CMAKE_BINARY_DIR}")
  endif()
endfunction()
