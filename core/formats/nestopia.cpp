// Nestopia UE states: a tree of chunks [u32 id][u32 length][length bytes],
// ids of up to four ASCII bytes padded with zeros, the whole file one chunk
// "NST" 0x1A (then, from the RetroArch core, a few bytes of its own, kept
// as they are).
//
// RAM is NST/CPU/RAM and WRAM is NST/IMG/MPR/WRM. Each of these data chunks
// begins with a flag byte: 0, the bytes follow as they are; 1, a zlib
// stream of them fills the rest of the chunk. Only the chunks on the way to
// the two memories are looked into; every other one is kept byte for byte.
// Where a chunk appears more than once, the last one counts, as it does for
// the emulator's loader, which reads them in order.
#include "format.h"

#include "le_bytes.h"
#include "rest_digest.h"
#include "span_fields.h"
#include "zlib_stream.h"

#include <utility>
#include <cstring>

namespace {

constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::size_t kLengthAt = 4;  // inside a chunk header
constexpr std::uint8_t kRawFlag = 0;
constexpr std::uint8_t kZlibFlag = 1;

// The emulator's own zlib level for these chunks: zlib's best.
constexpr int kZlibLevel = 9;

// Far beyond any state of the console; keeps every offset in an int.
constexpr std::size_t kMaxFileBytes = 64u * 1024 * 1024;

constexpr std::uint32_t idOf(char a, char b, char c, char d = '\0')
{
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(a)) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b)) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(d)) << 24;
}

constexpr std::uint32_t kNstId = idOf('N', 'S', 'T', '\x1A');
constexpr std::uint32_t kCpuId = idOf('C', 'P', 'U');
constexpr std::uint32_t kRamId = idOf('R', 'A', 'M');
constexpr std::uint32_t kImgId = idOf('I', 'M', 'G');
constexpr std::uint32_t kMprId = idOf('M', 'P', 'R');
constexpr std::uint32_t kWrmId = idOf('W', 'R', 'M');

// A chunk: where its header is and how long its data.
struct Chunk {
    std::size_t at = 0;
    std::size_t length = 0;
    std::size_t dataAt() const { return at + kChunkHeaderBytes; }
    std::size_t end() const { return dataAt() + length; }
};

// One of the two memories: its chunk and the chunks around it, outermost
// first, and how it is stored.
struct MemoryChunk {
    Chunk path[4];
    int depth = 0;  // chunks in path, the data chunk last
    bool zlib = false;
    const Chunk& data() const { return path[depth - 1]; }
};

struct Parsed {
    MemoryChunk ram;
    MemoryChunk wram;
    Bytes ramBytes;   // the memories as stored, inflated where need be
    Bytes wramBytes;
};

// Calls visit(child) for each child of `parent`, in order; every child must
// fit inside it, and the children must fill it exactly.
template <typename Visit>
FormatError forEachChild(ByteSpan file, const Chunk& parent, Visit visit)
{
    std::size_t at = parent.dataAt();
    const std::size_t end = parent.end();
    while (at < end) {
        if (end - at < kChunkHeaderBytes)
            return FormatError::LengthPastParent;
        std::uint32_t length = u32Inside(file.data, at + kLengthAt);
        if (length > end - at - kChunkHeaderBytes)
            return FormatError::LengthPastParent;
        Chunk child;
        child.at = at;
        child.length = length;
        FormatError error = visit(u32Inside(file.data, at), child);
        if (error != FormatError::None)
            return error;
        at = child.end();
    }
    return FormatError::None;
}

// Checks one data chunk of `size` bytes and takes its bytes; the last one
// seen wins.
FormatError takeData(ByteSpan file, const Chunk* path, int depth, std::size_t size, FormatError wrongSize,
                     MemoryChunk& memory, Bytes& bytes)
{
    const Chunk& chunk = path[depth - 1];
    if (chunk.length == 0)
        return wrongSize;
    const std::uint8_t* data = file.data + chunk.dataAt();
    bool zlib = false;
    switch (data[0]) {
    case kRawFlag:
        if (chunk.length - 1 != size)
            return wrongSize;
        bytes.assign(data + 1, data + 1 + size);
        break;
    case kZlibFlag: {
        FormatError error = inflateExact({data + 1, chunk.length - 1}, size, bytes);
        if (error != FormatError::None)
            return error;
        zlib = true;
        break;
    }
    default: return FormatError::BadChunkFlag;
    }
    memory = MemoryChunk();
    for (int i = 0; i < depth; ++i)
        memory.path[i] = path[i];
    memory.depth = depth;
    memory.zlib = zlib;
    return FormatError::None;
}

