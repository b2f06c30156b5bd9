# PCRE2, the one library of the product: regular expressions of the line and
# substitution filters. The native build takes Debian's libpcre2-dev; the Win32
# build takes a static 8-bit PCRE2 that scripts/pcre2-mingw.sh builds from
# Debian's source package into a cache folder outside the repository (run
# here when that folder holds no build yet). Defines the target talve::pcre2.
if(TARGET talve::pcre2)
  return()
endif()

if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  # The same folder as the script's default.
  if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(_pcre2_default "$ENV{XDG_CACHE_HOME}/talve/pcre2-i686-w64-mingw32")
  elseif(DEFINED ENV{HOME} AND NOT "$ENV{HOME}" STREQUAL "")
    set(_pcre2_default "$ENV{HOME}/.cache/talve/pcre2-i686-w64-mingw32")
  else()
    set(_pcre2_default "/tmp/.cache/talve/pcre2-i686-w64-mingw32")
  endif()
  set(TALVE_PCRE2_PREFIX "${_pcre2_default}" CACHE PATH "PCRE2 built for i686-w64-mingw32")
  if(NOT EXISTS "${TALVE_PCRE2_PREFIX}/talve-pcre2-jit.stamp")
    message(STATUS "Building PCRE2 for Win32 into ${TALVE_PCRE2_PREFIX}")
    execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/pcre2-mingw.sh "${TALVE_PCRE2_PREFIX}"
                    RESULT_VARIABLE _pcre2_rc OUTPUT_QUIET)
    if(NOT _pcre2_rc EQUAL 0)
      message(FATAL_ERROR "scripts/pcre2-mingw.sh could not build PCRE2 for Win32")
    endif()
  endif()
  find_path(TALVE_PCRE2_INCLUDE pcre2.h PATHS "${TALVE_PCRE2_PREFIX}/include"
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  find_library(TALVE_PCRE2_LIBRARY NAMES libpcre2-8.a PATHS "${TALVE_PCRE2_PREFIX}/lib"
               NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  set(_pcre2_defs PCRE2_STATIC)
else()
  find_path(TALVE_PCRE2_INCLUDE pcre2.h)
  find_library(TALVE_PCRE2_LIBRARY NAMES pcre2-8)
  set(_pcre2_defs)
endif()
if(NOT TALVE_PCRE2_INCLUDE OR NOT TALVE_PCRE2_LIBRARY)
  message(FATAL_ERROR "PCRE2 (8-bit) not found: run scripts/install-deps.sh")
endif()

add_library(talve::pcre2 UNKNOWN IMPORTED)
set_target_properties(talve::pcre2 PROPERTIES
  IMPORTED_LOCATION "${TALVE_PCRE2_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${TALVE_PCRE2_INCLUDE}"
  INTERFACE_COMPILE_DEFINITIONS "PCRE2_CODE_UNIT_WIDTH=8;${_pcre2_defs}")
