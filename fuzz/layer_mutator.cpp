/*
 * Mutates a file at a randomly chosen depth of its nested layers and packs each level again on the
 * way out. mutateThroughLayers starts one random generator; mutateLevel lists the layers in the
 * current bytes, unpacks one, calls itself on the content and packs the result, while mutateHere
 * changes a level's own bytes where no layer is taken. An Opening and its Opened hold positions in
 * the bytes they were read from, so those bytes must stay unchanged from openingsOf through open
 * to pack. A repacked layer replaces the old bytes only once it is complete and within the level's
 * cap.
 */
#include "layer_mutator.h"

#include "formats/format.h"
#include "formats/zip_archive.h"
#include "formats/zlib_stream.h"
#include "formats/zstd_frame.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace {

using Random = std::minstd_rand;

// Layers inside layers, as deep as any file nests them and a little more.
constexpr int kMaxDepth = 6;
// zlib streams looked for inside one layer's bytes, at most.
constexpr std::size_t kMaxStreams = 32;

constexpr std::uint8_t kGzipMagic[2] = {0x1F, 0x8B};
constexpr std::size_t kGzipHeaderBytes = 10;
constexpr std::size_t kGzipFlagsAt = 3;
constexpr std::size_t kGzipExtraFlagsAt = 8;
// Used for new gzip layers and for members whose own header can't be reused; its flags byte is 0,
// so the deflate data follows directly.
constexpr std::uint8_t kPlainGzipHeader[kGzipHeaderBytes] = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0xFF};

constexpr char kRzipMagic[] = "#RZIPv\x01#";
constexpr std::size_t kRzipChunkSizeAt = 8;
constexpr std::size_t kRzipHeaderBytes = 20;
constexpr std::uint32_t kRzipChunkBytes = 128 * 1024;  // RetroArch's own

constexpr char kRastateMagic[] = "RASTATE\x01";
constexpr std::size_t kRastateHeaderBytes = 8;
constexpr std::size_t kBlockHeaderBytes = 8;

constexpr int kLevel = 6;

