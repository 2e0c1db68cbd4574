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

namespace {

// What a gzip member holds: Mednafen's state (MednafenGzip), another state
// a unit reads (GzipState), or neither (Gzip, with why in `fault`). Nothing
// is inflated past what a state of the console could be (about 200 KiB
// with a Mednafen preview): a member whose data makes more is too large.
StateFormat gzipContent(ByteSpan file, FormatError& fault)
{
    constexpr std::size_t kMaxStateBytes = 16u * 1024 * 1024;
    Bytes content;
    const FormatError inflated = inflateGzip(file, kMaxStateBytes, content);
    fault = inflated;
    if (inflated != FormatError::None)
        return StateFormat::Gzip;
    // Another of the wrappers around states inside: a member, RetroArch's
    // blocks or rzip, BizHawk's zip (any other zip is some other file).
    const StateFormat wrapper = wrapperOf(spanOf(content));
    fault = wrapper != StateFormat::Unknown && (wrapper != StateFormat::Zip || beginsAsBizHawkState(spanOf(content)))
                ? FormatError::NestedWrapper
                : FormatError::NotRecognised;
    const StateMagic mednafen = magicOf(StateFormat::Mednafen);
    if (content.size() >= mednafen.length && std::memcmp(content.data(), mednafen.bytes, mednafen.length) == 0) {
        fault = FormatError::None;
        return StateFormat::MednafenGzip;
    }
    if (gzipInnerFormat(spanOf(content)) != StateFormat::Unknown) {
        fault = FormatError::None;
        return StateFormat::GzipState;
    }
    return StateFormat::Gzip;
}

}  // namespace

FormatError gzipFault(ByteSpan file)
{
    FormatError fault = FormatError::None;
    gzipContent(file, fault);
    return fault;
}

// A wrapper inside a member is not looked into: a member that inflates to
// itself would never end, and one around RetroArch's blocks around another
// member ... would go as deep as the file says.
StateFormat gzipInnerFormat(ByteSpan content)
{
    if (wrapperOf(content) != StateFormat::Unknown)
        return StateFormat::Unknown;
    const StateFormat format = detectStateFormat(content);
    if (format == StateFormat::Mednafen || unitFor(format) == nullptr)
        return StateFormat::Unknown;
    return format;
}

StateFormat detectStateFormat(ByteSpan file)
{
    for (const StateMagic& magic : kMagics)
        if (file.size >= magic.length && std::memcmp(file.data, magic.bytes, magic.length) == 0)
            return magic.format;
    if (isGzip(file)) {
        FormatError fault = FormatError::None;
        return gzipContent(file, fault);
    }
    if (file.size >= 4 && std::memcmp(file.data, "PK\x03\x04", 4) == 0)
        return zipFault(file) == FormatError::None || beginsAsBizHawkState(file) ? StateFormat::BizHawk
                                                                                 : StateFormat::Zip;
    // No mark: told by its structure, and only when nothing else is.
    if (hasPunesHeader(file))
        return StateFormat::PuNES;
    return StateFormat::Unknown;
}

StateFormat wrapperOf(ByteSpan bytes)
{
    if (isGzip(bytes))
        return StateFormat::Gzip;
    if (bytes.size >= 4 && std::memcmp(bytes.data, "PK\x03\x04", 4) == 0)
        return StateFormat::Zip;
    for (StateFormat format : {StateFormat::RetroArchRzip, StateFormat::RetroArch}) {
        const StateMagic magic = magicOf(format);
        if (bytes.size >= magic.length && std::memcmp(bytes.data, magic.bytes, magic.length) == 0)
            return format;
    }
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
    case StateFormat::GzipState: return &kGzipStateUnit;
    case StateFormat::Unknown:
    case StateFormat::Gzip:
    case StateFormat::Zip:
    case StateFormat::FCEUltra:
    case StateFormat::SNSS: break;
    }
    return nullptr;
}
