#include "zlib_stream.h"

#include <zlib.h>

#include <climits>

FormatError inflateStream(ByteSpan compressed, std::size_t limit, Bytes& out, std::size_t* used)
{
    out.clear();
    if (compressed.size > UINT_MAX)
        return FormatError::TooLarge;
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK)
        return FormatError::InflateFailed;
    stream.next_in = const_cast<Bytef*>(compressed.data);
    stream.avail_in = static_cast<uInt>(compressed.size);
    std::uint8_t piece[16 * 1024];
    int status = Z_OK;
    FormatError result = FormatError::None;
    while (status == Z_OK) {
        stream.next_out = piece;
        stream.avail_out = sizeof piece;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            result = FormatError::InflateFailed;
            break;
        }
        std::size_t made = sizeof piece - stream.avail_out;
        if (out.size() + made > limit) {
            result = FormatError::TooLarge;
            break;
        }
        out.insert(out.end(), piece, piece + made);
        if (status == Z_OK && made == 0 && stream.avail_in == 0) {
            result = FormatError::InflateFailed;  // the input ended inside the stream
            break;
        }
    }
    if (used)
        *used = compressed.size - stream.avail_in;
    inflateEnd(&stream);
    if (result != FormatError::None)
        out.clear();
    return result;
}

FormatError inflateExact(ByteSpan compressed, std::size_t expectedSize, Bytes& out)
{
    out.clear();
    if (compressed.size > UINT_MAX || expectedSize >= UINT_MAX)
        return FormatError::InflateFailed;
    // Room for one byte more than expected, so that a stream that makes
    // more is seen to.
    out.resize(expectedSize + 1);
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK) {
        out.clear();
        return FormatError::InflateFailed;
    }
    stream.next_in = const_cast<Bytef*>(compressed.data);
    stream.avail_in = static_cast<uInt>(compressed.size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    int status = inflate(&stream, Z_FINISH);
    bool exact = status == Z_STREAM_END && stream.total_out == expectedSize && stream.avail_in == 0;
    inflateEnd(&stream);
    if (!exact) {
        out.clear();
        return FormatError::InflateFailed;
    }
    out.resize(expectedSize);
    return FormatError::None;
}

FormatError deflateStream(ByteSpan data, int level, Bytes& out)
{
    if (data.size > UINT_MAX / 2)
        return FormatError::TooLarge;
    uLongf size = compressBound(static_cast<uLong>(data.size));
    out.resize(size);
    if (compress2(out.data(), &size, data.data, static_cast<uLong>(data.size), level) != Z_OK) {
        out.clear();
        return FormatError::DeflateFailed;
    }
    out.resize(size);
    return FormatError::None;
}
