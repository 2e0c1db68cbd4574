# zstd's decoder as the target `quillfen_zstd`, for whatever toolchain this
# build uses.
#
# Natively on Linux: Debian's libzstd-dev. For Windows and under emscripten:
# the same version compiled here from Debian's source package (fetched by
# tools/debian-source.sh, as libdeflate's is), its decoder alone, linked
# statically. The editor writes its zstd frames itself (see
# core/formats/zstd_frame.cpp), so no compressor is compiled in; with
# QUILLFEN_ZSTD_COMPRESSOR=ON zstd's own compressor is added, for measuring
# what it would cost (tools/bench).
#
#   include(cmake/zstd.cmake)
#   target_link_libraries(my_target PRIVATE quillfen_zstd)

if(TARGET quillfen_zstd)
  return()
endif()

set(QUILLFEN_ZSTD_VERSION 1.5.4+dfsg2)
option(QUILLFEN_ZSTD_COMPRESSOR "Compile zstd's compressor in (to measure its size)" OFF)

include(${CMAKE_CURRENT_LIST_DIR}/debian-source.cmake)
if(NOT WIN32 AND NOT EMSCRIPTEN AND NOT CMAKE_CROSSCOMPILING)
  quillfen_debian_dev(quillfen_zstd QUILLFEN_ZSTD zstd.h zstd zstd libzstd-dev)
  return()
endif()

quillfen_debian_source(QUILLFEN_ZSTD_SOURCE libzstd ${QUILLFEN_ZSTD_VERSION} lib/zstd.h
  "unpack zstd 1.5.4 and pass its folder as -DQUILLFEN_ZSTD_SOURCE=...")

set(zstd_lib "${QUILLFEN_ZSTD_SOURCE}/lib")
set(quillfen_zstd_sources
  ${zstd_lib}/common/entropy_common.c
  ${zstd_lib}/common/error_private.c
  ${zstd_lib}/common/fse_decompress.c
  ${zstd_lib}/common/xxhash.c
  ${zstd_lib}/common/zstd_common.c
  ${zstd_lib}/decompress/huf_decompress.c
  ${zstd_lib}/decompress/zstd_ddict.c
  ${zstd_lib}/decompress/zstd_decompress.c
  ${zstd_lib}/decompress/zstd_decompress_block.c)
if(QUILLFEN_ZSTD_COMPRESSOR)
  file(GLOB zstd_compress_sources "${zstd_lib}/compress/*.c")
  list(APPEND quillfen_zstd_sources ${zstd_compress_sources})
endif()
add_library(quillfen_zstd STATIC ${quillfen_zstd_sources})
if(QUILLFEN_ZSTD_COMPRESSOR)
  target_compile_definitions(quillfen_zstd INTERFACE QUILLFEN_ZSTD_COMPRESSOR)
endif()
target_include_directories(quillfen_zstd SYSTEM PUBLIC "${zstd_lib}")
# Small rather than fast: a state is decoded once when it is opened and once
# when its save is checked. One decoder of each kind (the single-symbol
# Huffman decoder, the short-offset sequence decoder) reads every frame, only
# more slowly; no assembly, no threads, no legacy formats.
target_compile_definitions(quillfen_zstd PRIVATE
  ZSTD_DISABLE_ASM HUF_FORCE_DECOMPRESS_X1 ZSTD_FORCE_DECOMPRESS_SEQUENCES_SHORT
  ZSTD_NO_INLINE ZSTD_STRIP_ERROR_STRINGS ZSTD_LEGACY_SUPPORT=0 ZSTD_MULTITHREAD_SUPPORT_DEFAULT=0
  XXH_NAMESPACE=ZSTD_ DEBUGLEVEL=0)
target_compile_options(quillfen_zstd PRIVATE -Os -ffunction-sections -fdata-sections)
set_target_properties(quillfen_zstd PROPERTIES C_STANDARD 99 POSITION_INDEPENDENT_CODE ON)
# Its folder, wherever it was unpacked, by its own name in what the release
# builds compile (QUILLFEN_PREFIX_MAP, in the top CMakeLists.txt).
target_compile_options(quillfen_zstd PRIVATE "$<${QUILLFEN_PREFIX_MAP}:-ffile-prefix-map=${QUILLFEN_ZSTD_SOURCE}=zstd>")
