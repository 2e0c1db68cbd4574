// The browser edition against the real emulators: FCEUX and Debian's
// libretro Nestopia core write states of the test cartridge, the page edits
// them through its labelled inputs in Debian's chromium, and then its file
// equals the native core's for the same edits, the layout model finds every
// edit in it, and the emulator loads it with exactly the memories that the
// core reads in it. Needs the page built (./tools/web --build) and its test
// packages installed (web/node_modules); ./tools/test runs it so.
#include "emulator_support.h"
#include "libretro_host.h"
#include "newer_state_io.h"
#include "page_edits.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>

namespace {

constexpr double kStartSeconds = 60;
constexpr double kPageSeconds = 120;

// One edit of every editor, with values wider than their fields.
const char kEdits[] =
    "member 0 level 300\nmember 2 hp1 70000\nmember 5 experience 123456\nitem 0 3 11 1\nitem 7 0 127 0\n"
    "gold 54321\ncoins 777\nspell 1 4 1\nspell 4 21 0\nreturn 12 1\nreturn 39 0\nhero Alena7 1\n"
    "wages 5000\nstock 2 1\nshop 0 5\nprofits 4242\ncasino 0 999\ncasino 9 16777215\n";

std::string tail(const std::string& path)
{
    Bytes log = readFileBytes(path);
    std::size_t from = log.size() > 1500 ? log.size() - 1500 : 0;
    return std::string(log.begin() + from, log.end());
}

class PageInRealEmulators : public ::testing::Test {
protected:
    std::string dir;
    std::vector<PageEdit> edits;

    void SetUp() override
    {
        dir = makePrivateDir("web-emulators");
        std::string error;
        ASSERT_TRUE(parseEdits(kEdits, edits, error)) << error;
        writeFileBytes(dir + "/edits.txt", Bytes(kEdits, kEdits + std::strlen(kEdits)));
    }

    void TearDown() override
    {
        if (!HasFailure())
            removeTree(dir);
    }

    // The page's file after the edits of `state`.
    Bytes pageSave(const Bytes& state, const std::string& name)
    {
        std::string in = dir + "/" + name, out = dir + "/page-" + name, log = dir + "/page-" + name + ".log";
        writeFileBytes(in, state);
        pid_t pid = startProcess({"node", QUILLFEN_SOURCE_DIR "/web/tests/page-edit.mjs", in,
                                  std::to_string(kKindNewer), dir + "/edits.txt", out},
                                 {}, log);
        int status = -1;
        bool ended = pid > 0 && waitForExit(pid, kPageSeconds, &status);
        if (!ended)
            killProcessGroup(pid);
        EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the page did not save\n" << tail(log);
        return fileExists(out) ? readFileBytes(out) : Bytes();
    }

    // The native core's file after the same edits, as the Windows program
    // makes it.
    Bytes nativeSave(const Bytes& state, const std::string& name)
    {
        std::string path = dir + "/native-" + name;
        writeFileBytes(path, state);
        EXPECT_EQ(loadNewerState(path.c_str()).step, NewerStep::Ok);
        ShopList shop = openShopList(gameState.shopStock);
        applyEdits(edits, gameState, shop);
        EXPECT_EQ(saveNewerState(path.c_str()).step, NewerStep::Ok);
        return readFileBytes(path);
    }

    // What the editor reads in `file`: the memories the emulator must show.
    static ConsoleMemory memoriesIn(const Bytes& file)
    {
        static Located found;
        EXPECT_EQ(locateNewerState(spanOf(file), found).step, NewerStep::Ok);
        return found.memory;
    }

    // Page and native core agree and the model finds every edit.
    Bytes editBothWays(const Bytes& state, const std::string& name)
    {
        Bytes page = pageSave(state, name);
        if (page.empty())
            return page;
        EXPECT_TRUE(page == nativeSave(state, name)) << name << ": the page's file differs from the native core's";
        EXPECT_EQ(checkFields(page, kKindNewer, expectedFields(edits)), "") << name;
        EXPECT_FALSE(page == state);
        return page;
    }
};

// FCEUX 2.6.5 on a private display: slot 1 raw (from the script's
// savestate.persist), slot 2 compressed (saved when the game closes).
struct Fceux {
    PrivateDisplay display;
    std::string dir;

    std::vector<std::string> environment(const std::string& home) const
    {
        return {"DISPLAY=" + display.name, "SDL_AUDIODRIVER=dummy", "HOME=" + home, "QF_DIR=" + dir};
    }

    static std::string program() { return fileExists("/usr/games/fceux") ? "/usr/games/fceux" : "fceux"; }

    static std::string slotPath(const std::string& home, int slot)
    {
        return home + "/.fceux/fcs/game.fc" + std::to_string(slot);
    }

