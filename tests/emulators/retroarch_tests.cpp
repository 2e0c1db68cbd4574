// RetroArch's containers around a real core state: the libretro Nestopia core
// serializes the console, the test wraps the state as RetroArch does
// ("RASTATE" blocks, rzip chunks), the editor edits all nine blocks, and the
// unwrapped result unserializes in the core with every edited byte.
#include "emulator_support.h"
#include "libretro_host.h"
#include "format_fixtures.h"
#include "state_wrapping.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

namespace {

struct Wrapping {
    const char* name;
    bool rastate;             // "RASTATE" blocks around the core state
    bool achievements;        // an ACHV block after MEM, to be kept
    std::uint32_t rzipChunk;  // 0: no rzip
    bool zlibChunks;          // RAM and WRM as uncompressed zlib: the editor's zlib shrinks MEM
};

void PrintTo(const Wrapping& value, std::ostream* out) { *out << value.name; }

const Wrapping kWrappings[] = {
    {"rastate", true, false, 0, false},
    {"rastate_achv", true, true, 0, false},
    {"rzip_default_chunk", true, false, 131072, false},  // the whole state in one chunk
    {"rzip_4k_chunks", true, true, 4096, false},          // several chunks
    {"rzip_odd_chunks", true, false, 3000, false},        // chunks that end inside a block
    {"rzip_bare_core_state", false, false, 8192, false},  // rzip around the core's own state
    {"rastate_zlib_chunks", true, true, 0, true},
    {"rzip_zlib_chunks", true, false, 1024, true},
};

class RetroArchStates : public ::testing::TestWithParam<Wrapping> {
protected:
    std::string dir;

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(openTestNestopia(error)) << error;
        dir = makePrivateDir("retroarch");
    }

    void TearDown() override
    {
        if (!HasFailure())
            removeTree(dir);
    }
};

Bytes achievementBytes()
{
    Bytes bytes(45);  // not a multiple of 8: padded
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(0xA0 + i);
    return bytes;
}

TEST_P(RetroArchStates, UnwrappedEditLoadsInTheCore)
{
    const Wrapping& w = GetParam();
    ConsoleMemory known = makeKnownMemory();
    if (w.zlibChunks) {
        // Mostly zeros, so that the editor's new zlib streams come out shorter.
        std::memset(known.ram, 0, kRamBytes / 2);
        std::memset(known.wram + kWramBytes / 8, 0, kWramBytes - kWramBytes / 8);
    }
    const Bytes real = serializeWithMemories(known);
    ASSERT_FALSE(real.empty());
    Bytes core = real;
    if (w.zlibChunks)
        core = storeChunk(storeChunk(real, kNstRam, true, Z_NO_COMPRESSION), kNstWram, true, Z_NO_COMPRESSION);

    std::vector<RastateBlock> blocks = {{"MEM ", core}};
    if (w.achievements)
        blocks.push_back({"ACHV", achievementBytes()});
    blocks.push_back({"END ", Bytes()});
    Bytes content = w.rastate ? wrapRastateBlocks(blocks) : core;
    Bytes file = w.rzipChunk ? wrapRzip(content, w.rzipChunk) : content;
    if (w.rzipChunk) {
        ASSERT_GT(content.size(), std::min<std::size_t>(w.rzipChunk, 4 * 4096u)) << "too small a state";
    }

    std::string path = dir + "/game.state";
    writeFileBytes(path, file);
    GameState edited = editStateFile(path);
    ASSERT_FALSE(HasFailure());
    Bytes saved = readFileBytes(path);
    ConsoleMemory want = expectedAfterEdit(known, edited);

    Bytes savedContent = saved;
    if (w.rzipChunk) {
        std::uint32_t chunkSize = 0;
        std::vector<std::size_t> lengths;
        ASSERT_TRUE(unwrapRzipChunks(saved, savedContent, chunkSize, lengths));
        EXPECT_EQ(chunkSize, w.rzipChunk) << "the rzip chunk size changed";
        for (std::size_t i = 0; i + 1 < lengths.size(); ++i)
            EXPECT_EQ(lengths[i], chunkSize) << "rzip chunk " << i << " is not a whole chunk";
    }
    Bytes savedCore = savedContent;
    if (w.rastate) {
        std::vector<RastateBlock> savedBlocks;
        ASSERT_TRUE(unwrapRastateBlocks(savedContent, savedBlocks));
        ASSERT_EQ(savedBlocks.size(), blocks.size());
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(savedBlocks[i].id, blocks[i].id);
            if (blocks[i].id != "MEM ") {
                EXPECT_TRUE(savedBlocks[i].data == blocks[i].data) << "block " << blocks[i].id << " changed";
            }
        }
        savedCore = savedBlocks[0].data;
        if (w.zlibChunks) {
            EXPECT_NE(savedCore.size(), core.size()) << "the case meant to change the MEM block's size";
        }
    }

    if (w.zlibChunks) {
        // Kept zlib, which the core does not read; stored raw, it must load.
        int ramFlag = -1, wramFlag = -1;
        chunkContent(savedCore, kNstRam, &ramFlag);
        chunkContent(savedCore, kNstWram, &wramFlag);
        EXPECT_EQ(ramFlag, 1);
        EXPECT_EQ(wramFlag, 1);
        savedCore = withRawMemories(savedCore, want);
    }
    EXPECT_TRUE(savedCore == withRawMemories(real, want)) << "the core state differs outside the edited bytes";
    static ConsoleMemory got;
    ASSERT_TRUE(unserializeAndRead(savedCore, got)) << "the core refused the unwrapped edited state";
    EXPECT_EQ(firstDifference(got, want), "");
}

INSTANTIATE_TEST_SUITE_P(Wrappings, RetroArchStates, ::testing::ValuesIn(kWrappings),
                         [](const ::testing::TestParamInfo<Wrapping>& info) { return std::string(info.param.name); });

}  // namespace