// The caller must know that four bytes are there from `at` on. Each byte is widened to unsigned
// before its shift, since 0x80 << 24 would overflow an int.
std::uint32_t le32(const Bytes& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

void setLe32(Bytes& b, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

void pushLe32(Bytes& b, std::uint32_t value)
{
    b.resize(b.size() + 4);
    setLe32(b, b.size() - 4, value);
}

bool startsWith(const Bytes& b, const void* magic, std::size_t length)
{
    return b.size() >= length && std::memcmp(b.data(), magic, length) == 0;
}

// Rounds up to a multiple of 8: 13 gives 16, and 16 stays 16.
std::size_t padded8(std::size_t size)
{
    return (size + 7) / 8 * 8;
}

enum class Kind : std::uint8_t { Gzip, Rzip, RastateBlock, ZipEntry, Zstd, Zlib };

// A layer found in a file: for a RASTATE block or a zip entry its index,
// for a zlib stream its place.
struct Opening {
    Kind kind;
    // Stays 0 for gzip, rzip and zstd, which are taken as one layer around the whole input.
    std::size_t index;
};

struct Block {
    // Offsets of the block's header and of its data; `size` is the header's value, without the
    // padding to 8.
    std::size_t at, dataAt, size;
};

// The RASTATE blocks before END (or before the first that runs past the
// content), as RetroArch walks them.
std::vector<Block> rastateBlocks(const Bytes& b)
{
    std::vector<Block> blocks;
    std::size_t at = kRastateHeaderBytes;
    // The caller has matched the 8-byte magic, and a block is accepted only if its padded data
    // fits, so `at` never passes the end and the subtraction can't wrap.
    while (b.size() - at >= kBlockHeaderBytes) {
        const std::size_t dataAt = at + kBlockHeaderBytes;
        const std::size_t size = le32(b, at + 4);
        if (std::memcmp(b.data() + at, "END ", 4) == 0 || b.size() - dataAt < padded8(size))
            break;
        blocks.push_back({at, dataAt, size});
        at = dataAt + padded8(size);
    }
    return blocks;
}

bool isZlibHeader(const Bytes& b, std::size_t at)
{
    // The two header bytes, read as a big-endian number, must divide by 31: 0x78 0x9C is 30876, or
    // 31 * 996. The byte after `at` must exist.
    return b[at] == 0x78 && ((b[at] << 8) | b[at + 1]) % 31 == 0;
}

std::vector<Opening> openingsOf(const Bytes& b)
{
    std::vector<Opening> found;
    // Gzip, rzip, zstd and zip end the search at once: a 0x78 pair inside their packed bytes would
    // be a chance match. RASTATE goes on to the scan below, so both its blocks and the streams
    // inside them can be picked.
    if (startsWith(b, kGzipMagic, 2)) {
        found.push_back({Kind::Gzip, 0});
        return found;
    }
    if (startsWith(b, kRzipMagic, 8)) {
        found.push_back({Kind::Rzip, 0});
        return found;
    }
    if (isZstdFrame(spanOf(b))) {
        found.push_back({Kind::Zstd, 0});
        return found;
    }
    if (hasZipMagic(spanOf(b))) {
        ZipArchive zip;
        // An archive that can't be read gives an empty list, and mutateLevel then mutates its raw
        // bytes.
        if (readZip(spanOf(b), zip) == FormatError::None)
            for (std::size_t i = 0; i < zip.entries.size(); ++i)
                found.push_back({Kind::ZipEntry, i});
        return found;
    }
    if (startsWith(b, kRastateMagic, 8)) {
        const std::vector<Block> blocks = rastateBlocks(b);
        for (std::size_t i = 0; i < blocks.size(); ++i)
            found.push_back({Kind::RastateBlock, i});
    }
    // zlib streams behind the fields of FCEUX's header, Mesen's body,
    // Nestopia's chunks, and whatever else holds one.
    std::size_t streams = 0;
    // These are candidates by header alone; open finds out whether one really inflates. Chance
    // matches count towards the limit too.
    for (std::size_t at = 0; at + 2 < b.size() && streams < kMaxStreams; ++at)
        if (isZlibHeader(b, at)) {
            found.push_back({Kind::Zlib, at});
            ++streams;
        }
    return found;
}

// What opening a layer needs again to pack it.
struct Opened {
    // Starts out empty: the rzip case of open appends to it and measures the room left by its
    // size.
    Bytes inner;
    std::size_t used = 0;  // a zlib stream's bytes
    ZipArchive zip;
};

// Unpacks one layer into `opened`, which must be fresh. False means that the layer is damaged, too
// large or, for rzip and zlib, empty; mutateLevel then drops `opened` and tries another layer.
bool open(const Bytes& b, const Opening& o, std::size_t innerMax, Opened& opened)
{
    Bytes& inner = opened.inner;
    switch (o.kind) {
    case Kind::Gzip: return inflateGzip(spanOf(b), innerMax, inner) == FormatError::None;
    case Kind::Zstd: return unzstdFrame(spanOf(b), innerMax, inner) == FormatError::None;
    case Kind::Rzip: {
        // Every chunk to the end of the file, whatever the header says.
        Bytes chunk;
        std::size_t at = kRzipHeaderBytes;
        while (at < b.size()) {
            if (b.size() - at < 4)
                return false;
            const std::size_t length = le32(b, at);
            at += 4;
            std::size_t used = 0;
            // The chunk's stream must end exactly where its length says, and it may inflate only
            // into the room that earlier chunks left.
            if (length == 0 || b.size() - at < length ||
                inflateStream({b.data() + at, length}, innerMax - inner.size(), chunk, &used) != FormatError::None ||
                used != length)
                return false;
            inner.insert(inner.end(), chunk.begin(), chunk.end());
            at += length;
        }
        // Non-empty content also proves that the file is longer than the 20 header bytes, which
        // packRzip copies without a check.
        return !inner.empty();
    }
    case Kind::RastateBlock: {
        // Walking the blocks again gives the same list, and so a valid index, only because `b` is
        // still what openingsOf saw.
        const Block block = rastateBlocks(b)[o.index];
        if (block.size > innerMax)
            return false;
        inner.assign(b.begin() + static_cast<long>(block.dataAt),
                     b.begin() + static_cast<long>(block.dataAt + block.size));
        return true;
    }
    case Kind::ZipEntry:
        return readZip(spanOf(b), opened.zip) == FormatError::None &&
               zipEntryData(spanOf(b), opened.zip.entries[o.index], innerMax, inner) == FormatError::None;
    case Kind::Zlib:
        return inflateStream({b.data() + o.index, b.size() - o.index}, innerMax, inner, &opened.used) ==
                   FormatError::None &&
               !inner.empty();
    }
    return false;
}

// rzip around `content`, in chunks of the size the file's header gives.
bool packRzip(const Bytes& b, const Bytes& content, std::size_t maxSize, Bytes& out)
{
    // A chunk size of 0 would keep the loop below from advancing. With 131072, a content of 300000
    // bytes becomes chunks of 131072, 131072 and 37856.
    std::uint32_t chunkSize = le32(b, kRzipChunkSizeAt);
    if (chunkSize == 0)
        chunkSize = kRzipChunkBytes;
    out.assign(b.begin(), b.begin() + kRzipHeaderBytes);
    const std::uint64_t total = content.size();
    // The total size is 64 bits wide, written as its low half and then its high half.
    setLe32(out, kRzipChunkSizeAt + 4, static_cast<std::uint32_t>(total));
    setLe32(out, kRzipChunkSizeAt + 8, static_cast<std::uint32_t>(total >> 32));
    Bytes stream;
    for (std::size_t at = 0; at < content.size(); at += chunkSize) {
        const std::size_t size = std::min<std::size_t>(chunkSize, content.size() - at);
        if (deflateStream({content.data() + at, size}, kLevel, stream) != FormatError::None)
            return false;
        pushLe32(out, static_cast<std::uint32_t>(stream.size()));
        out.insert(out.end(), stream.begin(), stream.end());
        if (out.size() > maxSize)
            return false;
    }
    return true;
}

// A zlib stream's new bytes in place of its old ones: the fields before it
// that gave the old stream's end (a compressed size, a chunk's length, the
// lengths of the chunks around it) move by the change, and a field just
// before it that gave its old inflated size gives the new one.
void packZlib(const Bytes& b, std::size_t at, std::size_t used, std::size_t oldSize, const Bytes& inner,
              const Bytes& stream, Bytes& out)
{
    out.assign(b.begin(), b.begin() + static_cast<long>(at));
    out.insert(out.end(), stream.begin(), stream.end());
    out.insert(out.end(), b.begin() + static_cast<long>(at + used), b.end());
    // May wrap when the stream shrinks, which still adds up right in 32 bits. With at 20, used 100
    // and a new stream of 90 bytes, a field at 16 holding 100 ends at 120, the old stream's end,
    // and becomes 90.
    const std::uint32_t change = static_cast<std::uint32_t>(stream.size() - used);
    // Fields may be unaligned, so each offset is tried. Values are read from `b` and written to
    // `out`, so one patched field can't change how an overlapping one is judged.
    for (std::size_t q = 0; q + 4 <= at; ++q) {
        const std::uint32_t value = le32(b, q);
        const std::uint64_t end = q + 4 + static_cast<std::uint64_t>(value);
        if (q + 16 >= at && value == oldSize)
            setLe32(out, q, static_cast<std::uint32_t>(inner.size()));
        else if (end >= at + used && end <= b.size())
            setLe32(out, q, value + change);
    }
}

// Builds the layer again in `out` from the mutated content and the untouched `b`. `oldSize` is the
// content's size before the mutation, needed to find the field that gave it. Only rzip looks at
// `maxSize`, so the caller must check the result's size.
bool pack(const Bytes& b, const Opening& o, const Opened& opened, std::size_t oldSize, std::size_t maxSize,
          Bytes& out)
{
    const Bytes& inner = opened.inner;
    switch (o.kind) {
    case Kind::Gzip: {
        // A header with flags set may have optional fields behind its ten bytes, so it is replaced
        // by the plain one.
        const bool plain = b.size() >= kGzipHeaderBytes && b[kGzipFlagsAt] == 0;
        const std::uint8_t* header = plain ? b.data() : kPlainGzipHeader;
        // The extra flags record how the member was packed: 2 stands for the strongest
        // compression, 4 for the fastest.
        const int level = header[kGzipExtraFlagsAt] == 2 ? 9 : header[kGzipExtraFlagsAt] == 4 ? 1 : kLevel;
        return deflateGzip(spanOf(inner), level, header, out) == FormatError::None;
    }
    case Kind::Zstd: zstdFrame(spanOf(inner), out); return true;
    case Kind::Rzip: return packRzip(b, inner, maxSize, out);
    case Kind::RastateBlock: {
        const Block block = rastateBlocks(b)[o.index];
        // Keeps the block's id and writes its size anew.
        out.assign(b.begin(), b.begin() + static_cast<long>(block.at + 4));
        pushLe32(out, static_cast<std::uint32_t>(inner.size()));
        out.insert(out.end(), inner.begin(), inner.end());
        // The size field leaves out the padding, but the next block starts after it: 17 bytes of
        // content take up 24.
        out.resize(out.size() + padded8(inner.size()) - inner.size(), 0);
        out.insert(out.end(), b.begin() + static_cast<long>(block.dataAt + padded8(block.size)), b.end());
        return true;
    }
    case Kind::ZipEntry: {
        const ZipEntry& entry = opened.zip.entries[o.index];
        Bytes data;
        // The entry keeps its method. A deflated entry whose data was no smaller than its content
        // is packed at level 0, which stores without compressing.
        if (entry.method == kZipStored)
            data = inner;
        else if (deflateRaw(spanOf(inner), entry.dataSize >= entry.size ? 0 : kLevel, data) != FormatError::None)
            return false;
        // The size and CRC given are those of the unpacked content, not of `data`.
        return replaceZipEntry(spanOf(b), opened.zip, entry, spanOf(data), inner.size(), crc32Of(spanOf(inner)),
                               out) == FormatError::None;
    }
    case Kind::Zlib: {
        Bytes stream;
        if (deflateStream(spanOf(inner), kLevel, stream) != FormatError::None)
            return false;
        packZlib(b, o.index, opened.used, oldSize, inner, stream, out);
        return true;
    }
    }
    return false;
}

// A part of `b` repeated up to millions of times where it stood: runs of
// blocks, of zeros, of records, which inflate from a few bytes.
void repeatPart(Bytes& b, std::size_t cap, Random& random)
{
    // Also keeps `cap - b.size()` below from wrapping.
    if (b.empty() || b.size() >= cap)
        return;
    const std::size_t at = random() % b.size();
    const std::size_t length = 1 + random() % std::min<std::size_t>(64, b.size() - at);
    // A power of two from 1 to 8388608, then cut to what fits: 1000 bytes under a cap of 1048576
    // have room for 16368 copies of a 64-byte part.
    std::size_t times = std::size_t{1} << (random() % 24);
    times = std::min(times, (cap - b.size()) / length);
    Bytes out(b.begin(), b.begin() + static_cast<long>(at + length));
    out.reserve(b.size() + times * length);
    for (std::size_t i = 0; i < times; ++i)
        out.insert(out.end(), b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + length));
    out.insert(out.end(), b.begin() + static_cast<long>(at + length), b.end());
    b.swap(out);
}

// `b` inside one more layer: a gzip member, a RASTATE MEM block, or rzip.
void wrap(Bytes& b, std::size_t cap, Random& random)
{
    Bytes out;
    switch (random() % 3) {
    case 0:
        if (deflateGzip(spanOf(b), kLevel, kPlainGzipHeader, out) != FormatError::None)
            return;
        break;
    case 1:
        out.assign(kRastateMagic, kRastateMagic + 8);
        out.insert(out.end(), {'M', 'E', 'M', ' '});
        pushLe32(out, static_cast<std::uint32_t>(b.size()));
        out.insert(out.end(), b.begin(), b.end());
        // Pads the MEM data to 8 bytes, so that END stands where a block walk looks for it.
        out.resize(kRastateHeaderBytes + kBlockHeaderBytes + padded8(b.size()), 0);
        out.insert(out.end(), {'E', 'N', 'D', ' ', 0, 0, 0, 0});
        break;
    default: {
        // Just enough of a header for packRzip, which copies these 20 bytes and fills in the total
        // size.
        Bytes header(kRzipMagic, kRzipMagic + 8);
        header.resize(kRzipHeaderBytes, 0);
        setLe32(header, kRzipChunkSizeAt, kRzipChunkBytes);
        if (!packRzip(header, b, cap, out))
            return;
        break;
    }
    }
    // A wrapped form over the cap is dropped and `b` stays as it was.
    if (out.size() <= cap)
        b.swap(out);
}

void mutateHere(Bytes& b, std::size_t cap, Random& random, const LayerMutation& how)
{
    if (how.ownMutations && random() % 16 == 0) {
        repeatPart(b, cap, random);
        return;
    }
    if (how.ownMutations && random() % 32 == 0) {
        wrap(b, cap, random);
        return;
    }
    const std::size_t size = b.size();
    // `mutate` may write up to the size it is told, so the buffer is grown to `room` first: at
    // most 4096 bytes more than now, and at least one byte, so that an empty input has a buffer
    // too.
    const std::size_t room = std::max<std::size_t>(1, std::min(cap, size + 4096));
    b.resize(std::max(room, size));
    b.resize(std::min(how.mutate(b.data(), std::min(size, room), room), room));
}

// `cap` limits this level's bytes: the file's limit at depth 0, innerMax further in. Where layers
// are found, three times in four one of them is entered, else this level itself is mutated.
void mutateLevel(Bytes& b, std::size_t cap, int depth, Random& random, const LayerMutation& how)
{
    // At kMaxDepth the list is left empty, which ends the recursion.
    const std::vector<Opening> openings = depth < kMaxDepth ? openingsOf(b) : std::vector<Opening>();
    if (openings.empty() || random() % 4 == 0) {
        mutateHere(b, cap, random, how);
        return;
    }
    // Tries a few of the layers found, from a random one on, and mutates
    // inside the first that opens.
    const std::size_t first = random() % openings.size();
    // Wraps round the list: with 10 layers and a start at 7, it tries 7, 8, 9, 0, 1, 2, 3 and 4.
    for (std::size_t i = 0; i < std::min<std::size_t>(openings.size(), 8); ++i) {
        const Opening& o = openings[(first + i) % openings.size()];
        Opened opened;
        if (!open(b, o, how.innerMax, opened))
            continue;
        // Must be taken before the recursion, which changes the content in place.
        const std::size_t oldSize = opened.inner.size();
        mutateLevel(opened.inner, how.innerMax, depth + 1, random, how);
        // A stream of a fixed size (Nestopia's chunks) is read only at that size.
        if (o.kind == Kind::Zlib && random() % 2 == 0)
            opened.inner.resize(oldSize, 0);
        Bytes out;
        if (pack(b, o, opened, oldSize, cap, out) && out.size() <= cap) {
            b.swap(out);
            return;
        }
        // Once a layer has opened, no other is tried. If it can't be packed within the cap, its
        // mutation is lost and this level's bytes, still untouched, are mutated instead.
        break;
    }
    mutateHere(b, cap, random, how);
}

}  // namespace

void mutateThroughLayers(std::vector<std::uint8_t>& file, std::size_t maxSize, unsigned seed,
                         const LayerMutation& how)
{
    // One generator serves all depths, so the file, the limits and the seed fix each choice made
    // here; what `mutate` does is its own matter.
    Random random(seed);
    mutateLevel(file, maxSize, 0, random, how);
    // Still needed after the caps: a file that came in too long can pass through repeatPart or
    // wrap unchanged, and mutateHere allows one byte even under a cap of 0.
    if (file.size() > maxSize)
        file.resize(maxSize);
}
