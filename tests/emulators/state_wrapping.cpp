/*
 * Takes apart and rebuilds the containers around emulator states, so that tests can read or swap
 * the memory inside them. In the chunk tree, a walk along a path collects one header offset per
 * level: reading needs only the last, while replacing data corrects the length in every one of
 * them. The RetroArch part handles flat lists instead, of padded blocks or of compressed chunks.
 * On malformed input the unwrap functions record a test failure and return false, whereas
 * findChunk returns false silently.
 */
#include "state_wrapping.h"

#include "emulator_support.h"
#include "fixture_bytes.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

namespace {

// Four id bytes and four length bytes; the length counts the data behind them, not these eight.
constexpr std::size_t kChunkHeaderBytes = 8;

// Overwrites in place, lowest byte first, so the four bytes at `at` must already exist.
void putU32(Bytes& b, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A chunk id: up to four characters, zero-padded.
bool idIs(const Bytes& state, std::size_t at, const std::string& id)
{
    char padded[4] = {};
    // A short id keeps zeros behind it, so "CPU" matches the bytes C, P, U, 0; of a longer id only
    // the first four characters count.
    std::memcpy(padded, id.data(), id.size() < 4 ? id.size() : 4);
    return std::memcmp(state.data() + at, padded, 4) == 0;
}

// The header offsets of the chunks along `path`, outermost first.
bool chunkHeaders(const Bytes& state, const ChunkPath& path, std::vector<std::size_t>& headers)
{
    // The range being searched: first the whole state, then the data of the chunk entered last, so
    // each id is looked for among siblings only.
    std::size_t from = 0, end = state.size();
    for (const std::string& id : path) {
        bool found = false;
        for (std::size_t at = from; at + kChunkHeaderBytes <= end;) {
            std::size_t length = u32At(state, at + 4);
            // Tested before the id, so a bad length in an earlier sibling ends the search too. The
            // loop condition keeps the subtraction from wrapping.
            if (length > end - at - kChunkHeaderBytes)
                return false;
            if (idIs(state, at, id)) {
                headers.push_back(at);
                from = at + kChunkHeaderBytes;
                end = from + length;
                found = true;
                break;
            }
            at += kChunkHeaderBytes + length;
        }
        if (!found)
            return false;
    }
    return true;
}

// Inflates one whole zlib stream that must fill `compressed` exactly.
bool inflateBytes(const std::uint8_t* compressed, std::size_t size, std::size_t limit, Bytes& out)
{
    // The buffer does not grow: a stream that inflates to more than `limit` bytes stops short of
    // Z_STREAM_END and counts as unreadable.
    out.assign(limit, 0);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = const_cast<Bytef*>(compressed);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    int result = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    // Z_STREAM_END alone would accept extra bytes behind the stream, hence the test for unread
    // input.
    bool whole = result == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return whole;
}

}  // namespace

const ChunkPath kNstRam = {"NST\x1A", "CPU", "RAM"};
const ChunkPath kNstWram = {"NST\x1A", "IMG", "MPR", "WRM"};

// `path` must hold at least one id, since the last header is read. On false, `dataAt` and `length`
// stay as they were.
bool findChunk(const Bytes& state, const ChunkPath& path, std::size_t& dataAt, std::size_t& length)
{
    std::vector<std::size_t> headers;
    if (!chunkHeaders(state, path, headers))
        return false;
    dataAt = headers.back() + kChunkHeaderBytes;
    length = u32At(state, headers.back() + 4);
    return true;
}

Bytes replaceChunk(const Bytes& state, const ChunkPath& path, const Bytes& data)
{
    std::vector<std::size_t> headers;
    if (!chunkHeaders(state, path, headers)) {
        ADD_FAILURE() << "no chunk " << path.back() << " in the tree";
        return state;
    }
    std::size_t dataAt = headers.back() + kChunkHeaderBytes;
    std::size_t oldLength = u32At(state, headers.back() + 4);
    Bytes out(state.begin(), state.begin() + dataAt);
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), state.begin() + dataAt + oldLength, state.end());
    // Signed, because the new data may be shorter: 100 bytes in place of 2049 give -1949, which is
    // added to every length along the path. The headers lie before `dataAt`, so their offsets
    // still hold in `out`.
    std::int64_t delta = static_cast<std::int64_t>(data.size()) - static_cast<std::int64_t>(oldLength);
    for (std::size_t header : headers)
        putU32(out, header + 4, static_cast<std::uint32_t>(u32At(out, header + 4) + delta));
    return out;
}

Bytes chunkContent(const Bytes& state, const ChunkPath& path, int* flag)
{
    std::size_t at = 0, length = 0;
    // The first data byte is the flag, so a chunk of length 0 cannot be read.
    if (!findChunk(state, path, at, length) || length < 1) {
        ADD_FAILURE() << "no data chunk " << path.back();
        return Bytes();
    }
    if (flag)
        *flag = state[at];
    if (state[at] == 0)
        return Bytes(state.begin() + at + 1, state.begin() + at + length);
    Bytes content;
    // Content that inflates to more than 1 MiB is refused.
    if (state[at] != 1 || !inflateBytes(state.data() + at + 1, length - 1, 1 << 20, content)) {
        ADD_FAILURE() << "chunk " << path.back() << " with flag " << int(state[at]) << " does not read";
        return Bytes();
    }
    return content;
}

