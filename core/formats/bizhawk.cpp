// BizHawk's states (.State): a zip archive (SavestateFile.cs,
// ZipStateSaver.cs, BinaryStateLump.cs) holding the entries `BizState 1.0`
// (the container's version, "2" today), `BizVersion.txt`, the core's state
// as `Core.bin` (binary) or `CoreText.txt` (text), and `Framebuffer.bmp`,
// `SyncSettings.json`, the input and lag logs and user data as the state
// was made. BizHawk finds each entry by its name up to its last '.'.
//
// `Core.bin` is a zstd frame when the container's version is above 1 (as
// BizHawk's loader decides), the state itself otherwise; BizHawk stores it in
// the zip without compression (method 0, or deflate of stored blocks as the
// .NET Framework writes it). `CoreText.txt` is text, deflated, never zstd.
// Which core wrote the state, and where its memories lie, is bizhawk_cores'
// part.
//
// A save writes the zip again with only the core's entry changed: its state
// with the new memories, put back in the form it had (a zstd frame, or not;
// stored or deflated), its CRC-32 and sizes in its local header and its
// directory record, and every later offset moved. Every other entry keeps
// its bytes.
#include "format.h"

#include "le_bytes.h"

#include "bizhawk_cores.h"
#include "rest_digest.h"
#include "zip_archive.h"
#include "zlib_stream.h"
#include "zstd_frame.h"

#include <cstring>

namespace {

const char kVersionEntry[] = "BizState 1";  // "BizState 1.0", looked up as BizHawk does
const char kCoreEntry[] = "Core";           // Core.bin
const char kCoreTextEntry[] = "CoreText";   // CoreText.txt

// A NES core's state is some tens of KiB; nothing is unpacked past this.
constexpr std::size_t kMaxEntryBytes = 16u * 1024 * 1024;

// What locate notes (see Located): `payload` holds the core's state
// unpacked, places[0] and places[1] its RAM and WRAM in it (for the text
// state, their hex digits, two a byte); `form` says how it was stored and
// `param` the deflate level to store it at again.
constexpr std::uint32_t kText = 1;      // CoreText.txt rather than Core.bin
constexpr std::uint32_t kZstd = 2;      // a zstd frame in the entry
constexpr std::uint32_t kDeflated = 4;  // the entry's method is deflate

// .NET's levels: Optimal is zlib's default; NoCompression (as the .NET
// Framework writes it) stored blocks in a deflate stream.
constexpr int kOptimalLevel = 6;
constexpr int kStoredBlocks = 0;

// The container's version, from `BizState 1.0`: 0 for an empty entry (the
// first release's), else the number on its first line.
FormatError containerVersion(ByteSpan file, const ZipArchive& zip, unsigned& version)
{
    const ZipEntry* entry = findZipEntry(zip, kVersionEntry);
    if (!entry)
        return FormatError::NotRecognised;
    Bytes text;
    FormatError result = zipEntryData(file, *entry, 64, text);
    if (result != FormatError::None)
        return result == FormatError::TooLarge ? FormatError::BadHeader : result;
    version = 0;
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ')
        ++at;
    const std::size_t digitsAt = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && version < 100000)
        version = version * 10 + (text[at++] - '0');
    if (text.empty())
        return FormatError::None;
    if (at == digitsAt)
        return FormatError::BadHeader;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\r' || text[at] == '\n'))
        ++at;
    return at == text.size() ? FormatError::None : FormatError::BadHeader;
}

// The core's entry: Core.bin first, as BizHawk's loader looks.
const ZipEntry* coreEntry(const ZipArchive& zip, bool& text)
{
    const ZipEntry* entry = findZipEntry(zip, kCoreEntry);
    text = !entry;
    return entry ? entry : findZipEntry(zip, kCoreTextEntry);
}

