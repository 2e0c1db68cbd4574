// Mesen 0.9 states (.mst), as the stand-alone program writes them (with a
// zlib screenshot in the header) and as its RetroArch core does (without,
// and padded with zeros to the size the core announced). The body is not
// compressed and has no keys: components in a fixed order, each
// [u32 size][stream], the stream a run of blocks [u32 size][u32 count][bytes].
#include "format.h"
#include "in_place.h"
#include "le_bytes.h"
#include "span_fields.h"

#include <cstring>

namespace {

// Header: "MST", u32 emulator version, u32 format version, u16 mapper,
// u8 submapper, 40 hex characters of the ROM's SHA-1, then (stand-alone
// program, format 13 on) u32 length and screenshot, then u32 length and name.
constexpr std::size_t kFormatVersionAt = 7;
constexpr std::size_t kAfterHashAt = 54;
constexpr std::uint32_t kOldestLoadedVersion = 12;  // the loader refuses older ones
constexpr std::uint32_t kFirstVersionWithScreenshot = 13;

// Component order of Console::SaveState.
constexpr int kMemoryManagerComponent = 2;
constexpr int kMapperComponent = 5;
constexpr int kComponentsNeeded = 6;

struct Span {
    std::size_t at;
    std::size_t size;
};

// Places of the two memories in the file.
struct Layout {
    std::size_t ramAt = 0;
    std::size_t wramAt = 0;
};

// Whether a zlib stream's two header bytes are at `at`.
bool looksLikeZlib(ByteSpan file, std::size_t at)
{
    if (file.size < at + 2)
        return false;
    const unsigned cmf = file.data[at];
    const unsigned flg = file.data[at + 1];
    return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && (cmf * 256 + flg) % 31 == 0;
}

// Skips a u32 length and that many bytes.
bool skipCounted(ByteSpan file, std::size_t& at)
{
    std::uint32_t length = 0;
    if (!u32At(file, at, length) || file.size - at - 4 < length)
        return false;
    at += 4 + static_cast<std::size_t>(length);
    return true;
}

// The blocks of one component: each [u32 size][u32 count][count bytes], with
// size and count equal, filling the component exactly. Calls `visit` with
// each block's bytes until it returns true.
template <typename Visit>
FormatError walkBlocks(ByteSpan file, Span component, Visit visit)
{
    std::size_t at = component.at;
    const std::size_t end = component.at + component.size;
    while (at < end) {
        std::uint32_t size = 0;
        std::uint32_t count = 0;
        if (end - at < 8 || !u32At(file, at, size) || !u32At(file, at + 4, count))
            return FormatError::LengthPastParent;
        if (size != count)
            return FormatError::BadHeader;
        if (end - at - 8 < count)
            return FormatError::LengthPastParent;
        if (visit(Span{at + 8, count}))
            return FormatError::None;
        at += 8 + static_cast<std::size_t>(count);
    }
    return FormatError::None;
}

// The MemoryManager's block: [u32 0x800][2048 bytes].
FormatError findRam(ByteSpan file, Span component, std::size_t& ramAt)
{
    bool found = false;
    bool wrongSize = false;
    FormatError walk = walkBlocks(file, component, [&](Span block) {
        std::uint32_t count = 0;
        if (block.size >= 4 && u32At(file, block.at, count) && count == block.size - 4) {
            if (count == kRamBytes) {
                ramAt = block.at + 4;
                found = true;
                return true;
            }
            wrongSize = true;
        }
        return false;
    });
    if (walk != FormatError::None)
        return walk;
    if (!found)
        return wrongSize ? FormatError::WrongRamSize : FormatError::MissingRam;
    return FormatError::None;
}

// The mapper's own block (BaseMapper::StreamState): a 4-byte mirroring value,
// then arrays [u32 n][n bytes] of CHR RAM, work RAM and save RAM. The save
// RAM is the battery's; work RAM is taken when only it has the size.
FormatError findWram(ByteSpan file, Span component, std::size_t& wramAt)
{
    bool found = false;
    bool wrongSize = false;
    FormatError walk = walkBlocks(file, component, [&](Span block) {
        std::size_t arrays[3];
        std::uint32_t sizes[3];
        std::size_t at = block.at + 4;
        const std::size_t end = block.at + block.size;
        if (block.size < 4)
            return false;
        for (int i = 0; i < 3; ++i) {
            if (end - at < 4 || !u32At(file, at, sizes[i]) || end - at - 4 < sizes[i])
                return false;
            arrays[i] = at + 4;
            at += 4 + static_cast<std::size_t>(sizes[i]);
        }
        if (sizes[2] == kWramBytes || sizes[1] == kWramBytes) {
            wramAt = sizes[2] == kWramBytes ? arrays[2] : arrays[1];
            found = true;
            return true;
        }
        wrongSize = true;
        return false;
    });
    if (walk != FormatError::None)
        return walk;
    if (!found)
        return wrongSize ? FormatError::WrongWramSize : FormatError::MissingWram;
    return FormatError::None;
}

// Reads the file as one of the two forms.
FormatError readForm(ByteSpan file, bool withScreenshot, Layout& layout)
{
    std::size_t at = kAfterHashAt;
    if ((withScreenshot && !skipCounted(file, at)) || !skipCounted(file, at))
        return FormatError::Truncated;

    Span components[kComponentsNeeded];
    for (Span& component : components) {
        std::uint32_t size = 0;
        if (!u32At(file, at, size))
            return FormatError::Truncated;
        if (file.size - at - 4 < size)
            return FormatError::LengthPastParent;
        component = {at + 4, size};
        at += 4 + static_cast<std::size_t>(size);
    }

    FormatError result = findRam(file, components[kMemoryManagerComponent], layout.ramAt);
    if (result != FormatError::None)
        return result;
    return findWram(file, components[kMapperComponent], layout.wramAt);
}

FormatError readLayout(ByteSpan file, Layout& layout)
{
    std::uint32_t formatVersion = 0;
    if (file.size < kAfterHashAt || !u32At(file, kFormatVersionAt, formatVersion))
        return FormatError::Truncated;
    if (formatVersion < kOldestLoadedVersion)
        return FormatError::BadHeader;
    if (formatVersion < kFirstVersionWithScreenshot)
        return readForm(file, false, layout);

    // The stand-alone program writes a screenshot where the RetroArch core
    // writes none, and no field tells the two apart: read the file both
    // ways; exactly one must hold together. When neither does, the reason
    // is the one of the form whose screenshot (a zlib stream) or name
    // follows the hash.
    Layout standalone, core;
    FormatError asStandalone = readForm(file, true, standalone);
    FormatError asCore = readForm(file, false, core);
    if (asStandalone == FormatError::None && asCore == FormatError::None)
        return FormatError::BadHeader;
    if (asStandalone == FormatError::None || asCore == FormatError::None) {
        layout = asStandalone == FormatError::None ? standalone : core;
        return FormatError::None;
    }
    return looksLikeZlib(file, kAfterHashAt + 4) ? asStandalone : asCore;
}

// What locate notes (see Located): places[0] and places[1], RAM and WRAM
// in the file.
FormatError locateMesen09(ByteSpan file, Located& found)
{
    clearLocated(found);
    Layout layout;
    FormatError result = readLayout(file, layout);
    if (result != FormatError::None)
        return result;
    locateInPlace(file, StateFormat::Mesen09, layout.ramAt, layout.wramAt, found);
    return FormatError::None;
}

}  // namespace

// Edits in place: no size changes.
const FormatUnit kMesen09Unit = {StateFormat::Mesen09, locateMesen09, rebuildInPlace};
