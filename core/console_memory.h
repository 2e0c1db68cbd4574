// The two memories of the console that hold the game's data, as the newer
// save-state formats store them, and where the nine blocks lie in them.
#ifndef QUILLFEN_CONSOLE_MEMORY_H
#define QUILLFEN_CONSOLE_MEMORY_H

#include "game_state.h"

#include <cstdint>

constexpr int kRamBytes = 0x800;    // internal CPU RAM, $0000-$07FF
constexpr int kWramBytes = 0x2000;  // battery work RAM, $6000-$7FFF

struct ConsoleMemory {
    std::uint8_t ram[kRamBytes];
    std::uint8_t wram[kWramBytes];
};

bool operator==(const ConsoleMemory& a, const ConsoleMemory& b);
inline bool operator!=(const ConsoleMemory& a, const ConsoleMemory& b) { return !(a == b); }

// Decodes the nine blocks from their places in `memory` into `state`.
void decodeGameMemory(const ConsoleMemory& memory, GameState& state);

// Encodes `state` into the nine blocks' places of `memory`; every other
// byte of `memory` is left as it is.
void encodeGameMemory(const GameState& state, ConsoleMemory& memory);

#endif
