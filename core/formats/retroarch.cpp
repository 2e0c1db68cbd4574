// RetroArch states (.state, .state1 ..., .state.auto): optionally rzip
// outside, optionally "RASTATE" blocks inside, and within them the core's
// own state, read and written by that core's unit.
#include "format.h"
#include "le_bytes.h"
#include "rest_digest.h"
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

    // Each chunk is inflated straight onto the end of the content, into no
    // more room than the chunk size and what the total size leaves allow:
    // a chunk that makes more is refused as soon as it passes that.
    std::size_t at = kRzipHeaderBytes;
    while (content.size() < total) {
        std::uint32_t compressedSize = 0;
        if (!u32At(file, at, compressedSize))
            return FormatError::Truncated;
        at += 4;
        if (compressedSize == 0)
            return FormatError::BadHeader;
        if (file.size - at < compressedSize)
            return FormatError::Truncated;
        const std::size_t left = static_cast<std::size_t>(total) - content.size();
        const std::size_t limit = chunkSize < left ? chunkSize : left;
        const std::size_t needed = content.size() + limit;
        if (content.capacity() < needed) {
            // Doubled as the content grows, never past its total.
            const std::size_t doubled = 2 * content.capacity();
            content.reserve(doubled < needed ? needed : doubled < total ? doubled : static_cast<std::size_t>(total));
        }
        const std::size_t before = content.size();
        std::size_t used = 0;
        FormatError result = inflateStreamAppend({file.data + at, compressedSize}, limit, content, &used);
        if (result == FormatError::TooLarge)
            return limit == chunkSize ? FormatError::ChunkTooLarge : FormatError::InflateFailed;
        if (result != FormatError::None || used != compressedSize || content.size() == before)
            return FormatError::InflateFailed;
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

// The core's state's block, MEM: its header's place, its data, and where
// its padding ends. The other blocks are walked past and never kept: a
// state may hold any number of them.
struct MemBlock {
    std::size_t at = 0;
    std::size_t dataAt = 0;
    std::size_t size = 0;
    std::size_t end = 0;
};

FormatError readRastate(ByteSpan content, MemBlock& mem)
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
        const std::size_t next = dataAt + padded(size);
        if (hasId(content, at, "MEM ")) {
            if (memFound)
                return FormatError::BadHeader;  // two core states
            memFound = true;
            mem = {at, dataAt, size, next};
        }
        if (hasId(content, at, "END "))
            break;
        at = next;
    }
    return memFound ? FormatError::None : FormatError::MissingCoreState;
}

// What locate notes (see Located): `form` has kRzip when the file is rzip,
// and then `payload` holds what it wraps and `param` its chunk size, and
// kRastate for RASTATE blocks; places[0] is the core's state inside that
// content, and for RASTATE places[1] its block, with its header and
// padding; `inner` is what the core's unit found in its state.
constexpr std::uint32_t kRzip = 1;
constexpr std::uint32_t kRastate = 2;

ByteSpan contentOf(ByteSpan file, const Located& found)
{
    return found.form & kRzip ? spanOf(found.payload) : file;
}

FormatError unwrap(ByteSpan file, Located& found)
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
        MemBlock mem;
        FormatError result = readRastate(content, mem);
        if (result != FormatError::None)
            return result;
        found.places[0] = {mem.dataAt, mem.size};
        found.places.push_back({mem.at, mem.end - mem.at});
    }
    if (found.places[0].size == 0)
        return FormatError::MissingCoreState;
    return FormatError::None;
}

FormatError locateRetroArch(ByteSpan file, Located& found)
{
    clearLocated(found);
    FormatError result = unwrap(file, found);
    if (result == FormatError::None) {
        const ByteSpan content = contentOf(file, found);
        const ByteSpan core = {content.data + found.places[0].at, found.places[0].size};
        // RetroArch writes the core's state as the core gives it, never
        // packed or wrapped once more. Another of RetroArch's own states is
        // no core's; any other wrapper is told by its first bytes alone,
        // nothing inside it unpacked or read.
        const StateFormat wrapper = wrapperOf(core);
        const FormatUnit* unit = wrapper == StateFormat::Unknown ? unitFor(detectStateFormat(core)) : nullptr;
        if (wrapper == StateFormat::RetroArchRzip || wrapper == StateFormat::RetroArch)
            result = FormatError::UnknownCoreState;
        else if (wrapper != StateFormat::Unknown)
            result = FormatError::NestedWrapper;
        else if (!unit)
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

    // Every byte of the blocks but the core's state (of whose block only
    // the id counts), and what follows them, then the core's own rest.
    const ByteSpan content = contentOf(file, found);
    RestDigest rest;
    rest.addByte(static_cast<std::uint8_t>(found.inner->format));
    if (found.form & kRastate) {
        const Place& mem = found.places[1];
        rest.add(content.data + kRastateHeaderBytes, mem.at + 4 - kRastateHeaderBytes);
        rest.add(content.data + mem.at + mem.size, content.size - mem.at - mem.size);
    }
    rest.add(spanOf(found.inner->rest));
    rest.finish(found.rest);
    Bytes().swap(found.inner->rest);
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
        const Place& mem = found.places[1];
        const std::size_t after = mem.at + mem.size;
        content.reserve(old.size - mem.size + kBlockHeaderBytes + padded(core.size()));
        content.assign(old.data, old.data + mem.at + 4);
        appendU32(content, static_cast<std::uint32_t>(core.size()));
        content.insert(content.end(), core.begin(), core.end());
        content.resize(content.size() + padded(core.size()) - core.size(), 0);
        Bytes().swap(core);
        content.insert(content.end(), old.data + after, old.data + old.size);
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
