#include "hostile_files.h"

#include "fixture_bytes.h"
#include "format_fixtures.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

void patch32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void putBE32(Bytes& out, std::uint32_t value)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Raw deflate data of `prefix` and then `zeros` zero bytes, made without
// ever holding the zeros: a block of 1 MiB of zeros after a full flush does
// not depend on what came before it, so one is made and repeated.
Bytes deflatedZeros(const Bytes& prefix, std::uint64_t zeros)
{
    const Bytes mib(kMiB, 0);
    z_stream z = {};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    const auto run = [&](const std::uint8_t* data, std::size_t size, int flush) {
        Bytes out;
        std::uint8_t buffer[65536];
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = static_cast<uInt>(size);
        do {
            z.next_out = buffer;
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
        } while (z.avail_out == 0);
        return out;
    };
    Bytes out = run(prefix.data(), prefix.size(), Z_FULL_FLUSH);
    Bytes block = run(mib.data(), kMiB, Z_FULL_FLUSH);
    block = run(mib.data(), kMiB, Z_FULL_FLUSH);  // the second: made after a flush, as every later one
    for (std::uint64_t i = 0; i < zeros / kMiB; ++i)
        out.insert(out.end(), block.begin(), block.end());
    Bytes tail = run(mib.data(), static_cast<std::size_t>(zeros % kMiB), Z_FINISH);
    out.insert(out.end(), tail.begin(), tail.end());
    deflateEnd(&z);
    return out;
}

std::uint32_t crcOfZeros(std::uint32_t crc, std::uint64_t zeros)
{
    const Bytes mib(kMiB, 0);
    const uLong whole = crc32(0, mib.data(), kMiB);
    for (std::uint64_t i = 0; i < zeros / kMiB; ++i)
        crc = static_cast<std::uint32_t>(crc32_combine(crc, whole, kMiB));
    const std::size_t rest = static_cast<std::size_t>(zeros % kMiB);
    return static_cast<std::uint32_t>(crc32_combine(crc, crc32(0, mib.data(), static_cast<uInt>(rest)), rest));
}

// One zlib stream of `zeros` zero bytes.
Bytes zlibOfZeros(std::uint64_t zeros)
{
    Bytes out = {0x78, 0xDA};
    const Bytes data = deflatedZeros(Bytes(), zeros);
    out.insert(out.end(), data.begin(), data.end());
    putBE32(out, static_cast<std::uint32_t>((zeros % 65521) << 16 | 1));  // Adler-32 of zeros
    return out;
}

// One gzip member of `prefix` and then `zeros` zero bytes; its size field
// is the whole size modulo 2^32, as gzip keeps it.
Bytes gzipOfZeros(const Bytes& prefix, std::uint64_t zeros)
{
    Bytes out = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 2, 3};
    const Bytes data = deflatedZeros(prefix, zeros);
    out.insert(out.end(), data.begin(), data.end());
    const std::uint32_t prefixCrc = static_cast<std::uint32_t>(crc32(0, prefix.data(), static_cast<uInt>(prefix.size())));
    put32(out, crcOfZeros(prefixCrc, zeros));
    put32(out, static_cast<std::uint32_t>(prefix.size() + zeros));
    return out;
}

// rzip's header: chunk size and total size.
Bytes rzipHeader(std::uint32_t chunkSize, std::uint64_t total)
{
    Bytes out = {'#', 'R', 'Z', 'I', 'P', 'v', 1, '#'};
    put32(out, chunkSize);
    put32(out, static_cast<std::uint32_t>(total));
    put32(out, static_cast<std::uint32_t>(total >> 32));
    return out;
}

void putBlock(Bytes& out, const char* id, std::size_t size, const std::uint8_t* data)
{
    out.insert(out.end(), id, id + 4);
    put32(out, static_cast<std::uint32_t>(size));
    if (data)
        out.insert(out.end(), data, data + size);
    else
        out.resize(out.size() + size, 0);
    out.resize((out.size() + 7) / 8 * 8, 0);
}

Bytes fceumm() { return makeFceummState(makeMemory(0x30)); }

