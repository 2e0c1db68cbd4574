#include "bizhawk_cores.h"

#include "le_bytes.h"

#include <algorithm>
#include <cstring>

namespace {

// ---- QuickNes -------------------------------------------------------------------
//
// BizHawk's QuickNes core (QuickNES.IStatable.cs) writes the core's state
// buffer after its int32 length, then IsLagFrame (a byte), LagCount and
// Frame (int32s). Today's core is quickerNES, whose state has no tags or
// sizes: its blocks follow each other in a fixed order
// (source/quickerNES/core/core.hpp, serializeState), each of a size fixed by
// the cartridge. For an MMC1 board with 8 KiB of CHR RAM and 8 KiB of
// battery RAM:
//
//   TIME 8, CPUR 8, PPUR 52, APUR 72, CTRL (12, or 16 with the Arkanoid
//   controller's latch, as BizHawk builds it), MAPR 6 (the MMC1's), LRAM
//   0x800 (RAM), SPRT 0x100, NTAB 0x1000, CHRR 0x2000, SRAM 0x2000 (WRAM).
//
// Nothing in the state says which board it is of: its length is the one
// check, and a state of any other size is refused. Older BizHawk releases
// ran the original QuickNES there, whose state is the "NESS" block file
// that its own unit reads.

constexpr std::size_t kQuickNesTrailer = 1 + 4 + 4;  // IsLagFrame, LagCount, Frame

struct QuickerNesLayout {
    std::size_t inputBytes;  // the CTRL block
};

constexpr QuickerNesLayout kQuickerNesLayouts[] = {
    {16},  // BizHawk's build (_QUICKERNES_SUPPORT_ARKANOID_INPUTS)
    {12},  // quickerNES built without the Arkanoid controller
};

constexpr std::size_t kTimeBytes = 8, kCpuBytes = 8, kPpuBytes = 52, kApuBytes = 72, kMmc1Bytes = 6;
constexpr std::size_t kSpriteBytes = 0x100, kNametableBytes = 0x1000, kChrRamBytes = 0x2000;

FormatError placeQuickerNes(std::size_t length, CorePlaces& places)
{
    for (const QuickerNesLayout& layout : kQuickerNesLayouts) {
        const std::size_t ramAt = kTimeBytes + kCpuBytes + kPpuBytes + kApuBytes + layout.inputBytes + kMmc1Bytes;
        const std::size_t wramAt = ramAt + kRamBytes + kSpriteBytes + kNametableBytes + kChrRamBytes;
        if (length == wramAt + kWramBytes) {
            places.ramAt = 4 + ramAt;
            places.wramAt = 4 + wramAt;
            return FormatError::None;
        }
    }
    return FormatError::UnknownBoard;
}

FormatError placeQuickNes(ByteSpan core, std::size_t length, CorePlaces& places)
{
    const ByteSpan state = {core.data + 4, length};
    const StateMagic ness = magicOf(StateFormat::QuickNES);
    if (length < ness.length || std::memcmp(state.data, ness.bytes, ness.length) != 0)
        return placeQuickerNes(length, places);
    Located found;
    FormatError result = kQuickNesUnit.locate(state, found);
    if (result != FormatError::None)
        return result;
    places.ramAt = 4 + found.places[0].at;
    places.wramAt = 4 + found.places[1].at;
    return FormatError::None;
}

// ---- NesHawk, binary --------------------------------------------------------------
//
// BizHawk's serializer (BizHawk.Common/Serializer.cs) writes each field as
// .NET's BinaryWriter does: little-endian numbers, a bool as one byte, an
// enum as an int32, a byte array as its int32 length (0 for none) and its
// bytes; sections write nothing. Nothing names a field: the fields of
// NES.SyncState (NES.IStatable.cs, state version 4), the CPU's
// (MOS6502X.SyncState) and the MMC1 board's (NesBoardBase and SxROM
// SyncState) are walked in their order, up to the end of the board; what
// follows (the PPU, the APU, the controllers, SubNesHawk's counters) is
// kept as it is. A field whose value no such state can hold (a flag that is
// neither 0 nor 1, a register out of its range, a VS System board) means a
// state of another board or layout, and the state is refused.

enum class Field : std::uint8_t { Bool, Byte, UShort, Int, Long, Bytes };

struct FieldRow {
    Field type;
    const char* name;
    std::int64_t low;   // the range an Int may hold, or the length of Bytes
    std::int64_t high;
};

constexpr std::int64_t kAny = -1;
constexpr int kNesHawkVersion = 4;

// Bytes rows give their one length in `low`; Int rows with kAny hold any
// value.
const FieldRow kNesHawkFields[] = {
    {Field::Int, "version", kNesHawkVersion, kNesHawkVersion},
    {Field::Int, "Frame", kAny, kAny},
    {Field::Int, "Lag", kAny, kAny},
    {Field::Bool, "IsLag", 0, 1},
    // MOS6502X
    {Field::Byte, "A", kAny, kAny},
    {Field::Byte, "X", kAny, kAny},
    {Field::Byte, "Y", kAny, kAny},
    {Field::Byte, "P", kAny, kAny},
    {Field::UShort, "PC", kAny, kAny},
    {Field::Byte, "S", kAny, kAny},
    {Field::Bool, "NMI", 0, 1},
    {Field::Bool, "IRQ", 0, 1},
    {Field::Bool, "RDY", 0, 1},
    {Field::Long, "TotalExecutedCycles", kAny, kAny},
    {Field::Int, "opcode", kAny, kAny},
    {Field::Byte, "opcode2", kAny, kAny},
    {Field::Byte, "opcode3", kAny, kAny},
    {Field::Int, "ea", kAny, kAny},
    {Field::Int, "alu_temp", kAny, kAny},
    {Field::Int, "mi", kAny, kAny},
    {Field::Bool, "iflag_pending", 0, 1},
    {Field::Bool, "interrupt_pending", 0, 1},
    {Field::Bool, "branch_irq_hack", 0, 1},
    {Field::Bool, "rdy_freeze", 0, 1},
    {Field::Int, "ext_ppu_cycle", kAny, kAny},
    // NES
    {Field::Bytes, "ram", kRamBytes, 0},
    {Field::Bytes, "CIRAM", 0x800, 0},
    {Field::Bool, "_irq_apu", 0, 1},
    {Field::Int, "sprdma_countdown", kAny, kAny},
    {Field::Int, "cpu_deadcounter", kAny, kAny},
    {Field::Int, "old_s", kAny, kAny},
    {Field::Int, "oam_dma_index", kAny, kAny},
    {Field::Bool, "oam_dma_exec", 0, 1},
    {Field::UShort, "oam_dma_addr", kAny, kAny},
    {Field::Byte, "oam_dma_byte", kAny, kAny},
    {Field::Bool, "dmc_dma_exec", 0, 1},
    {Field::Bool, "dmc_realign", 0, 1},
    {Field::Bool, "reread_trigger", 0, 1},
    {Field::Int, "do_the_reread_2002", kAny, kAny},
    {Field::Int, "do_the_reread_2007", kAny, kAny},
    {Field::Int, "do_the_reread_cont_1", kAny, kAny},
    {Field::Int, "do_the_reread_cont_2", kAny, kAny},
    {Field::Int, "reread_opp_4016", kAny, kAny},
    {Field::Int, "reread_opp_4017", kAny, kAny},
    {Field::Bool, "VS", 0, 0},  // a VS System board keeps more nametable RAM in its board
    {Field::Byte, "VS_2c05", kAny, kAny},
    {Field::Byte, "VS_CHR", kAny, kAny},
    {Field::Byte, "VS_PRG", kAny, kAny},
    {Field::Bytes, "VS_DIPS", 8, 0},
    {Field::Byte, "VS_Service", kAny, kAny},
    {Field::Byte, "VS_Coin", kAny, kAny},
    {Field::Byte, "VS_ROM_Control", kAny, kAny},
    {Field::Bool, "current_strobe", 0, 1},
    {Field::Bool, "new_strobe", 0, 1},
    // Board: NesBoardBase
    {Field::Bytes, "_vram", kChrRamBytes, 0},
    {Field::Bytes, "_wram", kWramBytes, 0},
    {Field::Int, "mirroring0", 0, 3},
    {Field::Int, "mirroring1", 0, 3},
    {Field::Int, "mirroring2", 0, 3},
    {Field::Int, "mirroring3", 0, 3},
    {Field::Bool, "_irqSignal", 0, 1},
    // Board: SxROM's MMC1
    {Field::Int, "shift_count", 0, 4},
    {Field::Int, "shift_val", 0, 31},
    {Field::Int, "chr_mode", 0, 1},
    {Field::Int, "prg_mode", 0, 1},
    {Field::Int, "prg_slot", 0, 1},
    {Field::Int, "chr_0", 0, 31},
    {Field::Int, "chr_1", 0, 31},
    {Field::Bool, "wram_disable", 0, 1},
    {Field::Int, "prg", 0, 15},
    {Field::Int, "mirror", 0, 3},
    {Field::Int, "ppuclock", 0, 4},
    {Field::Bool, "chr_wram_enable", 0, 1},
};

std::size_t widthOf(Field type)
{
    switch (type) {
    case Field::Bool:
    case Field::Byte: return 1;
    case Field::UShort: return 2;
    case Field::Int:
    case Field::Bytes: return 4;  // the length before the bytes
    case Field::Long: return 8;
    }
    return 0;
}

bool named(const FieldRow& row, const char* name)
{
    return std::strcmp(row.name, name) == 0;
}

// Why a field's value is not one the layout holds. NesHawk's state
// versions count from 1: a state that begins with 0 is no state of any
// version, but one damaged or cut short (zeros where it was not written).
FormatError misfit(const FieldRow& row, std::int64_t value)
{
    if (named(row, "version"))
        return value == 0 ? FormatError::DamagedCoreState : FormatError::UnknownVersion;
    if (named(row, "ram"))
        return FormatError::WrongRamSize;
    if (named(row, "_wram"))
        return FormatError::WrongWramSize;
    return FormatError::UnknownBoard;
}

FormatError placeNesHawk(ByteSpan core, CorePlaces& places)
{
    std::size_t at = 0;
    for (const FieldRow& row : kNesHawkFields) {
        const std::size_t width = widthOf(row.type);
        if (core.size - at < width)
            return FormatError::Truncated;
        const std::int64_t value = row.type == Field::Long ? 0 : static_cast<std::int32_t>(getLE(core.data + at, 0, static_cast<int>(width)));
        at += width;
        if (row.type == Field::Bytes) {
            if (value != row.low)
                return value == 0 && named(row, "_wram") ? FormatError::MissingWram : misfit(row, value);
            if (core.size - at < static_cast<std::size_t>(value))
                return FormatError::Truncated;
            if (named(row, "ram"))
                places.ramAt = at;
            else if (named(row, "_wram"))
                places.wramAt = at;
            at += static_cast<std::size_t>(value);
        } else if (row.low != kAny && (value < row.low || value > row.high)) {
            return misfit(row, value);
        }
    }
    return FormatError::None;
}

// ---- NesHawk, text ----------------------------------------------------------------
//
// The text serializer writes a line `name value` for each field, a byte
// array as its bytes in hex digits (upper case, nothing between them), and
// `[Name]` and `[/Name]` around each section. BizHawk's reader keeps the
// fields of each section by name (a name twice in one section is an error)
// and finds them by name: `ram` in [NES], `_wram` in [Board] inside it. The
// board is told by its fields: MMC1's, and 8 KiB of CHR RAM in `_vram`.

struct Line {
    std::size_t at;
    std::size_t end;  // without the line break
};

const char* const kMmc1Keys[] = {"shift_count", "shift_val", "chr_mode", "prg_mode", "prg_slot", "chr_0",
                                 "chr_1", "wram_disable", "prg", "mirror", "ppuclock", "chr_wram_enable"};
constexpr std::size_t kMmc1KeyCount = sizeof kMmc1Keys / sizeof kMmc1Keys[0];
constexpr std::size_t kMaxDepth = 8;
constexpr std::size_t kMaxSectionName = 32;

struct TextSearch {
    // The value of each key wanted, where it lies; `seen` once it was met.
    bool ramSeen = false, wramSeen = false, vramSeen = false;
    Line ram = {}, wram = {}, vram = {};
    bool mmc1[kMmc1KeyCount] = {};
};

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The value `line` gives, `bytes` bytes of hex digits, or why not.
FormatError hexValue(ByteSpan text, Line value, std::size_t bytes, FormatError wrongSize)
{
    if (value.end - value.at != 2 * bytes)
        return wrongSize;
    for (std::size_t i = value.at; i < value.end; ++i)
        if (!isHexDigit(static_cast<char>(text.data[i])))
            return FormatError::BadKey;
    return FormatError::None;
}

bool sameText(ByteSpan text, std::size_t at, std::size_t length, const char* word)
{
    return std::strlen(word) == length && std::memcmp(text.data + at, word, length) == 0;
}

}  // namespace

