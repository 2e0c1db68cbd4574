#include "zip_archive.h"

#include "le_bytes.h"
#include "zlib_stream.h"

#include <algorithm>
#include <cstring>

// The zip's records (APPNOTE.TXT 4.3): every entry has a local header
// before its data, and the central directory at the end has a record of
// each, with the local header's offset; the end of central directory record
// closes the file, followed only by the archive's comment. An entry whose
// flags have bit 3 keeps its CRC and sizes in a data descriptor after its
// data (with or without its own signature) rather than in its local header.

namespace {

constexpr std::uint32_t kLocalSignature = 0x04034B50;
constexpr std::uint32_t kRecordSignature = 0x02014B50;
constexpr std::uint32_t kEndSignature = 0x06054B50;
constexpr std::uint32_t kDescriptorSignature = 0x08074B50;

constexpr std::size_t kLocalBytes = 30;
constexpr std::size_t kLocalFlagsAt = 6;
constexpr std::size_t kLocalMethodAt = 8;
constexpr std::size_t kLocalCrcAt = 14;
constexpr std::size_t kLocalDataSizeAt = 18;
constexpr std::size_t kLocalSizeAt = 22;
constexpr std::size_t kLocalNameLengthAt = 26;
constexpr std::size_t kLocalExtraLengthAt = 28;

constexpr std::size_t kRecordBytes = 46;
constexpr std::size_t kRecordFlagsAt = 8;
constexpr std::size_t kRecordMethodAt = 10;
constexpr std::size_t kRecordCrcAt = 16;
constexpr std::size_t kRecordDataSizeAt = 20;
constexpr std::size_t kRecordSizeAt = 24;
constexpr std::size_t kRecordNameLengthAt = 28;
constexpr std::size_t kRecordExtraLengthAt = 30;
constexpr std::size_t kRecordCommentLengthAt = 32;
constexpr std::size_t kRecordDiskAt = 34;
constexpr std::size_t kRecordLocalAt = 42;

constexpr std::size_t kEndBytes = kZipEndBytes;
constexpr std::size_t kEndDiskAt = 4;
constexpr std::size_t kEndDirectoryDiskAt = 6;
constexpr std::size_t kEndDiskEntriesAt = 8;
constexpr std::size_t kEndEntriesAt = 10;
constexpr std::size_t kEndDirectorySizeAt = 12;
constexpr std::size_t kEndDirectoryAt = 16;
constexpr std::size_t kEndCommentLengthAt = 20;
constexpr std::size_t kMaxComment = 0xFFFF;

constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr std::size_t kZip64LocatorBytes = 20;
constexpr std::uint32_t kZip64ExtraId = 0x0001;

// BizHawk's states hold about ten entries (a dozen with a movie's logs);
// an archive of more than this is no state of BizHawk's.
constexpr std::size_t kMaxEntries = 1000;

constexpr std::uint16_t kEncrypted = 1 << 0;
constexpr std::uint16_t kHasDescriptor = 1 << 3;
constexpr std::uint32_t kZip64Mark = 0xFFFFFFFF;

std::uint32_t u16(const std::uint8_t* bytes, std::size_t at)
{
    return getLE(bytes + at, 0, 2);
}

std::uint32_t u32(const std::uint8_t* bytes, std::size_t at)
{
    return getLE(bytes + at, 0, 4);
}

void put32(std::uint8_t* bytes, std::size_t at, std::uint32_t value)
{
    putLE(bytes + at, 0, 4, value);
}

// The end of central directory record: the last signature from which the
// record and its comment reach exactly to the end of the file.
bool findEnd(ByteSpan file, std::size_t& endAt)
{
    if (file.size < kEndBytes)
        return false;
    const std::size_t lowest = file.size - kEndBytes > kMaxComment ? file.size - kEndBytes - kMaxComment : 0;
    for (std::size_t at = file.size - kEndBytes + 1; at-- > lowest;) {
        if (u32(file.data, at) == kEndSignature &&
            at + kEndBytes + u16(file.data, at + kEndCommentLengthAt) == file.size) {
            endAt = at;
            return true;
        }
    }
    return false;
}

// Whether the extra field of `length` bytes at `at` holds zip64's sizes.
bool hasZip64Extra(const std::uint8_t* d, std::size_t at, std::size_t length)
{
    std::size_t field = 0;
    while (length - field >= 4) {
        if (u16(d, at + field) == kZip64ExtraId)
            return true;
        field += 4 + u16(d, at + field + 2);
        if (field > length)
            break;
    }
    return false;
}

// Reads one directory record at `at` (inside the directory, which ends at
// `end`) and the local header it points to; `next` is where the next record
// begins.
FormatError readEntry(ByteSpan file, std::size_t at, std::size_t end, std::size_t directoryAt, ZipEntry& entry,
                      std::size_t& next)
{
    const std::uint8_t* d = file.data;
    if (end - at < kRecordBytes || u32(d, at) != kRecordSignature)
        return FormatError::BadArchive;
    const std::size_t nameLength = u16(d, at + kRecordNameLengthAt);
    const std::size_t variable =
        nameLength + u16(d, at + kRecordExtraLengthAt) + u16(d, at + kRecordCommentLengthAt);
    if (end - at - kRecordBytes < variable)
        return FormatError::BadArchive;
    next = at + kRecordBytes + variable;

    entry.recordAt = at;
    entry.flags = static_cast<std::uint16_t>(u16(d, at + kRecordFlagsAt));
    entry.method = static_cast<std::uint16_t>(u16(d, at + kRecordMethodAt));
    entry.crc = u32(d, at + kRecordCrcAt);
    const std::uint32_t dataSize = u32(d, at + kRecordDataSizeAt);
    const std::uint32_t size = u32(d, at + kRecordSizeAt);
    const std::uint32_t localAt = u32(d, at + kRecordLocalAt);
    if (dataSize == kZip64Mark || size == kZip64Mark || localAt == kZip64Mark || u16(d, at + kRecordDiskAt) != 0 ||
        hasZip64Extra(d, at + kRecordBytes + nameLength, u16(d, at + kRecordExtraLengthAt)))
        return FormatError::UnreadableArchive;
    if (entry.flags & kEncrypted || (entry.method != kZipStored && entry.method != kZipDeflated))
        return FormatError::UnreadableArchive;
    entry.dataSize = dataSize;
    entry.size = size;
    entry.localAt = localAt;
    entry.name = reinterpret_cast<const char*>(d + at + kRecordBytes);
    entry.nameLength = nameLength;
    if (entry.method == kZipStored && entry.dataSize != entry.size)
        return FormatError::BadArchive;

    // The local header: the same name, and where its data lies.
    if (localAt > directoryAt || directoryAt - localAt < kLocalBytes || u32(d, localAt) != kLocalSignature)
        return FormatError::BadArchive;
    const std::size_t localName = u16(d, localAt + kLocalNameLengthAt);
    const std::size_t localExtra = u16(d, localAt + kLocalExtraLengthAt);
    if (u16(d, localAt + kLocalMethodAt) != entry.method ||
        (u16(d, localAt + kLocalFlagsAt) & kHasDescriptor) != (entry.flags & kHasDescriptor))
        return FormatError::BadArchive;
    if (localName != nameLength || directoryAt - localAt - kLocalBytes < localName + localExtra ||
        std::memcmp(d + localAt + kLocalBytes, entry.name, nameLength) != 0)
        return FormatError::BadArchive;
    // zip64's sizes in the local header alone, as some archivers write them.
    if (u32(d, localAt + kLocalDataSizeAt) == kZip64Mark || u32(d, localAt + kLocalSizeAt) == kZip64Mark ||
        hasZip64Extra(d, localAt + kLocalBytes + localName, localExtra))
        return FormatError::UnreadableArchive;
    entry.dataAt = localAt + kLocalBytes + localName + localExtra;
    if (directoryAt - entry.dataAt < entry.dataSize)
        return FormatError::BadArchive;
    const std::size_t dataEnd = entry.dataAt + entry.dataSize;
    if (entry.flags & kHasDescriptor) {
        // CRC, data size and size, after the signature if there is one.
        std::size_t fieldsAt = dataEnd;
        if (directoryAt - dataEnd >= 4 && u32(d, dataEnd) == kDescriptorSignature &&
            directoryAt - dataEnd >= 16 && u32(d, dataEnd + 4) == entry.crc)
            fieldsAt += 4;
        if (directoryAt - fieldsAt < 12 || u32(d, fieldsAt) != entry.crc || u32(d, fieldsAt + 4) != dataSize ||
            u32(d, fieldsAt + 8) != size)
            return FormatError::BadArchive;
        entry.descriptorSize = fieldsAt + 12 - dataEnd;
    } else if (u32(d, localAt + kLocalCrcAt) != entry.crc || u32(d, localAt + kLocalDataSizeAt) != dataSize ||
               u32(d, localAt + kLocalSizeAt) != size) {
        return FormatError::BadArchive;
    }
    return FormatError::None;
}

// The part of a name that BizHawk looks it up by: up to its last '.'.
std::size_t keyLength(const ZipEntry& entry)
{
    for (std::size_t i = entry.nameLength; i-- > 0;)
        if (entry.name[i] == '.')
            return i;
    return entry.nameLength;
}

}  // namespace