// One rzip chunk of the chunk size 0xFFFFFFFF that inflates to `zeros`
// zeros, in a file whose total size is the cap.
Bytes rzipChunkOf(std::uint64_t zeros)
{
    Bytes out = rzipHeader(0xFFFFFFFF, 64 * kMiB);
    const Bytes stream = zlibOfZeros(zeros);
    put32(out, static_cast<std::uint32_t>(stream.size()));
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

Bytes rzipOneGibChunk() { return rzipChunkOf(1024 * kMiB); }
Bytes rzipFourGibChunk() { return rzipChunkOf(4096 * kMiB); }

// A gzip member around a RetroArch state whose core state is a gzip member
// around a RetroArch state ..., `levels` deep, an FCEUmm state at the
// bottom. (Stored deflate blocks: quick to make, and as deep.)
Bytes nested(int levels)
{
    Bytes state = fceumm();
    for (int i = 0; i < levels; ++i)
        state = gzipMember(wrapRastate(state, false), 0);
    return state;
}

Bytes nested3000() { return nested(3000); }
Bytes nested6000() { return nested(6000); }

struct ZipItem {
    std::string name;
    Bytes data;
};

// A zip of stored entries, as an archiver writes one.
Bytes storedZip(const std::vector<ZipItem>& items)
{
    Bytes out, directory;
    for (const ZipItem& item : items) {
        const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, item.data.data(), static_cast<uInt>(item.data.size())));
        const std::uint32_t size = static_cast<std::uint32_t>(item.data.size());
        const std::uint16_t nameLength = static_cast<std::uint16_t>(item.name.size());
        const std::uint32_t localAt = static_cast<std::uint32_t>(out.size());
        put32(out, 0x04034B50);
        out.insert(out.end(), {20, 0, 0, 0, 0, 0, 0, 0, 0x21, 0});  // version, flags, stored, time, date
        put32(out, crc);
        put32(out, size);
        put32(out, size);
        out.insert(out.end(), {static_cast<std::uint8_t>(nameLength), static_cast<std::uint8_t>(nameLength >> 8), 0, 0});
        putText(out, item.name);
        out.insert(out.end(), item.data.begin(), item.data.end());

        put32(directory, 0x02014B50);
        directory.insert(directory.end(), {20, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0x21, 0});  // made by ... date
        put32(directory, crc);
        put32(directory, size);
        put32(directory, size);
        directory.insert(directory.end(), {static_cast<std::uint8_t>(nameLength), static_cast<std::uint8_t>(nameLength >> 8),
                                           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        put32(directory, localAt);
        putText(directory, item.name);
    }
    const std::uint32_t directoryAt = static_cast<std::uint32_t>(out.size());
    out.insert(out.end(), directory.begin(), directory.end());
    put32(out, 0x06054B50);
    const std::uint16_t count = static_cast<std::uint16_t>(items.size());
    out.insert(out.end(), {0, 0, 0, 0, static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
                           static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8)});
    put32(out, static_cast<std::uint32_t>(directory.size()));
    put32(out, directoryAt);
    out.insert(out.end(), {0, 0});
    return out;
}

// BizHawk's first entries (a version-1 container, whose Core.bin is the
// state itself), then `count` empty entries named `prefix` and a number.
Bytes manyEntries(std::size_t count, const std::string& prefix)
{
    std::vector<ZipItem> items;
    items.push_back({"BizState 1.0", {'1', '\r', '\n'}});
    items.push_back({"Core.bin", makeBizHawkCoreState(makeMemory(0x31), BizHawkCore::NesHawk)});
    char number[16];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(number, sizeof number, "%06zu", i);
        items.push_back({prefix + number, Bytes()});
    }
    return storedZip(items);
}

Bytes zip65000() { return manyEntries(65000, "Entry"); }
Bytes zip20000LongNames() { return manyEntries(20000, std::string(240, 'n')); }

// A RetroArch state of an FCEUmm state and `blocks` empty blocks of 8
// bytes, as many as fit within the cap, in rzip.
Bytes rzipEmptyBlocks()
{
    const Bytes core = fceumm();
    Bytes content = {'R', 'A', 'S', 'T', 'A', 'T', 'E', 1};
    putBlock(content, "MEM ", core.size(), core.data());
    const std::size_t blocks = (64 * kMiB - content.size() - 8) / 8;
    content.reserve(64 * kMiB);
    for (std::size_t i = 0; i < blocks; ++i)
        putBlock(content, "NONE", 0, nullptr);
    putBlock(content, "END ", 0, nullptr);
    return wrapRzip(content, 128 * 1024);
}

