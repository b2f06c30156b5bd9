# talve_add_test(NAME SOURCES a.cpp b.cpp LIBS lib... [GUI])
# One GoogleTest executable per test folder. Natively it runs directly; in
# the Win32 build CTest runs it through the Wine wrapper
# (CMAKE_CROSSCOMPILING_EMULATOR). Tests are discovered at test time so that
# building needs no Wine.
set(TALVE_BUILD_TESTS ON CACHE BOOL "Build the tests")
if(TALVE_BUILD_TESTS)
  if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    set(TALVE_GTEST_LIBS gtest gtest_main)
  else()
    find_package(GTest REQUIRED)
    set(TALVE_GTEST_LIBS GTest::gtest GTest::gtest_main)
  endif()
  include(GoogleTest)
endif()

function(talve_add_test name)
  cmake_parse_arguments(T "GUI" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ${TALVE_GTEST_LIBS})
  target_compile_definitions(${name} PRIVATE
    TALVE_SHARED_FIXTURES="${TALVE_SHARED_FIXTURES}"
    TALVE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TALVE_BINARY_DIR="${CMAKE_BINARY_DIR}"
    TALVE_NATIVE_BUILD_DIR="${TALVE_NATIVE_BUILD_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES TIMEOUT ${T_TIMEOUT})
endfunction()
