// ares 126 itself writes a state of the program cartridge, the editor edits
// all nine blocks, and ares loads the edited state: the battery file it
// writes when it quits shows that RAM and WRAM hold every edited byte and
// nothing else changed.
#include "emulator_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace {

constexpr double kGameSeconds = 30;       // ares up and the game started
constexpr double kSavePressSeconds = 5;   // for the state after one press
constexpr int kSavePresses = 4;
constexpr double kQuitSeconds = 20;       // battery file written, ares gone
constexpr auto kSettle = std::chrono::milliseconds(1000);    // the pattern written
constexpr auto kAfterLoad = std::chrono::milliseconds(1500);  // frames after loading
constexpr auto kSizeSettles = std::chrono::milliseconds(200);

// What Debian's ares 126 writes of the cartridge (mapper 1, 8 KiB battery
// RAM): "BST1", a byte 1, its version string "125" in 16 bytes, a
// description of 512 bytes, then the components in a fixed order.
constexpr char kSignature[] = "BST1";
constexpr char kVersion[] = "125";
constexpr std::size_t kVersionAt = 5;
constexpr std::size_t kStateBytes = 21674;
constexpr std::size_t kWramAt = 557;
constexpr std::size_t kRamAt = 16990;

// Its hotkeys, bound in its settings: the keyboard is device 0x1 of the Xlib
// input driver, its inputs numbered Escape 0, F1 1 ... F12 12.
const char kSaveKey[] = "F5", kLoadKey[] = "F7", kQuitKey[] = "F10";
const char kSettings[] =
    "Video\n  Driver: XShm\n"
    "Audio\n  Driver: None\n"
    "Input\n  Driver: Xlib\n  Defocus: Allow\n"
    "Hotkey\n  SaveState: 0x1/0/5;;\n  LoadState: 0x1/0/7;;\n  QuitEmulator: 0x1/0/10;;\n";

bool memoriesOf(const Bytes& state, ConsoleMemory& memory)
{
    if (state.size() != kStateBytes || std::memcmp(state.data(), kSignature, 4) != 0 ||
        std::strncmp(reinterpret_cast<const char*>(&state[kVersionAt]), kVersion, 16) != 0)
        return false;
    std::memcpy(memory.ram, &state[kRamAt], kRamBytes);
    std::memcpy(memory.wram, &state[kWramAt], kWramBytes);
    return true;
}

Bytes withMemories(Bytes state, const ConsoleMemory& memory)
{
    std::memcpy(&state[kRamAt], memory.ram, kRamBytes);
    std::memcpy(&state[kWramAt], memory.wram, kWramBytes);
    return state;
}

// One run of ares on a copy of the cartridge in `folder` (where it keeps the
// game's states and battery file), with settings of its own, ended by its pid
// whatever happens.
class AresRun {
public:
    AresRun(const PrivateDisplay& display, const std::string& folder)
        : display_(display), folder_(folder), log_(folder + "/ares.log")
    {
    }
    ~AresRun() { killProcessGroup(pid_); }

    const std::string& log() const { return log_; }
    std::string statePath() const { return folder_ + "/game.bs1"; }

    // Starts it and waits until the game runs: its window shows up before
    // that, and takes the game's name once it does; then a second more.
    bool start()
    {
        std::filesystem::create_directories(folder_ + "/data/ares");
        std::filesystem::create_directories(folder_ + "/home");
        writeFileBytes(folder_ + "/data/ares/settings.bml", Bytes(kSettings, kSettings + std::strlen(kSettings)));
        writeFileBytes(folder_ + "/game.nes", makeProgramCartridge());
        pid_ = startProcess({"timeout", "-k", "5", "120", "ares", "--system", "Famicom", folder_ + "/game.nes"},
                            {"DISPLAY=" + display_.name, "HOME=" + folder_ + "/home",
                             "XDG_DATA_HOME=" + folder_ + "/data", "XDG_CONFIG_HOME=" + folder_ + "/home"},
                            log_);
        bool started = pid_ > 0 && waitUntil(pid_, kGameSeconds, [&] {
                           for (const std::string& window : windowsOf(display_, firstChildOf(pid_))) {
                               if (windowName(display_, window) == "game") {
                                   window_ = window;
                                   return true;
                               }
                           }
                           return false;
                       });
        // The name comes with the first frames, before the program has
        // written all of the pattern.
        std::this_thread::sleep_for(kSettle);
        return started;
    }

    bool press(const char* key) { return pressKey(display_, window_, key); }

