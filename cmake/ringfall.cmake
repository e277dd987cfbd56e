# Helpers shared by the folders' CMake files.

# ringfall_glob(VAR dir...) collects the .cpp files of the given folders (not recursive), so a new
# module only needs its files dropped in place.
function(ringfall_glob out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# ringfall_include_root(target folder...) lets `target` and whatever links it include the headers
# of the given source folders (as "engine/ui/canvas.h", "game/ball.h") and nothing else of ours.
# Each library gets its own include root under the build tree holding links to just its folders,
# so a header of a library that is not linked is not found: a wrong dependency fails to compile.
function(ringfall_include_root target)
  set(root ${CMAKE_BINARY_DIR}/include_roots/${target})
  foreach(folder ${ARGN})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${root}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# ringfall_folder_library(name deps...) makes a library of the .cpp files of the calling folder,
# with the folder as its include root, linked to engine_core and to every one of `deps` (a
# misspelt or missing dependency fails the build).
function(ringfall_folder_library name)
  ringfall_glob(sources .)
  add_library(${name} STATIC ${sources})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  ringfall_include_root(${name} ${folder})
  target_link_libraries(${name} PUBLIC engine_core ${ARGN})
endfunction()

# ringfall_test(name sources... LIBS libs...) makes one GoogleTest executable registered with CTest.
function(ringfall_test name)
  cmake_parse_arguments(T "DISPLAY" "" "SOURCES;LIBS" ${ARGN})
  if(NOT T_SOURCES)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "RINGFALL_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(T_DISPLAY)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/gl_sanitizer_options.cpp)
  endif()
endfunction()

# ringfall_display_test(name ...) is ringfall_test for executables that draw (see
# gl_sanitizer_options.cpp).
function(ringfall_display_test name)
  ringfall_test(${name} DISPLAY ${ARGN})
endfunction()

# The environment of the extra CTest entries that run whole test executables.
set(RINGFALL_DISPLAY_TEST_ENV "RINGFALL_SOURCE_DIR=${PROJECT_SOURCE_DIR};ALSOFT_DRIVERS=null")