FormatError parse(ByteSpan file, Parsed& parsed)
{
    if (file.size < kChunkHeaderBytes)
        return FormatError::Truncated;
    if (file.size > kMaxFileBytes)
        return FormatError::TooLarge;
    if (u32Inside(file.data, 0) != kNstId)
        return FormatError::BadHeader;
    Chunk top;
    top.length = u32Inside(file.data, kLengthAt);
    if (top.length > file.size - kChunkHeaderBytes)
        return FormatError::Truncated;

    Chunk path[4] = {top};
    bool ramFound = false;
    bool wramFound = false;
    FormatError error = forEachChild(file, top, [&](std::uint32_t id, const Chunk& child) {
        path[1] = child;
        if (id == kCpuId)
            return forEachChild(file, child, [&](std::uint32_t id2, const Chunk& data) {
                if (id2 != kRamId)
                    return FormatError::None;
                path[2] = data;
                ramFound = true;
                return takeData(file, path, 3, kRamBytes, FormatError::WrongRamSize, parsed.ram,
                                parsed.ramBytes);
            });
        if (id == kImgId)
            return forEachChild(file, child, [&](std::uint32_t id2, const Chunk& mapper) {
                if (id2 != kMprId)
                    return FormatError::None;
                path[2] = mapper;
                return forEachChild(file, mapper, [&](std::uint32_t id3, const Chunk& data) {
                    if (id3 != kWrmId)
                        return FormatError::None;
                    path[3] = data;
                    wramFound = true;
                    return takeData(file, path, 4, kWramBytes, FormatError::WrongWramSize, parsed.wram,
                                    parsed.wramBytes);
                });
            });
        return FormatError::None;
    });
    if (error != FormatError::None)
        return error;
    if (!ramFound)
        return FormatError::MissingRam;
    if (!wramFound)
        return FormatError::MissingWram;
    return FormatError::None;
}

// One change to the file: `size` bytes at `at` become `bytes`.
struct Splice {
    std::size_t at;
    std::size_t size;
    const Bytes* bytes;
};

// The file with the two splices made (they never overlap) and the length
// of every chunk around each of them changed to match.
FormatError spliceFile(ByteSpan file, const Parsed& parsed, Splice first, Splice second, Bytes& out)
{
    const MemoryChunk* chunks[2] = {&parsed.ram, &parsed.wram};
    if (first.at > second.at) {
        std::swap(first, second);
        std::swap(chunks[0], chunks[1]);
    }
    const Splice splices[2] = {first, second};

    out.clear();
    out.reserve(file.size + first.bytes->size() + second.bytes->size());
    std::size_t copied = 0;
    for (const Splice& s : splices) {
        out.insert(out.end(), file.data + copied, file.data + s.at);
        out.insert(out.end(), s.bytes->begin(), s.bytes->end());
        copied = s.at + s.size;
    }
    out.insert(out.end(), file.data + copied, file.data + file.size);

    // Where a byte of the old file went, for those outside the splices.
    auto moved = [&](std::size_t at) {
        long long shift = 0;
        for (const Splice& s : splices)
            if (s.at + s.size <= at)
                shift += static_cast<long long>(s.bytes->size()) - static_cast<long long>(s.size);
        return static_cast<std::size_t>(static_cast<long long>(at) + shift);
    };
    // Each chunk around a splice grows or shrinks by what changed inside it;
    // the outer ones are on both paths, so every chunk is set once from
    // its own old length.
    for (int m = 0; m < 2; ++m) {
        for (int i = 0; i < chunks[m]->depth; ++i) {
            const Chunk& chunk = chunks[m]->path[i];
            if (m == 1 && i < chunks[0]->depth && chunks[0]->path[i].at == chunk.at)
                continue;  // already set on the first path
            long long length = static_cast<long long>(chunk.length);
            for (const Splice& s : splices)
                if (s.at >= chunk.dataAt() && s.at + s.size <= chunk.end())
                    length += static_cast<long long>(s.bytes->size()) - static_cast<long long>(s.size);
            if (length < 0 || length > 0xFFFFFFFFLL)
                return FormatError::TooLarge;
            putU32(out.data(), moved(chunk.at) + kLengthAt, static_cast<std::uint32_t>(length));
        }
    }
    return FormatError::None;
}

