// FCEUX 2.6.5 on a private X display, driven by the Lua scripts: one run
// writes the test cartridge's states, another loads a state and reads RAM
// and WRAM back through FCEUX's own memory.
#ifndef QUILLFEN_FCEUX_HARNESS_H
#define QUILLFEN_FCEUX_HARNESS_H

#include "emulator_support.h"

#include <string>
#include <vector>

// The compressed length of an FCSX file whose payload is stored as it is.
constexpr std::uint32_t kFcsxUncompressed = 0xFFFFFFFF;

// The whole of an FCSX file is there: its header, and the zlib stream its
// header announces (or, uncompressed, the payload).
bool wholeFcsx(const std::string& path);

struct FceuxHarness {
    PrivateDisplay display;
    std::string dir;  // holds game.nes and memory.bin; homes and logs go there

    std::vector<std::string> environment(const std::string& home) const;

    static std::string slotPath(const std::string& home, int slot);

    // One run of FCEUX writes both forms into dir/home-write: slot 1 raw
    // from the script's savestate.persist, slot 2 compressed when the game
    // closes. FCEUX closes the game on SIGTERM (saving slot 2) but then does
    // not quit; the process group is killed once the file is whole.
    bool writeStates();

    // FCEUX loads `state` from slot `slot` in a fresh home and reads RAM
    // and WRAM back through its own memory.
    ConsoleMemory readBack(const Bytes& state, int slot);
};

#endif
