#include "zlib_stream.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kGzipHeaderSize = 10;
constexpr std::size_t kGzipTrailerSize = 8;  // CRC-32, then the size mod 2^32

// libdeflate's level for each of zlib's, 0-9: the lowest whose streams came
// out no larger than zlib's at that level on every payload measured (the
// payloads of FCEUX, Mesen 2, RetroArch, Nestopia and Mednafen states, and
// their RAM and WRAM), so that a file the editor writes does not grow past
// what the emulator would write. libdeflate's levels go to 12 and are not
// zlib's: its 6 came out up to 14 bytes larger than zlib's 6 on an FCEUX
// payload, its 9 larger than zlib's 8 and 9 on a Mesen 2 body.
constexpr int kLibdeflateLevel[10] = {0, 1, 1, 1, 5, 5, 7, 8, 10, 10};
constexpr int kZlibDefaultLevel = 6;

int libdeflateLevel(int zlibLevel)
{
    if (zlibLevel < 0)
        zlibLevel = kZlibDefaultLevel;
    return kLibdeflateLevel[std::min(zlibLevel, 9)];
}

// One decompressor, and one compressor for each level, made at their first
// use and kept for the program's life: making a compressor and its tables
// anew costs an eighth of compressing a whole FCEUX state. The core is used
// from one thread.
libdeflate_decompressor* decompressor()
{
    static libdeflate_decompressor* kept = libdeflate_alloc_decompressor();
    return kept;
}

libdeflate_compressor* compressor(int zlibLevel)
{
    static libdeflate_compressor* kept[13];
    const int level = libdeflateLevel(zlibLevel);
    if (!kept[level])
        kept[level] = libdeflate_alloc_compressor(level);
    return kept[level];
}

// libdeflate is never handed a null pointer, even for no bytes.
std::uint8_t* room(Bytes& out)
{
    static std::uint8_t none;
    return out.empty() ? &none : out.data();
}

// Compresses `data` at zlib's `level` in one of libdeflate's wrappers (zlib
// or gzip). Returns the stream's size, with `out` holding it; 0 and `out`
// empty when it could not.
using CompressBound = decltype(&libdeflate_zlib_compress_bound);
using Compress = decltype(&libdeflate_zlib_compress);
std::size_t compressAt(int level, ByteSpan data, CompressBound bound, Compress compress, Bytes& out)
{
    out.clear();
    libdeflate_compressor* c = compressor(level);
    if (!c)
        return 0;
    out.resize(bound(c, data.size));
    std::size_t made = compress(c, data.size ? data.data : room(out), data.size, out.data(), out.size());
    out.resize(made);
    return made;
}

std::uint32_t readU32(const std::uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The most that `compressed` bytes of deflate data can make: deflate's
// ratio is at most 1032 to 1 (a 258-byte match in two bits). A size a
// header gives beyond this is not believed, and no room is made for it.
std::size_t mostInflated(std::size_t compressed)
{
    constexpr std::size_t kMostRatio = 1032;
    return compressed > SIZE_MAX / kMostRatio - 1 ? SIZE_MAX : (compressed + 1) * kMostRatio;
}

// The magic and the one method gzip has: deflate.
bool isGzipHeader(const std::uint8_t* p)
{
    return p[0] == 0x1F && p[1] == 0x8B && p[2] == 8;
}

}  // namespace

FormatError inflateStream(ByteSpan compressed, std::size_t limit, Bytes& out, std::size_t* used)
{
    out.clear();
    return inflateStreamAppend(compressed, limit, out, used);
}

FormatError inflateStreamAppend(ByteSpan compressed, std::size_t limit, Bytes& out, std::size_t* used)
{
    const std::size_t base = out.size();
    if (used)
        *used = 0;
    if (compressed.size == 0)
        return FormatError::InflateFailed;
    libdeflate_decompressor* d = decompressor();
    if (!d)
        return FormatError::InflateFailed;
    // The result's size is not known: a guess from the input, doubled
    // while the stream does not fit, up to the limit. Room is only ever made
    // for what the stream has shown it makes, never for what a header says.
    limit = std::min(limit, mostInflated(compressed.size));
    std::size_t size = std::min(limit, std::max<std::size_t>(compressed.size * 8, 256 * 1024));
    for (;;) {
        if (base == 0 && out.capacity() < size)
            Bytes().swap(out);  // nothing to keep: the old room goes before the new is made
        out.resize(base + size);
        std::size_t in = 0, made = 0;
        libdeflate_result result = libdeflate_zlib_decompress_ex(
            d, compressed.data, compressed.size, out.empty() ? room(out) : out.data() + base, size, &in, &made);
        if (result == LIBDEFLATE_SUCCESS) {
            out.resize(base + made);
            if (used)
                *used = in;
            return FormatError::None;
        }
        out.resize(base);
        if (result != LIBDEFLATE_INSUFFICIENT_SPACE)
            return FormatError::InflateFailed;
        if (size == limit)
            return FormatError::TooLarge;
        size = limit - size < size ? limit : 2 * size;
    }
}

