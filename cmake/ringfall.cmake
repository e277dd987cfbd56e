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

# ringfall_folder_library(name deps...) makes a library of the .cpp files of the calling folder
# (an interface library while the folder has none yet), linked to engine_core and to those of
# `deps` that exist.
function(ringfall_folder_library name)
  ringfall_glob(sources .)
  if(sources)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_link_libraries(${name} ${scope} engine_core)
  foreach(lib ${ARGN})
    if(TARGET ${lib})
      target_link_libraries(${name} ${scope} ${lib})
    endif()
  endforeach()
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
