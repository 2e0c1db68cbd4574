// puNES slot files (save/<rom>.p00 ... .p0B). save_slot_operation writes
// the emulator's variables one after another in their native sizes and
// byte order, with no mark and no tags: a u32 version, the SHA-1 of the
// program ROM and of the CHR ROM (each 20 bytes and 41 characters of
// text), the CPU's, PPU's and APU's variables, the 2 KiB RAM, the 8 KiB
// that answers at $6000 when a cartridge has none of its own, and then,
// after a u32 flag, the cartridge's own program RAM, a u32 for its bank
// mapped at $6000, a u32 flag and a u32 for its battery part. Bank
// registers, CHR RAM, nametables, the mapper's variables and the picture
// of the screen (256 x 240 16-bit pixels) follow and are kept as they are.
//
// No field gives a size, so the places follow from the version's list of
// variables; the unit knows the versions whose variables up to the
// cartridge's RAM it has counted, and tells the file by its version and by
// the ROM's SHA-1 given twice, as bytes and as text.
#include "format.h"
#include "in_place.h"
#include "span_fields.h"

#include <cstring>

namespace {

constexpr std::size_t kVersionAt = 0;
constexpr std::size_t kPrgSha1At = 4;
constexpr std::size_t kSha1Bytes = 20;
constexpr std::size_t kSha1TextBytes = 41;  // 40 hex digits and a zero
constexpr std::size_t kHeaderBytes = 4 + 2 * (kSha1Bytes + kSha1TextBytes);

// Version 23 dropped the ROM's file name from the header; 29 is the newest
// the unit has counted. Every variable before RAM that a version added came
// with version 17 or earlier, so they all have the same list there.
constexpr std::uint32_t kOldestVersion = 23;
constexpr std::uint32_t kNewestVersion = 29;
// Any version a slot file has carried; the ones between are refused by
// name rather than taken for no format at all.
constexpr std::uint32_t kHighestPlausibleVersion = 255;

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

constexpr std::size_t sum(const std::size_t* sizes, std::size_t count)
{
    return count == 0 ? 0 : sizes[0] + sum(sizes + 1, count - 1);
}

constexpr std::size_t kRamAt =
    kHeaderBytes + sum(kVariableBytes, sizeof kVariableBytes / sizeof kVariableBytes[0]);
static_assert(kRamAt == 570, "126 header bytes and 444 of variables");
constexpr std::size_t kDefaultPrgRamBytes = 0x2000;  // prg.ram: $6000 of a cartridge without RAM
constexpr std::size_t kPrgRamFlagAt = kRamAt + kRamBytes + kDefaultPrgRamBytes;
constexpr std::size_t kWramAt = kPrgRamFlagAt + 4;  // prg.ram_plus
constexpr std::size_t kMappedBankAt = kWramAt + kWramBytes;
constexpr std::size_t kBatteryFlagAt = kMappedBankAt + 4;
constexpr std::size_t kBatteryAt = kBatteryFlagAt + 4;  // only when the flag is 1
// The last thing in every slot file: the screen, 256 x 240 pixels of a WORD.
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

FormatError readLayout(ByteSpan file)
{
    std::uint32_t version = 0;
    if (!hasPunesHeader(file) || !u32At(file, kVersionAt, version))
        return FormatError::NotRecognised;
    if (version < kOldestVersion || version > kNewestVersion)
        return FormatError::UnknownVersion;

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
    return FormatError::None;
}

FormatError locatePunes(ByteSpan file, Located& found)
{
    found = Located();
    FormatError result = readLayout(file);
    if (result != FormatError::None)
        return result;
    locateInPlace(file, StateFormat::PuNES, kRamAt, kWramAt, found);
    return FormatError::None;
}

}  // namespace

bool hasPunesHeader(ByteSpan file)
{
    std::uint32_t version = 0;
    return file.size >= kHeaderBytes && u32At(file, kVersionAt, version) && version >= 1 &&
           version <= kHighestPlausibleVersion && sha1Agrees(file, kPrgSha1At);
}

// In place: the ROM's checksums, which the emulator checks, stay as they are.
const FormatUnit kPunesUnit = {StateFormat::PuNES, locatePunes, rebuildInPlace};