    static bool whole(const std::string& path)
    {
        Bytes file = readFileBytes(path);
        if (file.size() < 16 || std::memcmp(file.data(), "FCSX", 4) != 0)
            return false;
        auto u32 = [&](int at) { return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | std::uint32_t(file[at + 3]) << 24; };
        return file.size() == 16 + (u32(12) == 0xFFFFFFFF ? u32(4) : u32(12));
    }

    bool writeStates()
    {
        std::string home = dir + "/home-write", log = dir + "/fceux-write.log";
        ::mkdir(home.c_str(), 0700);
        pid_t pid = startProcess({"timeout", "-k", "5", "180", program(), "--no-config", "1", "--sound", "0",
                                  "--savestate", "2", "--loadlua", QUILLFEN_LUA_DIR "/write_states.lua",
                                  dir + "/game.nes"},
                                 environment(home), log);
        bool ready = pid > 0 && waitUntil(pid, kStartSeconds, [&] { return fileExists(dir + "/ready"); });
        EXPECT_TRUE(ready) << "the Lua script did not run to its end\n" << tail(log);
        bool closed = false;
        if (ready) {
            ::kill(pid, SIGTERM);
            closed = waitUntil(pid, 30, [&] { return whole(slotPath(home, 2)); });
            EXPECT_TRUE(closed) << "no whole slot 2 state after SIGTERM\n" << tail(log);
        }
        if (pid > 0)
            killProcessGroup(pid);
        return ready && closed && whole(slotPath(home, 1));
    }

    ConsoleMemory readBack(const Bytes& state, int slot)
    {
        std::string home = dir + "/home-read-" + std::to_string(slot);
        std::filesystem::create_directories(home + "/.fceux/fcs");
        writeFileBytes(slotPath(home, slot), state);
        std::string out = dir + "/readback-" + std::to_string(slot) + ".bin";
        std::string log = dir + "/fceux-read-" + std::to_string(slot) + ".log";
        std::vector<std::string> env = environment(home);
        env.push_back("QF_SLOT=" + std::to_string(slot));
        env.push_back("QF_OUT=" + out);
        pid_t pid = startProcess({"timeout", "-k", "5", "120", program(), "--no-config", "1", "--sound", "0",
                                  "--loadlua", QUILLFEN_LUA_DIR "/read_memory.lua", dir + "/game.nes"},
                                 env, log);
        bool ended = pid > 0 && waitForExit(pid, kStartSeconds, nullptr);
        EXPECT_TRUE(ended) << "FCEUX did not quit after reading back\n" << tail(log);
        if (pid > 0)
            killProcessGroup(pid);
        EXPECT_TRUE(fileExists(out)) << "no memory read back\n" << tail(log);
        return fileExists(out) ? memoryFromBytes(readFileBytes(out)) : ConsoleMemory{};
    }
};

TEST_F(PageInRealEmulators, FceuxStatesEditedInThePageLoadInFceux)
{
    Fceux fceux;
    fceux.dir = dir;
    ASSERT_TRUE(startPrivateDisplay(fceux.display, dir + "/xvfb.log")) << tail(dir + "/xvfb.log");
    writeFileBytes(dir + "/game.nes", makeTestCartridge());
    writeFileBytes(dir + "/memory.bin", memoryBytes(makeKnownMemory()));
    bool written = fceux.writeStates();
    if (written) {
        for (int slot : {1, 2}) {
            SCOPED_TRACE("slot " + std::to_string(slot));
            Bytes real = readFileBytes(Fceux::slotPath(dir + "/home-write", slot));
            Bytes page = editBothWays(real, "game.fc" + std::to_string(slot));
            if (page.empty())
                continue;
            ConsoleMemory got = fceux.readBack(page, slot);
            EXPECT_EQ(firstDifference(got, memoriesIn(page)), "");
        }
    }
    stopPrivateDisplay(fceux.display);
    EXPECT_TRUE(written) << "FCEUX wrote no states (see " << dir << ")";
}

TEST_F(PageInRealEmulators, NestopiaCoreStateEditedInThePageLoadsInTheCore)
{
    std::string error;
    ASSERT_TRUE(openTestNestopia(error)) << error;
    const Bytes real = serializeWithMemories(makeKnownMemory());
    ASSERT_FALSE(real.empty());
    Bytes page = editBothWays(real, "game.nst");
    ASSERT_FALSE(page.empty());
    static ConsoleMemory got;
    ASSERT_TRUE(unserializeAndRead(page, got)) << "the core refused the page's file";
    EXPECT_EQ(firstDifference(got, memoriesIn(page)), "");
}

}  // namespace
