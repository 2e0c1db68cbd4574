// What a save does to the file itself: a file that changed since it was
// opened (an emulator saving into the same slot) is left alone unless the
// caller asks to overwrite it; a file that can no longer take the save is
// refused as before; a read-only state is refused; the replaced file keeps
// its permissions, links and attributes; a name at the longest a name may be
// still saves; a file far too large is told so at once.
#include "core_test_support.h"
#include "format_fixtures.h"
#include "newer_state_io.h"
#include "newer_test_support.h"
#include "state_fixture.h"
#include "state_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

// One entry of File > Open: a fixed kind, or kKindNewer.
struct Entry {
    const char* name;
    int kind;
    Bytes (*make)(std::uint32_t seed);  // a state of that entry, its bytes from `seed`
};

const Entry kEntries[] = {
    {"Nesticle", kKindNesticle, [](std::uint32_t s) { return makeStateBytes(kKindNesticle, s); }},
    {"NNNesterJ", kKindNNNesterJ, [](std::uint32_t s) { return makeStateBytes(kKindNNNesterJ, s); }},
    {"FCEUltra", kKindFCEUltra, [](std::uint32_t s) { return makeStateBytes(kKindFCEUltra, s); }},
    {"Nestopia", kKindNestopia, [](std::uint32_t s) { return makeStateBytes(kKindNestopia, s); }},
    {"FCEUX", kKindNewer, [](std::uint32_t s) { return makeFceuxState(makeMemory(s), true); }},
    {"Nestopia UE", kKindNewer, [](std::uint32_t s) { return makeNestopiaState(makeMemory(s), false, false); }},
    {"RetroArch rzip", kKindNewer,
     [](std::uint32_t s) { return wrapRzip(wrapRastate(makeNestopiaState(makeMemory(s), false, true), false), 4096); }},
};

// Load and save through the entry, each result as the name of its value.
std::string load(const Entry& entry, const std::string& path, FileSnapshot* opened)
{
    return entry.kind == kKindNewer ? stepName(loadNewerState(path.c_str(), opened).step)
                                    : resultName(loadState(path.c_str(), entry.kind, opened));
}

std::string save(const Entry& entry, const std::string& path, FileSnapshot* opened,
                 IfChanged ifChanged = IfChanged::Stop)
{
    return entry.kind == kKindNewer ? stepName(saveNewerState(path.c_str(), opened, ifChanged).step)
                                    : resultName(saveState(path.c_str(), entry.kind, nullptr, opened, ifChanged));
}

}  // namespace

// Opened, edited, then the emulator saves into the same file: the save
// stops and writes nothing; asked to overwrite, it writes exactly what a
// save of the edits into the newer file writes; that save is the new "as
// opened", so the next save goes through.
TEST(SavedFile, ChangedSinceOpenStopsUnlessOverwriteIsAsked)
{
    for (const Entry& entry : kEntries) {
        SCOPED_TRACE(entry.name);
        ScratchPath path("changed.state");
        ScratchPath oracle("oracle.state");
        ASSERT_TRUE(writeFile(path.str(), entry.make(1)));
        FileSnapshot opened;
        ASSERT_EQ(load(entry, path.str(), &opened), "Ok");
        gameState.gold = 50000;
        const GameState edited = gameState;

        const Bytes newer = entry.make(2);
        ASSERT_TRUE(writeFile(path.str(), newer));
        EXPECT_EQ(save(entry, path.str(), &opened), "ChangedSinceOpen");
        EXPECT_EQ(model::firstByteDifference(readFile(path.str()), newer), "");

        ASSERT_TRUE(writeFile(oracle.str(), newer));
        ASSERT_EQ(save(entry, oracle.str(), nullptr), "Ok");
        EXPECT_TRUE(model::firstDifference(gameState, edited).empty()) << "a save changed the edits";
        EXPECT_EQ(save(entry, path.str(), &opened, IfChanged::Overwrite), "Ok");
        EXPECT_EQ(model::firstByteDifference(readFile(path.str()), readFile(oracle.str())), "");

        gameState.gold = 1234;
        EXPECT_EQ(save(entry, path.str(), &opened), "Ok");
        ASSERT_EQ(load(entry, path.str(), nullptr), "Ok");
        EXPECT_EQ(gameState.gold, 1234u);
    }
}

