// Mesen 2 / MesenCE ".mss" and Mesen 0.9 ".mst" states of a battery MMC1
// cartridge, written the way each emulator writes them.
#include "fixture_bytes.h"
#include "format_fixtures.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// A picture of the NES's 256x240 pixels, two bytes each: a few colours.
Bytes picture()
{
    Bytes pixels(256 * 240 * 2);
    for (std::size_t i = 0; i < pixels.size(); i += 2)
        pixels[i] = static_cast<std::uint8_t>((i / 512) % 4 == 0 ? 0x0F : 0x21);
    return pixels;
}

const char kRomName[] = "Test Cartridge.nes";
const char kRomSha1[] = "5B4C6A1D3E2F00112233445566778899AABBCCDD";

// --- Mesen 2 ---------------------------------------------------------------

enum class Value { Filler, Ram, Wram };

struct Record {
    const char* key;
    std::uint32_t size;
    Value value;
};

// Some of the records of an NES state, in the order NesConsole::Serialize
// writes them; the battery RAM is the save RAM, the work RAM is empty.
const Record kMesen2Records[] = {
    {"cpu.state.pc", 2, Value::Filler},
    {"cpu.state.sp", 1, Value::Filler},
    {"cpu.state.a", 1, Value::Filler},
    {"cpu.state.cycleCount", 8, Value::Filler},
    {"ppu.frameCount", 4, Value::Filler},
    {"ppu.paletteRam", 0x20, Value::Filler},
    {"ppu.spriteRam", 0x100, Value::Filler},
    {"memoryManager.internalRam", 0x800, Value::Ram},
    {"memoryManager.openBusHandler.openBus", 1, Value::Filler},
    {"apu.square1.duty", 1, Value::Filler},
    {"apu.frameCounter.stepMode", 4, Value::Filler},
    {"mapper.chrRam", 0x2000, Value::Filler},
    {"mapper.workRam", 0, Value::Filler},
    {"mapper.saveRam", 0x2000, Value::Wram},
    {"mapper.nametableRam", 0x800, Value::Filler},
    {"mapper.prgMemoryOffset", 0x400, Value::Filler},
    {"mapper.mirroringType", 4, Value::Filler},
    {"mapper.state.reg8000", 1, Value::Filler},
    {"controlManager.pollCounter", 4, Value::Filler},
};

constexpr std::uint32_t kMesen2Version = 0x00020201;  // 2.2.1
constexpr std::uint32_t kMesen2FormatVersion = 4;
constexpr std::uint32_t kConsoleType = 1;  // the editor does not read it

// --- Mesen 0.9 -------------------------------------------------------------

constexpr std::uint32_t kMesen09Version = 0x00000909;  // 0.9.9
constexpr std::uint32_t kMesen09FormatVersion = 13;

// One Snapshotable block: [u32 size][u32 count][bytes], size and count equal.
void putBlock(Bytes& out, const Bytes& content)
{
    put32(out, static_cast<std::uint32_t>(content.size()));
    put32(out, static_cast<std::uint32_t>(content.size()));
    out.insert(out.end(), content.begin(), content.end());
}

// An array inside a block: [u32 n][n bytes].
void putArray(Bytes& out, const std::uint8_t* data, std::size_t size)
{
    put32(out, static_cast<std::uint32_t>(size));
    out.insert(out.end(), data, data + size);
}