bool hasZipMagic(ByteSpan file)
{
    return file.size >= 4 && u32(file.data, 0) == kLocalSignature;
}

FormatError readZip(ByteSpan file, ZipArchive& zip)
{
    zip.entries.clear();
    std::size_t endAt = 0;
    if (!findEnd(file, endAt))
        return FormatError::BadArchive;
    const std::uint8_t* d = file.data;
    // zip64 keeps its own end record, and a locator of it just before this
    // one, even where the sizes would fit this one's fields.
    if (endAt >= kZip64LocatorBytes && u32(d, endAt - kZip64LocatorBytes) == kZip64LocatorSignature)
        return FormatError::UnreadableArchive;
    const std::size_t count = u16(d, endAt + kEndEntriesAt);
    const std::uint32_t directorySize = u32(d, endAt + kEndDirectorySizeAt);
    const std::uint32_t directoryAt = u32(d, endAt + kEndDirectoryAt);
    if (count == 0xFFFF || directorySize == kZip64Mark || directoryAt == kZip64Mark)
        return FormatError::UnreadableArchive;
    if (u16(d, endAt + kEndDiskAt) != 0 || u16(d, endAt + kEndDirectoryDiskAt) != 0 ||
        u16(d, endAt + kEndDiskEntriesAt) != count)
        return FormatError::UnreadableArchive;
    if (count > kMaxEntries)
        return FormatError::TooManyEntries;
    // The directory ends where the end record begins.
    if (directoryAt > endAt || endAt - directoryAt != directorySize)
        return FormatError::BadArchive;
    zip.directoryAt = directoryAt;
    zip.endAt = endAt;

    std::size_t at = directoryAt;
    for (std::size_t i = 0; i < count; ++i) {
        ZipEntry entry;
        std::size_t next = 0;
        FormatError result = readEntry(file, at, endAt, directoryAt, entry, next);
        if (result != FormatError::None) {
            zip.entries.clear();
            return result;
        }
        zip.entries.push_back(entry);
        at = next;
    }
    if (at != endAt) {
        zip.entries.clear();
        return FormatError::BadArchive;
    }

    // No two entries share bytes, and no two share a name as BizHawk looks
    // them up (its loader refuses such an archive).
    std::vector<const ZipEntry*> byPlace;
    for (const ZipEntry& entry : zip.entries)
        byPlace.push_back(&entry);
    std::sort(byPlace.begin(), byPlace.end(),
              [](const ZipEntry* a, const ZipEntry* b) { return a->localAt < b->localAt; });
    for (std::size_t i = 1; i < byPlace.size(); ++i) {
        const ZipEntry& before = *byPlace[i - 1];
        if (before.dataAt + before.dataSize + before.descriptorSize > byPlace[i]->localAt) {
            zip.entries.clear();
            return FormatError::BadArchive;
        }
    }
    // Names sorted as BizHawk looks them up: two alike are then neighbours.
    std::vector<const ZipEntry*> byKey(byPlace);
    std::sort(byKey.begin(), byKey.end(), [](const ZipEntry* a, const ZipEntry* b) {
        const std::size_t la = keyLength(*a), lb = keyLength(*b);
        if (la != lb)
            return la < lb;
        return std::memcmp(a->name, b->name, la) < 0;
    });
    for (std::size_t i = 1; i < byKey.size(); ++i) {
        const ZipEntry& a = *byKey[i - 1];
        const ZipEntry& b = *byKey[i];
        if (keyLength(a) == keyLength(b) && std::memcmp(a.name, b.name, keyLength(a)) == 0) {
            zip.entries.clear();
            return FormatError::BadArchive;
        }
    }
    return FormatError::None;
}