// A file that no longer takes the save is refused for that reason, not
// called changed.
TEST(SavedFile, AFileThatCanNoLongerTakeTheSaveIsRefusedAsBefore)
{
    struct Case {
        const char* name;
        int entry;  // index in kEntries
        void (*change)(const std::string& path);
        const char* result;
    };
    const Case cases[] = {
        {"fixed layout cut short", 2, [](const std::string& p) { fs::resize_file(p, 0x1000); }, "TooShort"},
        {"fixed layout deleted", 3, [](const std::string& p) { fs::remove(p); }, "CannotOpen"},
        {"newer format replaced by another file", 4,
         [](const std::string& p) { ASSERT_TRUE(writeFile(p, Bytes(4096, 0x5A))); }, "Refused"},
        {"newer format cut short", 5, [](const std::string& p) { fs::resize_file(p, 100); }, "Refused"},
        {"newer format deleted", 4, [](const std::string& p) { fs::remove(p); }, "CannotRead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Entry& entry = kEntries[c.entry];
        ScratchPath path("gone.state");
        ASSERT_TRUE(writeFile(path.str(), entry.make(1)));
        FileSnapshot opened;
        ASSERT_EQ(load(entry, path.str(), &opened), "Ok");
        c.change(path.str());
        EXPECT_EQ(save(entry, path.str(), &opened), c.result);
        EXPECT_EQ(save(entry, path.str(), &opened, IfChanged::Overwrite), c.result);
    }
    // The one that is gone says so.
    ScratchPath path("gone.fc0");
    ASSERT_TRUE(writeFile(path.str(), kEntries[4].make(1)));
    ASSERT_EQ(loadNewerState(path.str().c_str()).step, NewerStep::Ok);
    fs::remove(path.str());
    const NewerResult saved = saveNewerState(path.str().c_str());
    EXPECT_EQ(saved.step, NewerStep::CannotRead);
    EXPECT_EQ(saved.cause, FileCause::Missing);
}

// A state of today's formats replaced, before Save, by a state that
// another emulator wrote is refused and named, asked or not, and left as it
// is; one that the same emulator wrote in another form (compressed or not,
// rzip or not around the same core) is the changed-since-open question.
TEST(SavedFile, AStateOfAnotherEmulatorInItsPlaceIsRefusedAndNamed)
{
    using Make = Bytes (*)(std::uint32_t seed);
    const Make fceux = [](std::uint32_t s) { return makeFceuxState(makeMemory(s), true); };
    const Make fceuxRaw = [](std::uint32_t s) { return makeFceuxState(makeMemory(s), false); };
    const Make mesen2 = [](std::uint32_t s) { return makeMesen2State(makeMemory(s), true); };
    const Make ares = [](std::uint32_t s) { return makeAresState(makeMemory(s)); };
    const Make punes = [](std::uint32_t s) { return makePunesState(makeMemory(s), 29); };
    const Make quicknes = [](std::uint32_t s) { return makeQuickNesState(makeMemory(s)); };
    const Make mednafen = [](std::uint32_t s) { return makeMednafenState(makeMemory(s), {}); };
    const Make mednafenRaw = [](std::uint32_t s) {
        MednafenForm raw;
        raw.gzipLevel = -1;
        return makeMednafenState(makeMemory(s), raw);
    };
    const Make nestopiaUe = [](std::uint32_t s) { return makeNestopiaState(makeMemory(s), false, false); };
    const Make retroArchNestopia = [](std::uint32_t s) {
        return wrapRzip(wrapRastate(makeNestopiaState(makeMemory(s), false, true), false), 4096);
    };
    const Make retroArchNestopiaRaw = [](std::uint32_t s) {
        return wrapRastate(makeNestopiaState(makeMemory(s), false, true), false);
    };
    const Make retroArchQuickNes = [](std::uint32_t s) {
        return wrapRzip(wrapRastate(makeQuickNesState(makeMemory(s)), false), 4096);
    };
    struct Case {
        const char* name;
        Make opened;
        Make replaced;
        const char* result;
        StateFormat named;  // for OtherEmulator
    };
    const Case cases[] = {
        {"FCEUX by Mesen", fceux, mesen2, "OtherEmulator", StateFormat::Mesen2},
        {"FCEUX by ares", fceux, ares, "OtherEmulator", StateFormat::Ares},
        {"FCEUX by puNES", fceux, punes, "OtherEmulator", StateFormat::PuNES},
        {"FCEUX by QuickNES", fceux, quicknes, "OtherEmulator", StateFormat::QuickNES},
        {"FCEUX by Mednafen", fceux, mednafen, "OtherEmulator", StateFormat::MednafenGzip},
        {"FCEUX by RetroArch", fceux, retroArchNestopia, "OtherEmulator", StateFormat::RetroArchRzip},
        {"Nestopia UE by RetroArch's Nestopia", nestopiaUe, retroArchNestopia, "ChangedSinceOpen",
         StateFormat::Unknown},
        {"RetroArch's Nestopia by its QuickNES", retroArchNestopia, retroArchQuickNes, "OtherEmulator",
         StateFormat::QuickNES},
        {"RetroArch rzip by RetroArch plain", retroArchNestopia, retroArchNestopiaRaw, "ChangedSinceOpen",
         StateFormat::Unknown},
        {"FCEUX compressed by FCEUX raw", fceux, fceuxRaw, "ChangedSinceOpen", StateFormat::Unknown},
        {"Mednafen gzip by Mednafen raw", mednafen, mednafenRaw, "ChangedSinceOpen", StateFormat::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchPath path("replaced.state");
        ASSERT_TRUE(writeFile(path.str(), c.opened(1)));
        FileSnapshot opened;
        ASSERT_EQ(stepName(loadNewerState(path.str().c_str(), &opened).step), "Ok");
        gameState.gold = 50000;
        const Bytes replaced = c.replaced(2);
        ASSERT_TRUE(writeFile(path.str(), replaced));
        const NewerResult stopped = saveNewerState(path.str().c_str(), &opened, IfChanged::Stop);
        EXPECT_EQ(stepName(stopped.step), c.result);
        if (stopped.step == NewerStep::OtherEmulator) {
            EXPECT_EQ(formatName(stopped.format), formatName(c.named));
            EXPECT_EQ(stepName(saveNewerState(path.str().c_str(), &opened, IfChanged::Overwrite).step), c.result);
        }
        EXPECT_EQ(model::firstByteDifference(readFile(path.str()), replaced), "");
    }
}

// A read-only state is not replaced, as the fixed entries do not write one;
// once it may be written again, it saves.
TEST(SavedFile, ReadOnlyStateIsRefusedAndLeftAsItIs)
{
    ScratchPath folder("read-only");
    fs::create_directories(folder.str());
    const std::string path = folder.str() + "/game.mss";
    const Bytes original = makeMesen2State(makeMemory(4), true);
    ASSERT_TRUE(writeFile(path, original));
    ASSERT_EQ(loadNewerState(path.c_str()).step, NewerStep::Ok);
    gameState.gold = 777;
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EQ(saveNewerState(path.c_str()).step, NewerStep::ReadOnly);
    EXPECT_EQ(model::firstByteDifference(readFile(path), original), "");
    EXPECT_EQ(namesIn(folder.str()), std::vector<std::string>{"game.mss"});

    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(saveNewerState(path.c_str()).step, NewerStep::Ok);
    ASSERT_EQ(loadNewerState(path.c_str()).step, NewerStep::Ok);
    EXPECT_EQ(gameState.gold, 777u);
}

// The new file is named short in the same folder, so a state whose name is
// as long as a name may be (255 characters) still saves, and nothing is
// left beside it.
TEST(SavedFile, NameAsLongAsANameMayBeStillSaves)
{
    ScratchPath folder("long-name");
    fs::create_directories(folder.str());
    const std::string name = std::string(251, 'q') + ".fc0";
    const std::string path = folder.str() + "/" + name;
    ASSERT_TRUE(writeFile(path, makeFceuxState(makeMemory(5), false)));
    ASSERT_EQ(loadNewerState(path.c_str()).step, NewerStep::Ok);
    gameState.gold = 4321;
    EXPECT_EQ(saveNewerState(path.c_str()).step, NewerStep::Ok);
    ASSERT_EQ(loadNewerState(path.c_str()).step, NewerStep::Ok);
    EXPECT_EQ(gameState.gold, 4321u);
    EXPECT_EQ(namesIn(folder.str()), std::vector<std::string>{name});
}

// A file of 200 MB that begins as an FCEUX state is refused as too large,
// without being read.
TEST(SavedFile, FileFarTooLargeIsToldSo)
{
    ScratchPath path("huge.fc0");
    Bytes head = makeFceuxState(makeMemory(6), false);
    head.resize(4096);
    ASSERT_TRUE(writeFile(path.str(), head));
    fs::resize_file(path.str(), 200u * 1024 * 1024);
    const NewerResult loaded = loadNewerState(path.str().c_str());
    EXPECT_EQ(loaded.step, NewerStep::Refused);
    EXPECT_EQ(loaded.format, StateFormat::FCEUX);
    EXPECT_EQ(loaded.reason, FormatError::TooLarge);
}
