// What the builders of newer-format files write with: little-endian u32
// fields, text, and zlib streams made straight by zlib, as the emulators
// make them (not through the editor's own compression, which the files
// built here test).
#ifndef QUILLFEN_FIXTURE_BYTES_H
#define QUILLFEN_FIXTURE_BYTES_H

#include "formats/format.h"
#include "formats/zlib_stream.h"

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

// `data` deflated by zlib at `level`, in the wrapper `windowBits` names as
// deflateInit2 takes it (16 + MAX_WBITS: gzip; -MAX_WBITS: raw deflate).
inline Bytes zlibDeflated(const Bytes& data, int level, int windowBits)
{
    z_stream z = {};
    deflateInit2(&z, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&z, static_cast<uLong>(data.size())) + 64);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// One gzip member of `data` at `level`, as zlib's gzip writer makes it: no
// flags, mtime 0, the system byte 3 (Unix).
inline Bytes gzipMember(const Bytes& data, int level)
{
    return zlibDeflated(data, level, 16 + MAX_WBITS);
}

// The streams a save makes anew (FCEUX's payload, Nestopia's RAM and WRM
// chunks, Mesen 2's body, rzip's chunks) come from zlib as above; while an
// EditorStreams lives, from the editor's own compression at the same level,
// so that a test can build byte for byte the file a save must give. Kept
// streams (a Mesen picture, Nestopia's other chunks) always come from zlib.
inline bool fixtureUsesEditorStreams = false;

class EditorStreams {
public:
    EditorStreams() : before_(fixtureUsesEditorStreams) { fixtureUsesEditorStreams = true; }
    ~EditorStreams() { fixtureUsesEditorStreams = before_; }
    EditorStreams(const EditorStreams&) = delete;
    EditorStreams& operator=(const EditorStreams&) = delete;

private:
    bool before_;
};

inline Bytes savedStream(const std::uint8_t* data, std::size_t size, int level)
{
    if (!fixtureUsesEditorStreams)
        return zlibStream(data, size, level);
    Bytes stream;
    deflateStream({data, size}, level, stream);
    return stream;
}

inline Bytes savedStream(const Bytes& data, int level)
{
    return savedStream(data.data(), data.size(), level);
}

#endif
