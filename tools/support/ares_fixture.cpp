// ares states of its Famicom core as each release from 126 on writes them
// for an MMC1 cartridge with 8 KiB battery RAM and 8 KiB CHR RAM: the
// header of System::serialize, then each component's values in their order,
// filler bytes in every value but the two memories and the threads'
// frequencies.
#include "fixture_bytes.h"
#include "format_fixtures.h"

#include <cstring>
#include <random>

namespace {

constexpr std::uint64_t kNtscFrequency = 21477273;  // colour burst x 6, rounded
constexpr std::uint64_t kThreadSecond = ~std::uint64_t(0) >> 1;

// What each release's serialize functions give: the cartridge's thread or
// not, MOS6502's bytes, the whole state with empty ports, and whether a
// gamepad in a port adds its 11 bytes.
struct Release {
    const char* version;
    bool cartridgeThread;
    std::size_t cpuBytes;
    std::size_t size;
    bool portDevices;
};

const Release kReleases[] = {
    {"125", true, 14, 21674, false},   // v126
    {"127", true, 14, 21674, false},   // v127
    {"128", true, 14, 21674, false},   // v128
    {"129", true, 14, 21674, false},   // v129
    {"130", true, 14, 21674, false},   // v130, v130.1
    {"131", false, 14, 21626, false},  // v131
    {"v131", false, 14, 21626, false}, // v132, v133
    {"v132", false, 14, 21626, true},  // v134 to v137
    {"v140", true, 17, 21693, true},   // v138
    {"v146", true, 17, 21677, true},   // v139
    {"v148", true, 17, 21677, true},   // v140 to v146
    {"v151", true, 17, 21697, true},   // v147
    {"v153", true, 16, 21697, true},   // v148
    {"v154", true, 16, 21697, true},   // the source after v148
};

const Release& releaseOf(const char* version)
{
    for (const Release& release : kReleases)
        if (std::strcmp(release.version, version) == 0)
            return release;
    return kReleases[0];
}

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

const char* const kAresVersions[14] = {"125",  "127",  "128",  "129",  "130",  "131",  "v131",
                                       "v132", "v140", "v146", "v148", "v151", "v153", "v154"};

Bytes makeAresState(const ConsoleMemory& memory, const char* version, int gamepads)
{
    const Release& release = releaseOf(version);
    std::mt19937 random(0xA7E5);
    Bytes file;
    putText(file, "BST1");
    file.push_back(1);  // synchronize
    char text[16] = {};
    std::strncpy(text, version, sizeof text - 1);
    file.insert(file.end(), text, text + sizeof text);
    file.resize(file.size() + 512, 0);  // the description, empty

    // Cartridge: its thread, then HVC_SxROM: program RAM, character RAM,
    // eleven registers of a byte.
    if (release.cartridgeThread)
        putThread(file, random);
    file.insert(file.end(), memory.wram, memory.wram + kWramBytes);
    putFiller(file, 0x2000, random);
    putFiller(file, 11, random);

    // CPU: MOS6502's registers, the thread, the RAM, then its I/O state.
    putFiller(file, release.cpuBytes, random);
    putThread(file, random);
    file.insert(file.end(), memory.ram, memory.ram + kRamBytes);

    // The CPU's I/O, the APU, the PPU and the controller ports.
    putFiller(file, release.size + (release.portDevices ? 11 * gamepads : 0) - file.size(), random);
    return file;
}
