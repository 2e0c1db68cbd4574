/*
 * Makes seed inputs that are nested or crowded in ways a plain state file is not, and writes lists
 * of seeds to disk. layeredSeedFiles builds states from one console memory and wraps them in
 * several layers, or adds many empty blocks or zip entries through the two helpers above it. These
 * helpers write the container's bytes by hand, so their sizes, counts and offsets must agree with
 * each other. writeSeedFiles stands apart and takes any list of seeds.
 */
#include "seed_files.h"

#include "fixture_bytes.h"
#include "format_fixtures.h"
#include "formats/zip_archive.h"
#include "state_fixture.h"

#include <cstdio>
#include <filesystem>
#include <string>

// Names the files seed-0, seed-1 and so on in list order. It stops with 1 at the first file that
// can't be written and leaves the earlier ones in place; a directory that can't be made throws
// instead. Nothing is removed, so higher numbers from an earlier, longer list stay.
int writeSeedFiles(const char* dir, const std::vector<std::vector<std::uint8_t>>& seeds)
{
    std::filesystem::create_directories(dir);
    int n = 0;
    for (const auto& seed : seeds) {
        std::string path = std::string(dir) + "/seed-" + std::to_string(n++);
        if (!writeFile(path, seed)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("%d seed inputs in %s\n", n, dir);
    return 0;
}

namespace {

// Low byte first, as zip stores its fields.
void put16(Bytes& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// RASTATE with `count` empty blocks of their own id before the MEM block.
Bytes rastateWithEmptyBlocks(const Bytes& coreState, int count)
{
    Bytes out;
    putText(out, std::string("RASTATE\x01", 8));
    // Each empty block is a bare 8-byte header, so 16000 of them add 128000 bytes for a reader to
    // walk before it reaches MEM.
    for (int i = 0; i < count; ++i) {
        putText(out, "EMPT");
        put32(out, 0);
    }
    putText(out, "MEM ");
    put32(out, static_cast<std::uint32_t>(coreState.size()));
    out.insert(out.end(), coreState.begin(), coreState.end());
    // The outer remainder turns a padding of 8 into 0: 13 bytes get 3 more, 16 get none.
    out.resize(out.size() + (8 - coreState.size() % 8) % 8, 0);
    putText(out, "END ");
    put32(out, 0);
    return out;
}

}  // namespace

// Adds `count` empty stored entries behind the existing ones; an archive that can't be read comes
// back unchanged. New local headers go after the old ones and before the directory, so the offsets
// already in the directory stay right. Old and new entries together must not exceed 65535, as the
// end record counts them in 16 bits.
Bytes withEmptyZipEntries(const Bytes& archive, int count)
{
    ZipArchive zip;
    if (readZip(spanOf(archive), zip) != FormatError::None)
        return archive;
    Bytes locals(archive.begin(), archive.begin() + static_cast<long>(zip.directoryAt));
    Bytes directory(archive.begin() + static_cast<long>(zip.directoryAt),
                    archive.begin() + static_cast<long>(zip.endAt));
    for (int i = 0; i < count; ++i) {
        char name[16];
        const int length = std::snprintf(name, sizeof name, "e%05d", i);
        // Taken before the header is appended: `locals` starts at the file's first byte, so its
        // size is the offset that the directory record needs.
        const std::uint32_t localAt = static_cast<std::uint32_t>(locals.size());
        put32(locals, 0x04034B50);
        put16(locals, 20);  // version needed
        for (int field = 0; field < 4; ++field)
            put16(locals, 0);  // flags, method (stored), time, date
        // Zeros are the true values here, since the CRC-32 of no bytes is 0. With no data, the
        // next header follows right after the name.
        for (int field = 0; field < 3; ++field)
            put32(locals, 0);  // CRC, sizes
        put16(locals, static_cast<std::uint16_t>(length));
        put16(locals, 0);
        putText(locals, std::string(name, static_cast<std::size_t>(length)));

        put32(directory, 0x02014B50);
        put16(directory, 20);  // made by
        put16(directory, 20);  // needed
        // These seven fields must repeat those of the local header.
        for (int field = 0; field < 4; ++field)
            put16(directory, 0);
        for (int field = 0; field < 3; ++field)
            put32(directory, 0);
        put16(directory, static_cast<std::uint16_t>(length));
        for (int field = 0; field < 4; ++field)
            put16(directory, 0);  // extra, comment, disk, internal attributes
        put32(directory, 0);      // external attributes
        put32(directory, localAt);
        putText(directory, std::string(name, static_cast<std::size_t>(length)));
    }
    const std::uint16_t entries = static_cast<std::uint16_t>(zip.entries.size() + static_cast<std::size_t>(count));
    Bytes out = locals;
    out.insert(out.end(), directory.begin(), directory.end());
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    // The entries on this disk and the entries in all, equal as there is one disk.
    put16(out, entries);
    put16(out, entries);
    put32(out, static_cast<std::uint32_t>(directory.size()));
    // The directory starts right behind the local part, so that part's size is its offset. The end
    // record's last field, the comment's length, is copied along with the comment below.
    put32(out, static_cast<std::uint32_t>(locals.size()));
    // The archive's comment as it was.
    out.insert(out.end(), archive.begin() + static_cast<long>(zip.endAt + 20), archive.end());
    return out;
}

std::vector<std::vector<std::uint8_t>> layeredSeedFiles(const ConsoleMemory& memory)
{
    const Bytes fceumm = makeFceummState(memory);
    const Bytes quicknes = makeQuickNesState(memory);
    Bytes hugeChunks = wrapRzip(wrapRastate(fceumm, false), 4096);
    // Changes just the header, after packing: the chunks stay as they were cut, while a reader
    // that trusts this field meets a size of 0xFFFFFFFF.
    for (int i = 8; i < 12; ++i)
        hugeChunks[static_cast<std::size_t>(i)] = 0xFF;  // the chunk size: the largest there is
    return {
        gzipAroundState(wrapRastate(gzipAroundState(fceumm), false)),
        wrapRzip(wrapRastate(gzipAroundState(wrapRastate(quicknes, true)), true), 4096),
        gzipAroundState(wrapRastate(gzipAroundState(wrapRastate(gzipAroundState(fceumm), false)), false)),
        gzipAroundState(gzipAroundState(fceumm)),
        wrapRzip(wrapRzip(wrapRastate(fceumm, false), 4096), 4096),
        hugeChunks,
        wrapRzip(rastateWithEmptyBlocks(fceumm, 16000), 128 * 1024),
        withEmptyZipEntries(makeBizHawkState(memory, {BizHawkCore::QuickNes, 2, false}), 200),
        withEmptyZipEntries(makeBizHawkState(memory, {BizHawkCore::NesHawk, 2, true}), 100),
    };
}