    // Presses the save key until the state is there and no longer grows.
    bool saveState()
    {
        for (int i = 0; i < kSavePresses; ++i) {
            if (!press(kSaveKey))
                continue;
            std::uintmax_t size = 0;
            bool whole = waitUntil(pid_, kSavePressSeconds, [&] {
                std::error_code ignored;
                std::uintmax_t now = std::filesystem::file_size(statePath(), ignored);
                bool settled = now != static_cast<std::uintmax_t>(-1) && now > 0 && now == size;
                size = now;
                if (!settled)
                    std::this_thread::sleep_for(kSizeSettles);
                return settled;
            });
            if (whole)
                return true;
        }
        return false;
    }

    // The quit key: ares unloads the game, writing its battery file, and
    // ends (SIGTERM would end it without). The battery file's bytes.
    Bytes quit()
    {
        EXPECT_TRUE(press(kQuitKey));
        bool ended = waitForExit(pid_, kQuitSeconds, nullptr);
        EXPECT_TRUE(ended) << "ares did not quit within " << kQuitSeconds << " s of its quit key\n" << logTail(log_);
        if (!ended)
            killProcessGroup(pid_);  // only while it is ours: a reaped pid may be another's
        pid_ = -1;
        std::string battery = folder_ + "/game.ram";
        EXPECT_TRUE(fileExists(battery)) << "ares wrote no battery file\n" << logTail(log_);
        return readFileBytes(battery);
    }

private:
    const PrivateDisplay& display_;
    std::string folder_, log_, window_;
    pid_t pid_ = -1;
};

class AresStates : public ::testing::Test {
protected:
    PrivateDisplay display;
    std::string dir;

    void SetUp() override
    {
        dir = makePrivateDir("ares");
        ASSERT_TRUE(startPrivateDisplay(display, dir + "/xvfb.log")) << logTail(dir + "/xvfb.log");
    }

    void TearDown() override
    {
        stopPrivateDisplay(display);
        if (!HasFailure())
            removeTree(dir);
    }
};

TEST_F(AresStates, EditedStateLoadsInAresWithEveryEditedByte)
{
    const ConsoleMemory known = programMemory();

    // ares writes a state of the running cartridge, then its battery.
    Bytes real, battery;
    {
        AresRun run(display, dir + "/write");
        ASSERT_TRUE(run.start()) << "the game did not start in ares within " << kGameSeconds << " s\n"
                                 << logTail(run.log());
        ASSERT_TRUE(run.saveState()) << "the save key wrote no state (" << kSavePresses << " presses, "
                                     << kSavePressSeconds << " s each)\n" << logTail(run.log());
        real = readFileBytes(run.statePath());
        battery = run.quit();
    }
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(firstDifference(memoryFromBattery(battery), known), "") << "the cartridge's program did not run";
    static ConsoleMemory found;
    ASSERT_TRUE(memoriesOf(real, found)) << "not the state of version " << kVersion << " of " << kStateBytes
                                         << " bytes (" << real.size() << " bytes)";
    EXPECT_EQ(firstDifference(found, known), "");

    // The editor edits all nine blocks: every other byte as ares wrote it.
    std::string path = dir + "/edited.bs1";
    writeFileBytes(path, real);
    GameState edited = editStateFile(path);
    ASSERT_FALSE(HasFailure());
    const ConsoleMemory want = expectedAfterEdit(known, edited);
    Bytes saved = readFileBytes(path);
    ASSERT_EQ(saved.size(), real.size());
    EXPECT_TRUE(saved == withMemories(real, want)) << "the saved state differs outside RAM and WRAM";

    // ares loads it, beside a fresh copy of the cartridge: RAM and WRAM hold
    // exactly the edit (and the program copies the edited RAM into the
    // battery as well).
    Bytes loaded;
    {
        AresRun run(display, dir + "/load");
        std::filesystem::create_directories(dir + "/load");
        writeFileBytes(run.statePath(), saved);
        ASSERT_TRUE(run.start()) << "the game did not start in ares within " << kGameSeconds << " s\n"
                                 << logTail(run.log());
        ASSERT_TRUE(run.press(kLoadKey));
        std::this_thread::sleep_for(kAfterLoad);
        loaded = run.quit();
    }
    ASSERT_FALSE(HasFailure());
    const ConsoleMemory got = memoryFromBattery(loaded);
    EXPECT_EQ(firstDifference(got, withRamCopy(want)), "")
        << (got == known ? "the cartridge's own memories: the load key loaded no state" : "");
}

}  // namespace
