#include "format.h"

#include "zlib_stream.h"

#include <cstring>

namespace {

// In the order they are tried: a longer magic before a shorter one that
// begins it.
const StateMagic kMagics[] = {
    {StateFormat::FCEUX, "FCSX", 4},
    {StateFormat::FCEUmm, "FCS\xFF", 4},
    {StateFormat::FCEUltra, "FCS", 3},
    {StateFormat::Nestopia, "NST\x1A", 4},
    {StateFormat::Mesen2, "MSS", 3},
    {StateFormat::Mesen09, "MST", 3},
    {StateFormat::RetroArchRzip, "#RZIPv\x01#", 8},
    {StateFormat::RetroArch, "RASTATE\x01", 8},
    {StateFormat::SNSS, "SNSS", 4},
    {StateFormat::QuickNES, "NESS", 4},
    {StateFormat::Mednafen, "MDFNSVST", 8},
    {StateFormat::Ares, "BST1", 4},
};

bool isGzip(ByteSpan file)
{
    return file.size >= 3 && std::memcmp(file.data, "\x1F\x8B\x08", 3) == 0;
}

}  // namespace

// A gzip member is Mednafen's when it inflates to a Mednafen state. Nothing
// is inflated past what a state of the console could be (about 200 KiB with
// its preview): a member whose data makes more is some other file.
FormatError gzipFault(ByteSpan file)
{
    constexpr std::size_t kMaxMednafenBytes = 16u * 1024 * 1024;
    Bytes content;
    const FormatError inflated = inflateGzip(file, kMaxMednafenBytes, content);
    if (inflated == FormatError::InflateFailed)
        return FormatError::InflateFailed;
    const StateMagic state = magicOf(StateFormat::Mednafen);
    if (inflated != FormatError::None || content.size() < state.length ||
        std::memcmp(content.data(), state.bytes, state.length) != 0)
        return FormatError::NotRecognised;
    return FormatError::None;
}

StateFormat detectStateFormat(ByteSpan file)
{
    for (const StateMagic& magic : kMagics)
        if (file.size >= magic.length && std::memcmp(file.data, magic.bytes, magic.length) == 0)
            return magic.format;
    if (isGzip(file))
        return gzipFault(file) == FormatError::None ? StateFormat::MednafenGzip : StateFormat::Gzip;
    if (file.size >= 4 && std::memcmp(file.data, "PK\x03\x04", 4) == 0)
        return zipFault(file) == FormatError::None ? StateFormat::BizHawk : StateFormat::Zip;
    // No mark: told by its structure, and only when nothing else is.
    if (hasPunesHeader(file))
        return StateFormat::PuNES;
    return StateFormat::Unknown;
}

StateMagic magicOf(StateFormat format)
{
    for (const StateMagic& magic : kMagics)
        if (magic.format == format)
            return magic;
    return {StateFormat::Unknown, "", 0};
}

Located::Located() = default;
Located::~Located() = default;
Located::Located(Located&&) noexcept = default;
Located& Located::operator=(Located&&) noexcept = default;

void clearLocated(Located& found)
{
    found.format = StateFormat::Unknown;
    std::memset(&found.memory, 0, sizeof found.memory);
    found.rest.clear();
    found.payload.clear();
    found.places.clear();
    found.form = 0;
    found.param = 0;
    found.inner.reset();
}

const FormatUnit* unitFor(StateFormat format)
{
    switch (format) {
    case StateFormat::FCEUX: return &kFceuxUnit;
    case StateFormat::FCEUmm: return &kFceummUnit;
    case StateFormat::Nestopia: return &kNestopiaUnit;
    case StateFormat::Mesen2: return &kMesen2Unit;
    case StateFormat::Mesen09: return &kMesen09Unit;
    case StateFormat::RetroArchRzip:
    case StateFormat::RetroArch: return &kRetroArchUnit;
    case StateFormat::QuickNES: return &kQuickNesUnit;
    case StateFormat::Mednafen:
    case StateFormat::MednafenGzip: return &kMednafenUnit;
    case StateFormat::Ares: return &kAresUnit;
    case StateFormat::PuNES: return &kPunesUnit;
    case StateFormat::BizHawk: return &kBizHawkUnit;
    case StateFormat::Unknown:
    case StateFormat::Gzip:
    case StateFormat::Zip:
    case StateFormat::FCEUltra:
    case StateFormat::SNSS: break;
    }
    return nullptr;
}
