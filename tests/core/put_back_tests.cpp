// Putting a file back as it was opened, after saves: every fixed layout and
// every format of today comes back byte for byte, with the game state of the
// opened file; a put back whose writes fail partway leaves the file as it
// was last saved.
#include "core_test_support.h"
#include "format_fixtures.h"
#include "game_state.h"
#include "newer_state_io.h"
#include "newer_test_support.h"
#include "state_fixture.h"
#include "state_io_seam.h"
#include "state_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// One form of each format, as an emulator writes it by default.
const std::vector<Form>& forms()
{
    using M = const ConsoleMemory&;
    static const std::vector<Form> all = {
        {"FCEUX compressed", StateFormat::FCEUX, [](M m) { return makeFceuxState(m, true); }},
        {"FCEUmm", StateFormat::FCEUmm, [](M m) { return makeFceummState(m); }},
        {"Nestopia UE zlib chunks", StateFormat::Nestopia, [](M m) { return makeNestopiaState(m, true, false); }},
        {"Mesen 2 zlib", StateFormat::Mesen2, [](M m) { return makeMesen2State(m, true); }},
        {"Mesen 0.9", StateFormat::Mesen09, [](M m) { return makeMesen09State(m, true); }},
        {"QuickNES", StateFormat::QuickNES, [](M m) { return makeQuickNesState(m); }},
        {"RASTATE, Nestopia", StateFormat::RetroArch, [](M m) { return wrapRastate(makeNestopiaState(m, false, true), true); }},
        {"rzip, RASTATE, FCEUmm", StateFormat::RetroArchRzip,
         [](M m) { return wrapRzip(wrapRastate(makeFceummState(m), false), 4096); }},
        {"Mednafen gzip", StateFormat::MednafenGzip, [](M m) { return makeMednafenState(m, {}); }},
        {"Mednafen raw", StateFormat::Mednafen, [](M m) { return makeMednafenState(m, {-1}); }},
        {"ares 126", StateFormat::Ares, [](M m) { return makeAresState(m); }},
        {"puNES version 29", StateFormat::PuNES, [](M m) { return makePunesState(m, 29); }},
        {"BizHawk, quickerNES", StateFormat::BizHawk, [](M m) { return makeBizHawkState(m, {}); }},
        {"Lemuroid (FCEUmm, gzip)", StateFormat::GzipState, [](M m) { return makeLemuroidState(m); }},
    };
    return all;
}

// Fills the game state with values of its own, different at each call.
void editEverything(unsigned seed)
{
    std::mt19937 random(seed);
    model::randomize(gameState, random);
}

TEST(PutBack, EveryFixedLayoutIsAsOpenedAfterTwoSaves)
{
    ScratchPath path("put-back-fixed.state");
    for (int kind : kAllKinds) {
        SCOPED_TRACE(kindName(kind));
        const Bytes opened = makeStateBytes(kind, 300u + static_cast<unsigned>(kind));
        ASSERT_TRUE(writeFile(path.str(), opened));
        FileSnapshot snapshot;
        ASSERT_EQ(loadState(path.str().c_str(), kind, &snapshot), StateResult::Ok);
        const FileSnapshot asOpened = snapshot;
        const GameState openedState = gameState;
        for (unsigned save = 1; save <= 2; ++save) {
            editEverything(save);
            ASSERT_EQ(saveState(path.str().c_str(), kind, nullptr, &snapshot), StateResult::Ok);
        }
        ASSERT_NE(readFile(path.str()), opened);

        EXPECT_EQ(putBackState(path.str().c_str(), kind, spanOf(asOpened.bytes), nullptr, &snapshot), StateResult::Ok);
        EXPECT_EQ(model::firstByteDifference(readFile(path.str()), opened), "");
        EXPECT_EQ(model::firstDifference(gameState, openedState), "");
        // The file as put back is what the next save compares with.
        EXPECT_EQ(snapshot.bytes, opened);
        EXPECT_EQ(saveState(path.str().c_str(), kind, nullptr, &snapshot), StateResult::Ok);
    }
}

TEST(PutBack, EveryFormatOfTodayIsAsOpenedAfterTwoSaves)
{
    ScratchPath folder("put-back-newer");
    std::filesystem::create_directories(folder.str());
    const std::string path = folder.str() + "/slot.state";
    for (const Form& form : forms()) {
        SCOPED_TRACE(form.name);
        const ConsoleMemory memory = makeMemory(41);
        const Bytes opened = form.build(memory);
        ASSERT_TRUE(writeFile(path, opened));
        FileSnapshot snapshot;
        ASSERT_EQ(loadNewerState(path.c_str(), &snapshot).step, NewerStep::Ok);
        const FileSnapshot asOpened = snapshot;
        for (unsigned save = 1; save <= 2; ++save) {
            gameState = decoded(makeMemory(100 + save));
            ASSERT_EQ(saveNewerState(path.c_str(), &snapshot).step, NewerStep::Ok);
        }
        ASSERT_NE(readFile(path), opened);

        EXPECT_EQ(putBackNewerState(path.c_str(), asOpened, &snapshot).step, NewerStep::Ok);
        EXPECT_EQ(model::firstByteDifference(readFile(path), opened), "");
        EXPECT_EQ(model::firstDifference(gameState, decoded(memory)), "");
        EXPECT_EQ(namesIn(folder.str()), std::vector<std::string>{"slot.state"});
        EXPECT_EQ(snapshot.bytes, opened);
        EXPECT_EQ(saveNewerState(path.c_str(), &snapshot).step, NewerStep::Ok);
    }
}

// The put back's writes go through the save's calls: the fourth fails, the
// three before it and the failed one get the saved bytes back.
int writeCalls = 0;

bool failFourthWrite(InPlaceFile file, std::int64_t offset, const std::uint8_t* bytes, std::size_t size)
{
    if (++writeCalls != 4)
        return writeAt(file, offset, bytes, size);
    writeAt(file, offset, bytes, size / 2);
    return false;
}

TEST(PutBack, WritesThatFailPartwayLeaveTheFileAsLastSaved)
{
    ScratchPath path("put-back-fails.state");
    const int kind = kKindNNNesterJ;
    const Bytes opened = makeStateBytes(kind, 9);
    ASSERT_TRUE(writeFile(path.str(), opened));
    FileSnapshot snapshot;
    ASSERT_EQ(loadState(path.str().c_str(), kind, &snapshot), StateResult::Ok);
    const FileSnapshot asOpened = snapshot;
    editEverything(3);
    ASSERT_EQ(saveState(path.str().c_str(), kind, nullptr, &snapshot), StateResult::Ok);
    const Bytes saved = readFile(path.str());
    const GameState edited = gameState;

    const SaveFileCalls calls = saveFileCalls;
    writeCalls = 0;
    saveFileCalls.writeAt = failFourthWrite;
    SaveReport report = {0xFFFF};
    const StateResult result = putBackState(path.str().c_str(), kind, spanOf(asOpened.bytes), &report, &snapshot);
    saveFileCalls = calls;
    EXPECT_EQ(result, StateResult::WriteFailed);
    EXPECT_EQ(report.changed, 0);
    EXPECT_EQ(model::firstByteDifference(readFile(path.str()), saved), "");
    EXPECT_EQ(model::firstDifference(gameState, edited), "");
    // Nothing changed: a second try puts it back.
    EXPECT_EQ(putBackState(path.str().c_str(), kind, spanOf(asOpened.bytes), nullptr, &snapshot), StateResult::Ok);
    EXPECT_EQ(model::firstByteDifference(readFile(path.str()), opened), "");
}

}  // namespace
