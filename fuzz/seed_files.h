// Writing a fuzz target's seed inputs into a folder, for "--write-seeds DIR",
// and the files built to reach deep into the readers: layers nested as no
// emulator writes them, and archives of many entries.
#ifndef QUILLFEN_SEED_FILES_H
#define QUILLFEN_SEED_FILES_H

#include "console_memory.h"

#include <cstdint>
#include <vector>

// Writes seed-0, seed-1, ... into `dir` (made if missing) and says how many;
// the exit code for the target: 0, or 1 after naming a file it could not write.
int writeSeedFiles(const char* dir, const std::vector<std::vector<std::uint8_t>>& seeds);

// States around `memory` in the forms that test how far the readers go: a
// gzip member holding a RetroArch state whose MEM block is a gzip member,
// rzip around RASTATE around gzip around RASTATE, members in members, rzip
// in rzip, rzip whose header claims the largest chunk, thousands of empty
// RASTATE blocks, and BizHawk zips with a hundred or two entries more.
std::vector<std::vector<std::uint8_t>> layeredSeedFiles(const ConsoleMemory& memory);

// `archive` (a zip) with `count` more empty stored entries, each of its own
// name, after its own entries.
std::vector<std::uint8_t> withEmptyZipEntries(const std::vector<std::uint8_t>& archive, int count);

#endif
