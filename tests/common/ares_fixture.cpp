// ares states of its Famicom core as ares 126 writes them for an MMC1
// cartridge with 8 KiB battery RAM and 8 KiB CHR RAM: the header of
// System::serialize, then each component's values in their order, filler
// bytes in every value but the two memories and the threads' frequencies.
#include "fixture_bytes.h"
#include "format_fixtures.h"

#include <cstring>
#include <random>

namespace {

constexpr std::uint64_t kNtscFrequency = 21477273;  // colour burst x 6, rounded
constexpr std::uint64_t kThreadSecond = ~std::uint64_t(0) >> 1;
constexpr std::size_t kStateBytes = 21674;

void put64(Bytes& out, std::uint64_t value)
{
    put32(out, static_cast<std::uint32_t>(value));
    put32(out, static_cast<std::uint32_t>(value >> 32));
}

void putFiller(Bytes& out, std::size_t size, std::mt19937& random)
{
    for (std::size_t i = 0; i < size; ++i)
        out.push_back(static_cast<std::uint8_t>(random()));
}

// Thread::serialize of a state made for a slot: frequency, scalar, clock.
void putThread(Bytes& out, std::mt19937& random)
{
    put64(out, kNtscFrequency);
    put64(out, kThreadSecond / kNtscFrequency);
    put64(out, static_cast<std::uint64_t>(random()) << 20 | random());
}

}  // namespace

Bytes makeAresState(const ConsoleMemory& memory)
{
    std::mt19937 random(0xA7E5);
    Bytes file;
    putText(file, "BST1");
    file.push_back(1);  // synchronize
    char version[16] = "125";
    file.insert(file.end(), version, version + sizeof version);
    file.resize(file.size() + 512, 0);  // the description, empty

    // Cartridge: its thread, then HVC_SxROM: program RAM, character RAM,
    // eleven registers of a byte.
    putThread(file, random);
    file.insert(file.end(), memory.wram, memory.wram + kWramBytes);
    putFiller(file, 0x2000, random);
    putFiller(file, 11, random);

    // CPU: MOS6502's registers, the thread, the RAM, then its I/O state.
    putFiller(file, 14, random);
    putThread(file, random);
    file.insert(file.end(), memory.ram, memory.ram + kRamBytes);

    // The CPU's I/O, the APU, the PPU and the controller ports.
    putFiller(file, kStateBytes - file.size(), random);
    return file;
}