// The largest RetroArch content read: 64 MiB, an FCEUmm state and a block
// of zeros, in RetroArch's chunks of 128 KiB.
Bytes rzipLargest()
{
    const Bytes core = fceumm();
    Bytes content = {'R', 'A', 'S', 'T', 'A', 'T', 'E', 1};
    putBlock(content, "MEM ", core.size(), core.data());
    putBlock(content, "PAD ", 64 * kMiB - content.size() - 16, nullptr);
    putBlock(content, "END ", 0, nullptr);
    return wrapRzip(content, 128 * 1024);
}

// Lemuroid's gzip around an FCEUmm state of 16 MiB, the most either reader
// takes: a section of zeros after the state's own.
Bytes lemuroidLargest()
{
    Bytes state = fceumm();
    constexpr std::size_t kPayloadLengthAt = 4, kSectionHeader = 5;
    const std::size_t padding = 16 * kMiB - state.size() - kSectionHeader;
    state.push_back(0x7F);
    put32(state, static_cast<std::uint32_t>(padding));
    state.resize(state.size() + padding, 0);
    std::uint32_t payload = 0;
    for (int i = 0; i < 4; ++i)
        payload |= static_cast<std::uint32_t>(state[kPayloadLengthAt + i]) << (8 * i);
    patch32(state, kPayloadLengthAt, payload + static_cast<std::uint32_t>(kSectionHeader + padding));
    return gzipAroundState(state);
}

// A Mednafen state, stored as it is, with 1.7 million empty sections after
// its own.
Bytes mednafenSections()
{
    MednafenForm form;
    form.gzipLevel = -1;
    Bytes state = makeMednafenState(makeMemory(0x32), form);
    constexpr std::size_t kSections = 1700000, kTotalLengthAt = 20;
    state.reserve(state.size() + kSections * 36);
    char name[32];
    for (std::size_t i = 0; i < kSections; ++i) {
        std::memset(name, 0, sizeof name);
        std::snprintf(name, sizeof name, "X%07zu", i);
        state.insert(state.end(), name, name + sizeof name);
        put32(state, 0);
    }
    patch32(state, kTotalLengthAt, static_cast<std::uint32_t>(state.size()));
    return state;
}

// The largest file read: a Nestopia UE state and 64 MiB less 16 bytes of
// bytes after its tree, which the unit keeps as some of the RetroArch
// core's builds write a few.
Bytes nestopiaLargest()
{
    Bytes state = makeNestopiaState(makeMemory(0x34), false, false);
    state.resize(64 * kMiB - 16, 0);
    return state;
}

// ---- files whose reason must be true ----

Bytes gzipOver4Gib() { return gzipOfZeros(Bytes(), 4096 * kMiB + 1000); }

Bytes mednafenBomb()
{
    Bytes header;
    putText(header, "MDFNSVST");
    put32(header, 0);
    put32(header, 0);
    put32(header, 0x00102900);
    put32(header, 0x7FFFFFFF);
    put32(header, 0);
    put32(header, 0);
    return gzipOfZeros(header, 1024 * kMiB);
}

Bytes bizhawkZeroCore()
{
    BizHawkForm form;
    form.core = BizHawkCore::NesHawk;
    return makeBizHawkStateAround(Bytes(1000, 0), form);
}