namespace {

// Inflates `compressed`, all of it, to exactly `expectedSize` bytes with
// one of libdeflate's decompressors (zlib's wrapper or raw deflate).
FormatError inflateToExactly(ByteSpan compressed, std::size_t expectedSize, Bytes& out,
                             libdeflate_result (*decompress)(libdeflate_decompressor*, const void*, std::size_t,
                                                             void*, std::size_t, std::size_t*, std::size_t*))
{
    out.clear();
    if (compressed.size == 0)
        return FormatError::InflateFailed;
    libdeflate_decompressor* d = decompressor();
    if (!d || expectedSize > mostInflated(compressed.size))
        return FormatError::InflateFailed;
    out.resize(expectedSize);
    std::size_t in = 0, made = 0;
    // A stream that makes more than expected does not fit: no success.
    libdeflate_result result = decompress(d, compressed.data, compressed.size, room(out), out.size(), &in, &made);
    if (result != LIBDEFLATE_SUCCESS || made != expectedSize || in != compressed.size) {
        out.clear();
        return FormatError::InflateFailed;
    }
    return FormatError::None;
}

}  // namespace

FormatError inflateExact(ByteSpan compressed, std::size_t expectedSize, Bytes& out)
{
    return inflateToExactly(compressed, expectedSize, out, libdeflate_zlib_decompress_ex);
}

FormatError deflateStream(ByteSpan data, int level, Bytes& out)
{
    if (compressAt(level, data, libdeflate_zlib_compress_bound, libdeflate_zlib_compress, out) == 0)
        return FormatError::DeflateFailed;
    return FormatError::None;
}

FormatError inflateGzip(ByteSpan compressed, std::size_t limit, Bytes& out)
{
    out.clear();
    if (compressed.size < kGzipHeaderSize + kGzipTrailerSize || !isGzipHeader(compressed.data))
        return FormatError::InflateFailed;
    libdeflate_decompressor* d = decompressor();
    if (!d)
        return FormatError::InflateFailed;
    // The trailer's size is only believed once the data makes it: a member
    // cut short or damaged at its end says anything there, and a whole
    // member of 4 GiB or more keeps only its size modulo 2^32. So the data
    // is inflated into room for that size (within the limit), and where it
    // makes more, once more into room for the limit: a member is too large
    // only when its data does go past the limit.
    const std::size_t size = readU32(compressed.data + compressed.size - 4);
    limit = std::min(limit, mostInflated(compressed.size));
    std::size_t space = std::min(size, limit);
    for (;;) {
        out.resize(space);
        std::size_t in = 0, made = 0;
        libdeflate_result result = libdeflate_gzip_decompress_ex(
            d, compressed.data, compressed.size, room(out), out.size(), &in, &made);
        if (result == LIBDEFLATE_SUCCESS && made == size && in == compressed.size)
            return FormatError::None;
        if (result != LIBDEFLATE_INSUFFICIENT_SPACE || space == limit) {
            out.clear();
            return result == LIBDEFLATE_INSUFFICIENT_SPACE ? FormatError::TooLarge : FormatError::InflateFailed;
        }
        space = limit;
    }
}

FormatError deflateGzip(ByteSpan data, int level, const std::uint8_t* header, Bytes& out)
{
    out.clear();
    // Only a plain header is written back: the magic, deflate, no flags.
    if (!header || !isGzipHeader(header) || header[3] != 0)
        return FormatError::DeflateFailed;
    // libdeflate's own header is of the same plain form and size, with its
    // own time and system bytes: the file's take their place.
    if (compressAt(level, data, libdeflate_gzip_compress_bound, libdeflate_gzip_compress, out) <
        kGzipHeaderSize + kGzipTrailerSize) {
        out.clear();
        return FormatError::DeflateFailed;
    }
    std::memcpy(out.data(), header, kGzipHeaderSize);
    return FormatError::None;
}

FormatError inflateRawExact(ByteSpan compressed, std::size_t expectedSize, Bytes& out)
{
    return inflateToExactly(compressed, expectedSize, out, libdeflate_deflate_decompress_ex);
}

FormatError deflateRaw(ByteSpan data, int level, Bytes& out)
{
    if (compressAt(level, data, libdeflate_deflate_compress_bound, libdeflate_deflate_compress, out) == 0)
        return FormatError::DeflateFailed;
    return FormatError::None;
}

std::uint32_t crc32Of(ByteSpan data)
{
    return libdeflate_crc32(0, data.size ? data.data : nullptr, data.size);
}
