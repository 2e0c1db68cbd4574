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
#include "memory_search.h"
#include "rest_digest.h"
#include "span_fields.h"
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

// What locate notes (see Located): `form` is kCompressed for a zlib
// payload, which `payload` then holds inflated; places[0] and places[1] are
// RAM and WRAM, inside `payload` when it is compressed, inside the file
// otherwise.
constexpr std::uint32_t kCompressed = 1;

// Walks the chunks of one section, noting chunks of `tag`.
FormatError scanChunks(ByteSpan payload, std::size_t from, std::size_t end, const char* tag,
                       std::size_t wanted, MemorySearch& found)
{
    std::size_t at = from;
    while (at < end) {
        if (end - at < kChunkHeaderBytes)
            return FormatError::LengthPastParent;
        std::uint32_t size = u32Inside(payload.data, at + 4);
        if (size > end - at - kChunkHeaderBytes)
            return FormatError::LengthPastParent;
        if (std::memcmp(payload.data + at, tag, 4) == 0)
            noteEntry(found, at + kChunkHeaderBytes, size, wanted);
        at += kChunkHeaderBytes + size;
    }
    return FormatError::None;
}

// Walks the sections of the payload and finds RAM and WRAM.
FormatError scanPayload(ByteSpan payload, std::size_t& ramAt, std::size_t& wramAt)
{
    MemorySearch ram, wram;
    std::size_t at = 0;
    while (at < payload.size) {
        if (payload.size - at < kSectionHeaderBytes)
            return FormatError::LengthPastParent;
        std::uint8_t id = payload.data[at];
        std::uint32_t size = u32Inside(payload.data, at + 1);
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
    return bothFound(ram, wram, ramAt, wramAt);
}

FormatError locate(ByteSpan file, Flavour flavour, Located& found)
{
    clearLocated(found);
    if (file.size < kHeaderBytes)
        return FormatError::Truncated;
    if (file.size > kMaxFileBytes)
        return FormatError::TooLarge;
    const StateMagic magic = magicOf(flavour == Flavour::Fceux ? StateFormat::FCEUX : StateFormat::FCEUmm);
    if (std::memcmp(file.data, magic.bytes, magic.length) != 0)
        return FormatError::BadHeader;
    std::uint32_t payloadLength = u32Inside(file.data, kPayloadLengthAt);
    std::uint32_t zlibLength = u32Inside(file.data, kZlibLengthAt);
    if (payloadLength > kMaxPayloadBytes)
        return FormatError::TooLarge;

    std::size_t stored = file.size - kHeaderBytes;
    ByteSpan payload = {file.data + kHeaderBytes, stored};
    if (flavour == Flavour::Fceumm && zlibLength != 0)
        return FormatError::BadHeader;
    const bool compressed = flavour == Flavour::Fceux && zlibLength != kStoredRaw;
    if (compressed) {
        if (stored < zlibLength)
            return FormatError::Truncated;
        if (stored > zlibLength)
            return FormatError::BadHeader;  // bytes after what the header accounts for
        FormatError error = inflateExact(payload, payloadLength, found.payload);
        if (error != FormatError::None)
            return error;
        payload = spanOf(found.payload);
    } else {
        if (stored < payloadLength)
            return FormatError::Truncated;
        if (stored > payloadLength)
            return FormatError::BadHeader;
    }
    std::size_t ramAt = 0, wramAt = 0;
    FormatError error = scanPayload(payload, ramAt, wramAt);
    if (error != FormatError::None)
        return error;

    std::memcpy(found.memory.ram, payload.data + ramAt, kRamBytes);
    std::memcpy(found.memory.wram, payload.data + wramAt, kWramBytes);
    RestDigest rest;
    rest.add(file.data, kRestHeaderBytes);
    rest.addBlanked(payload, {ramAt, kRamBytes}, {wramAt, kWramBytes});
    rest.finish(found.rest);

    const std::size_t base = compressed ? 0 : kHeaderBytes;
    found.format = flavour == Flavour::Fceux ? StateFormat::FCEUX : StateFormat::FCEUmm;
    found.form = compressed ? kCompressed : 0;
    found.places = {{base + ramAt, kRamBytes}, {base + wramAt, kWramBytes}};
    return FormatError::None;
}

FormatError rebuild(ByteSpan file, const Located& found, const ConsoleMemory& memory, Bytes& out)
{
    const Place& ram = found.places[0];
    const Place& wram = found.places[1];
    if (!(found.form & kCompressed)) {
        out.assign(file.data, file.data + file.size);
        std::memcpy(out.data() + ram.at, memory.ram, kRamBytes);
        std::memcpy(out.data() + wram.at, memory.wram, kWramBytes);
        return FormatError::None;
    }
    // The payload edited and compressed again as FCEUX does.
    Bytes payload(found.payload);
    std::memcpy(payload.data() + ram.at, memory.ram, kRamBytes);
    std::memcpy(payload.data() + wram.at, memory.wram, kWramBytes);
    Bytes stream;
    FormatError error = deflateStream(spanOf(payload), kPayloadLevel, stream);
    if (error != FormatError::None)
        return error;
    if (stream.size() >= kStoredRaw)
        return FormatError::TooLarge;
    out.assign(file.data, file.data + kHeaderBytes);
    putU32(out.data(), kZlibLengthAt, static_cast<std::uint32_t>(stream.size()));
    out.insert(out.end(), stream.begin(), stream.end());
    return FormatError::None;
}

FormatError locateFceux(ByteSpan file, Located& found) { return locate(file, Flavour::Fceux, found); }
FormatError locateFceumm(ByteSpan file, Located& found) { return locate(file, Flavour::Fceumm, found); }

}  // namespace

const FormatUnit kFceuxUnit = {StateFormat::FCEUX, locateFceux, rebuild};
const FormatUnit kFceummUnit = {StateFormat::FCEUmm, locateFceumm, rebuild};
