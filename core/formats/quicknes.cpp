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

#include "span_fields.h"

#include <cstring>

namespace {

constexpr std::size_t kBlockHeaderBytes = 8;
constexpr std::uint32_t kGroupSize = 0xFFFFFFFF;  // the size of a block that opens a group

// Where the two memories' data lie in the file.
struct Located {
    std::size_t ramAt = 0;
    std::size_t wramAt = 0;
};

// What the search for one memory's block found.
struct Found {
    bool tagSeen = false;  // a block of the tag, of any size
    bool found = false;    // one of the right size
    std::size_t at = 0;
};

bool hasTag(ByteSpan file, std::size_t at, const char* tag)
{
    return std::memcmp(file.data + at, tag, 4) == 0;
}

void note(Found& found, std::size_t dataAt, std::uint32_t size, std::uint32_t wanted)
{
    found.tagSeen = true;
    if (size == wanted) {
        found.found = true;
        found.at = dataAt;
    }
}

FormatError locate(ByteSpan file, Located& located)
{
    std::uint32_t groupSize = 0;
    if (file.size < kBlockHeaderBytes || !u32At(file, 4, groupSize))
        return FormatError::Truncated;
    if (!hasTag(file, 0, "NESS") || groupSize != kGroupSize)
        return FormatError::BadHeader;

    Found ram, wram;
    std::size_t at = kBlockHeaderBytes;
    for (;;) {
        std::uint32_t size = 0;
        if (file.size - at < kBlockHeaderBytes || !u32At(file, at + 4, size))
            return FormatError::Truncated;  // no "gend" before the end
        if (hasTag(file, at, "gend")) {
            if (size != 0)
                return FormatError::BadHeader;
            break;
        }
        // A group inside the state: no QuickNES writes one.
        if (size == kGroupSize)
            return FormatError::NotSupported;
        const std::size_t dataAt = at + kBlockHeaderBytes;
        if (file.size - dataAt < size)
            return FormatError::Truncated;
        if (hasTag(file, at, "LRAM"))
            note(ram, dataAt, size, kRamBytes);
        else if (hasTag(file, at, "SRAM"))
            note(wram, dataAt, size, kWramBytes);
        at = dataAt + size;
    }
    if (!ram.found)
        return ram.tagSeen ? FormatError::WrongRamSize : FormatError::MissingRam;
    if (!wram.found)
        return wram.tagSeen ? FormatError::WrongWramSize : FormatError::MissingWram;
    located.ramAt = ram.at;
    located.wramAt = wram.at;
    return FormatError::None;
}

FormatError readQuickNes(ByteSpan file, ConsoleMemory& memory, Bytes* rest)
{
    Located located;
    FormatError result = locate(file, located);
    if (result != FormatError::None)
        return result;
    std::memcpy(memory.ram, file.data + located.ramAt, kRamBytes);
    std::memcpy(memory.wram, file.data + located.wramAt, kWramBytes);
    if (rest) {
        rest->assign(file.data, file.data + file.size);
        std::memset(rest->data() + located.ramAt, 0, kRamBytes);
        std::memset(rest->data() + located.wramAt, 0, kWramBytes);
    }
    return FormatError::None;
}

FormatError writeQuickNes(ByteSpan file, const ConsoleMemory& memory, Bytes& out)
{
    Located located;
    FormatError result = locate(file, located);
    if (result != FormatError::None)
        return result;
    out.assign(file.data, file.data + file.size);
    std::memcpy(out.data() + located.ramAt, memory.ram, kRamBytes);
    std::memcpy(out.data() + located.wramAt, memory.wram, kWramBytes);
    return FormatError::None;
}

}  // namespace

const FormatUnit kQuickNesUnit = {StateFormat::QuickNES, readQuickNes, writeQuickNes};
