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

# ringfall_test(name sources... LIBS libs...) makes one GoogleTest executable registered with CTest.
function(ringfall_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT T_SOURCES)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${RINGFALL_TEST_ENV}")
endfunction()

# The environment of every test. Under the sanitizer build, executables that open OpenGL contexts
# run without the leak check: Mesa's software driver unloads its modules before exit, so the leak
# checker reports the driver's own allocations with frames that no suppression can name. All the
# other tests keep the leak check.
set(RINGFALL_TEST_ENV "RINGFALL_SOURCE_DIR=${PROJECT_SOURCE_DIR};ALSOFT_DRIVERS=null")
if(CMAKE_CXX_FLAGS MATCHES "sanitize=address")
  set(RINGFALL_DISPLAY_TEST_ENV "${RINGFALL_TEST_ENV};ASAN_OPTIONS=detect_leaks=0")
else()
  set(RINGFALL_DISPLAY_TEST_ENV "${RINGFALL_TEST_ENV}")
endif()

# ringfall_display_test(name ...) is ringfall_test for executables that draw.
function(ringfall_display_test name)
  set(RINGFALL_TEST_ENV "${RINGFALL_DISPLAY_TEST_ENV}")
  ringfall_test(${name} ${ARGN})
endfunction()
