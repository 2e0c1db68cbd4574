// QuickNES states as Nes_State_::write_blocks writes them for an MMC1
// cartridge with battery RAM and CHR RAM: "NESS", its blocks, "gend".
#include "fixture_bytes.h"
#include "format_fixtures.h"

#include <cstring>
#include <random>

namespace {

struct Block {
    const char* tag;
    std::uint32_t size;
};

// The blocks in the order the core writes them, and their sizes as the
// libretro core wrote them of a test cartridge.
const Block kBlocks[] = {
    {"TIME", 8},    {"CPUR", 8},      {"PPUR", 52},     {"APUR", 72},     {"CTRL", 12},     {"MAPR", 6},
    {"LRAM", 2048}, {"SPRT", 256},    {"NTAB", 2048},   {"CHRR", 8192},   {"SRAM", 8192},
};

void putHeader(Bytes& out, const char* tag, std::uint32_t size)
{
    out.insert(out.end(), tag, tag + 4);
    put32(out, size);
}

}  // namespace

Bytes makeQuickNesState(const ConsoleMemory& memory)
{
    std::mt19937 random(0x9E55);
    Bytes file;
    putHeader(file, "NESS", 0xFFFFFFFF);
    for (const Block& block : kBlocks) {
        putHeader(file, block.tag, block.size);
        if (std::strcmp(block.tag, "LRAM") == 0)
            file.insert(file.end(), memory.ram, memory.ram + kRamBytes);
        else if (std::strcmp(block.tag, "SRAM") == 0)
            file.insert(file.end(), memory.wram, memory.wram + kWramBytes);
        else
            for (std::uint32_t i = 0; i < block.size; ++i)
                file.push_back(static_cast<std::uint8_t>(random()));
    }
    putHeader(file, "gend", 0);
    return file;
}
