// puNES slot files as save_slot_operation writes them for an MMC1
// cartridge with 8 KiB battery RAM and 8 KiB CHR RAM, variable by variable
// in their native sizes (little-endian), filler in every variable but the
// two memories and the fields that say what follows: versions 23 to 29 of
// the releases up to 0.110, and versions 100 to 102 of 0.111 and later.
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

// The same groups as version 100 writes them (ppu without a byte it no
// longer keeps, r2001 and r2006 with the fields that once came only with a
// disk system), 447 bytes; 101 adds cpu.jammed.
constexpr std::size_t kSizedVariableBytes = 30 + 4 + 10 + 28 + 32 + 12 + 14 + 6 + 2 + 11 + 1 + 12 + 144 + 16 + 7 + 1 +
                                            4 + 52 + 15 + 21 + 25;

void put64(Bytes& out, std::uint64_t value)
{
    put32(out, static_cast<std::uint32_t>(value));
    put32(out, static_cast<std::uint32_t>(value >> 32));
}

void putBigEndian32(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void putPngChunk(Bytes& out, const char* type, const Bytes& data)
{
    putBigEndian32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
    putBigEndian32(out, static_cast<std::uint32_t>(crc));
}

// The preview as the emulator saves it through its GUI: a PNG of the
// screen, 256 x 240, here in bands of grey.
Bytes previewPng()
{
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    putBigEndian32(header, 256);
    putBigEndian32(header, 240);
    header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey, no interlace
    putPngChunk(png, "IHDR", header);
    Bytes rows;
    for (int y = 0; y < 240; ++y) {
        rows.push_back(0);  // no filter
        for (int x = 0; x < 256; ++x)
            rows.push_back(static_cast<std::uint8_t>((y / 16) * 16));
    }
    putPngChunk(png, "IDAT", zlibStream(rows, 9));
    putPngChunk(png, "IEND", {});
    return png;
}

// mem_with_size: an int32 flag, a u64 size and the bytes.
void putMemory(Bytes& out, const std::uint8_t* data, std::size_t size)
{
    put32(out, 1);
    put64(out, size);
    out.insert(out.end(), data, data + size);
}

Bytes makeSizedPunesState(const ConsoleMemory& memory, std::uint32_t version)
{
    std::mt19937 random(0x9E5 + version);
    Bytes file;
    put32(file, version);
    put32(file, 0x5C0FFEE5);  // the CRC-32 of the ROM after its iNES header
    put32(file, 0);           // the size, filled in below
    putFiller(file, kSizedVariableBytes + (version >= 101 ? 1 : 0), random);

    putMemory(file, memory.ram, kRamBytes);
    putMemory(file, memory.wram, kWramBytes);
    Bytes chrRam(0x2000);
    Bytes nametables(0x1000);
    for (std::uint8_t& b : chrRam)
        b = static_cast<std::uint8_t>(random());
    for (std::uint8_t& b : nametables)
        b = static_cast<std::uint8_t>(random());
    putMemory(file, chrRam.data(), chrRam.size());
    putMemory(file, nametables.data(), nametables.size());

    // Palette, sprite memory and its eight positions, mirroring.
    putFiller(file, 0x20 + 256 + 32, random);
    for (std::uint32_t sprite = 0; sprite < 8; ++sprite)
        put64(file, sprite * 4);
    putFiller(file, 1, random);
    // MMC1: four WORD registers, accumulator, shift, reset; the DIP switches.
    putFiller(file, 4 * 2 + 3, random);
    put32(file, 0);

    const std::uint32_t size = static_cast<std::uint32_t>(file.size());
    file[8] = static_cast<std::uint8_t>(size);
    file[9] = static_cast<std::uint8_t>(size >> 8);
    file[10] = static_cast<std::uint8_t>(size >> 16);
    file[11] = static_cast<std::uint8_t>(size >> 24);
    const Bytes png = previewPng();
    file.insert(file.end(), png.begin(), png.end());
    return file;
}

}  // namespace

Bytes makePunesState(const ConsoleMemory& memory, std::uint32_t version)
{
    if (version >= 100)
        return makeSizedPunesState(memory, version);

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

    // The mapper: mirroring, ROM banks, then MMC1's own ten variables
    // (eleven from version 27, with chr_upper).
    putFiller(file, 1 + 4 * 2, random);
    putFiller(file, version >= 27 ? 11 : 10, random);

    // The screen, last: 256 x 240 pixels of a WORD.
    for (int pixel = 0; pixel < 256 * 240; ++pixel) {
        const std::uint16_t colour = static_cast<std::uint16_t>((pixel / 256) % 64);
        file.push_back(static_cast<std::uint8_t>(colour));
        file.push_back(static_cast<std::uint8_t>(colour >> 8));
    }
    return file;
}