// A BizHawk state with a zip64 end record and its locator before the end
// record, as an archiver that writes zip64 always does.
Bytes bizhawkZip64()
{
    Bytes zip = makeBizHawkState(makeMemory(0x33), BizHawkForm());
    std::size_t endAt = zip.size() - 22;
    while (!(zip[endAt] == 0x50 && zip[endAt + 1] == 0x4B && zip[endAt + 2] == 5 && zip[endAt + 3] == 6))
        --endAt;
    std::uint32_t count = zip[endAt + 10] | zip[endAt + 11] << 8;
    std::uint32_t directorySize = 0, directoryAt = 0;
    for (int i = 0; i < 4; ++i) {
        directorySize |= static_cast<std::uint32_t>(zip[endAt + 12 + i]) << (8 * i);
        directoryAt |= static_cast<std::uint32_t>(zip[endAt + 16 + i]) << (8 * i);
    }
    Bytes records;
    put32(records, 0x06064B50);
    put32(records, 44);  // the size of the rest of the record, as a u64
    put32(records, 0);
    records.insert(records.end(), {45, 0, 45, 0});
    put32(records, 0);  // this disk
    put32(records, 0);  // the directory's disk
    for (int twice = 0; twice < 2; ++twice) {
        put32(records, count);
        put32(records, 0);
    }
    put32(records, directorySize);
    put32(records, 0);
    put32(records, directoryAt);
    put32(records, 0);
    put32(records, 0x07064B50);
    put32(records, 0);
    put32(records, static_cast<std::uint32_t>(endAt));  // where the zip64 end record is
    put32(records, 0);
    put32(records, 1);  // disks
    zip.insert(zip.begin() + static_cast<std::ptrdiff_t>(endAt), records.begin(), records.end());
    return zip;
}

}  // namespace

const std::vector<HostileFile>& hostileFiles()
{
    static const std::vector<HostileFile> files = {
        {"rzip-chunk-1gib", "chunk-1gib.state", rzipOneGibChunk, false, FormatError::InflateFailed,
         "rzip, chunk size 0xFFFFFFFF, one chunk of 1 GiB of zeros"},
        {"rzip-chunk-4gib", "chunk-4gib.state", rzipFourGibChunk, false, FormatError::InflateFailed,
         "rzip, chunk size 0xFFFFFFFF, one chunk of 4 GiB of zeros"},
        {"nested-3000", "nested-3000.slot1", nested3000, false, FormatError::NestedWrapper,
         "gzip around RASTATE around gzip ..., 3,000 levels"},
        {"nested-6000", "nested-6000.slot1", nested6000, false, FormatError::NestedWrapper,
         "gzip around RASTATE around gzip ..., 6,000 levels"},
        {"zip-65000-entries", "entries.QuickSave1.State", zip65000, false, FormatError::TooManyEntries,
         "BizHawk zip of 65,000 empty entries"},
        {"zip-20000-long-names", "long-names.QuickSave1.State", zip20000LongNames, false, FormatError::TooManyEntries,
         "BizHawk zip of 20,000 entries of 246-byte names"},
        {"rzip-8m-blocks", "blocks.state", rzipEmptyBlocks, true, FormatError::None,
         "rzip of 8 million empty RASTATE blocks"},
        {"rzip-64mib-content", "largest.state", rzipLargest, true, FormatError::None,
         "rzip of 64 MiB of content (the cap)"},
        {"lemuroid-16mib", "largest.slot1", lemuroidLargest, true, FormatError::None,
         "Lemuroid gzip of a 16 MiB FCEUmm state (the cap)"},
        {"mednafen-1.7m-sections", "sections.mc0", mednafenSections, true, FormatError::None,
         "Mednafen state of 1.7 million sections"},
        {"nestopia-64mib-file", "largest.nst", nestopiaLargest, true, FormatError::None,
         "Nestopia UE state with 64 MiB of bytes after its tree"},
    };
    return files;
}

const std::vector<HostileFile>& mislabelledFiles()
{
    static const std::vector<HostileFile> files = {
        {"gzip-over-4gib", "over-4gib.mc0", gzipOver4Gib, false, FormatError::TooLarge,
         "gzip member of 4 GiB and 1,000 bytes, its size field wrapped"},
        {"mednafen-gzip-1gib", "bomb.mc0", mednafenBomb, false, FormatError::TooLarge,
         "gzip member of a Mednafen header and 1 GiB of zeros"},
        {"bizhawk-zero-core", "zeros.NesHawk.QuickSave1.State", bizhawkZeroCore, false,
         FormatError::DamagedCoreState, "BizHawk state whose Core.bin is 1,000 zero bytes"},
        {"bizhawk-zip64", "zip64.QuickNes.QuickSave1.State", bizhawkZip64, false, FormatError::UnreadableArchive,
         "BizHawk state with zip64 end records"},
    };
    return files;
}
