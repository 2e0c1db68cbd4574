// ares states of its Famicom core (<game>.bs1 ... beside the ROM). The
// emulator writes every component's values one after another, in a fixed
// order, with no tags and no sizes: "BST1", a synchronize flag, a 16-byte
// version string, a 512-byte description, then the cartridge (its thread,
// then the board's memories and registers), the CPU (its registers, its
// thread, then the 2 KiB RAM), the APU, the PPU and the controller ports.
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

// One version's state of one board: where each part lies and the size of
// the whole state.
struct Layout {
    const char* version;  // the version string the loader wants
    std::size_t cartridgeThreadAt;
    std::size_t wramAt;   // the board's program RAM (battery)
    std::size_t cpuThreadAt;
    std::size_t ramAt;    // CPU::ram
    std::size_t size;
};

// ares 126 (version string "125") with an MMC1 board (HVC_SxROM) of 8 KiB
// battery RAM and 8 KiB CHR RAM: Cartridge::serialize gives the thread,
// then HVC_SxROM::serialize the program RAM, the character RAM and eleven
// one-byte registers; CPU::serialize gives MOS6502's 14 bytes (BCD, A, X,
// Y, S, PC, six flags, MDR), the thread, then the RAM. The APU, PPU and
// ports fill the rest to 21,674 bytes.
constexpr std::size_t kSxromWramAt = kHeaderBytes + kThreadBytes;
constexpr std::size_t kSxromCpuAt = kSxromWramAt + 0x2000 + 0x2000 + 11;
constexpr std::size_t kMos6502Bytes = 14;
constexpr std::size_t kSxromCpuThreadAt = kSxromCpuAt + kMos6502Bytes;
constexpr std::size_t kSxromRamAt = kSxromCpuThreadAt + kThreadBytes;
static_assert(kSxromWramAt == 557 && kSxromRamAt == 16990, "the places seen in states of ares 126");

const Layout kLayouts[] = {
    {"125", kHeaderBytes, kSxromWramAt, kSxromCpuThreadAt, kSxromRamAt, 21674},
};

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

    bool versionKnown = false;
    for (const Layout& layout : kLayouts) {
        if (std::strcmp(version, layout.version) != 0)
            continue;
        versionKnown = true;
        if (file.size == layout.size && threadFits(file, layout.cartridgeThreadAt) &&
            threadFits(file, layout.cpuThreadAt)) {
            found = &layout;
            return FormatError::None;
        }
    }
    return versionKnown ? FormatError::UnknownBoard : FormatError::UnknownVersion;
}

FormatError locateAres(ByteSpan file, Located& found)
{
    clearLocated(found);
    const Layout* layout = nullptr;
    FormatError result = readLayout(file, layout);
    if (result != FormatError::None)
        return result;
    locateInPlace(file, StateFormat::Ares, layout->ramAt, layout->wramAt, found);
    return FormatError::None;
}

}  // namespace

// In place: no size changes, no checksum to mend.
const FormatUnit kAresUnit = {StateFormat::Ares, locateAres, rebuildInPlace};