int hexDigit(std::uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

void fromHex(const std::uint8_t* digits, std::size_t bytes, std::uint8_t* out)
{
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = static_cast<std::uint8_t>(hexDigit(digits[2 * i]) << 4 | hexDigit(digits[2 * i + 1]));
}

void toHex(const std::uint8_t* bytes, std::size_t count, std::uint8_t* digits)
{
    static const char kDigits[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < count; ++i) {
        digits[2 * i] = static_cast<std::uint8_t>(kDigits[bytes[i] >> 4]);
        digits[2 * i + 1] = static_cast<std::uint8_t>(kDigits[bytes[i] & 0xF]);
    }
}

// Everything but the memories, whatever the compression: the core's state
// with its memories blanked, then each entry's name and method and (but for
// the core's) its stored bytes, and the archive's comment after its end
// record.
void describeRest(ByteSpan file, const ZipArchive& zip, const ZipEntry& core, const Located& found, Bytes& out)
{
    RestDigest rest;
    rest.addBlanked(spanOf(found.payload), found.places[0], found.places[1]);
    for (const ZipEntry& entry : zip.entries) {
        rest.addByte(0);
        rest.add(reinterpret_cast<const std::uint8_t*>(entry.name), entry.nameLength);
        rest.addByte(static_cast<std::uint8_t>(entry.method));
        if (&entry != &core)
            rest.add(file.data + entry.dataAt, entry.dataSize);
    }
    rest.add(file.data + zip.endAt + kZipEndBytes, file.size - zip.endAt - kZipEndBytes);
    rest.finish(out);
}

FormatError locateBizHawk(ByteSpan file, Located& found)
{
    clearLocated(found);
    ZipArchive zip;
    FormatError result = readZip(file, zip);
    if (result != FormatError::None)
        return result;
    unsigned version = 0;
    result = containerVersion(file, zip, version);
    if (result != FormatError::None)
        return result;
    bool text = false;
    const ZipEntry* core = coreEntry(zip, text);
    if (!core)
        return FormatError::MissingCoreState;
    Bytes content;
    result = zipEntryData(file, *core, kMaxEntryBytes, content);
    if (result != FormatError::None)
        return result;

    const bool zstd = !text && version > 1;
    if (zstd) {
        result = unzstdFrame(spanOf(content), kMaxEntryBytes, found.payload);
        if (result != FormatError::None)
            return result;
    } else {
        found.payload = std::move(content);
    }
    CorePlaces places;
    result = text ? placeCoreText(spanOf(found.payload), places) : placeCoreState(spanOf(found.payload), places);
    if (result != FormatError::None) {
        found.payload.clear();
        return result;
    }
    const std::size_t width = text ? 2 : 1;
    found.places = {{places.ramAt, kRamBytes * width}, {places.wramAt, kWramBytes * width}};
    if (text) {
        fromHex(found.payload.data() + places.ramAt, kRamBytes, found.memory.ram);
        fromHex(found.payload.data() + places.wramAt, kWramBytes, found.memory.wram);
    } else {
        std::memcpy(found.memory.ram, found.payload.data() + places.ramAt, kRamBytes);
        std::memcpy(found.memory.wram, found.payload.data() + places.wramAt, kWramBytes);
    }
    found.format = StateFormat::BizHawk;
    found.form = (text ? kText : 0) | (zstd ? kZstd : 0) | (core->method == kZipDeflated ? kDeflated : 0);
    // A deflated entry no smaller than its data was written without
    // compression, and is written so again.
    found.param = static_cast<std::uint32_t>(core->dataSize >= core->size ? kStoredBlocks : kOptimalLevel);
    describeRest(file, zip, *core, found, found.rest);
    return FormatError::None;
}

FormatError rebuildBizHawk(ByteSpan file, const Located& found, const ConsoleMemory& memory, Bytes& out)
{
    out.clear();
    ZipArchive zip;
    FormatError result = readZip(file, zip);
    if (result != FormatError::None)
        return result;
    bool text = false;
    const ZipEntry* core = coreEntry(zip, text);
    if (!core || text != ((found.form & kText) != 0))
        return FormatError::MissingCoreState;

    Bytes state = found.payload;
    if (found.form & kText) {
        toHex(memory.ram, kRamBytes, state.data() + found.places[0].at);
        toHex(memory.wram, kWramBytes, state.data() + found.places[1].at);
    } else {
        std::memcpy(state.data() + found.places[0].at, memory.ram, kRamBytes);
        std::memcpy(state.data() + found.places[1].at, memory.wram, kWramBytes);
    }
    Bytes framed;
    if (found.form & kZstd)
        zstdFrame(spanOf(state), framed);
    const Bytes& content = found.form & kZstd ? framed : state;
    Bytes deflated;
    if (found.form & kDeflated) {
        result = deflateRaw(spanOf(content), static_cast<int>(found.param), deflated);
        if (result != FormatError::None)
            return result;
    }
    const Bytes& stored = found.form & kDeflated ? deflated : content;
    return replaceZipEntry(file, zip, *core, spanOf(stored), content.size(), crc32Of(spanOf(content)), out);
}

}  // namespace

// Why a file that begins as a zip is no BizHawk state: BadArchive or
// UnreadableArchive from its directory, NotRecognised when it holds no
// `BizState 1.0`.
FormatError zipFault(ByteSpan file)
{
    ZipArchive zip;
    FormatError result = readZip(file, zip);
    if (result != FormatError::None)
        return result;
    return findZipEntry(zip, kVersionEntry) ? FormatError::None : FormatError::NotRecognised;
}

// BizHawk writes `BizState 1.0` first: the first local header names it even
// when the rest of the file is damaged or cut short.
bool beginsAsBizHawkState(ByteSpan file)
{
    constexpr std::size_t kNameLengthAt = 26, kNameAt = 30;
    static const char kName[] = "BizState 1.0";
    const std::size_t length = sizeof kName - 1;
    return hasZipMagic(file) && file.size >= kNameAt + length && getLE(file.data + kNameLengthAt, 0, 2) == length &&
           std::memcmp(file.data + kNameAt, kName, length) == 0;
}

const FormatUnit kBizHawkUnit = {StateFormat::BizHawk, locateBizHawk, rebuildBizHawk};
