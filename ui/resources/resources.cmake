# Build rules for the resource script (quillfen.rc) and the program icon.
#
# quillfen_resources holds the compiled script; an executable that links it
# gets the resources. The resource compiler leaves no record of the files a
# script pulls in, so they are named here: a change to the icon, the
# manifest, resource.h or version.h then recompiles the script.
#
# warrior.ico is generated from the pixel map warrior.txt by make_icon.cpp and
# kept in the source tree, so a normal build never runs the generator. After
# changing warrior.txt, build the target `icon` to write warrior.ico anew; in a
# cross build the generator is compiled with the build machine's own compiler.

set(QUILLFEN_RESOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(quillfen_resources OBJECT ${QUILLFEN_RESOURCE_DIR}/quillfen.rc)
target_include_directories(quillfen_resources PRIVATE
  ${QUILLFEN_RESOURCE_DIR}/.. ${CMAKE_CURRENT_BINARY_DIR} ${QUILLFEN_RESOURCE_DIR})
set_property(SOURCE ${QUILLFEN_RESOURCE_DIR}/quillfen.rc APPEND PROPERTY OBJECT_DEPENDS
  ${QUILLFEN_RESOURCE_DIR}/warrior.ico
  ${QUILLFEN_RESOURCE_DIR}/quillfen.manifest
  ${QUILLFEN_RESOURCE_DIR}/../resource.h
  ${CMAKE_CURRENT_BINARY_DIR}/version.h)

if(CMAKE_CROSSCOMPILING)
  find_program(QUILLFEN_HOST_CXX NAMES c++ g++ clang++
               DOC "C++ compiler of the build machine, for the icon generator")
  if(QUILLFEN_HOST_CXX)
    set(_quillfen_icon_generator ${CMAKE_CURRENT_BINARY_DIR}/make_icon)
    if(CMAKE_HOST_WIN32)
      string(APPEND _quillfen_icon_generator .exe)
    endif()
    add_custom_command(
      OUTPUT ${_quillfen_icon_generator}
      COMMAND ${QUILLFEN_HOST_CXX} -std=c++17 -O2 -o ${_quillfen_icon_generator} ${QUILLFEN_RESOURCE_DIR}/make_icon.cpp
      DEPENDS ${QUILLFEN_RESOURCE_DIR}/make_icon.cpp
      COMMENT "Building the icon generator with ${QUILLFEN_HOST_CXX}"
      VERBATIM)
    add_custom_target(icon
      COMMAND ${_quillfen_icon_generator} ${QUILLFEN_RESOURCE_DIR}/warrior.txt ${QUILLFEN_RESOURCE_DIR}/warrior.ico
      DEPENDS ${_quillfen_icon_generator} ${QUILLFEN_RESOURCE_DIR}/warrior.txt
      COMMENT "Writing warrior.ico from warrior.txt"
      VERBATIM)
  else()
    message(STATUS "No C++ compiler for the build machine found: no target 'icon'")
  endif()
else()
  add_executable(make_icon EXCLUDE_FROM_ALL ${QUILLFEN_RESOURCE_DIR}/make_icon.cpp)
  add_custom_target(icon
    COMMAND make_icon ${QUILLFEN_RESOURCE_DIR}/warrior.txt ${QUILLFEN_RESOURCE_DIR}/warrior.ico
    DEPENDS ${QUILLFEN_RESOURCE_DIR}/warrior.txt
    COMMENT "Writing warrior.ico from warrior.txt"
    VERBATIM)
endif()
