// Debian's libretro Nestopia core serializes the test cartridge's console,
// the editor edits all nine blocks, and the core unserializes the edited
// state: every edited byte shows in RAM and WRAM and nothing else changed.
#include "emulator_support.h"
#include "libretro_host.h"
#include "state_wrapping.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

class NestopiaCore : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(openTestNestopia(error)) << error;
        dir = makePrivateDir("nestopia");
    }

    void TearDown() override
    {
        if (!HasFailure())
            removeTree(dir);
    }

    // Saves `state` to a file, edits all nine blocks through the editor and
    // returns the saved file and the edited game state.
    Bytes edit(const Bytes& state, GameState& edited)
    {
        std::string path = dir + "/edited.nst";
        writeFileBytes(path, state);
        edited = editStateFile(path);
        return readFileBytes(path);
    }
};

// Debian's core writes the tree alone; a state with 8 bytes of input state
// after the tree (as some builds of the core write) reads in it all the
// same. Both are edited in place and keep what follows the tree.
TEST_F(NestopiaCore, RawChunksEditedInPlaceLoadInTheCore)
{
    const ConsoleMemory known = makeKnownMemory();
    const Bytes tree = serializeWithMemories(known);
    ASSERT_FALSE(tree.empty());
    int ramFlag = -1, wramFlag = -1;
    ASSERT_TRUE(chunkContent(tree, kNstRam, &ramFlag) == Bytes(known.ram, known.ram + kRamBytes));
    ASSERT_TRUE(chunkContent(tree, kNstWram, &wramFlag) == Bytes(known.wram, known.wram + kWramBytes));
    ASSERT_EQ(ramFlag, 0);
    ASSERT_EQ(wramFlag, 0);

    for (std::size_t trailer : {0, 8}) {
        SCOPED_TRACE(std::to_string(trailer) + " bytes after the tree");
        Bytes real = tree;
        for (std::size_t i = 0; i < trailer; ++i)
            real.push_back(static_cast<std::uint8_t>(0xC0 + i));

        GameState edited;
        Bytes saved = edit(real, edited);
        ASSERT_FALSE(HasFailure());
        ConsoleMemory want = expectedAfterEdit(known, edited);

        // Patched in place: the core's own file with the two memories edited.
        EXPECT_TRUE(saved == withRawMemories(real, want)) << "the saved file differs outside the edited bytes";

        static ConsoleMemory got;
        ASSERT_TRUE(unserializeAndRead(saved, got)) << "the core refused the edited state";
        EXPECT_EQ(firstDifference(got, want), "");
    }
}

// The core writes raw chunks and reads only raw ones; the Windows front end
// writes zlib chunks. A state with zlib RAM and WRM is edited and kept zlib;
// what the core can read of it still reads.
TEST_F(NestopiaCore, ZlibChunksStayZlibAndReadOnceStoredRaw)
{
    const ConsoleMemory known = makeKnownMemory();
    Bytes real = serializeWithMemories(known);
    ASSERT_FALSE(real.empty());
    Bytes zlib = storeChunk(storeChunk(real, kNstRam, true), kNstWram, true);
    ASSERT_TRUE(withRawMemories(zlib, known) == real) << "the test's own zlib form is wrong";

    static ConsoleMemory got;
    bool coreReadsZlib = unserializeAndRead(zlib, got);
    std::cout << "the libretro Nestopia core " << (coreReadsZlib ? "reads" : "refuses")
              << " a state with zlib (flag 1) RAM and WRM chunks\n";

    GameState edited;
    Bytes saved = edit(zlib, edited);
    ASSERT_FALSE(HasFailure());
    ConsoleMemory want = expectedAfterEdit(known, edited);

    int ramFlag = -1, wramFlag = -1;
    EXPECT_EQ(chunkContent(saved, kNstRam, &ramFlag), Bytes(want.ram, want.ram + kRamBytes));
    EXPECT_EQ(chunkContent(saved, kNstWram, &wramFlag), Bytes(want.wram, want.wram + kWramBytes));
    EXPECT_EQ(ramFlag, 1) << "a zlib RAM chunk was not written back as zlib";
    EXPECT_EQ(wramFlag, 1) << "a zlib WRM chunk was not written back as zlib";

    // Every other chunk as it was, every enclosing length right: stored raw
    // again, it is the core's own state with the edited memories, and loads.
    Bytes raw = withRawMemories(saved, want);
    EXPECT_TRUE(raw == withRawMemories(real, want)) << "the saved tree differs outside RAM and WRM";
    ASSERT_TRUE(unserializeAndRead(raw, got)) << "the core refused the edited state stored raw";
    EXPECT_EQ(firstDifference(got, want), "");

    if (coreReadsZlib) {
        ASSERT_TRUE(unserializeAndRead(saved, got)) << "the core read the zlib state but not its edit";
        EXPECT_EQ(firstDifference(got, want), "");
    }
}

}  // namespace