Bytes storeChunk(const Bytes& state, const ChunkPath& path, bool zlib, int level)
{
    Bytes content = chunkContent(state, path);
    // The flag byte leads the new data; `level` has no effect on a raw chunk.
    Bytes data{static_cast<std::uint8_t>(zlib ? 1 : 0)};
    Bytes body = zlib ? zlibStream(content, level) : content;
    data.insert(data.end(), body.begin(), body.end());
    return replaceChunk(state, path, data);
}

// ---- RetroArch -------------------------------------------------------------

namespace {

const std::uint8_t kRastateMagic[8] = {'R', 'A', 'S', 'T', 'A', 'T', 'E', 0x01};
const std::uint8_t kRzipMagic[8] = {'#', 'R', 'Z', 'I', 'P', 'v', 0x01, '#'};
constexpr std::size_t kRzipHeaderBytes = 20;

// Rounds up to a multiple of 8: 0 stays 0, 1 to 8 give 8, 9 gives 16.
std::size_t padded8(std::size_t n) { return (n + 7) & ~std::size_t(7); }

}  // namespace

Bytes wrapRastateBlocks(const std::vector<RastateBlock>& blocks)
{
    Bytes out(kRastateMagic, kRastateMagic + 8);
    for (const RastateBlock& block : blocks) {
        out.insert(out.end(), block.id.begin(), block.id.end());
        put32(out, static_cast<std::uint32_t>(block.data.size()));
        out.insert(out.end(), block.data.begin(), block.data.end());
        // The size field holds the unpadded size; 5 bytes of data are followed by 3 zeros.
        out.resize(out.size() + padded8(block.data.size()) - block.data.size(), 0);
    }
    return out;
}

bool unwrapRastateBlocks(const Bytes& file, std::vector<RastateBlock>& blocks)
{
    blocks.clear();
    if (file.size() < 8 || std::memcmp(file.data(), kRastateMagic, 8) != 0) {
        ADD_FAILURE() << "no RASTATE header";
        return false;
    }
    std::size_t at = 8;
    while (at + 8 <= file.size()) {
        RastateBlock block{std::string(file.begin() + at, file.begin() + at + 4), Bytes()};
        std::size_t size = u32At(file, at + 4);
        at += 8;
        // The padding has to be inside the file too, even behind the last block.
        if (padded8(size) > file.size() - at) {
            ADD_FAILURE() << "block " << block.id << " of " << size << " bytes runs past the file";
            return false;
        }
        block.data.assign(file.begin() + at, file.begin() + at + size);
        for (std::size_t i = size; i < padded8(size); ++i)
            if (file[at + i] != 0) {
                ADD_FAILURE() << "block " << block.id << " padded with non-zero bytes";
                return false;
            }
        at += padded8(size);
        blocks.push_back(block);
        if (block.id == "END ")
            break;
    }
    if (blocks.empty() || blocks.back().id != "END ") {
        ADD_FAILURE() << "no END block";
        return false;
    }
    // Trailing bytes fail the test but leave the return value true.
    EXPECT_EQ(at, file.size()) << "bytes after the END block";
    return true;
}

bool unwrapRzipChunks(const Bytes& file, Bytes& content, std::uint32_t& chunkSize,
                      std::vector<std::size_t>& chunkLengths)
{
    content.clear();
    chunkLengths.clear();
    if (file.size() < kRzipHeaderBytes || std::memcmp(file.data(), kRzipMagic, 8) != 0) {
        ADD_FAILURE() << "no rzip header";
        return false;
    }
    chunkSize = u32At(file, 8);
    std::uint64_t total = u32At(file, 12) | static_cast<std::uint64_t>(u32At(file, 16)) << 32;
    std::size_t at = kRzipHeaderBytes;
    while (at < file.size()) {
        // The first half guards the second: without four bytes left, the length could not be read
        // and the subtraction would wrap.
        if (file.size() - at < 4 || u32At(file, at) > file.size() - at - 4) {
            ADD_FAILURE() << "rzip chunk past the end of the file";
            return false;
        }
        std::size_t size = u32At(file, at);
        Bytes chunk;
        // The header's chunk size serves as the limit for each chunk's inflated size.
        if (!inflateBytes(file.data() + at + 4, size, chunkSize, chunk)) {
            ADD_FAILURE() << "rzip chunk at " << at << " does not inflate within the chunk size";
            return false;
        }
        chunkLengths.push_back(chunk.size());
        content.insert(content.end(), chunk.begin(), chunk.end());
        at += 4 + size;
    }
    EXPECT_EQ(content.size(), total) << "rzip total size field";
    return content.size() == total;
}

Bytes withRawMemories(const Bytes& state, const ConsoleMemory& memory)
{
    // The leading 0 is the flag for raw data.
    Bytes ram{0};
    ram.insert(ram.end(), memory.ram, memory.ram + kRamBytes);
    Bytes wram{0};
    wram.insert(wram.end(), memory.wram, memory.wram + kWramBytes);
    return replaceChunk(replaceChunk(state, kNstRam, ram), kNstWram, wram);
}