// The rest of the file: the file without the two data chunks' contents and
// with the lengths of the chunks around them (theirs too) read as 0, the
// same whether they are stored raw or compressed; fed to the digest piece
// by piece, never made whole.
void digestRest(ByteSpan file, const Parsed& parsed, Bytes& out)
{
    struct Piece {
        std::size_t at;
        std::size_t size;
        bool dropped;  // left out, or else read as zeros
    };
    Piece pieces[2 * (1 + sizeof(MemoryChunk::path) / sizeof(Chunk))];
    std::size_t count = 0;
    for (const MemoryChunk* chunk : {&parsed.ram, &parsed.wram}) {
        pieces[count++] = {chunk->data().dataAt(), chunk->data().length, true};
        for (int i = 0; i < chunk->depth; ++i)
            pieces[count++] = {chunk->path[i].at + kLengthAt, 4, false};
    }
    for (std::size_t i = 1; i < count; ++i)  // in file order: a few, sorted in place
        for (std::size_t j = i; j > 0 && pieces[j].at < pieces[j - 1].at; --j)
            std::swap(pieces[j], pieces[j - 1]);
    RestDigest rest;
    std::size_t copied = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Piece& piece = pieces[i];
        if (piece.at < copied)
            continue;  // a chunk on the way to both memories
        rest.add(file.data + copied, piece.at - copied);
        if (!piece.dropped)
            rest.addZeros(piece.size);
        copied = piece.at + piece.size;
    }
    rest.add(file.data + copied, file.size - copied);
    rest.finish(out);
}

// What locate notes (see Located): `places` are the chunks on the way to
// RAM, outermost first, then those on the way to WRAM, each the whole chunk
// with its header; `param` is how many lead to RAM; `form` has kRamZlib
// and kWramZlib for a memory stored as a zlib stream.
constexpr std::uint32_t kRamZlib = 1;
constexpr std::uint32_t kWramZlib = 2;

void note(const MemoryChunk& chunk, Located& found)
{
    for (int i = 0; i < chunk.depth; ++i)
        found.places.push_back({chunk.path[i].at, kChunkHeaderBytes + chunk.path[i].length});
}

MemoryChunk noted(const Located& found, std::size_t from, std::size_t count, bool zlib)
{
    MemoryChunk chunk;
    for (std::size_t i = 0; i < count; ++i) {
        chunk.path[i].at = found.places[from + i].at;
        chunk.path[i].length = found.places[from + i].size - kChunkHeaderBytes;
    }
    chunk.depth = static_cast<int>(count);
    chunk.zlib = zlib;
    return chunk;
}

FormatError locateNestopia(ByteSpan file, Located& found)
{
    clearLocated(found);
    Parsed parsed;
    FormatError error = parse(file, parsed);
    if (error != FormatError::None)
        return error;
    digestRest(file, parsed, found.rest);
    std::memcpy(found.memory.ram, parsed.ramBytes.data(), kRamBytes);
    std::memcpy(found.memory.wram, parsed.wramBytes.data(), kWramBytes);
    found.format = StateFormat::Nestopia;
    note(parsed.ram, found);
    note(parsed.wram, found);
    found.param = static_cast<std::uint32_t>(parsed.ram.depth);
    found.form = (parsed.ram.zlib ? kRamZlib : 0) | (parsed.wram.zlib ? kWramZlib : 0);
    return FormatError::None;
}

// A data chunk's new contents: the flag, then the memory as it was stored.
FormatError storedForm(const MemoryChunk& chunk, const std::uint8_t* bytes, std::size_t size, Bytes& out)
{
    if (!chunk.zlib) {
        out.assign(1, kRawFlag);
        out.insert(out.end(), bytes, bytes + size);
        return FormatError::None;
    }
    Bytes stream;
    FormatError error = deflateStream({bytes, size}, kZlibLevel, stream);
    if (error != FormatError::None)
        return error;
    out.assign(1, kZlibFlag);
    out.insert(out.end(), stream.begin(), stream.end());
    return FormatError::None;
}

FormatError rebuildNestopia(ByteSpan file, const Located& found, const ConsoleMemory& memory, Bytes& out)
{
    Parsed parsed;
    parsed.ram = noted(found, 0, found.param, found.form & kRamZlib);
    parsed.wram = noted(found, found.param, found.places.size() - found.param, found.form & kWramZlib);
    Bytes ram, wram;
    FormatError error = storedForm(parsed.ram, memory.ram, kRamBytes, ram);
    if (error == FormatError::None)
        error = storedForm(parsed.wram, memory.wram, kWramBytes, wram);
    if (error != FormatError::None)
        return error;
    const Chunk& ramChunk = parsed.ram.data();
    const Chunk& wramChunk = parsed.wram.data();
    return spliceFile(file, parsed, {ramChunk.dataAt(), ramChunk.length, &ram},
                      {wramChunk.dataAt(), wramChunk.length, &wram}, out);
}

}  // namespace

const FormatUnit kNestopiaUnit = {StateFormat::Nestopia, locateNestopia, rebuildNestopia};
