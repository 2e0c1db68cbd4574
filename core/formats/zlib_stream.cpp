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

namespace {

constexpr std::size_t kGzipHeaderBytes = 10;
constexpr std::size_t kGzipTrailerBytes = 8;  // CRC-32, then the size mod 2^32

std::uint32_t littleU32(const std::uint8_t* bytes)
{
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

void appendLittleU32(Bytes& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

FormatError inflateGzip(ByteSpan compressed, std::size_t limit, Bytes& out)
{
    out.clear();
    if (compressed.size < kGzipHeaderBytes + kGzipTrailerBytes || compressed.size > UINT_MAX)
        return FormatError::InflateFailed;
    const std::size_t size = littleU32(compressed.data + compressed.size - 4);
    if (size > limit)
        return FormatError::TooLarge;
    if (size >= UINT_MAX)
        return FormatError::InflateFailed;
    // Room for one byte more than the trailer says, so that a member that
    // makes more is seen to; zlib checks the CRC and the size itself.
    out.resize(size + 1);
    z_stream stream = {};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        out.clear();
        return FormatError::InflateFailed;
    }
    stream.next_in = const_cast<Bytef*>(compressed.data);
    stream.avail_in = static_cast<uInt>(compressed.size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&stream, Z_FINISH);
    const bool exact = status == Z_STREAM_END && stream.total_out == size && stream.avail_in == 0;
    inflateEnd(&stream);
    if (!exact) {
        out.clear();
        return FormatError::InflateFailed;
    }
    out.resize(size);
    return FormatError::None;
}

FormatError deflateGzip(ByteSpan data, int level, const std::uint8_t* header, Bytes& out)
{
    out.clear();
    if (!header || header[0] != 0x1F || header[1] != 0x8B || header[2] != 8 || header[3] != 0)
        return FormatError::DeflateFailed;
    if (data.size > UINT_MAX / 2)
        return FormatError::TooLarge;
    // A raw deflate stream between the file's own header and a new trailer.
    z_stream stream = {};
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return FormatError::DeflateFailed;
    out.assign(header, header + kGzipHeaderBytes);
    out.resize(kGzipHeaderBytes + deflateBound(&stream, static_cast<uLong>(data.size)));
    stream.next_in = const_cast<Bytef*>(data.data);
    stream.avail_in = static_cast<uInt>(data.size);
    stream.next_out = out.data() + kGzipHeaderBytes;
    stream.avail_out = static_cast<uInt>(out.size() - kGzipHeaderBytes);
    const int status = deflate(&stream, Z_FINISH);
    const std::size_t made = stream.total_out;
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        out.clear();
        return FormatError::DeflateFailed;
    }
    out.resize(kGzipHeaderBytes + made);
    appendLittleU32(out, static_cast<std::uint32_t>(crc32(0, data.data, static_cast<uInt>(data.size))));
    appendLittleU32(out, static_cast<std::uint32_t>(data.size));
    return FormatError::None;
}