Bytes filler(std::size_t size, std::mt19937& random)
{
    Bytes bytes(size);
    for (std::uint8_t& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

// The components of Console::SaveState in their order, each
// [u32 size][its blocks].
std::vector<Bytes> mesen09Components(const ConsoleMemory& memory, std::mt19937& random)
{
    Bytes cpu, ppu, memoryManager, apu, controlManager, mapper, hdAudio;
    putBlock(cpu, filler(27, random));  // registers, cycle count, IRQ lines
    putBlock(ppu, filler(96, random));  // registers and scroll state
    Bytes ppuRam;
    const Bytes palette = filler(0x20, random), sprites = filler(0x100, random);
    putArray(ppuRam, palette.data(), palette.size());
    putArray(ppuRam, sprites.data(), sprites.size());
    putBlock(ppu, ppuRam);

    Bytes internalRam;
    putArray(internalRam, memory.ram, kRamBytes);
    putBlock(memoryManager, internalRam);

    // The APU streams its channels as nested snapshots inside its block.
    Bytes channel;
    putBlock(channel, filler(18, random));
    Bytes apuBlock = filler(9, random);
    put32(apuBlock, static_cast<std::uint32_t>(channel.size() + 4));
    put32(apuBlock, static_cast<std::uint32_t>(channel.size() + 4));
    put32(apuBlock, static_cast<std::uint32_t>(channel.size()));
    apuBlock.insert(apuBlock.end(), channel.begin(), channel.end());
    putBlock(apu, apuBlock);

    putBlock(controlManager, filler(12, random));

    // The mapper: MMC1's own registers, then BaseMapper's block: mirroring,
    // CHR RAM, work RAM (none), save RAM, nametable RAM, memory mappings.
    putBlock(mapper, filler(10, random));
    Bytes base = {1, 0, 0, 0};
    const Bytes chrRam = filler(0x2000, random), nametables = filler(0x800, random);
    const Bytes mappings = filler(0x100 * 4 + 0x40 * 4 + 0x100 + 0x40 + 0x100 + 0x40, random);
    putArray(base, chrRam.data(), chrRam.size());
    putArray(base, nullptr, 0);
    putArray(base, memory.wram, kWramBytes);
    putArray(base, nametables.data(), nametables.size());
    base.insert(base.end(), mappings.begin(), mappings.end());
    putBlock(mapper, base);

    return {cpu, ppu, memoryManager, apu, controlManager, mapper, hdAudio};
}

}  // namespace

Bytes makeMesen2State(const ConsoleMemory& memory, bool compressedBody)
{
    std::mt19937 random(0x3E52);
    Bytes file;
    putText(file, "MSS");
    put32(file, kMesen2Version);
    put32(file, kMesen2FormatVersion);
    put32(file, kConsoleType);
    const Bytes pixels = picture();
    const Bytes packed = zlibStream(pixels, Z_DEFAULT_COMPRESSION);
    put32(file, static_cast<std::uint32_t>(pixels.size()));
    put32(file, 256);
    put32(file, 240);
    put32(file, 100);
    put32(file, static_cast<std::uint32_t>(packed.size()));
    file.insert(file.end(), packed.begin(), packed.end());
    put32(file, static_cast<std::uint32_t>(std::strlen(kRomName)));
    putText(file, kRomName);

    Bytes body;
    for (const Record& record : kMesen2Records) {
        putText(body, record.key);
        body.push_back(0);
        put32(body, record.size);
        switch (record.value) {
        case Value::Ram: body.insert(body.end(), memory.ram, memory.ram + kRamBytes); break;
        case Value::Wram: body.insert(body.end(), memory.wram, memory.wram + kWramBytes); break;
        case Value::Filler: {
            const Bytes bytes = filler(record.size, random);
            body.insert(body.end(), bytes.begin(), bytes.end());
            break;
        }
        }
    }
    if (!compressedBody) {
        file.push_back(0);
        file.insert(file.end(), body.begin(), body.end());
        return file;
    }
    const Bytes stream = zlibStream(body, 1);
    file.push_back(1);
    put32(file, static_cast<std::uint32_t>(body.size()));
    put32(file, static_cast<std::uint32_t>(stream.size()));
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

Bytes makeMesen09State(const ConsoleMemory& memory, bool standalone)
{
    std::mt19937 random(0x3E09);
    Bytes file;
    putText(file, "MST");
    put32(file, kMesen09Version);
    put32(file, kMesen09FormatVersion);
    file.push_back(1);  // u16 mapper: MMC1
    file.push_back(0);
    file.push_back(0);  // submapper
    putText(file, kRomSha1);
    if (standalone) {
        const Bytes shot = zlibStream(picture(), Z_DEFAULT_COMPRESSION);
        put32(file, static_cast<std::uint32_t>(shot.size()));
        file.insert(file.end(), shot.begin(), shot.end());
    }
    put32(file, static_cast<std::uint32_t>(std::strlen(kRomName)));
    putText(file, kRomName);
    for (const Bytes& component : mesen09Components(memory, random)) {
        put32(file, static_cast<std::uint32_t>(component.size()));
        file.insert(file.end(), component.begin(), component.end());
    }
    if (!standalone) {
        // The core hands RetroArch a buffer of the size it announced at load
        // (twice its first state, plus 1 KiB, rounded to 1 KiB), zero-filled.
        std::size_t announced = (file.size() * 2 + 0x400) & ~std::size_t(0x3FF);
        file.resize(announced, 0);
    }
    return file;
}
