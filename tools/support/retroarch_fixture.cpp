// RetroArch's wrappers around a core's state: RASTATE blocks and rzip.
#include "fixture_bytes.h"
#include "format_fixtures.h"

#include <algorithm>
#include <cstring>

namespace {

// [4-byte id][u32 size][data], zeros up to a multiple of 8.
void putBlock(Bytes& out, const char* id, const Bytes& data)
{
    out.insert(out.end(), id, id + 4);
    put32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    out.resize((out.size() + 7) / 8 * 8, 0);
}

// Bytes of a block RetroArch writes but the editor only carries along.
Bytes blockData(std::size_t size, std::uint8_t first)
{
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<std::uint8_t>(first + i * 7);
    return data;
}

}  // namespace

Bytes wrapRastate(const Bytes& coreState, bool withReplay)
{
    Bytes out = {'R', 'A', 'S', 'T', 'A', 'T', 'E', 1};
    if (withReplay)
        putBlock(out, "RPLY", blockData(45, 0x11));  // odd sizes, so padding shows
    putBlock(out, "MEM ", coreState);
    if (withReplay)
        putBlock(out, "ACHV", blockData(19, 0x80));
    putBlock(out, "END ", Bytes());
    return out;
}

Bytes wrapRzip(const Bytes& content, std::uint32_t chunkSize)
{
    Bytes out = {'#', 'R', 'Z', 'I', 'P', 'v', 1, '#'};
    put32(out, chunkSize);
    const std::uint64_t total = content.size();
    put32(out, static_cast<std::uint32_t>(total));
    put32(out, static_cast<std::uint32_t>(total >> 32));
    for (std::size_t at = 0; at < content.size(); at += chunkSize) {
        const std::size_t size = std::min<std::size_t>(chunkSize, content.size() - at);
        const Bytes stream = zlibStream(content.data() + at, size, 6);
        put32(out, static_cast<std::uint32_t>(stream.size()));
        out.insert(out.end(), stream.begin(), stream.end());
    }
    return out;
}
