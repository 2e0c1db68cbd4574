// ares states of its Famicom core (<game>.bs1 ... beside the ROM). The
// emulator writes every component's values one after another, in a fixed
// order, with no tags and no sizes: "BST1", a synchronize flag, a 16-byte
// version string, a 512-byte description, then the cartridge (its thread,
// in most releases, then the board's memories and registers), the CPU (its
// registers, its thread, then the 2 KiB RAM), the APU, the PPU and the
// controller ports.
//
// Where RAM and WRAM lie follows from the serializing code of one version
// of the emulator and one cartridge board, so the unit knows a table of
// such layouts, each with the whole state's size, and refuses any state
// that does not fit one exactly. Its loader takes only a state of its own
// version string and reads a cut file as if the rest were zero: a file
// written back must keep every byte and the size.
#include "format.h"
#include "in_place.h"
#include "span_fields.h"

#include <cstring>

namespace {

// Header, as System::serialize writes it.
constexpr std::size_t kSynchronizeAt = 4;
constexpr std::size_t kVersionAt = 5;
constexpr std::size_t kVersionBytes = 16;
constexpr std::size_t kHeaderBytes = 533;  // signature, flag, version, 512-byte description

// A Thread's serialized values: u64 frequency, u64 scalar, u64 clock. The
// scalar is Thread::Second divided by the frequency.
constexpr std::size_t kThreadBytes = 24;
constexpr std::uint64_t kThreadSecond = ~std::uint64_t(0) >> 1;

// The system's frequencies, rounded as Thread::setFrequency rounds them:
// NTSC colour burst x 6, PAL colour burst x 6.
constexpr std::uint64_t kFrequencies[] = {21477273, 26601713};

// One release's state of the one board the unit places: an MMC1 board
// (HVC_SxROM) of 8 KiB battery RAM and 8 KiB CHR RAM. Cartridge::serialize
// gives the thread (not from v131 to v137), then HVC_SxROM::serialize the
// program RAM, the character RAM and eleven one-byte registers (the same in
// every release); CPU::serialize gives MOS6502's registers (BCD, A, X, Y,
// S, PC, six flags, MDR: 14 bytes; with MAR and resetting from v138, 17;
// without resetting from v148, 16), the thread, then the RAM. The CPU's
// I/O, the APU, the PPU and, from v134, each controller port's device (a
// gamepad's 11 bytes, a Zapper's none) fill the rest.
struct Layout {
    const char* versions[6];  // the version strings of the releases that write it
    bool cartridgeThread;
    std::size_t cpuBytes;     // MOS6502::serialize
    std::size_t size;         // the whole state with no device in the ports
    bool portDevices;         // whether each port's device adds its bytes
};

constexpr std::size_t kBoardBytes = 0x2000 + 0x2000 + 11;
constexpr std::size_t kGamepadBytes = 11;  // latched, counter (u32), six button latches
constexpr std::size_t kPorts = 2;

const Layout kLayouts[] = {
    {{"125", "127", "128", "129", "130"}, true, 14, 21674, false},  // v126 to v130.1
    {{"131", "v131"}, false, 14, 21626, false},                     // v131 to v133
    {{"v132"}, false, 14, 21626, true},                             // v134 to v137
    {{"v140"}, true, 17, 21693, true},                              // v138
    {{"v146", "v148"}, true, 17, 21677, true},                      // v139 to v146
    {{"v151"}, true, 17, 21697, true},                              // v147
    {{"v153", "v154"}, true, 16, 21697, true},                      // v148 and its newer source
};

std::size_t wramAt(const Layout& layout)
{
    return kHeaderBytes + (layout.cartridgeThread ? kThreadBytes : 0);
}

std::size_t cpuThreadAt(const Layout& layout)
{
    return wramAt(layout) + kBoardBytes + layout.cpuBytes;
}

std::size_t ramAt(const Layout& layout)
{
    return cpuThreadAt(layout) + kThreadBytes;
}

static_assert(kHeaderBytes + kThreadBytes == 557 && kHeaderBytes + kThreadBytes + kBoardBytes + 14 + kThreadBytes == 16990,
              "the places seen in states of ares 126");

bool sizeFits(const Layout& layout, std::size_t size)
{
    for (std::size_t devices = 0; devices <= (layout.portDevices ? kPorts : 0); ++devices)
        if (size == layout.size + devices * kGamepadBytes)
            return true;
    return false;
}

bool writes(const Layout& layout, const char* version)
{
    for (const char* known : layout.versions)
        if (known != nullptr && std::strcmp(version, known) == 0)
            return true;
    return false;
}

// A thread's frequency and scalar as the emulator sets them.
bool threadFits(ByteSpan file, std::size_t at)
{
    std::uint64_t frequency = 0;
    std::uint64_t scalar = 0;
    if (!u64At(file, at, frequency) || !u64At(file, at + 8, scalar))
        return false;
    for (std::uint64_t known : kFrequencies)
        if (frequency == known && scalar == kThreadSecond / known)
            return true;
    return false;
}

FormatError readLayout(ByteSpan file, const Layout*& found)
{
    const StateMagic magic = magicOf(StateFormat::Ares);
    if (file.size < magic.length || std::memcmp(file.data, magic.bytes, magic.length) != 0)
        return FormatError::NotRecognised;
    if (file.size < kHeaderBytes)
        return FormatError::Truncated;
    // 0 would mean a state with the emulator's own thread stacks inside,
    // which it makes for run-ahead, never for a slot.
    if (file.data[kSynchronizeAt] != 1)
        return FormatError::BadHeader;
    // The loader compares the string up to its first zero.
    char version[kVersionBytes + 1] = {};
    std::memcpy(version, file.data + kVersionAt, kVersionBytes);

    for (const Layout& layout : kLayouts) {
        if (!writes(layout, version))
            continue;
        if (sizeFits(layout, file.size) && (!layout.cartridgeThread || threadFits(file, kHeaderBytes)) &&
            threadFits(file, cpuThreadAt(layout))) {
            found = &layout;
            return FormatError::None;
        }
        return FormatError::UnknownBoard;
    }
    return FormatError::UnknownVersion;
}

FormatError locateAres(ByteSpan file, Located& found)
{
    clearLocated(found);
    const Layout* layout = nullptr;
    FormatError result = readLayout(file, layout);
    if (result != FormatError::None)
        return result;
    locateInPlace(file, StateFormat::Ares, ramAt(*layout), wramAt(*layout), found);
    return FormatError::None;
}

}  // namespace

// In place: no size changes, no checksum to mend.
const FormatUnit kAresUnit = {StateFormat::Ares, locateAres, rebuildInPlace};
