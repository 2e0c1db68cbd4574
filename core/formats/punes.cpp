// puNES slot files (save/<rom>.p00 ... .p0B). save_slot_operation writes
// the emulator's variables one after another in their native sizes and
// byte order, with no mark and no tags. Two shapes have been written:
//
// Versions 23 to 29 (the releases up to 0.110): a u32 version, the SHA-1
// of the program ROM and of the CHR ROM (each 20 bytes and 41 characters of
// text), the CPU's, PPU's and APU's variables, the 2 KiB RAM, the 8 KiB
// that answers at $6000 when a cartridge has none of its own, and then,
// after a u32 flag, the cartridge's own program RAM, a u32 for its bank
// mapped at $6000, a u32 flag and a u32 for its battery part. Bank
// registers, CHR RAM, nametables, the mapper's variables and the picture
// of the screen (256 x 240 16-bit pixels) follow, and end the file.
//
// Versions 100 to 102 (0.111 and later): a u32 version, the CRC-32 of the
// ROM without its iNES header, a u32 size of everything before the preview,
// the same groups of variables (101 added the CPU's `jammed`), then each
// memory as an int32 flag, a u64 size and the bytes: RAM, WRAM, CHR RAM,
// nametables; then the palette, the sprite memory, the mapper's variables
// and the DIP switches; then a PNG picture of the screen to the end.
//
// No field names a variable, so the places follow from each version's list
// of variables; the unit walks them, knows the versions it has counted,
// and takes a file only when it ends exactly where that walk says for an
// MMC1 cartridge. In place: the version, the checksums, the size field and
// the picture stay as they are.
#include "format.h"
#include "in_place.h"
#include "span_fields.h"

#include <cstring>

