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

#endif
