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
    const StateMagic magic = magicOf(StateFormat::RetroArchRzip);
    std::memcpy(out.data(), magic.bytes, magic.length);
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

// What locate notes (see Located): `form` has kRzip when the file is rzip,
// and then `payload` holds what it wraps and `param` its chunk size, and
// kRastate for RASTATE blocks; places[0] is the core's state inside that
// content, places[1] on the blocks, each with its padding; `inner` is what
// the core's unit found in its state.
constexpr std::uint32_t kRzip = 1;
constexpr std::uint32_t kRastate = 2;

ByteSpan contentOf(ByteSpan file, const Located& found)
{
    return found.form & kRzip ? spanOf(found.payload) : file;
}

FormatError unwrap(ByteSpan file, Located& found, std::size_t& memIndex)
{
    ByteSpan content = file;
    if (detectStateFormat(file) == StateFormat::RetroArchRzip) {
        found.form |= kRzip;
        FormatError result = unwrapRzip(file, found.payload, found.param);
        if (result != FormatError::None)
            return result;
        content = spanOf(found.payload);
    }
    found.places.push_back({0, content.size});
    if (detectStateFormat(content) == StateFormat::RetroArch) {
        found.form |= kRastate;
        Rastate state;
        FormatError result = readRastate(content, state);
        if (result != FormatError::None)
            return result;
        for (const Block& block : state.blocks)
            found.places.push_back({block.at, block.end - block.at});
        memIndex = state.memIndex;
        const Block& mem = state.blocks[memIndex];
        found.places[0] = {mem.dataAt, mem.size};
    }
    if (found.places[0].size == 0)
        return FormatError::MissingCoreState;
    return FormatError::None;
}

FormatError locateRetroArch(ByteSpan file, Located& found)
{
    clearLocated(found);
    std::size_t memIndex = 0;
    FormatError result = unwrap(file, found, memIndex);
    if (result == FormatError::None) {
        const ByteSpan content = contentOf(file, found);
        const ByteSpan core = {content.data + found.places[0].at, found.places[0].size};
        const FormatUnit* unit = unitFor(detectStateFormat(core));
        if (!unit || unit == &kRetroArchUnit)
            result = FormatError::UnknownCoreState;
        else {
            found.inner.reset(new Located);
            result = unit->locate(core, *found.inner);
            found.inner->format = unit->format;
        }
    }
    if (result != FormatError::None) {
        clearLocated(found);
        return result;
    }
    found.format = detectStateFormat(file);
    found.memory = found.inner->memory;

    // Every block but the core's state as it is, then the core's own rest.
    const ByteSpan content = contentOf(file, found);
    Bytes& rest = found.rest;
    rest.push_back(static_cast<std::uint8_t>(found.inner->format));
    if (found.form & kRastate) {
        // The blocks are places[1] on; the core's state is in the one whose
        // data places[0] is, of which only the id counts.
        for (std::size_t i = 1; i < found.places.size(); ++i) {
            const Place& block = found.places[i];
            const bool mem = i - 1 == memIndex;
            const std::size_t end = mem ? block.at + 4 : block.at + block.size;
            rest.insert(rest.end(), content.data + block.at, content.data + end);
        }
        const Place& last = found.places.back();
        rest.insert(rest.end(), content.data + last.at + last.size, content.data + content.size);
    }
    rest.insert(rest.end(), found.inner->rest.begin(), found.inner->rest.end());
    return FormatError::None;
}

FormatError rebuildRetroArch(ByteSpan file, const Located& found, const ConsoleMemory& memory, Bytes& out)
{
    const ByteSpan old = contentOf(file, found);
    const Place& corePlace = found.places[0];
    const FormatUnit* unit = unitFor(found.inner->format);
    Bytes core;
    FormatError result = unit->rebuild({old.data + corePlace.at, corePlace.size}, *found.inner, memory, core);
    if (result != FormatError::None)
        return result;
    if (core.size() > kMaxContentBytes)
        return FormatError::TooLarge;

    Bytes content;
    if (found.form & kRastate) {
        // The blocks as they were; the core's state with its new size and
        // its padding made again.
        content.assign(old.data, old.data + kRastateHeaderBytes);
        for (std::size_t i = 1; i < found.places.size(); ++i) {
            const Place& block = found.places[i];
            if (block.at + kBlockHeaderBytes != corePlace.at) {
                content.insert(content.end(), old.data + block.at, old.data + block.at + block.size);
                continue;
            }
            content.insert(content.end(), old.data + block.at, old.data + block.at + 4);
            appendU32(content, static_cast<std::uint32_t>(core.size()));
            content.insert(content.end(), core.begin(), core.end());
            content.resize(content.size() + padded(core.size()) - core.size(), 0);
        }
        const Place& last = found.places.back();
        content.insert(content.end(), old.data + last.at + last.size, old.data + old.size);
    } else {
        content = std::move(core);
    }

    if (!(found.form & kRzip)) {
        out = std::move(content);
        return FormatError::None;
    }
    out = wrapRzip(content, found.param, result);
    return result;
}

}  // namespace

const FormatUnit kRetroArchUnit = {StateFormat::RetroArchRzip, locateRetroArch, rebuildRetroArch};
