# libdeflate as the target `quillfen_libdeflate`, for whatever toolchain
# this build uses.
#
# Natively on Linux: Debian's libdeflate-dev. For Windows (cross-built with
# mingw-w64, or on Windows itself) and under emscripten (`emcmake cmake
# ...`): the same version compiled here from its source, linked statically.
# On Linux tools/debian-source.sh fetches Debian's source package into
# build/libdeflate when it is not there yet; elsewhere pass the unpacked
# source of libdeflate 1.14 as QUILLFEN_LIBDEFLATE_SOURCE.
#
#   include(cmake/libdeflate.cmake)
#   target_link_libraries(my_target PRIVATE quillfen_libdeflate)

if(TARGET quillfen_libdeflate)
  return()
endif()

set(QUILLFEN_LIBDEFLATE_VERSION 1.14)

include(${CMAKE_CURRENT_LIST_DIR}/debian-source.cmake)
if(NOT WIN32 AND NOT EMSCRIPTEN AND NOT CMAKE_CROSSCOMPILING)
  quillfen_debian_dev(quillfen_libdeflate QUILLFEN_LIBDEFLATE libdeflate.h deflate libdeflate libdeflate-dev)
  return()
endif()

quillfen_debian_source(QUILLFEN_LIBDEFLATE_SOURCE libdeflate ${QUILLFEN_LIBDEFLATE_VERSION} libdeflate.h
  "unpack libdeflate 1.14 and pass its folder as -DQUILLFEN_LIBDEFLATE_SOURCE=...")

file(GLOB quillfen_libdeflate_sources "${QUILLFEN_LIBDEFLATE_SOURCE}/lib/*.c")
# Emscripten calls its processor x86; WebAssembly has none of x86's routines.
if(NOT EMSCRIPTEN AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
  file(GLOB quillfen_libdeflate_x86 "${QUILLFEN_LIBDEFLATE_SOURCE}/lib/x86/*.c")
  list(APPEND quillfen_libdeflate_sources ${quillfen_libdeflate_x86})
endif()
add_library(quillfen_libdeflate STATIC ${quillfen_libdeflate_sources})
target_include_directories(quillfen_libdeflate SYSTEM PUBLIC "${QUILLFEN_LIBDEFLATE_SOURCE}")
target_include_directories(quillfen_libdeflate PRIVATE "${QUILLFEN_LIBDEFLATE_SOURCE}")
# Small rather than fast-to-build: the program carries it; its own code picks
# the fastest routines the processor has at run time.
target_compile_options(quillfen_libdeflate PRIVATE -Os -ffunction-sections -fdata-sections)
set_target_properties(quillfen_libdeflate PROPERTIES C_STANDARD 99 POSITION_INDEPENDENT_CODE ON)
# Its folder, wherever it was unpacked, by its own name in what the release
# builds compile (QUILLFEN_PREFIX_MAP, in the top CMakeLists.txt).
target_compile_options(quillfen_libdeflate PRIVATE "$<${QUILLFEN_PREFIX_MAP}:-ffile-prefix-map=${QUILLFEN_LIBDEFLATE_SOURCE}=libdeflate>")
