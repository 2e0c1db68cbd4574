// The browser edition against the real emulators: FCEUX and Debian's
// libretro Nestopia core write states of the test cartridge, the page edits
// them through its labelled inputs in Debian's chromium, and then its file
// equals the native core's for the same edits, the layout model finds every
// edit in it, and the emulator loads it with exactly the memories that the
// core reads in it. Needs the page built (./tools/web --build) and its test
// packages installed (web/node_modules); ./tools/test runs it so.
#include "emulator_support.h"
#include "fceux_harness.h"
#include "libretro_host.h"
#include "newer_state_io.h"
#include "page_edits.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The page's run: chromium's start (bounded at 120 s in web/tests/harness.mjs,
// room over the longest seen with every core busy), then a few steps.
constexpr double kPageSeconds = 240;

// One edit of every editor, with the largest values some fields hold (the
// page refuses a wider one).
const char kEdits[] =
    "member 0 level 255\nmember 2 hp1 65535\nmember 5 experience 123456\nitem 0 3 11 1\nitem 7 0 127 0\n"
    "gold 54321\ncoins 777\nspell 1 4 1\nspell 4 21 0\nreturn 12 1\nreturn 39 0\nhero Alena7 1\n"
    "wages 5000\nstock 2 1\nshop 0 5\nprofits 4242\ncasino 0 231\ncasino 9 16777215\n";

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
        EXPECT_TRUE(ended) << "the page did not save within " << kPageSeconds << " s\n" << logTail(log);
        EXPECT_TRUE(!ended || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "the page did not save\n"
                                                                               << logTail(log);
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

TEST_F(PageInRealEmulators, FceuxStatesEditedInThePageLoadInFceux)
{
    FceuxHarness fceux;
    fceux.dir = dir;
    ASSERT_TRUE(startPrivateDisplay(fceux.display, dir + "/xvfb.log")) << logTail(dir + "/xvfb.log");
    writeFileBytes(dir + "/game.nes", makeTestCartridge());
    writeFileBytes(dir + "/memory.bin", memoryBytes(makeKnownMemory()));
    bool written = fceux.writeStates();
    if (written) {
        for (int slot : {1, 2}) {
            SCOPED_TRACE("slot " + std::to_string(slot));
            Bytes real = readFileBytes(FceuxHarness::slotPath(dir + "/home-write", slot));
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
