#include "format.h"

#include "zlib_stream.h"

#include <cstring>

namespace {

bool startsWith(ByteSpan file, const char* magic, std::size_t length)
{
    return file.size >= length && std::memcmp(file.data, magic, length) == 0;
}

// A gzip member is Mednafen's when it inflates to a Mednafen state. The
// member's trailer gives its size before anything is inflated: nothing
// larger than a state of the console ever is (about 200 KiB with its
// preview).
bool isMednafenGzip(ByteSpan file)
{
    constexpr std::size_t kMaxMednafenBytes = 16u * 1024 * 1024;
    if (!startsWith(file, "\x1F\x8B\x08", 3))
        return false;
    Bytes content;
    return inflateGzip(file, kMaxMednafenBytes, content) == FormatError::None &&
           startsWith(spanOf(content), "MDFNSVST", 8);
}

}  // namespace

StateFormat detectStateFormat(ByteSpan file)
{
    if (startsWith(file, "FCSX", 4))
        return StateFormat::FCEUX;
    if (startsWith(file, "FCS\xFF", 4))
        return StateFormat::FCEUmm;
    if (startsWith(file, "FCS", 3))
        return StateFormat::FCEUltra;
    if (startsWith(file, "NST\x1A", 4))
        return StateFormat::Nestopia;
    if (startsWith(file, "MSS", 3))
        return StateFormat::Mesen2;
    if (startsWith(file, "MST", 3))
        return StateFormat::Mesen09;
    if (startsWith(file, "#RZIPv\x01#", 8))
        return StateFormat::RetroArchRzip;
    if (startsWith(file, "RASTATE\x01", 8))
        return StateFormat::RetroArch;
    if (startsWith(file, "SNSS", 4))
        return StateFormat::SNSS;
    if (startsWith(file, "BST1", 4))
        return StateFormat::Ares;
    if (startsWith(file, "NESS", 4))
        return StateFormat::QuickNES;
    if (startsWith(file, "MDFNSVST", 8))
        return StateFormat::Mednafen;
    if (isMednafenGzip(file))
        return StateFormat::MednafenGzip;
    // No mark: told by its structure, and only when nothing else is.
    if (hasPunesHeader(file))
        return StateFormat::PuNES;
    return StateFormat::Unknown;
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
    case StateFormat::Ares: return &kAresUnit;
    case StateFormat::PuNES: return &kPunesUnit;
    case StateFormat::QuickNES: return &kQuickNesUnit;
    case StateFormat::Mednafen:
    case StateFormat::MednafenGzip: return &kMednafenUnit;
    case StateFormat::Unknown:
    case StateFormat::FCEUltra:
    case StateFormat::SNSS: break;
    }
    return nullptr;
}
