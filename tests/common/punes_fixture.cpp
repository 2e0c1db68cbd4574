// puNES slot files as save_slot_operation writes them for an MMC1
// cartridge with 8 KiB battery RAM and 8 KiB CHR RAM, variable by variable
// in their native sizes (little-endian), filler in every variable but the
// two memories and the fields that say what follows.
#include "fixture_bytes.h"
#include "format_fixtures.h"

#include <cstdio>
#include <random>

namespace {

void putFiller(Bytes& out, std::size_t size, std::mt19937& random)
{
    for (std::size_t i = 0; i < size; ++i)
        out.push_back(static_cast<std::uint8_t>(random()));
}

// A SHA-1 as save_slot writes it: 20 bytes, then 40 hex digits and a zero.
void putSha1(Bytes& out, std::mt19937& random)
{
    std::uint8_t value[20];
    for (std::uint8_t& b : value)
        b = static_cast<std::uint8_t>(random());
    out.insert(out.end(), value, value + 20);
    for (std::uint8_t b : value) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", b);
        out.push_back(static_cast<std::uint8_t>(digits[0]));
        out.push_back(static_cast<std::uint8_t>(digits[1]));
    }
    out.push_back(0);
}

// The CPU's, PPU's and APU's variables of versions 17 and later, 444 bytes.
constexpr std::size_t kVariableBytes = 30 + 4 + 10 + 29 + 32 + 12 + 13 + 6 + 2 + 8 + 1 + 12 + 144 + 16 + 7 + 1 + 4 +
                                       52 + 15 + 21 + 25;

}  // namespace

Bytes makePunesState(const ConsoleMemory& memory, std::uint32_t version)
{
    std::mt19937 random(0x9E5 + version);
    Bytes file;
    put32(file, version);
    putSha1(file, random);  // program ROM
    putSha1(file, random);  // CHR ROM
    putFiller(file, kVariableBytes, random);

    // Memory map: RAM, the default $6000 RAM, then the cartridge's RAM, its
    // bank at $6000 and its battery part.
    file.insert(file.end(), memory.ram, memory.ram + kRamBytes);
    putFiller(file, 0x2000, random);
    put32(file, 1);
    file.insert(file.end(), memory.wram, memory.wram + kWramBytes);
    put32(file, 0);
    put32(file, 1);
    put32(file, 0);

    // Program ROM banks (before version 26 with the chip of each), CHR RAM
    // and its banks, nametables, palette, sprite memory.
    if (version < 26)
        putFiller(file, 4 * 2, random);
    for (std::uint32_t bank = 0; bank < 4; ++bank)
        put32(file, (bank < 2 ? bank : 30 + bank) << 13);
    put32(file, 1);
    putFiller(file, 0x2000, random);
    if (version < 26)
        putFiller(file, 8 * 2, random);
    for (std::uint32_t bank = 0; bank < 8; ++bank)
        put32(file, bank << 10);
    putFiller(file, 0x1000, random);
    for (std::uint32_t bank = 0; bank < 4; ++bank)
        put32(file, (bank & 1) << 10);
    putFiller(file, 0x20 + 256 + 32, random);
    for (std::uint32_t sprite = 0; sprite < 8; ++sprite)
        put32(file, sprite * 4);

    // The mapper: mirroring, ROM banks, then MMC1's own variables.
    putFiller(file, 1 + 4 * 2, random);
    putFiller(file, 16, random);

    // The screen, last: 256 x 240 pixels of a WORD.
    for (int pixel = 0; pixel < 256 * 240; ++pixel) {
        const std::uint16_t colour = static_cast<std::uint16_t>((pixel / 256) % 64);
        file.push_back(static_cast<std::uint8_t>(colour));
        file.push_back(static_cast<std::uint8_t>(colour >> 8));
    }
    return file;
}
