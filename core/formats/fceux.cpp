// FCEUX and FCEUmm states.
//
// A 16-byte header, then the payload: sections [u8 id][u32 size][bytes].
// The CPU section (1) and the cartridge's section (0x10) hold chunks
// [4-byte tag][u32 size][data]; RAM is the CPU section's "RAM\0" chunk and
// WRAM the cartridge section's "WRAM" chunk. Other sections (the picture,
// a movie) are kept as they are and never looked into.
//
// FCEUX ("FCSX"): the header's last field is the length of the zlib stream
// of the payload that follows, or 0xFFFFFFFF for a payload stored as it is.
// FCEUmm ("FCS" 0xFF): that field is 0 and the payload is never compressed.
#include "format.h"

#include "le_bytes.h"
#include "zlib_stream.h"

#include <cstring>

namespace {

// Header fields.
constexpr std::size_t kHeaderBytes = 16;
constexpr std::size_t kPayloadLengthAt = 4;
constexpr std::size_t kZlibLengthAt = 12;
constexpr std::size_t kRestHeaderBytes = 12;  // magic, payload length, version
constexpr std::uint32_t kStoredRaw = 0xFFFFFFFF;

// FCEUX compresses its payload with compress2 at zlib's default level.
constexpr int kPayloadLevel = 6;

constexpr std::size_t kSectionHeaderBytes = 5;
constexpr std::size_t kChunkHeaderBytes = 8;
constexpr std::uint8_t kCpuSection = 1;
constexpr std::uint8_t kCartridgeSection = 0x10;
const char kRamTag[4] = {'R', 'A', 'M', '\0'};
const char kWramTag[4] = {'W', 'R', 'A', 'M'};

// Far beyond any state of the console (FCEUX's are under 100 KiB); keeps a
// header from asking for gigabytes.
constexpr std::uint32_t kMaxPayloadBytes = 16u * 1024 * 1024;
constexpr std::size_t kMaxFileBytes = kHeaderBytes + kMaxPayloadBytes;

enum class Flavour { Fceux, Fceumm };

// Files and payloads are at most kMaxFileBytes, so every offset fits the
// helpers' int.
std::uint32_t u32At(const std::uint8_t* bytes, std::size_t at) { return getLE(bytes, static_cast<int>(at), 4); }
void putU32(std::uint8_t* bytes, std::size_t at, std::uint32_t value) { putLE(bytes, static_cast<int>(at), 4, value); }

// The last zlib stream inflated and the payload it made. Opening a file
// and saving it read the same bytes several times (load, save, the new
// file's check, the next load); each stream is inflated once. A stream
// counts as the same only when every byte and the stated length are.
struct InflatedCache {
    Bytes stream;
    std::uint32_t length = 0;
    Bytes payload;
    bool valid = false;
};

FormatError inflateOnce(ByteSpan stream, std::uint32_t length, ByteSpan& payload)
{
    static InflatedCache cache;
    if (!(cache.valid && cache.length == length && cache.stream.size() == stream.size &&
          std::memcmp(cache.stream.data(), stream.data, stream.size) == 0)) {
        cache.valid = false;
        FormatError error = inflateExact(stream, length, cache.payload);
        if (error != FormatError::None)
            return error;
        cache.stream.assign(stream.data, stream.data + stream.size);
        cache.length = length;
        cache.valid = true;
    }
    payload = spanOf(cache.payload);
    return FormatError::None;
}

// The file taken apart: where the payload is, and where RAM and WRAM lie
// in it. A compressed payload lives in the cache above until the next
// parse.
struct Parsed {
    bool compressed = false;
    ByteSpan payload = {nullptr, 0};
    std::size_t ramAt = 0;   // offsets of the data inside the payload
    std::size_t wramAt = 0;
};

// What the search for one memory found.
struct Found {
    bool tagSeen = false;  // a chunk of the tag, of any size
    bool found = false;    // one of the right size
    std::size_t at = 0;    // its data; the last one wins, as in the emulators' loaders
};

// Walks the chunks of one section, noting chunks of `tag`.
FormatError scanChunks(ByteSpan payload, std::size_t from, std::size_t end, const char* tag,
                       std::size_t wanted, Found& found)
{
    std::size_t at = from;
    while (at < end) {
        if (end - at < kChunkHeaderBytes)
            return FormatError::LengthPastParent;
        std::uint32_t size = u32At(payload.data, at + 4);
        if (size > end - at - kChunkHeaderBytes)
            return FormatError::LengthPastParent;
        if (std::memcmp(payload.data + at, tag, 4) == 0) {
            found.tagSeen = true;
            if (size == wanted) {
                found.found = true;
                found.at = at + kChunkHeaderBytes;
            }
        }
        at += kChunkHeaderBytes + size;
    }
    return FormatError::None;
}

// Walks the sections of the payload and finds RAM and WRAM.
FormatError scanPayload(Parsed& parsed)
{
    ByteSpan payload = parsed.payload;
    Found ram, wram;
    std::size_t at = 0;
    while (at < payload.size) {
        if (payload.size - at < kSectionHeaderBytes)
            return FormatError::LengthPastParent;
        std::uint8_t id = payload.data[at];
        std::uint32_t size = u32At(payload.data, at + 1);
        std::size_t body = at + kSectionHeaderBytes;
        if (size > payload.size - body)
            return FormatError::LengthPastParent;
        FormatError error = FormatError::None;
        if (id == kCpuSection)
            error = scanChunks(payload, body, body + size, kRamTag, kRamBytes, ram);
        else if (id == kCartridgeSection)
            error = scanChunks(payload, body, body + size, kWramTag, kWramBytes, wram);
        if (error != FormatError::None)
            return error;
        at = body + size;
    }
    if (!ram.found)
        return ram.tagSeen ? FormatError::WrongRamSize : FormatError::MissingRam;
    if (!wram.found)
        return wram.tagSeen ? FormatError::WrongWramSize : FormatError::MissingWram;
    parsed.ramAt = ram.at;
    parsed.wramAt = wram.at;
    return FormatError::None;
}

FormatError parse(ByteSpan file, Flavour flavour, Parsed& parsed)
{
    if (file.size < kHeaderBytes)
        return FormatError::Truncated;
    if (file.size > kMaxFileBytes)
        return FormatError::TooLarge;
    const char* magic = flavour == Flavour::Fceux ? "FCSX" : "FCS\xFF";
    if (std::memcmp(file.data, magic, 4) != 0)
        return FormatError::BadHeader;
    std::uint32_t payloadLength = u32At(file.data, kPayloadLengthAt);
    std::uint32_t zlibLength = u32At(file.data, kZlibLengthAt);
    if (payloadLength > kMaxPayloadBytes)
        return FormatError::TooLarge;

    std::size_t stored = file.size - kHeaderBytes;
    ByteSpan body = {file.data + kHeaderBytes, stored};
    if (flavour == Flavour::Fceumm && zlibLength != 0)
        return FormatError::BadHeader;
    parsed.compressed = flavour == Flavour::Fceux && zlibLength != kStoredRaw;
    if (parsed.compressed) {
        if (stored < zlibLength)
            return FormatError::Truncated;
        if (stored > zlibLength)
            return FormatError::BadHeader;  // bytes after what the header accounts for
        FormatError error = inflateOnce(body, payloadLength, parsed.payload);
        if (error != FormatError::None)
            return error;
    } else {
        if (stored < payloadLength)
            return FormatError::Truncated;
        if (stored > payloadLength)
            return FormatError::BadHeader;
        parsed.payload = body;
    }
    return scanPayload(parsed);
}

FormatError read(ByteSpan file, Flavour flavour, ConsoleMemory& memory, Bytes* rest)
{
    Parsed parsed;
    FormatError error = parse(file, flavour, parsed);
    if (error != FormatError::None)
        return error;
    const std::uint8_t* payload = parsed.payload.data;
    std::memcpy(memory.ram, payload + parsed.ramAt, kRamBytes);
    std::memcpy(memory.wram, payload + parsed.wramAt, kWramBytes);
    if (rest) {
        rest->assign(file.data, file.data + kRestHeaderBytes);
        rest->insert(rest->end(), payload, payload + parsed.payload.size);
        std::memset(rest->data() + kRestHeaderBytes + parsed.ramAt, 0, kRamBytes);
        std::memset(rest->data() + kRestHeaderBytes + parsed.wramAt, 0, kWramBytes);
    }
    return FormatError::None;
}

FormatError write(ByteSpan file, Flavour flavour, const ConsoleMemory& memory, Bytes& out)
{
    Parsed parsed;
    FormatError error = parse(file, flavour, parsed);
    if (error != FormatError::None)
        return error;
    if (!parsed.compressed) {
        out.assign(file.data, file.data + file.size);
        std::memcpy(out.data() + kHeaderBytes + parsed.ramAt, memory.ram, kRamBytes);
        std::memcpy(out.data() + kHeaderBytes + parsed.wramAt, memory.wram, kWramBytes);
        return FormatError::None;
    }
    // The payload edited and compressed again as FCEUX does.
    Bytes payload(parsed.payload.data, parsed.payload.data + parsed.payload.size);
    std::memcpy(payload.data() + parsed.ramAt, memory.ram, kRamBytes);
    std::memcpy(payload.data() + parsed.wramAt, memory.wram, kWramBytes);
    Bytes stream;
    error = deflateStream(spanOf(payload), kPayloadLevel, stream);
    if (error != FormatError::None)
        return error;
    if (stream.size() >= kStoredRaw)
        return FormatError::TooLarge;
    out.assign(file.data, file.data + kHeaderBytes);
    putU32(out.data(), kZlibLengthAt, static_cast<std::uint32_t>(stream.size()));
    out.insert(out.end(), stream.begin(), stream.end());
    return FormatError::None;
}

FormatError readFceux(ByteSpan file, ConsoleMemory& memory, Bytes* rest)
{
    return read(file, Flavour::Fceux, memory, rest);
}

FormatError writeFceux(ByteSpan file, const ConsoleMemory& memory, Bytes& out)
{
    return write(file, Flavour::Fceux, memory, out);
}

FormatError readFceumm(ByteSpan file, ConsoleMemory& memory, Bytes* rest)
{
    return read(file, Flavour::Fceumm, memory, rest);
}

FormatError writeFceumm(ByteSpan file, const ConsoleMemory& memory, Bytes& out)
{
    return write(file, Flavour::Fceumm, memory, out);
}

}  // namespace

const FormatUnit kFceuxUnit = {StateFormat::FCEUX, readFceux, writeFceux};
const FormatUnit kFceummUnit = {StateFormat::FCEUmm, readFceumm, writeFceumm};
