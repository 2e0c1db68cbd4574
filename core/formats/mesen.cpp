// Mesen 2 and MesenCE states (.mss): a header with a compressed picture and
// the ROM name, copied through as it is, then a body of key records, stored
// raw (flag 0) or as one zlib stream (flag 1).
#include "format.h"
#include "le_bytes.h"
#include "rest_digest.h"
#include "span_fields.h"
#include "zlib_stream.h"

#include <cstring>

namespace {

// Header fields after "MSS".
constexpr std::size_t kFormatVersionAt = 7;  // u32, after the u32 emulator version
constexpr std::size_t kHeaderFieldsAt = 11;  // the old hash, or the console type
constexpr std::uint32_t kOldestLoadedVersion = 3;  // the loader refuses older ones
constexpr std::uint32_t kLastVersionWithHash = 3;
constexpr std::size_t kHashBytes = 40;
constexpr std::size_t kPictureFields = 5;  // frame-buffer size, width, height, scale, compressed size

// Limits of the emulator's own loader, and of any picture it makes.
constexpr std::uint32_t kMaxPictureBytes = 2 * 1024 * 1024;
constexpr std::uint32_t kMaxFrameBufferBytes = 4 * 1024 * 1024;
constexpr std::uint32_t kMaxBodyBytes = 10 * 1024 * 1024;

constexpr std::uint8_t kRawBody = 0;
constexpr std::uint8_t kZlibBody = 1;
constexpr int kBodyLevel = 1;  // the level Mesen compresses its bodies at

const char kRamKey[] = "memoryManager.internalRam";
const char kSaveRamKey[] = "mapper.saveRam";
const char kWorkRamKey[] = "mapper.workRam";

// Where one record's value lies in the body.
struct Value {
    bool found = false;
    std::size_t at = 0;
    std::uint32_t size = 0;
};

struct Body {
    std::size_t flagAt = 0;  // everything before it is the header
    bool compressed = false;
    Bytes data;              // the records
    std::size_t ramAt = 0;
    std::size_t wramAt = 0;
};

// Header, picture and ROM name: finds where the body's flag byte is.
FormatError readHeader(ByteSpan file, std::size_t& flagAt)
{
    std::uint32_t formatVersion = 0;
    if (!u32At(file, kFormatVersionAt, formatVersion))
        return FormatError::Truncated;
    if (formatVersion < kOldestLoadedVersion)
        return FormatError::BadHeader;
    std::size_t at = kHeaderFieldsAt + (formatVersion <= kLastVersionWithHash ? kHashBytes : 0) + 4;

    std::uint32_t picture[kPictureFields];
    for (std::size_t i = 0; i < kPictureFields; ++i)
        if (!u32At(file, at + 4 * i, picture[i]))
            return FormatError::Truncated;
    at += 4 * kPictureFields;
    const std::uint32_t frameBufferSize = picture[0];
    const std::uint32_t pictureSize = picture[4];
    if (pictureSize > kMaxPictureBytes || frameBufferSize > kMaxFrameBufferBytes)
        return FormatError::BadHeader;
    if (file.size - at < pictureSize)
        return FormatError::Truncated;
    // The loader refuses a state whose picture does not inflate into its
    // frame buffer.
    Bytes frame;
    if (inflateStream({file.data + at, pictureSize}, frameBufferSize, frame, nullptr) != FormatError::None)
        return FormatError::InflateFailed;
    at += pictureSize;

    std::uint32_t nameLength = 0;
    if (!u32At(file, at, nameLength))
        return FormatError::Truncated;
    at += 4;
    if (file.size - at < nameLength)
        return FormatError::Truncated;
    flagAt = at + nameLength;
    return FormatError::None;
}

FormatError readBody(ByteSpan file, Body& body)
{
    FormatError header = readHeader(file, body.flagAt);
    if (header != FormatError::None)
        return header;
    if (body.flagAt >= file.size)
        return FormatError::Truncated;
    const std::uint8_t flag = file.data[body.flagAt];
    const std::size_t after = body.flagAt + 1;
    if (flag == kRawBody) {
        body.compressed = false;
        body.data.assign(file.data + after, file.data + file.size);
    } else if (flag == kZlibBody) {
        std::uint32_t size = 0;
        std::uint32_t compressedSize = 0;
        if (!u32At(file, after, size) || !u32At(file, after + 4, compressedSize))
            return FormatError::Truncated;
        if (size >= kMaxBodyBytes || compressedSize >= kMaxBodyBytes)
            return FormatError::TooLarge;
        const std::size_t streamAt = after + 8;
        if (file.size - streamAt < compressedSize)
            return FormatError::Truncated;
        if (file.size - streamAt > compressedSize)
            return FormatError::BadHeader;  // bytes after the stream that no field counts
        body.compressed = true;
        if (inflateExact({file.data + streamAt, compressedSize}, size, body.data) != FormatError::None)
            return FormatError::InflateFailed;
    } else {
        return FormatError::BadChunkFlag;
    }

    // The records: key bytes from '!' to '~' ended by 0, u32 size, value.
    Value ram, saveRam, workRam;
    const Bytes& data = body.data;
    std::size_t at = 0;
    while (at < data.size()) {
        std::size_t keyEnd = at;
        while (keyEnd < data.size() && data[keyEnd] != 0) {
            if (data[keyEnd] <= ' ' || data[keyEnd] >= 127)
                return FormatError::BadKey;
            ++keyEnd;
        }
        if (keyEnd == data.size())
            return FormatError::Truncated;
        if (keyEnd == at)
            return FormatError::BadKey;
        const char* key = reinterpret_cast<const char*>(data.data() + at);
        std::uint32_t size = 0;
        if (!u32At(spanOf(data), keyEnd + 1, size))
            return FormatError::Truncated;
        const std::size_t valueAt = keyEnd + 5;
        if (data.size() - valueAt < size)
            return FormatError::Truncated;
        Value* known = std::strcmp(key, kRamKey) == 0        ? &ram
                       : std::strcmp(key, kSaveRamKey) == 0 ? &saveRam
                       : std::strcmp(key, kWorkRamKey) == 0 ? &workRam
                                                            : nullptr;
        if (known) {
            if (known->found)
                return FormatError::BadKey;  // twice: which one the emulator takes differs by version
            *known = {true, valueAt, size};
        }
        at = valueAt + size;
    }

    if (!ram.found)
        return FormatError::MissingRam;
    if (ram.size != kRamBytes)
        return FormatError::WrongRamSize;
    body.ramAt = ram.at;
    if (saveRam.found && saveRam.size == kWramBytes)
        body.wramAt = saveRam.at;
    else if (workRam.found && workRam.size == kWramBytes)
        body.wramAt = workRam.at;
    else
        return saveRam.found || workRam.found ? FormatError::WrongWramSize : FormatError::MissingWram;
    return FormatError::None;
}

// What locate notes (see Located): `payload` holds the records (inflated
// when the body is compressed, and then `form` is kCompressed); places[0]
// and places[1] are RAM and WRAM inside it, places[2] the header before the
// body's flag byte.
constexpr std::uint32_t kCompressed = 1;

FormatError locateMesen2(ByteSpan file, Located& found)
{
    clearLocated(found);
    Body body;
    FormatError result = readBody(file, body);
    if (result != FormatError::None)
        return result;
    std::memcpy(found.memory.ram, body.data.data() + body.ramAt, kRamBytes);
    std::memcpy(found.memory.wram, body.data.data() + body.wramAt, kWramBytes);
    RestDigest rest;
    rest.add(file.data, body.flagAt);
    rest.addBlanked(spanOf(body.data), {body.ramAt, kRamBytes}, {body.wramAt, kWramBytes});
    rest.finish(found.rest);
    found.format = StateFormat::Mesen2;
    found.form = body.compressed ? kCompressed : 0;
    found.places = {{body.ramAt, kRamBytes}, {body.wramAt, kWramBytes}, {0, body.flagAt}};
    found.payload = std::move(body.data);
    return FormatError::None;
}

FormatError rebuildMesen2(ByteSpan file, const Located& found, const ConsoleMemory& memory, Bytes& out)
{
    Bytes data(found.payload);
    std::memcpy(data.data() + found.places[0].at, memory.ram, kRamBytes);
    std::memcpy(data.data() + found.places[1].at, memory.wram, kWramBytes);

    const std::size_t flagAt = found.places[2].size;
    out.assign(file.data, file.data + flagAt);
    if (!(found.form & kCompressed)) {
        out.push_back(kRawBody);
        out.insert(out.end(), data.begin(), data.end());
        return FormatError::None;
    }
    Bytes stream;
    FormatError result = deflateStream(spanOf(data), kBodyLevel, stream);
    if (result != FormatError::None) {
        out.clear();
        return result;
    }
    out.push_back(kZlibBody);
    appendU32(out, static_cast<std::uint32_t>(data.size()));
    appendU32(out, static_cast<std::uint32_t>(stream.size()));
    out.insert(out.end(), stream.begin(), stream.end());
    return FormatError::None;
}

}  // namespace

const FormatUnit kMesen2Unit = {StateFormat::Mesen2, locateMesen2, rebuildMesen2};
