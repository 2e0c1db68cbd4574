// RetroArch states (.state, .state1 ..., .state.auto): optionally rzip
// outside, optionally "RASTATE" blocks inside, and within them the core's
// own state, read and written by that core's unit.
#include "format.h"
#include "le_bytes.h"
#include "span_fields.h"
#include "zlib_stream.h"

#include <cstring>

namespace {

// rzip [libretro-common streams/rzip_stream.c]: "#RZIPv" 0x01 "#", u32 chunk
// size, u64 total size, then chunks [u32 compressed size][zlib stream].
constexpr std::size_t kRzipChunkSizeAt = 8;
constexpr std::size_t kRzipTotalSizeAt = 12;
constexpr std::size_t kRzipHeaderBytes = 20;
constexpr int kRzipLevel = 6;  // RetroArch's own
constexpr std::uint64_t kMaxContentBytes = 64ull * 1024 * 1024;

// RASTATE: "RASTATE" 0x01, then blocks [4-byte id][u32 size][data], each
// padded with zeros to a multiple of 8, the last one "END ".
constexpr std::size_t kRastateHeaderBytes = 8;
constexpr std::size_t kBlockHeaderBytes = 8;
constexpr std::size_t kBlockAlignment = 8;

std::size_t padded(std::size_t size)
{
    return (size + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
}

bool hasId(ByteSpan bytes, std::size_t at, const char* id)
{
    return std::memcmp(bytes.data + at, id, 4) == 0;
}

FormatError unwrapRzip(ByteSpan file, Bytes& content, std::uint32_t& chunkSize)
{
    content.clear();
    std::uint32_t totalLow = 0;
    std::uint32_t totalHigh = 0;
    if (file.size < kRzipHeaderBytes || !u32At(file, kRzipChunkSizeAt, chunkSize) ||
        !u32At(file, kRzipTotalSizeAt, totalLow) || !u32At(file, kRzipTotalSizeAt + 4, totalHigh))
        return FormatError::Truncated;
    const std::uint64_t total = (static_cast<std::uint64_t>(totalHigh) << 32) | totalLow;
    if (chunkSize == 0 || total == 0)
        return FormatError::BadHeader;
    if (total > kMaxContentBytes)
        return FormatError::TooLarge;

    std::size_t at = kRzipHeaderBytes;
    Bytes chunk;
    while (content.size() < total) {
        std::uint32_t compressedSize = 0;
        if (!u32At(file, at, compressedSize))
            return FormatError::Truncated;
        at += 4;
        if (compressedSize == 0)
            return FormatError::BadHeader;
        if (file.size - at < compressedSize)
            return FormatError::Truncated;
        std::size_t used = 0;
        FormatError result = inflateStream({file.data + at, compressedSize}, chunkSize, chunk, &used);
        if (result == FormatError::TooLarge)
            return FormatError::ChunkTooLarge;
        if (result != FormatError::None || used != compressedSize || chunk.empty() ||
            content.size() + chunk.size() > total)
            return FormatError::InflateFailed;
        content.insert(content.end(), chunk.begin(), chunk.end());
        at += compressedSize;
    }
    if (at != file.size)
        return FormatError::BadHeader;  // more chunks than the total size counts
    return FormatError::None;
}

Bytes wrapRzip(const Bytes& content, std::uint32_t chunkSize, FormatError& result)
{
    Bytes out(kRzipHeaderBytes, 0);
    std::memcpy(out.data(), "#RZIPv\x01#", 8);
    putLE(out.data(), kRzipChunkSizeAt, 4, chunkSize);
    const std::uint64_t total = content.size();
    putLE(out.data(), kRzipTotalSizeAt, 4, static_cast<std::uint32_t>(total));
    putLE(out.data(), kRzipTotalSizeAt + 4, 4, static_cast<std::uint32_t>(total >> 32));
    Bytes stream;
    for (std::size_t at = 0; at < content.size(); at += chunkSize) {
        std::size_t size = content.size() - at < chunkSize ? content.size() - at : chunkSize;
        result = deflateStream({content.data() + at, size}, kRzipLevel, stream);
        if (result != FormatError::None)
            return Bytes();
        appendU32(out, static_cast<std::uint32_t>(stream.size()));
        out.insert(out.end(), stream.begin(), stream.end());
    }
    result = FormatError::None;
    return out;
}

// One RASTATE block: its header's place, its data, and where its padding ends.
struct Block {
    std::size_t at;
    std::size_t dataAt;
    std::size_t size;
    std::size_t end;
};

struct Rastate {
    std::vector<Block> blocks;
    std::size_t memIndex = 0;
    std::size_t tailAt = 0;  // after END: kept as it is
};

FormatError readRastate(ByteSpan content, Rastate& state)
{
    bool memFound = false;
    std::size_t at = kRastateHeaderBytes;
    while (at < content.size) {
        std::uint32_t size = 0;
        if (content.size - at < kBlockHeaderBytes || !u32At(content, at + 4, size))
            return FormatError::Truncated;
        const std::size_t dataAt = at + kBlockHeaderBytes;
        if (content.size - dataAt < size || content.size - dataAt < padded(size))
            return FormatError::LengthPastParent;
        const bool isMem = hasId(content, at, "MEM ");
        if (isMem) {
            if (memFound)
                return FormatError::BadHeader;  // two core states
            memFound = true;
            state.memIndex = state.blocks.size();
        }
        state.blocks.push_back({at, dataAt, size, dataAt + padded(size)});
        at = dataAt + padded(size);
        if (hasId(content, state.blocks.back().at, "END "))
            break;
    }
    state.tailAt = at;
    return memFound ? FormatError::None : FormatError::MissingCoreState;
}

// What the file holds, unwrapped down to the core's state.
struct Unwrapped {
    bool rzip = false;
    std::uint32_t chunkSize = 0;
    Bytes content;  // inside rzip; the file itself without it
    bool rastate = false;
    Rastate blocks;
    ByteSpan core = {nullptr, 0};
    const FormatUnit* unit = nullptr;
};

FormatError unwrap(ByteSpan file, Unwrapped& state)
{
    ByteSpan content = file;
    if (detectStateFormat(file) == StateFormat::RetroArchRzip) {
        state.rzip = true;
        FormatError result = unwrapRzip(file, state.content, state.chunkSize);
        if (result != FormatError::None)
            return result;
        content = spanOf(state.content);
    }
    state.rastate = detectStateFormat(content) == StateFormat::RetroArch;
    if (state.rastate) {
        FormatError result = readRastate(content, state.blocks);
        if (result != FormatError::None)
            return result;
        const Block& mem = state.blocks.blocks[state.blocks.memIndex];
        state.core = {content.data + mem.dataAt, mem.size};
    } else {
        state.core = content;
    }
    if (state.core.size == 0)
        return FormatError::MissingCoreState;
    state.unit = unitFor(detectStateFormat(state.core));
    if (!state.unit || state.unit == &kRetroArchUnit)
        return FormatError::UnknownCoreState;
    return FormatError::None;
}

ByteSpan contentOf(ByteSpan file, const Unwrapped& state)
{
    return state.rzip ? spanOf(state.content) : file;
}

FormatError readRetroArch(ByteSpan file, ConsoleMemory& memory, Bytes* rest)
{
    Unwrapped state;
    FormatError result = unwrap(file, state);
    if (result != FormatError::None)
        return result;
    Bytes coreRest;
    result = state.unit->read(state.core, memory, rest ? &coreRest : nullptr);
    if (result != FormatError::None || !rest)
        return result;

    // Every block but the core's state as it is, then the core's own rest.
    const ByteSpan content = contentOf(file, state);
    rest->clear();
    rest->push_back(static_cast<std::uint8_t>(state.unit->format));
    if (state.rastate) {
        const std::vector<Block>& blocks = state.blocks.blocks;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const std::size_t end = i == state.blocks.memIndex ? blocks[i].at + 4 : blocks[i].end;
            rest->insert(rest->end(), content.data + blocks[i].at, content.data + end);
        }
        rest->insert(rest->end(), content.data + state.blocks.tailAt, content.data + content.size);
    }
    rest->insert(rest->end(), coreRest.begin(), coreRest.end());
    return FormatError::None;
}

FormatError writeRetroArch(ByteSpan file, const ConsoleMemory& memory, Bytes& out)
{
    Unwrapped state;
    FormatError result = unwrap(file, state);
    if (result != FormatError::None)
        return result;
    Bytes core;
    result = state.unit->write(state.core, memory, core);
    if (result != FormatError::None)
        return result;
    if (core.size() > kMaxContentBytes)
        return FormatError::TooLarge;

    Bytes content;
    if (state.rastate) {
        // The blocks as they were; the core's state with its new size and
        // its padding made again.
        const ByteSpan old = contentOf(file, state);
        content.assign(old.data, old.data + kRastateHeaderBytes);
        const std::vector<Block>& blocks = state.blocks.blocks;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            if (i != state.blocks.memIndex) {
                content.insert(content.end(), old.data + blocks[i].at, old.data + blocks[i].end);
                continue;
            }
            content.insert(content.end(), old.data + blocks[i].at, old.data + blocks[i].at + 4);
            appendU32(content, static_cast<std::uint32_t>(core.size()));
            content.insert(content.end(), core.begin(), core.end());
            content.resize(content.size() + padded(core.size()) - core.size(), 0);
        }
        content.insert(content.end(), old.data + state.blocks.tailAt, old.data + old.size);
    } else {
        content = std::move(core);
    }

    if (!state.rzip) {
        out = std::move(content);
        return FormatError::None;
    }
    out = wrapRzip(content, state.chunkSize, result);
    return result;
}

}  // namespace

const FormatUnit kRetroArchUnit = {StateFormat::RetroArchRzip, readRetroArch, writeRetroArch};
