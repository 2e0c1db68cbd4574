#include "zlib_stream.h"

#include <zlib.h>

#include <algorithm>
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

constexpr std::size_t kGzipHeaderSize = 10;
constexpr std::size_t kGzipTrailerSize = 8;  // CRC-32, then the size mod 2^32

std::uint32_t readU32(const std::uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void appendU32(Bytes& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The magic and the one method gzip has: deflate.
bool isGzipHeader(const std::uint8_t* p)
{
    return p[0] == 0x1F && p[1] == 0x8B && p[2] == 8;
}

}  // namespace

FormatError inflateGzip(ByteSpan compressed, std::size_t limit, Bytes& out)
{
    out.clear();
    if (compressed.size < kGzipHeaderSize + kGzipTrailerSize || compressed.size > UINT_MAX)
        return FormatError::InflateFailed;
    if (!isGzipHeader(compressed.data))
        return FormatError::InflateFailed;
    // The trailer's size is only believed once the data makes it: a member
    // cut short or damaged at its end says anything there. So a member is
    // too large only when its data does go past the limit.
    const std::size_t size = readU32(compressed.data + compressed.size - 4);
    const std::size_t room = std::min<std::size_t>(size, limit) + 1;
    if (room >= UINT_MAX)
        return FormatError::TooLarge;
    out.resize(room);
    z_stream stream = {};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {  // gzip only
        out.clear();
        return FormatError::InflateFailed;
    }
    stream.next_in = const_cast<Bytef*>(compressed.data);
    stream.avail_in = static_cast<uInt>(compressed.size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    int status = inflate(&stream, Z_FINISH);
    const std::size_t made = stream.total_out;
    bool exact = status == Z_STREAM_END && made == size && made <= limit && stream.avail_in == 0;
    inflateEnd(&stream);
    if (!exact) {
        out.clear();
        return made > limit ? FormatError::TooLarge : FormatError::InflateFailed;
    }
    out.resize(size);
    return FormatError::None;
}

FormatError deflateGzip(ByteSpan data, int level, const std::uint8_t* header, Bytes& out)
{
    out.clear();
    // Only a plain header is written back: the magic, deflate, no flags.
    if (!header || !isGzipHeader(header) || header[3] != 0)
        return FormatError::DeflateFailed;
    if (data.size > UINT_MAX / 2)
        return FormatError::TooLarge;
    z_stream stream = {};
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return FormatError::DeflateFailed;
    out.assign(header, header + kGzipHeaderSize);
    out.resize(kGzipHeaderSize + deflateBound(&stream, static_cast<uLong>(data.size)));
    stream.next_in = const_cast<Bytef*>(data.data);
    stream.avail_in = static_cast<uInt>(data.size);
    stream.next_out = out.data() + kGzipHeaderSize;
    stream.avail_out = static_cast<uInt>(out.size() - kGzipHeaderSize);
    int status = deflate(&stream, Z_FINISH);
    std::size_t made = stream.total_out;
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        out.clear();
        return FormatError::DeflateFailed;
    }
    out.resize(kGzipHeaderSize + made);
    appendU32(out, static_cast<std::uint32_t>(crc32(0, data.data, static_cast<uInt>(data.size))));
    appendU32(out, static_cast<std::uint32_t>(data.size));
    return FormatError::None;
}