namespace {

constexpr std::size_t kVersionAt = 0;
// Any version a slot file has carried; the ones between are refused by
// name rather than taken for no format at all.
constexpr std::uint32_t kHighestPlausibleVersion = 255;

constexpr std::size_t sum(const std::size_t* sizes, std::size_t count)
{
    return count == 0 ? 0 : sizes[0] + sum(sizes + 1, count - 1);
}

// ---- versions 23 to 29 ---------------------------------------------------------

constexpr std::size_t kPrgSha1At = 4;
constexpr std::size_t kSha1Bytes = 20;
constexpr std::size_t kSha1TextBytes = 41;  // 40 hex digits and a zero
constexpr std::size_t kHeaderBytes = 4 + 2 * (kSha1Bytes + kSha1TextBytes);

// Version 23 dropped the ROM's file name from the header; 29 is the last
// of this shape. Every variable before RAM that a version added came with
// version 17 or earlier, so they all have the same list there.
constexpr std::uint32_t kOldestVersion = 23;
constexpr std::uint32_t kNewestVersion = 29;

// The bytes of each group of variables between the header and RAM, from
// their types (BYTE 1, WORD and SWORD 2, DBWORD, int32_t and uint32_t 4).
constexpr std::size_t kVariableBytes[] = {
    30,   // cpu: PC, SP, AR, XR, YR, SR, seven flags, opcode, opcode_PC, ..., base_opcode_cycles
    4,    // irq
    10,   // nmi, with cpu_cycles_from_last_nmi
    29,   // ppu, with the short frame and rnd_adr
    32,   // ppu_openbus: eight int32_t
    12,   // r2000, with its race
    13,   // r2001, with its race
    6,    // r2002, with race.sprite_overflow
    2,    // r2003, r2004
    8,    // r2006, with its race
    1,    // r2007
    12,   // spr_ev, with real
    144,  // sprite[8] and sprite_plus[8], 9 bytes each
    16,   // tile_render, tile_fetch
    7,    // apu
    1,    // r4015
    4,    // r4017, with reset_frame_delay
    52,   // S1, S2: 26 bytes each
    15,   // TR
    21,   // NS
    25,   // DMC
};

constexpr std::size_t kRamAt =
    kHeaderBytes + sum(kVariableBytes, sizeof kVariableBytes / sizeof kVariableBytes[0]);
static_assert(kRamAt == 570, "126 header bytes and 444 of variables");
constexpr std::size_t kDefaultPrgRamBytes = 0x2000;  // prg.ram: $6000 of a cartridge without RAM
constexpr std::size_t kPrgRamFlagAt = kRamAt + kRamBytes + kDefaultPrgRamBytes;
constexpr std::size_t kWramAt = kPrgRamFlagAt + 4;  // prg.ram_plus
constexpr std::size_t kMappedBankAt = kWramAt + kWramBytes;
constexpr std::size_t kBatteryFlagAt = kMappedBankAt + 4;
constexpr std::size_t kBatteryAt = kBatteryFlagAt + 4;  // only when the flag is 1

// After the battery part: before version 26 the ROM chip of each of the
// four program banks (WORD), the four banks (uint32_t), the CHR RAM flag
// (mapper.write_vram, written as a uint32_t) and, when it is 1, the CHR RAM.
constexpr std::uint32_t kFirstWithoutChips = 26;
constexpr std::size_t kPrgChipsBytes = 4 * 2;
constexpr std::size_t kPrgBanksBytes = 4 * 4;
constexpr std::size_t kChrRamBytes = 0x2000;
// Then (before 26, the chip of each of the eight CHR banks) the eight CHR
// banks, the nametables (0x1000) and their four banks, the palette (0x20),
// the sprite memory (256 and 32) and its eight pointers, mirroring (BYTE)
// and rom_map_to (four WORDs).
constexpr std::size_t kChrChipsBytes = 8 * 2;
constexpr std::size_t kBanksToMapperBytes = 8 * 4 + 0x1000 + 4 * 4 + 0x20 + 256 + 32 + 8 * 4 + 1 + 4 * 2;
// Then MMC1's own variables (reg, pos, prg_mode, chr_mode, ctrl, chr0,
// chr1, prg0, reset, prg_upper; chr_upper from version 27), and last the
// screen: 256 x 240 pixels of a WORD.
constexpr std::uint32_t kFirstWithChrUpper = 27;
constexpr std::size_t kMmc1Bytes = 10;
constexpr std::size_t kScreenBytes = 256 * 240 * 2;

int hexDigit(std::uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The SHA-1's 20 bytes at `at`, then the same as 40 hex digits and a zero.
bool sha1Agrees(ByteSpan file, std::size_t at)
{
    const std::uint8_t* value = file.data + at;
    const std::uint8_t* text = value + kSha1Bytes;
    for (std::size_t i = 0; i < kSha1Bytes; ++i) {
        const int high = hexDigit(text[2 * i]);
        const int low = hexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0 || (high << 4 | low) != value[i])
            return false;
    }
    return text[2 * kSha1Bytes] == 0;
}

// The program ROM's SHA-1 as 40 hex digits and a zero where versions 23 to
// 29 write it: a slot file of that shape, even when its version or its
// checksum's bytes are damaged.
bool hasSha1Text(ByteSpan file)
{
    if (file.size < kPrgSha1At + kSha1Bytes + kSha1TextBytes)
        return false;
    const std::uint8_t* text = file.data + kPrgSha1At + kSha1Bytes;
    for (std::size_t i = 0; i < 2 * kSha1Bytes; ++i)
        if (hexDigit(text[i]) < 0)
            return false;
    return text[2 * kSha1Bytes] == 0;
}

bool hasSha1Header(ByteSpan file)
{
    std::uint32_t version = 0;
    return file.size >= kHeaderBytes && u32At(file, kVersionAt, version) && version >= 1 &&
           version <= kHighestPlausibleVersion && sha1Agrees(file, kPrgSha1At);
}

// The whole length of a file of `version` whose tail begins at `tailAt`.
FormatError oldLength(ByteSpan file, std::uint32_t version, std::size_t tailAt, std::size_t& length)
{
    std::size_t at = tailAt + (version < kFirstWithoutChips ? kPrgChipsBytes : 0) + kPrgBanksBytes;
    std::uint32_t hasChrRam = 0;
    if (!u32At(file, at, hasChrRam))
        return FormatError::Truncated;
    if (hasChrRam > 1)
        return FormatError::UnknownBoard;
    at += 4 + (hasChrRam == 1 ? kChrRamBytes : 0);
    at += (version < kFirstWithoutChips ? kChrChipsBytes : 0) + kBanksToMapperBytes;
    at += kMmc1Bytes + (version >= kFirstWithChrUpper ? 1 : 0);
    length = at + kScreenBytes;
    return FormatError::None;
}

FormatError readOldLayout(ByteSpan file, std::uint32_t version)
{
    std::uint32_t hasWram = 0;
    if (!u32At(file, kPrgRamFlagAt, hasWram))
        return FormatError::Truncated;
    if (hasWram > 1)
        return FormatError::BadHeader;
    if (hasWram == 0)
        return FormatError::MissingWram;  // the cartridge has no RAM of its own

    std::uint32_t mappedBank = 0;
    std::uint32_t hasBattery = 0;
    std::uint32_t battery = 0;
    if (!u32At(file, kMappedBankAt, mappedBank) || !u32At(file, kBatteryFlagAt, hasBattery))
        return FormatError::Truncated;
    if (hasBattery > 1)
        return FormatError::BadHeader;
    if (hasBattery == 1 && !u32At(file, kBatteryAt, battery))
        return FormatError::Truncated;
    // With 8 KiB the one bank is at 0; a larger RAM would put its bank
    // offsets elsewhere and this one inside the RAM.
    if (mappedBank != 0 || battery != 0)
        return FormatError::WrongWramSize;
    const std::size_t afterWram = kBatteryAt + (hasBattery == 1 ? 4 : 0);
    if (file.size - afterWram < kScreenBytes)
        return FormatError::Truncated;
    // The screen ends the file: an MMC1 cartridge's file has one length.
    std::size_t length = 0;
    const FormatError tail = oldLength(file, version, afterWram, length);
    if (tail != FormatError::None)
        return tail;
    if (file.size < length)
        return FormatError::Truncated;
    if (file.size > length)
        return FormatError::UnknownBoard;
    return FormatError::None;
}

// ---- versions 100 to 102 -------------------------------------------------------

// The CRC-32 at 4 is the emulator's to check against the ROM.
constexpr std::size_t kSizeAt = 8;
constexpr std::size_t kSizedHeaderBytes = 12;
constexpr std::uint32_t kFirstSizedVersion = 100;
constexpr std::uint32_t kNewestSizedVersion = 102;  // puNES 0.112
constexpr std::uint32_t kFirstWithJammed = 101;     // cpu.jammed, one BYTE after base_opcode_cycles

// The groups of variables between the header and RAM, from their types in
// cpu.h, ppu.h and apu.h (BYTE 1, WORD and SWORD 2, DBWORD, int32_t and
// uint32_t 4), as version 100 writes them.
constexpr std::size_t kSizedVariableBytes[] = {
    30,   // cpu: PC, SP, AR, XR, YR, SR, seven flags, opcode, opcode_PC, odd_cycle, openbus, ..., base_opcode_cycles
    4,    // irq
    10,   // nmi, with frame_x and cpu_cycles_from_last_nmi
    28,   // ppu, from frame_x to rnd_adr (not vblank)
    32,   // ppu_openbus: eight int32_t
    12,   // r2000, with its race
    14,   // r2001, with its race and grayscale_bit.delay
    6,    // r2002, with race.sprite_overflow
    2,    // r2003, r2004
    11,   // r2006, with its race and second_write
    1,    // r2007
    12,   // spr_ev, with real
    144,  // sprite[8] and sprite_plus[8], 9 bytes each
    16,   // tile_render, tile_fetch
    7,    // apu
    1,    // r4015
    4,    // r4017, with reset_frame_delay
    52,   // S1, S2: 26 bytes each
    15,   // TR
    21,   // NS
    25,   // DMC
};
constexpr std::size_t kSizedRamFlagAt =
    kSizedHeaderBytes + sum(kSizedVariableBytes, sizeof kSizedVariableBytes / sizeof kSizedVariableBytes[0]);
static_assert(kSizedRamFlagAt == 459, "12 header bytes and 447 of variables");

// A memory as mem_with_size writes it: int32 flag (1: present), u64 size,
// then the bytes when the flag is 1.
constexpr std::size_t kMemoryFieldsBytes = 4 + 8;

// After the nametables: the palette (0x20), the sprite memory (256 and 32),
// its eight positions (u64 each) and mapper.mirroring; then MMC1's own
// variables (reg as four WORDs, accumulator, shift, reset) and
// dipswitch.value (four bytes).
constexpr std::size_t kAfterMemoriesBytes = 0x20 + 256 + 32 + 8 * 8 + 1;
constexpr std::size_t kSizedMmc1Bytes = 4 * 2 + 3;
constexpr std::size_t kDipswitchBytes = 4;

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::size_t sizedRamFlagAt(std::uint32_t version)
{
    return kSizedRamFlagAt + (version >= kFirstWithJammed ? 1 : 0);
}

bool pngAt(ByteSpan file, std::size_t at)
{
    return at <= file.size && file.size - at >= sizeof kPngSignature &&
           std::memcmp(file.data + at, kPngSignature, sizeof kPngSignature) == 0;
}

std::uint32_t bigEndian32(const std::uint8_t* bytes)
{
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
}

// The PNG at `at` runs chunk by chunk to its IEND, which must end the file.
FormatError pngEndsFile(ByteSpan file, std::size_t at)
{
    if (file.size - at < sizeof kPngSignature)
        return FormatError::Truncated;
    if (!pngAt(file, at))
        return FormatError::BadHeader;
    at += sizeof kPngSignature;
    for (;;) {
        if (file.size - at < 12)
            return FormatError::Truncated;
        const std::uint32_t length = bigEndian32(file.data + at);
        const bool last = std::memcmp(file.data + at + 4, "IEND", 4) == 0;
        if (file.size - at - 12 < length)
            return FormatError::Truncated;
        at += 12 + length;
        if (last)
            return at == file.size ? FormatError::None : FormatError::BadHeader;
    }
}

struct SizedMemory {
    bool present = false;
    std::uint64_t size = 0;
    std::size_t dataAt = 0;
    std::size_t end = 0;  // where the next field begins
};

FormatError readMemory(ByteSpan file, std::size_t at, SizedMemory& memory)
{
    std::uint32_t flag = 0;
    if (!u32At(file, at, flag) || !u64At(file, at + 4, memory.size))
        return FormatError::Truncated;
    if (flag > 1)
        return FormatError::BadHeader;
    memory.present = flag == 1;
    memory.dataAt = at + kMemoryFieldsBytes;
    if (!memory.present) {
        memory.end = memory.dataAt;
        return FormatError::None;
    }
    if (memory.size > file.size - memory.dataAt)
        return FormatError::Truncated;
    memory.end = memory.dataAt + static_cast<std::size_t>(memory.size);
    return FormatError::None;
}

// A memory that must be there with `wanted` bytes.
FormatError readConsoleMemory(ByteSpan file, std::size_t at, std::size_t wanted, FormatError missing,
                              FormatError wrongSize, SizedMemory& memory)
{
    std::uint32_t flag = 0;
    std::uint64_t size = 0;
    if (!u32At(file, at, flag) || !u64At(file, at + 4, size))
        return FormatError::Truncated;
    if (flag == 0)
        return missing;
    if (flag == 1 && size != wanted)
        return wrongSize;
    return readMemory(file, at, memory);
}

bool hasSizedHeader(ByteSpan file)
{
    std::uint32_t version = 0;
    std::uint32_t size = 0;
    if (!u32At(file, kVersionAt, version) || !u32At(file, kSizeAt, size) || version < kFirstSizedVersion ||
        version > kHighestPlausibleVersion || size < kSizedHeaderBytes)
        return false;
    if (pngAt(file, size))
        return true;
    // A file cut before its preview: a version the unit counts, and RAM
    // where that version puts it.
    std::uint32_t ramFlag = 0;
    std::uint64_t ramSize = 0;
    return version <= kNewestSizedVersion && u32At(file, sizedRamFlagAt(version), ramFlag) &&
           u64At(file, sizedRamFlagAt(version) + 4, ramSize) && ramFlag == 1 && ramSize == kRamBytes;
}

FormatError readSizedLayout(ByteSpan file, std::uint32_t version, std::size_t& ramAt, std::size_t& wramAt)
{
    if (version > kNewestSizedVersion)
        return FormatError::UnknownVersion;
    std::uint32_t sizeField = 0;
    if (!u32At(file, kSizeAt, sizeField))
        return FormatError::Truncated;

    SizedMemory ram;
    SizedMemory wram;
    SizedMemory chrRam;
    SizedMemory nametables;
    FormatError result = readConsoleMemory(file, sizedRamFlagAt(version), kRamBytes, FormatError::MissingRam,
                                           FormatError::WrongRamSize, ram);
    if (result == FormatError::None)
        result = readConsoleMemory(file, ram.end, kWramBytes, FormatError::MissingWram, FormatError::WrongWramSize,
                                   wram);
    if (result == FormatError::None)
        result = readMemory(file, wram.end, chrRam);
    if (result == FormatError::None)
        result = readMemory(file, chrRam.end, nametables);
    if (result != FormatError::None)
        return result;

    // What an MMC1 cartridge's file holds before its preview.
    const std::size_t before = nametables.end + kAfterMemoriesBytes + kSizedMmc1Bytes + kDipswitchBytes;
    if (sizeField != before) {
        // The preview where the size field says: another board's variables.
        if (pngAt(file, sizeField) && sizeField > nametables.end)
            return FormatError::UnknownBoard;
        return file.size < before ? FormatError::Truncated : FormatError::BadHeader;
    }
    if (file.size < before)
        return FormatError::Truncated;
    result = pngEndsFile(file, before);
    if (result != FormatError::None)
        return result;
    ramAt = ram.dataAt;
    wramAt = wram.dataAt;
    return FormatError::None;
}

FormatError locatePunes(ByteSpan file, Located& found)
{
    clearLocated(found);
    std::uint32_t version = 0;
    if (!hasPunesHeader(file) || !u32At(file, kVersionAt, version))
        return FormatError::NotRecognised;
    if (!hasSha1Header(file) && hasSha1Text(file)) {
        // A damaged slot file: cut inside its header, no version that any
        // puNES wrote, or the checksum's bytes and its digits disagree.
        if (file.size < kHeaderBytes)
            return FormatError::Truncated;
        return version < 1 || version > kHighestPlausibleVersion ? FormatError::BadHeader : FormatError::BadChecksum;
    }
    if (hasSha1Header(file)) {
        if (version < kOldestVersion || version > kNewestVersion)
            return FormatError::UnknownVersion;
        const FormatError result = readOldLayout(file, version);
        if (result != FormatError::None)
            return result;
        locateInPlace(file, StateFormat::PuNES, kRamAt, kWramAt, found);
        return FormatError::None;
    }
    std::size_t ramAt = 0;
    std::size_t wramAt = 0;
    const FormatError result = readSizedLayout(file, version, ramAt, wramAt);
    if (result != FormatError::None)
        return result;
    locateInPlace(file, StateFormat::PuNES, ramAt, wramAt, found);
    return FormatError::None;
}

}  // namespace

bool hasPunesHeader(ByteSpan file)
{
    return hasSha1Header(file) || hasSizedHeader(file) || hasSha1Text(file);
}

// In place: the ROM's checksums, which the emulator checks, and the size
// field, which counts the same bytes, stay as they are.
const FormatUnit kPunesUnit = {StateFormat::PuNES, locatePunes, rebuildInPlace};
