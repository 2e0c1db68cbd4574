/*
 * Runs FCEUX as a child process on the private display, either to have it write save states or to
 * have it load one and give back the console's memory. Both runs take the cartridge from game.nes
 * in the test folder, so that file and the display must be there first. Lua scripts do the work
 * inside the emulator and learn their paths from environment variables. Each run has a home folder
 * of its own, which keeps its save slots apart from the others.
 */
#include "fceux_harness.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

namespace {

constexpr double kStartSeconds = 60;  // FCEUX up, script run, state saved
constexpr double kQuitSeconds = 30;   // the state saved when the game closes

std::string fceuxProgram()
{
    return fileExists("/usr/games/fceux") ? "/usr/games/fceux" : "fceux";
}

}  // namespace

// Tells a finished state from one still being written by its length. The header takes 16 bytes,
// and the u32 at 12 gives the stored length: 5000 there calls for a file of 5016 bytes. When it is
// kFcsxUncompressed, the size at 4 counts instead.
bool wholeFcsx(const std::string& path)
{
    Bytes file = readFileBytes(path);
    if (file.size() < 16 || std::memcmp(file.data(), "FCSX", 4) != 0)
        return false;
    std::uint32_t zlen = u32At(file, 12);
    return file.size() == 16 + (zlen == kFcsxUncompressed ? u32At(file, 4) : zlen);
}

std::vector<std::string> FceuxHarness::environment(const std::string& home) const
{
    return {"DISPLAY=" + display.name, "SDL_AUDIODRIVER=dummy", "HOME=" + home, "QF_DIR=" + dir};
}

std::string FceuxHarness::slotPath(const std::string& home, int slot)
{
    return home + "/.fceux/fcs/game.fc" + std::to_string(slot);
}

bool FceuxHarness::writeStates()
{
    std::string home = dir + "/home-write";
    ::mkdir(home.c_str(), 0700);
    std::string log = dir + "/fceux-write.log";
    pid_t pid = startProcess({"timeout", "-k", "5", "180", fceuxProgram(), "--no-config", "1", "--sound", "0",
                              "--savestate", "2", "--loadlua", QUILLFEN_LUA_DIR "/write_states.lua",
                              dir + "/game.nes"},
                             environment(home), log);
    if (pid < 0)
        return false;
    bool ready = waitUntil(pid, kStartSeconds, [&] { return fileExists(dir + "/ready"); });
    EXPECT_TRUE(ready) << "the Lua script did not run to its end within " << kStartSeconds << " s\n" << logTail(log);
    bool closed = false;
    if (ready) {
        ::kill(pid, SIGTERM);  // timeout passes it on to FCEUX
        // Waits for a whole file, not just for its name, since the kill below could otherwise cut
        // the writing short.
        closed = waitUntil(pid, kQuitSeconds, [&] { return wholeFcsx(slotPath(home, 2)); });
        EXPECT_TRUE(closed) << "no whole slot 2 state within " << kQuitSeconds << " s of SIGTERM\n" << logTail(log);
    }
    killProcessGroup(pid);
    return ready && closed && wholeFcsx(slotPath(home, 1));
}

// The state must lie in its slot before FCEUX starts, as the script loads it from there. Without
// an output file the calling test fails and gets a default ConsoleMemory.
ConsoleMemory FceuxHarness::readBack(const Bytes& state, int slot)
{
    std::string home = dir + "/home-read-" + std::to_string(slot);
    std::filesystem::create_directories(home + "/.fceux/fcs");
    writeFileBytes(slotPath(home, slot), state);
    std::string out = dir + "/readback-" + std::to_string(slot) + ".bin";
    std::string log = dir + "/fceux-read-" + std::to_string(slot) + ".log";
    std::vector<std::string> env = environment(home);
    env.push_back("QF_SLOT=" + std::to_string(slot));
    env.push_back("QF_OUT=" + out);
    pid_t pid = startProcess({"timeout", "-k", "5", "120", fceuxProgram(), "--no-config", "1", "--sound", "0",
                              "--loadlua", QUILLFEN_LUA_DIR "/read_memory.lua", dir + "/game.nes"},
                             env, log);
    bool ended = pid > 0 && waitForExit(pid, kStartSeconds, nullptr);
    EXPECT_TRUE(ended) << "FCEUX did not read back and quit within " << kStartSeconds << " s\n" << logTail(log);
    killProcessGroup(pid);
    EXPECT_TRUE(fileExists(out)) << "no memory read back\n" << logTail(log);
    return fileExists(out) ? memoryFromBytes(readFileBytes(out)) : ConsoleMemory{};
}
