# Debian's source of a library that the Windows build (cross-built with
# mingw-w64, or on Windows itself) and the emscripten build compile in,
# where the native build links Debian's -dev package of the same version.
#
#   include(cmake/debian-source.cmake)
#   quillfen_debian_source(VAR PACKAGE VERSION MARKER HINT)
#   quillfen_debian_dev(TARGET PREFIX HEADER LIBRARY NAME DEV_PACKAGE)
#
# Sets the cache variable VAR to the unpacked source (the folder holding
# MARKER). On Linux tools/debian-source.sh fetches Debian's source package
# into build/PACKAGE the first time; on Windows pass the folder as
# -DVAR=..., as HINT says.

include_guard(GLOBAL)

function(quillfen_debian_source var package version marker hint)
  set(${var} "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../build/${package}/${package}-${version}"
      CACHE PATH "Debian's ${package} source, unpacked (tools/debian-source.sh)")
  if(EXISTS "${${var}}/${marker}")
    return()
  endif()
  if(CMAKE_HOST_WIN32)
    message(FATAL_ERROR "${package}'s source not found at ${${var}}: ${hint}")
  endif()
  execute_process(
    COMMAND "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tools/debian-source.sh" ${package} ${version} ${marker}
    OUTPUT_VARIABLE fetched OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status
    TIMEOUT 900)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "tools/debian-source.sh could not fetch Debian's ${package} source (${status})")
  endif()
  set(${var} "${fetched}" CACHE PATH "Debian's ${package} source, unpacked" FORCE)
endfunction()

# The native build's side: TARGET as an interface library on Debian's -dev
# package, found by HEADER and LIBRARY (cached as PREFIX_INCLUDE and
# PREFIX_LIBRARY); NAME and DEV_PACKAGE say what to install when it is not.
function(quillfen_debian_dev target prefix header library name dev_package)
  find_path(${prefix}_INCLUDE ${header})
  find_library(${prefix}_LIBRARY ${library})
  if(NOT ${prefix}_INCLUDE OR NOT ${prefix}_LIBRARY)
    message(FATAL_ERROR "${name} not found: install Debian's ${dev_package}")
  endif()
  add_library(${target} INTERFACE)
  target_include_directories(${target} INTERFACE ${${prefix}_INCLUDE})
  target_link_libraries(${target} INTERFACE ${${prefix}_LIBRARY})
endfunction()
