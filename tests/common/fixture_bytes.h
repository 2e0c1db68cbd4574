// What the builders of newer-format files write with: little-endian u32
// fields, text, and zlib streams made straight by zlib (not through the
// editor's own zlib calls, which the files built here test).
#ifndef QUILLFEN_FIXTURE_BYTES_H
#define QUILLFEN_FIXTURE_BYTES_H

#include "formats/format.h"

#include <zlib.h>

#include <cstdint>
#include <string>

inline void put32(Bytes& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline void putText(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

// One zlib stream of `size` bytes at `data`, at `level`.
inline Bytes zlibStream(const std::uint8_t* data, std::size_t size, int level)
{
    uLongf length = compressBound(static_cast<uLong>(size));
    Bytes stream(length);
    compress2(stream.data(), &length, data, static_cast<uLong>(size), level);
    stream.resize(length);
    return stream;
}

inline Bytes zlibStream(const Bytes& data, int level)
{
    return zlibStream(data.data(), data.size(), level);
}

// One gzip member as zlib's gzwrite makes it: a header with no name and
// mtime 0, the extra flags zlib sets from the level, Unix as the system.
inline Bytes gzipMember(const Bytes& data, int level)
{
    z_stream stream = {};
    deflateInit2(&stream, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&stream, static_cast<uLong>(data.size())) + 32);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

#endif
