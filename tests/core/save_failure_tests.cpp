// A save whose writes fail partway, made to fail through the save's file
// calls: the old bytes go back, in the reverse order, and the result says
// truthfully what the file holds.
#include "core_test_support.h"
#include "game_state.h"
#include "state_fixture.h"
#include "state_io_seam.h"
#include "state_model.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The order saveState writes the blocks in.
const model::Block kSaveOrder[model::kBlockCount] = {
    model::Party, model::Coins, model::Gold,   model::Wages,      model::StockFlags,
    model::Shop,  model::Casino, model::Hero, model::ReturnFlags,
};

// The writes that reach the file, one record per call. Call number
// `failAt` (from 1) writes only the first half of its bytes and fails; with
// `failAfter` every later call fails too and writes nothing.
struct Injected {
    int failAt = 0;
    bool failAfter = false;
    bool failClose = false;
    std::vector<std::int64_t> offsets;
};
Injected injected;

bool injectedWrite(InPlaceFile file, std::int64_t offset, const std::uint8_t* bytes, std::size_t size)
{
    injected.offsets.push_back(offset);
    const int call = static_cast<int>(injected.offsets.size());
    if (call == injected.failAt) {
        writeAt(file, offset, bytes, size / 2);
        return false;
    }
    if (injected.failAfter && injected.failAt > 0 && call > injected.failAt)
        return false;
    return writeAt(file, offset, bytes, size);
}

bool injectedClose(InPlaceFile file)
{
    bool closed = closeInPlace(file);
    return closed && !injected.failClose;
}

// Points the save's calls at the injected ones while it lives.
class InjectedCalls {
public:
    explicit InjectedCalls(const Injected& setting) : saved_(saveFileCalls)
    {
        injected = setting;
        saveFileCalls = {injectedWrite, injectedClose};
    }
    ~InjectedCalls() { saveFileCalls = saved_; }
    InjectedCalls(const InjectedCalls&) = delete;
    InjectedCalls& operator=(const InjectedCalls&) = delete;

private:
    SaveFileCalls saved_;
};

std::uint16_t bitOf(model::Block block)
{
    return blockBit(static_cast<StateBlock>(block));
}

// A state file of `kind` loaded, then every field edited, so that every
// block's new bytes differ from the old ones (checked).
struct EditedFile {
    explicit EditedFile(int kind, const std::string& path) : kind(kind), path(path)
    {
        original = makeStateBytes(kind, 1000u + static_cast<unsigned>(kind));
        EXPECT_TRUE(writeFile(path, original));
        EXPECT_EQ(loadState(path, kind), StateResult::Ok);
        std::mt19937 random(77u + static_cast<unsigned>(kind));
        model::randomize(gameState, random);
        edited = gameState;
        saved = original;
        model::encode(edited, kind, saved);
        for (model::Block b : kSaveOrder) {
            std::int32_t at = model::blockOffset(kind, b);
            EXPECT_NE(Bytes(original.begin() + at, original.begin() + at + model::blockBytes(b)),
                      Bytes(saved.begin() + at, saved.begin() + at + model::blockBytes(b)))
                << model::blockName(b) << ": the edit leaves it as it was";
        }
    }
    int kind;
    std::string path;
    Bytes original;  // the file before the save
    Bytes saved;     // the file as a complete save writes it
    GameState edited;
};

class WriteFailsAtBlock : public testing::TestWithParam<int> {};

// The write of the n-th block changes half of it and fails: the blocks
// written before it and that block itself are put back last first, and the
// file is byte for byte as it was.
TEST_P(WriteFailsAtBlock, PutsTheOldBytesBackInReverseAndSaysTheFileIsAsItWas)
{
    const int failing = GetParam();
    ScratchPath path("write-fails-at-block.state");
    for (int kind : kAllKinds) {
        SCOPED_TRACE(kindName(kind));
        EditedFile file(kind, path.str());
        SaveReport report = {0xFFFF};
        StateResult result;
        std::vector<std::int64_t> offsets;
        {
            InjectedCalls calls({failing + 1, false, false, {}});
            result = saveState(path.str().c_str(), kind, &report);
            offsets = injected.offsets;
        }
        EXPECT_EQ(result, StateResult::WriteFailed);
        EXPECT_EQ(report.changed, 0);
        EXPECT_EQ(model::firstByteDifference(readFile(path.str()), file.original), "");
        EXPECT_EQ(model::firstDifference(gameState, file.edited), "") << "the save changed the state";

        std::vector<std::int64_t> expected;
        for (int i = 0; i <= failing; ++i)
            expected.push_back(model::blockOffset(kind, kSaveOrder[i]));
        for (int i = failing; i >= 0; --i)
            expected.push_back(model::blockOffset(kind, kSaveOrder[i]));
        EXPECT_EQ(offsets, expected) << "not the blocks written, then the same ones back last first";
    }
}

INSTANTIATE_TEST_SUITE_P(SaveOrder, WriteFailsAtBlock, testing::Range(0, int(model::kBlockCount)),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(model::blockName(kSaveOrder[info.param]));
                         });

// Every write from the fifth block's on fails, putting back included: the
// result says the file may be partly changed and names the five blocks that
// now differ, which hold the new bytes (the fifth half of them).
TEST(SaveFailure, PuttingBackFailsTooNamesTheBlocksThatChanged)
{
    const int failing = 4;  // the stock flags
    ScratchPath path("put-back-fails.state");
    for (int kind : kAllKinds) {
        SCOPED_TRACE(kindName(kind));
        EditedFile file(kind, path.str());
        SaveReport report = {0};
        StateResult result;
        {
            InjectedCalls calls({failing + 1, true, false, {}});
            result = saveState(path.str().c_str(), kind, &report);
        }
        EXPECT_EQ(result, StateResult::PartlyWritten);
        std::uint16_t changed = 0;
        Bytes expected = file.original;
        for (int i = 0; i <= failing; ++i) {
            model::Block b = kSaveOrder[i];
            changed |= bitOf(b);
            std::int32_t at = model::blockOffset(kind, b);
            int bytes = i == failing ? model::blockBytes(b) / 2 : model::blockBytes(b);
            std::copy(file.saved.begin() + at, file.saved.begin() + at + bytes, expected.begin() + at);
        }
        EXPECT_EQ(report.changed, changed);
        EXPECT_EQ(model::firstByteDifference(readFile(path.str()), expected), "");
    }
}

// Every write went through but the file could not be closed: the writes
// may not have reached it, so every block may be changed, and none is put
// back.
TEST(SaveFailure, FailedCloseSaysEveryBlockMayHaveChanged)
{
    ScratchPath path("close-fails.state");
    std::uint16_t all = 0;
    for (model::Block b : kSaveOrder)
        all |= bitOf(b);
    for (int kind : kAllKinds) {
        SCOPED_TRACE(kindName(kind));
        EditedFile file(kind, path.str());
        SaveReport report = {0};
        StateResult result;
        {
            InjectedCalls calls({0, false, true, {}});
            result = saveState(path.str().c_str(), kind, &report);
            EXPECT_EQ(injected.offsets.size(), std::size_t(model::kBlockCount));
        }
        EXPECT_EQ(result, StateResult::PartlyWritten);
        EXPECT_EQ(report.changed, all);
        EXPECT_EQ(model::firstByteDifference(readFile(path.str()), file.saved), "");
    }
}

}  // namespace
