// A small libretro front end for the tests: opens a core with dlopen, loads
// a game from memory, runs frames, and reaches the core's memories and its
// serialized state.
#ifndef QUILLFEN_LIBRETRO_HOST_H
#define QUILLFEN_LIBRETRO_HOST_H

#include "console_memory.h"
#include "formats/format.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Opens the core once for the whole process (a core keeps its state in
// globals) and loads `game`; `folder` serves as its system and save folders.
// Returns false, with the reason in `error`, when any step fails.
bool openLibretroCore(const std::string& corePath, const Bytes& game, const std::string& folder,
                      std::string& error);
void closeLibretroCore();

void runFrames(int count);

// The core's RETRO_MEMORY_SYSTEM_RAM or RETRO_MEMORY_SAVE_RAM; size 0 when
// the core has none.
struct CoreMemory {
    std::uint8_t* data;
    std::size_t size;
};
CoreMemory coreMemory(unsigned id);

Bytes serializeCore();
bool unserializeCore(const Bytes& state);

// ---- the Nestopia core with the test cartridge ----------------------------

// Opens Debian's libretro Nestopia core with the test cartridge (once) and
// runs two frames; false and the reason when it cannot.
bool openTestNestopia(std::string& error);

// Puts `memory` into the core's RAM and WRAM and serializes the console.
Bytes serializeWithMemories(const ConsoleMemory& memory);

// Fills the core's RAM and WRAM with other bytes, unserializes `state`, and
// reads both memories back. False when the core refuses the state.
bool unserializeAndRead(const Bytes& state, ConsoleMemory& memory);

#endif
