// What the newer formats' core tests share: a table row of one form of a
// format, the round trip every form must pass, and the refusal every
// malformed file must meet.
#ifndef QUILLFEN_NEWER_TEST_SUPPORT_H
#define QUILLFEN_NEWER_TEST_SUPPORT_H

#include "format_fixtures.h"
#include "newer_state_io.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// One form a format comes in, built around given memories.
struct Form {
    const char* name;
    StateFormat format;
    std::function<Bytes(const ConsoleMemory&)> build;
};

// A file a unit must refuse, and why.
struct Refusal {
    std::string name;
    Bytes file;
    FormatError reason;
};

GameState decoded(const ConsoleMemory& memory);

// The names in a folder, sorted.
std::vector<std::string> namesIn(const std::string& folder);

// Little-endian u32 of a file.
std::uint32_t get32(const Bytes& file, std::size_t at);
void put32(Bytes& file, std::size_t at, std::uint32_t value);

// The file a save must give: `form` around `memory`, the streams a save
// makes anew made by the editor's own compression.
Bytes savedForm(const Form& form, const ConsoleMemory& memory);

// Load, edit all nine blocks, save, load again. The saved file must be
// exactly the file the emulator would have written with the edited
// memories: the same form (compressed stays compressed), every byte outside
// the nine blocks as it was.
void expectEditAndSaveInTheSameForm(const Form& form);

// Each file refused at load and at save with its reason, gameState and the
// file as they were, no other file left in its folder.
void expectRefusedWithTheirReasons(const std::vector<Refusal>& refusals, const std::string& folderName);

#endif
