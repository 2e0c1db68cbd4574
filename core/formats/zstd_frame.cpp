#include "zstd_frame.h"

#include "le_bytes.h"

#include <zstd.h>

#include <algorithm>
#include <cstring>

// The editor writes a frame of raw blocks rather than compressing: zstd's
// compressor would add more to the Windows program than the rest of it
// weighs (the figures are in README.md, Performance), and BizHawk, like any
// zstd decoder, reads raw blocks as it reads compressed ones. The state
// grows by what compression saved, some tens of KiB.
//
// A frame (RFC 8878): the magic, a frame header descriptor, the content
// size, then blocks, each a 3-byte header (last-block bit, type, size) and
// its bytes.

namespace {

constexpr std::uint8_t kMagic[4] = {0x28, 0xB5, 0x2F, 0xFD};
// Frame header descriptor: a 4-byte content size (FCS flag 2), a single
// segment (no window descriptor: the window is the content), no checksum,
// no dictionary.
constexpr std::uint8_t kDescriptor = 2 << 6 | 1 << 5;
constexpr std::size_t kMaxBlock = 128 * 1024;
constexpr std::uint32_t kLastBlock = 1;
constexpr std::uint32_t kRawBlock = 0 << 1;

}  // namespace

bool isZstdFrame(ByteSpan data)
{
    return data.size >= 4 && std::memcmp(data.data, kMagic, 4) == 0;
}

FormatError unzstdFrame(ByteSpan compressed, std::size_t limit, Bytes& out)
{
    out.clear();
    if (!isZstdFrame(compressed))
        return FormatError::InflateFailed;
    // Exactly one frame, ending where the data ends.
    const std::size_t frameSize = ZSTD_findFrameCompressedSize(compressed.data, compressed.size);
    if (ZSTD_isError(frameSize) || frameSize != compressed.size)
        return FormatError::InflateFailed;
    ZSTD_DStream* stream = ZSTD_createDStream();
    if (!stream)
        return FormatError::InflateFailed;
    ZSTD_inBuffer in = {compressed.data, compressed.size, 0};
    FormatError result = FormatError::None;
    std::size_t made = 0;
    for (;;) {
        if (made == out.size()) {
            if (out.size() == limit) {
                // Room is full: the frame has more only if it has not ended.
                std::uint8_t probe;
                ZSTD_outBuffer one = {&probe, 1, 0};
                const std::size_t left = ZSTD_decompressStream(stream, &one, &in);
                if (ZSTD_isError(left))
                    result = FormatError::InflateFailed;
                else if (one.pos || left)
                    result = FormatError::TooLarge;
                break;
            }
            out.resize(std::min(limit, std::max<std::size_t>(2 * out.size(), 64 * 1024)));
        }
        ZSTD_outBuffer buffer = {out.data(), out.size(), made};
        const std::size_t left = ZSTD_decompressStream(stream, &buffer, &in);
        made = buffer.pos;
        if (ZSTD_isError(left)) {
            result = FormatError::InflateFailed;
            break;
        }
        if (left == 0)
            break;  // the frame is complete
        if (in.pos == in.size && made < out.size()) {
            result = FormatError::InflateFailed;  // wants input there is not
            break;
        }
    }
    ZSTD_freeDStream(stream);
    if (result == FormatError::None && in.pos != in.size)
        result = FormatError::InflateFailed;
    if (result != FormatError::None) {
        out.clear();
        return result;
    }
    out.resize(made);
    return FormatError::None;
}

void zstdFrame(ByteSpan data, Bytes& out)
{
#ifdef QUILLFEN_ZSTD_COMPRESSOR
    // Only to measure what zstd's compressor costs (cmake/zstd.cmake).
    out.resize(ZSTD_compressBound(data.size));
    const std::size_t made = ZSTD_compress(out.data(), out.size(), data.data, data.size, 3);
    if (!ZSTD_isError(made)) {
        out.resize(made);
        return;
    }
#endif
    out.assign(kMagic, kMagic + 4);
    out.push_back(kDescriptor);
    std::uint8_t field[4];
    putLE(field, 0, 4, static_cast<std::uint32_t>(data.size));
    out.insert(out.end(), field, field + 4);
    std::size_t at = 0;
    do {
        const std::size_t size = std::min(kMaxBlock, data.size - at);
        const bool last = at + size == data.size;
        const std::uint32_t header = static_cast<std::uint32_t>(size) << 3 | kRawBlock | (last ? kLastBlock : 0);
        putLE(field, 0, 3, header);
        out.insert(out.end(), field, field + 3);
        out.insert(out.end(), data.data + at, data.data + at + size);
        at += size;
    } while (at < data.size);
}
