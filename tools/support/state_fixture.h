// Generated save-state files: each emulator's header and file length, with
// bytes from a fixed seed elsewhere.
#ifndef QUILLFEN_STATE_FIXTURE_H
#define QUILLFEN_STATE_FIXTURE_H

#include "game_state.h"
#include "result_names.h"  // failing tests name the core's results

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// The four kinds that have a layout, for tables of cases.
extern const int kAllKinds[4];

// Length of a generated state of `kind`, as that emulator writes it.
std::size_t fixtureLength(int kind);

// The bytes of a state of `kind`: the emulator's header, then bytes from `seed`.
Bytes makeStateBytes(int kind, std::uint32_t seed);

// A state whose party, gold and other blocks hold plausible game values
// (levels, stats, names and items a player would recognise).
Bytes makeSampleStateBytes(int kind);

bool writeFile(const std::string& path, const Bytes& bytes);

// The core takes plain C paths; tests mostly hold theirs as std::string.
inline StateResult loadState(const std::string& path, int kind) { return loadState(path.c_str(), kind); }
inline StateResult saveState(const std::string& path, int kind) { return saveState(path.c_str(), kind); }
Bytes readFile(const std::string& path);

// Name of the kind as the menu gives it, for test names and messages.
const char* kindName(int kind);

#endif