const ZipEntry* findZipEntry(const ZipArchive& zip, const char* key)
{
    const std::size_t length = std::strlen(key);
    for (const ZipEntry& entry : zip.entries)
        if (keyLength(entry) == length && std::memcmp(entry.name, key, length) == 0)
            return &entry;
    return nullptr;
}

FormatError zipEntryData(ByteSpan file, const ZipEntry& entry, std::size_t limit, Bytes& out)
{
    out.clear();
    if (entry.size > limit)
        return FormatError::TooLarge;
    const ByteSpan data = {file.data + entry.dataAt, entry.dataSize};
    if (entry.method == kZipStored) {
        out.assign(data.data, data.data + data.size);
    } else {
        FormatError result = inflateRawExact(data, entry.size, out);
        if (result != FormatError::None)
            return result;
    }
    if (crc32Of(spanOf(out)) != entry.crc) {
        out.clear();
        return FormatError::BadChecksum;
    }
    return FormatError::None;
}

FormatError replaceZipEntry(ByteSpan file, const ZipArchive& zip, const ZipEntry& entry, ByteSpan data,
                            std::size_t size, std::uint32_t crc, Bytes& out)
{
    out.clear();
    const std::size_t oldEnd = entry.dataAt + entry.dataSize + entry.descriptorSize;
    const std::size_t newEnd = entry.dataAt + data.size + entry.descriptorSize;
    // Offsets and sizes stay within the 32 bits of a zip without zip64.
    if (data.size >= kZip64Mark || size >= kZip64Mark || file.size - oldEnd + newEnd >= kZip64Mark)
        return FormatError::TooLarge;
    const std::uint32_t dataSize = static_cast<std::uint32_t>(data.size);
    const std::uint32_t fullSize = static_cast<std::uint32_t>(size);

    out.reserve(file.size - oldEnd + newEnd);
    out.assign(file.data, file.data + entry.dataAt);
    if (!(entry.flags & kHasDescriptor)) {
        put32(out.data(), entry.localAt + kLocalCrcAt, crc);
        put32(out.data(), entry.localAt + kLocalDataSizeAt, dataSize);
        put32(out.data(), entry.localAt + kLocalSizeAt, fullSize);
    }
    out.insert(out.end(), data.data, data.data + data.size);
    if (entry.descriptorSize) {
        const std::size_t descriptorAt = out.size();
        out.insert(out.end(), file.data + entry.dataAt + entry.dataSize, file.data + oldEnd);
        const std::size_t fieldsAt = descriptorAt + entry.descriptorSize - 12;
        put32(out.data(), fieldsAt, crc);
        put32(out.data(), fieldsAt + 4, dataSize);
        put32(out.data(), fieldsAt + 8, fullSize);
    }
    out.insert(out.end(), file.data + oldEnd, file.data + file.size);

    // Everything from the old end on has moved by the change in size.
    const auto moved = [&](std::size_t at) { return at >= oldEnd ? at - oldEnd + newEnd : at; };
    for (const ZipEntry& other : zip.entries) {
        const std::size_t recordAt = moved(other.recordAt);
        if (&other == &entry) {
            put32(out.data(), recordAt + kRecordCrcAt, crc);
            put32(out.data(), recordAt + kRecordDataSizeAt, dataSize);
            put32(out.data(), recordAt + kRecordSizeAt, fullSize);
        }
        put32(out.data(), recordAt + kRecordLocalAt, static_cast<std::uint32_t>(moved(other.localAt)));
    }
    put32(out.data(), moved(zip.endAt) + kEndDirectoryAt, static_cast<std::uint32_t>(moved(zip.directoryAt)));
    return FormatError::None;
}
