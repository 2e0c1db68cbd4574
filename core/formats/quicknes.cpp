// QuickNES states: a block file. "NESS" and the size 0xFFFFFFFF open the
// group of the whole state; then blocks of a four-character tag (stored in
// reading order) and a u32 size, each followed by its data, until the block
// "gend" of size 0 closes the group. Whatever follows "gend" (the rest of a
// buffer a front end handed the core) is kept as it is.
//
// RAM is the block "LRAM" (0x800 bytes), the cartridge's battery RAM the
// block "SRAM" (0x2000 bytes). The emulator's loader reads the blocks by
// tag, in order, so where a tag appears twice the last one counts. Nothing
// is compressed and no block is checksummed; a write replaces the two
// blocks' data in place, so no size changes.
#include "format.h"
#include "in_place.h"
#include "memory_search.h"

#include "span_fields.h"

#include <cstring>

namespace {

constexpr std::size_t kBlockHeaderBytes = 8;
constexpr std::uint32_t kGroupSize = 0xFFFFFFFF;  // the size of a block that opens a group

bool hasTag(ByteSpan file, std::size_t at, const char* tag)
{
    return std::memcmp(file.data + at, tag, 4) == 0;
}

// Notes a block of a memory's tag. The last block of the tag counts, of
// whatever size, since the loader reads each into the same memory (as much
// of it as fits), one over the other.
void note(MemorySearch& found, std::size_t dataAt, std::uint32_t size, std::uint32_t wanted)
{
    found.seen = true;
    found.found = size == wanted;
    found.at = dataAt;
}

// Finds the two blocks' data in the file.
FormatError findMemories(ByteSpan file, std::size_t& ramAt, std::size_t& wramAt)
{
    if (file.size < kBlockHeaderBytes)
        return FormatError::Truncated;
    const std::uint32_t groupSize = u32Inside(file.data, 4);
    const StateMagic magic = magicOf(StateFormat::QuickNES);
    if (std::memcmp(file.data, magic.bytes, magic.length) != 0 || groupSize != kGroupSize)
        return FormatError::BadHeader;

    MemorySearch ram, wram;
    std::size_t at = kBlockHeaderBytes;
    for (;;) {
        if (file.size - at < kBlockHeaderBytes)
            return FormatError::Truncated;  // no "gend" before the end
        const std::uint32_t size = u32Inside(file.data, at + 4);
        if (hasTag(file, at, "gend")) {
            if (size != 0)
                return FormatError::BadHeader;
            break;
        }
        // A group inside the state: no QuickNES writes one, so the size is
        // a damaged one.
        if (size == kGroupSize)
            return FormatError::LengthPastParent;
        const std::size_t dataAt = at + kBlockHeaderBytes;
        if (file.size - dataAt < size)
            return FormatError::Truncated;
        if (hasTag(file, at, "LRAM"))
            note(ram, dataAt, size, kRamBytes);
        else if (hasTag(file, at, "SRAM"))
            note(wram, dataAt, size, kWramBytes);
        at = dataAt + size;
    }
    return bothFound(ram, wram, ramAt, wramAt);
}

// What locate notes (see Located): places[0] and places[1] are RAM and
// WRAM in the file itself.
FormatError locateQuickNes(ByteSpan file, Located& found)
{
    clearLocated(found);
    std::size_t ramAt = 0, wramAt = 0;
    FormatError result = findMemories(file, ramAt, wramAt);
    if (result != FormatError::None)
        return result;
    locateInPlace(file, StateFormat::QuickNES, ramAt, wramAt, found);
    return FormatError::None;
}

}  // namespace

const FormatUnit kQuickNesUnit = {StateFormat::QuickNES, locateQuickNes, rebuildInPlace};