FormatError placeCoreState(ByteSpan core, CorePlaces& places)
{
    if (core.size < 4)
        return FormatError::Truncated;
    const std::size_t length = getLE(core.data, 0, 4);
    if (core.size >= kQuickNesTrailer + 4 && length == core.size - 4 - kQuickNesTrailer)
        return placeQuickNes(core, length, places);
    // NesHawk's first field is its state version, a small number; a larger
    // one is QuickNes's length, of a state cut short or with more after it.
    constexpr std::size_t kLargestVersion = 0xFF;
    if (length > kLargestVersion)
        return core.size < length + 4 + kQuickNesTrailer ? FormatError::Truncated : FormatError::BadHeader;
    return placeNesHawk(core, places);
}

FormatError placeCoreText(ByteSpan text, CorePlaces& places)
{
    // The sections open at this line, by name.
    char path[kMaxDepth][kMaxSectionName + 1] = {};
    std::size_t depth = 0;
    TextSearch search;
    bool sawNes = false;
    std::size_t at = 0;
    while (at < text.size) {
        std::size_t end = at;
        while (end < text.size && text.data[end] != '\n')
            ++end;
        const std::size_t next = end < text.size ? end + 1 : end;
        if (end > at && text.data[end - 1] == '\r')
            --end;
        const std::size_t length = end - at;
        const char* line = reinterpret_cast<const char*>(text.data + at);
        if (length >= 3 && line[0] == '[' && line[length - 1] == ']') {
            const bool closing = line[1] == '/';
            const std::size_t nameAt = closing ? 2 : 1;
            const std::size_t nameLength = length - 1 - nameAt;
            if (nameLength == 0 || nameLength > kMaxSectionName)
                return FormatError::BadKey;
            if (closing) {
                if (depth == 0 || std::strlen(path[depth - 1]) != nameLength ||
                    std::memcmp(path[depth - 1], line + nameAt, nameLength) != 0)
                    return FormatError::BadHeader;  // BizHawk: "Mis-formed savestate blob"
                if (--depth == 0)
                    break;  // nothing after the outermost section is read
            } else {
                if (depth == kMaxDepth)
                    return FormatError::BadHeader;
                std::memcpy(path[depth], line + nameAt, nameLength);
                path[depth][nameLength] = '\0';
                if (depth == 0)
                    sawNes = std::strcmp(path[0], "NES") == 0;
                ++depth;
            }
        } else if (length > 0) {
            std::size_t space = 0;
            while (space < length && line[space] != ' ')
                ++space;
            std::size_t valueEnd = space + 1;
            while (valueEnd < length && line[valueEnd] != ' ')
                ++valueEnd;
            const Line value = {at + std::min(space + 1, length), at + std::min(valueEnd, length)};
            const bool inNes = depth == 1 && sawNes;
            const bool inBoard = depth == 2 && sawNes && std::strcmp(path[1], "Board") == 0;
            bool* seen = nullptr;
            Line* where = nullptr;
            if (inNes && sameText(text, at, space, "ram")) {
                seen = &search.ramSeen;
                where = &search.ram;
            } else if (inBoard && sameText(text, at, space, "_wram")) {
                seen = &search.wramSeen;
                where = &search.wram;
            } else if (inBoard && sameText(text, at, space, "_vram")) {
                seen = &search.vramSeen;
                where = &search.vram;
            }
            if (seen) {
                if (*seen)
                    return FormatError::BadKey;  // a name twice in a section
                *seen = true;
                *where = value;
            }
            if (inBoard)
                for (std::size_t k = 0; k < kMmc1KeyCount; ++k)
                    if (sameText(text, at, space, kMmc1Keys[k]))
                        search.mmc1[k] = true;
        }
        at = next;
    }
    if (!sawNes)
        return FormatError::UnknownCoreState;
    if (depth != 0)
        return FormatError::Truncated;
    if (!search.ramSeen)
        return FormatError::MissingRam;
    if (!search.wramSeen)
        return FormatError::MissingWram;
    FormatError result = hexValue(text, search.ram, kRamBytes, FormatError::WrongRamSize);
    if (result == FormatError::None)
        result = hexValue(text, search.wram, kWramBytes, FormatError::WrongWramSize);
    if (result != FormatError::None)
        return result;
    for (bool present : search.mmc1)
        if (!present)
            return FormatError::UnknownBoard;
    if (!search.vramSeen || hexValue(text, search.vram, kChrRamBytes, FormatError::UnknownBoard) != FormatError::None)
        return FormatError::UnknownBoard;
    places.ramAt = search.ram.at;
    places.wramAt = search.wram.at;
    return FormatError::None;
}
