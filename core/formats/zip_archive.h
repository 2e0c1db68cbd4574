// A zip archive held in memory, as BizHawk writes its states: its entries
// found through the central directory, the data of one taken out, and the
// whole archive written again with one entry's data replaced and every
// other byte kept.
#ifndef QUILLFEN_ZIP_ARCHIVE_H
#define QUILLFEN_ZIP_ARCHIVE_H

#include "format.h"

#include <vector>

// One entry, as its central directory record and local header agree on it.
struct ZipEntry {
    std::size_t recordAt = 0;     // its central directory record
    std::size_t localAt = 0;      // its local header
    std::size_t dataAt = 0;       // its (compressed) data
    std::size_t dataSize = 0;     // the data's size in the archive
    std::size_t descriptorSize = 0;  // the data descriptor after the data: 0, 12 or 16 bytes
    std::size_t size = 0;         // the data's size once unpacked
    std::uint32_t crc = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;     // kZipStored or kZipDeflated
    const char* name = nullptr;   // inside the archive's bytes, not ended by a zero
    std::size_t nameLength = 0;
};

constexpr std::size_t kZipEndBytes = 22;  // the end record, before the archive's comment
constexpr std::uint16_t kZipStored = 0;
constexpr std::uint16_t kZipDeflated = 8;

struct ZipArchive {
    std::vector<ZipEntry> entries;  // in the central directory's order
    std::size_t directoryAt = 0;    // the central directory
    std::size_t endAt = 0;          // the end of central directory record
};

// Whether `file` begins as a zip archive does, with a local header.
bool hasZipMagic(ByteSpan file);

// Reads the archive's directory and checks every entry's local header
// against it. BadArchive for a damaged archive (no end record, records or
// headers that do not agree, entries that overlap or run outside it),
// UnreadableArchive for what the editor does not read (zip64, an archive on
// several disks, an encrypted entry, a method other than stored and
// deflate), TooManyEntries for more entries than any BizHawk state holds
// (it holds about ten; more than 1,000 are refused before any is read).
FormatError readZip(ByteSpan file, ZipArchive& zip);

// The entry whose name, without what follows its last '.', is `key`
// ("Core" finds "Core.bin"), as BizHawk looks its entries up; nullptr when
// there is none.
const ZipEntry* findZipEntry(const ZipArchive& zip, const char* key);

// The entry's data unpacked, checked against its size and CRC-32:
// InflateFailed when it does not unpack to its size, BadChecksum when its
// CRC differs, TooLarge past `limit`.
FormatError zipEntryData(ByteSpan file, const ZipEntry& entry, std::size_t limit, Bytes& out);

// The whole archive again, with `entry`'s data replaced by `data` (already
// in the entry's method) of `size` bytes unpacked and CRC-32 `crc`: its
// local header (or data descriptor) and its directory record carry the new
// sizes and CRC, every later offset moves by the change in size, and every
// other byte is as it was.
FormatError replaceZipEntry(ByteSpan file, const ZipArchive& zip, const ZipEntry& entry, ByteSpan data,
                            std::size_t size, std::uint32_t crc, Bytes& out);

#endif
