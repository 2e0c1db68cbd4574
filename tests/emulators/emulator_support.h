// What the tests against the real emulators share: the test cartridge, the
// memories they write into the emulators, the edit of all nine blocks, and
// the child processes (a private X display, the emulator itself).
#ifndef QUILLFEN_EMULATOR_SUPPORT_H
#define QUILLFEN_EMULATOR_SUPPORT_H

#include "console_memory.h"
#include "formats/format.h"

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// ---- the cartridge and the memories ---------------------------------------

// An iNES file of our own: mapper 1 (MMC1) with a battery, 256 KiB of program
// ROM filled with 0xFF, no CHR ROM (so CHR RAM). The last 16 KiB bank holds a
// JMP to itself at $FFF0, and every vector points there.
Bytes makeTestCartridge();

// The test cartridge with a program of its own, for emulators that cannot be
// scripted. At reset it writes programMemory() into RAM and WRAM, enables the
// WRAM on the MMC1, and then copies the whole of RAM into the top 2 KiB of
// WRAM ($7800-$7FFF), over and over, without itself writing any other byte:
// the battery file the emulator writes shows both memories as they were
// after the last state was loaded.
Bytes makeProgramCartridge();
constexpr int kRamCopyInWram = kWramBytes - kRamBytes;

// makeKnownMemory() with the top 2 KiB of WRAM a copy of RAM: what the
// program cartridge's memories hold at any time.
ConsoleMemory programMemory();

// `memory` with the top 2 KiB of WRAM replaced by a copy of its RAM, as the
// program cartridge keeps it.
ConsoleMemory withRamCopy(ConsoleMemory memory);

// The memories a battery file of the program cartridge shows: its WRAM, and
// RAM from the copy. Fails the calling test unless it holds 8 KiB.
ConsoleMemory memoryFromBattery(const Bytes& battery);

// RAM and WRAM filled with bytes that differ from one place to the next, so
// that a byte written at a wrong place shows.
ConsoleMemory makeKnownMemory();

// RAM then WRAM, as one run of 0x2800 bytes (the form the Lua scripts use).
Bytes memoryBytes(const ConsoleMemory& memory);
ConsoleMemory memoryFromBytes(const Bytes& bytes);

// Changes every field of the game state that the nine blocks hold.
void editEveryBlock(GameState& state);

// What the memories must hold after the editor saved `edited` into a state
// of `before`: `before` with the nine blocks encoded from `edited`. Fails the
// calling test unless every changed byte lies in one of the nine blocks
// (where the layout model, apart from the editor's own map, places them) and
// every block has a changed byte.
ConsoleMemory expectedAfterEdit(const ConsoleMemory& before, const GameState& edited);

// The first difference between two memories, for a failure message; empty
// when they are equal.
std::string firstDifference(const ConsoleMemory& got, const ConsoleMemory& want);

// Loads `path` through the editor, edits every block, saves it. Returns the
// edited game state; fails the calling test on any step's failure.
GameState editStateFile(const std::string& path);

// ---- files ----------------------------------------------------------------

// A new private folder under the system's temporary folder; removed with
// everything in it by removeTree.
std::string makePrivateDir(const char* tag);
void removeTree(const std::string& path);
Bytes readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const Bytes& bytes);
bool fileExists(const std::string& path);

// The little-endian u32 at `at` in `bytes`.
std::uint32_t u32At(const Bytes& bytes, std::size_t at);

// ---- child processes ------------------------------------------------------

// Starts argv[0] (found on PATH) with `env` added to the environment and its
// output to `logPath`, in a process group of its own. Returns the pid, or -1.
// `passFd`, when not -1, is given to the child as its descriptor 3.
pid_t startProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::string& logPath, int passFd = -1);

// Waits up to `seconds` for `pid` to end. True and its wait status when it
// did; false when it still runs.
bool waitForExit(pid_t pid, double seconds, int* status);

// Kills the process group that `pid` leads and reaps `pid`.
void killProcessGroup(pid_t pid);

// Polls `ready` (every 50 ms) for up to `seconds`, while `pid` runs; true as
// soon as it holds.
bool waitUntil(pid_t pid, double seconds, const std::function<bool()>& ready);

// A private X display of its own (Xvfb on the first free display, found by
// -displayfd), ended by its pid.
struct PrivateDisplay {
    pid_t pid = -1;
    std::string name;  // ":N"
};
bool startPrivateDisplay(PrivateDisplay& display, const std::string& logPath);
void stopPrivateDisplay(PrivateDisplay& display);

// ---- emulators driven by keys --------------------------------------------

// The first child of `pid` (the emulator that `timeout` started), or -1.
pid_t firstChildOf(pid_t pid);

// Runs a short tool to its end, at most `seconds`; true when it exited with
// 0. Its output goes to `output` when given.
bool runTool(const std::vector<std::string>& argv, const std::vector<std::string>& env, double seconds,
             std::string* output = nullptr);

// The ids of the windows that process `pid` shows on `display`.
std::vector<std::string> windowsOf(const PrivateDisplay& display, pid_t pid);
std::string windowName(const PrivateDisplay& display, const std::string& window);

// Gives `window` the keyboard focus and holds `key` (an X key name) down for
// a moment, long enough for an emulator that polls the keyboard once a frame.
bool pressKey(const PrivateDisplay& display, const std::string& window, const std::string& key);

// The last bytes of a log, for a failure message.
std::string logTail(const std::string& path);

#endif
