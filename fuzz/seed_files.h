// Writing a fuzz target's seed inputs into a folder, for "--write-seeds DIR".
#ifndef QUILLFEN_SEED_FILES_H
#define QUILLFEN_SEED_FILES_H

#include <cstdint>
#include <vector>

// Writes seed-0, seed-1, ... into `dir` (made if missing) and says how many;
// the exit code for the target: 0, or 1 after naming a file it could not write.
int writeSeedFiles(const char* dir, const std::vector<std::vector<std::uint8_t>>& seeds);

#endif
