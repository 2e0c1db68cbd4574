// Reading and writing the nine blocks in place: what a load reads, what a
// save writes and leaves, and what a failed open, a short file or a failed
// write does to the file and to gameState.
#include "core_test_support.h"
#include "file_lock.h"
#include "game_state.h"
#include "state_fixture.h"
#include "state_model.h"

#include <gtest/gtest.h>

#include <cstring>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

namespace {

// Kinds for which a load and a save must answer Ok and touch nothing. -1 and 255 become the same
// value once cut to a byte, so both are listed.
const int kKindsWithoutLayout[] = {kKindNone, 5, -1, 255};

// gameState filled with values that no test file gives.
GameState scrambledState(std::uint32_t seed)
{
    // The generator gives the same sequence for the same seed on each platform, so a failing run
    // can be repeated from the seed in the test.
    std::mt19937 random(seed);
    GameState s = GameState();
    model::randomize(s, random);
    return s;
}

// The state that a load of `file` should give, worked out by the model's decoder and not by
// loadState. Tests compare it with gameState after a real load, so a wrong offset in the core does
// not cancel itself out here.
GameState decoded(const Bytes& file, int kind)
{
    // Starts from zeros, so a field the decoder did not set would show up as zero in the
    // comparison and not as leftover data.
    GameState s = GameState();
    model::decode(file, kind, s);
    return s;
}

}  // namespace

// A load followed at once by a save must give back the same file, byte for byte. That covers the
// bytes inside the blocks, which make a round trip through gameState, and the bytes between and
// after them, which the save must leave alone.
TEST(StateIo, UneditedSaveKeepsEveryByte)
{
    ScratchPath path("unedited.state");
    for (int kind : kAllKinds) {
        SCOPED_TRACE(kindName(kind));
        // The third file stops exactly at the layout's length, so there is no spare data behind
        // the last block. Its uniform 0xA5 makes a stray zero or a shifted value stand out.
        const Bytes files[] = {makeStateBytes(kind, 7), makeSampleStateBytes(kind),
                               Bytes(static_cast<std::size_t>(model::layoutLength(kind)), 0xA5)};
        for (const Bytes& before : files) {
            ASSERT_TRUE(writeFile(path.str(), before));
            // Clears what the previous file left in gameState, so the bytes saved below can only
            // come from this load.
            resetGameState();
            ASSERT_EQ(loadState(path.str(), kind), StateResult::Ok);
            ASSERT_EQ(saveState(path.str(), kind), StateResult::Ok);
            EXPECT_EQ(model::firstByteDifference(readFile(path.str()), before), "");
        }
    }
}

// Every field gets its bitwise complement (over 32 bits for the wide ones,
// so those also carry bytes beyond their stored width): every byte of every
// block must flip, and no other byte may.
TEST(StateIo, EditingEveryFieldChangesExactlyTheBlockBytes)
{
    ScratchPath path("every-field.state");
    for (int kind : kAllKinds) {
        SCOPED_TRACE(kindName(kind));
        const Bytes before = makeStateBytes(kind, 11);
        ASSERT_TRUE(writeFile(path.str(), before));
        ASSERT_EQ(loadState(path.str(), kind), StateResult::Ok);
        // The complements are taken from this copy, which stays as loaded. The checks after the
        // second load need the old values too, when gameState no longer has them.
        const GameState loaded = gameState;
        // Fields that share a file byte were loaded with the same value, so their complements
        // agree and the order of writing does not matter: 0x25 in both the last name code and the
        // first return flag becomes 0xDA in both.
        for (const model::Field& f : model::fields())
            f.set(gameState, f.index, ~f.get(loaded, f.index));
        ASSERT_EQ(saveState(path.str(), kind), StateResult::Ok);

        Bytes expected = before;
        // Marks the bytes that belong to a block. The expected file flips those and keeps the
        // rest, so a write that is one byte too long or too short fails the comparison.
        std::vector<bool> inBlock = model::blockMask(kind, before.size());
        for (std::size_t i = 0; i < before.size(); ++i)
            if (inBlock[i])
                expected[i] = static_cast<std::uint8_t>(~before[i]);
        Bytes after = readFile(path.str());
        EXPECT_EQ(model::firstByteDifference(after, expected), "");

        ASSERT_EQ(loadState(path.str(), kind), StateResult::Ok);
        for (const model::Field& f : model::fields()) {
            // Keeps the bits that fit the stored width: one byte gives 0xFF, three give 0xFFFFFF.
            // A gold of 0x000102 has the complement 0xFFFFFEFD, of which 0xFFFEFD is stored and
            // read back. Width 4 has its own branch because shifting a 32-bit 1 by 32 places is
            // undefined.
            std::uint32_t storedMask = f.width == 4 ? 0xFFFFFFFFu : (1u << (8 * f.width)) - 1u;
            ASSERT_EQ(f.get(gameState, f.index), ~f.get(loaded, f.index) & storedMask) << f.name;
        }
    }
}

// Values held wider than their stored width lose exactly the high bytes.
TEST(StateIo, WideValuesAreCutToTheirStoredWidth)
{
    // One value too wide for its place in the file. `set` puts it into gameState, `stored` holds
    // the bytes expected at `at` bytes into `block`, and `readBack` is what `get` must return
    // after the next load. The length of `stored` is the stored width.
    struct Case {
        const char* what;
        void (*set)(GameState&);
        std::uint32_t (*get)(const GameState&);
        model::Block block;
        int at;
        Bytes stored;
        std::uint32_t readBack;
    };
    // Stored bytes go low byte first. Party records are 30 bytes long, so hp1 of member 3 lies at
    // 3 * 30 + 1 = 91 in its block. 300 is 0x12C, of which the 8-bit casino slot keeps 0x2C, or
    // 44. The profits lie at 121, behind the 121 bytes of the shop list.
    const Case cases[] = {
        {"gold with a fourth byte", [](GameState& s) { s.gold = 0x01ABCDEF; },
         [](const GameState& s) { return s.gold; }, model::Gold, 0, {0xEF, 0xCD, 0xAB}, 0xABCDEF},
        {"coins of 2^24 + 1", [](GameState& s) { s.coins = 0x1000001; },
         [](const GameState& s) { return s.coins; }, model::Coins, 0, {0x01, 0x00, 0x00}, 1},
        {"hp1 above 16 bits", [](GameState& s) { s.party[3].hp1 = 0x12345; },
         [](const GameState& s) { return s.party[3].hp1; }, model::Party, 3 * 30 + 1, {0x45, 0x23}, 0x2345},
        {"mp2 of 65536", [](GameState& s) { s.party[7].mp2 = 0x10000; },
         [](const GameState& s) { return s.party[7].mp2; }, model::Party, 7 * 30 + 14, {0x00, 0x00}, 0},
        {"experience of all ones", [](GameState& s) { s.party[0].experience = 0xFFFFFFFF; },
         [](const GameState& s) { return s.party[0].experience; }, model::Party, 16, {0xFF, 0xFF, 0xFF}, 0xFFFFFF},
        {"wages above 16 bits", [](GameState& s) { s.wages = 0x123456; },
         [](const GameState& s) { return s.wages; }, model::Wages, 0, {0x56, 0x34}, 0x3456},
        {"profits with a fourth byte", [](GameState& s) { s.profits = 0x89ABCDEF; },
         [](const GameState& s) { return s.profits; }, model::Shop, 121, {0xEF, 0xCD, 0xAB}, 0xABCDEF},
        {"casino 300 in an 8-bit slot", [](GameState& s) { s.casino[0] = 300; },
         [](const GameState& s) { return s.casino[0]; }, model::Casino, 0, {0x2C}, 44},
        {"casino 256 in the other 8-bit slot", [](GameState& s) { s.casino[1] = 256; },
         [](const GameState& s) { return s.casino[1]; }, model::Casino, 1, {0x00}, 0},
        {"casino 0x10002 in a 16-bit slot", [](GameState& s) { s.casino[8] = 0x10002; },
         [](const GameState& s) { return s.casino[8]; }, model::Casino, 14, {0x02, 0x00}, 2},
        {"casino with a fourth byte in a 24-bit slot", [](GameState& s) { s.casino[12] = 0x01020304; },
         [](const GameState& s) { return s.casino[12]; }, model::Casino, 25, {0x04, 0x03, 0x02}, 0x020304},
    };
    ScratchPath path("wide.state");
    for (int kind : kAllKinds) {
        SCOPED_TRACE(kindName(kind));
        const Bytes before = makeSampleStateBytes(kind);
        ASSERT_TRUE(writeFile(path.str(), before));
        ASSERT_EQ(loadState(path.str(), kind), StateResult::Ok);
        // Starts as a copy of the file, so the neighbours of each edited value keep their old
        // bytes. If hp1 of 0x12345 spilled its third byte, offset 93 of the party block would no
        // longer match.
        Bytes expected = before;
        for (const Case& c : cases) {
            // The rows set different fields, so all of them can go into gameState together and be
            // checked with a single save.
            c.set(gameState);
            for (std::size_t i = 0; i < c.stored.size(); ++i)
                expected[model::blockOffset(kind, c.block) + c.at + i] = c.stored[i];
        }
        ASSERT_EQ(saveState(path.str(), kind), StateResult::Ok);
        EXPECT_EQ(model::firstByteDifference(readFile(path.str()), expected), "");

        // gameState still holds the wide values after the save. Clearing it makes sure that the
        // values read back come from the file.
        resetGameState();
        ASSERT_EQ(loadState(path.str(), kind), StateResult::Ok);
        for (const Case& c : cases)
            EXPECT_EQ(c.get(gameState), c.readBack) << c.what;
    }
}

// For FCEUltra and Nestopia the hero name's last code and the first return
// flag are one file byte: both fields read it, and the flag is written last.
TEST(StateIo, SharedHeroNameAndReturnFlagByte)
{
    // `sharedAt` is the file offset of the byte that holds both fields.
    struct Layout {
        int kind;
        std::size_t sharedAt;
    };
    const Layout layouts[] = {{kKindFCEUltra, 0x145A}, {kKindNestopia, 0x3B64}};
    // One combination of edits to the two fields, with the value the shared byte must have after
    // the save.
    struct Edit {
        const char* what;
        bool name;
        bool flag;
        std::uint8_t byteAfter;
    };
    // The name becomes "Roderick", the flag 0x3C.
    const Edit edits[] = {{"name only", true, false, 0x25},
                          {"flag only", false, true, 0x3C},
                          {"both", true, true, 0x3C},
                          {"neither", false, false, 0x25}};
    ScratchPath path("shared.state");
    for (const Layout& l : layouts) {
        for (const Edit& e : edits) {
            SCOPED_TRACE(std::string(kindName(l.kind)) + ", " + e.what);
            // Ties the written-out offsets to the core's layout table: the last name code lies 8
            // bytes into the hero block, so FCEUltra's block starts at 0x1452 and Nestopia's at
            // 0x3B5C. If the table moves, the test stops here and not at a puzzling byte value
            // later.
            ASSERT_EQ(static_cast<std::size_t>(layoutFor(l.kind).at(StateBlock::Hero) + 8), l.sharedAt);
            ASSERT_EQ(static_cast<std::size_t>(layoutFor(l.kind).at(StateBlock::ReturnFlags)), l.sharedAt);
            Bytes before = makeSampleStateBytes(l.kind);
            // 0x25 differs from the new name code (21, or 0x15) and from the new flag (0x3C), so
            // the byte found after the save tells which value was written last.
            before[l.sharedAt] = 0x25;
            ASSERT_TRUE(writeFile(path.str(), before));
            ASSERT_EQ(loadState(path.str(), l.kind), StateResult::Ok);
            EXPECT_EQ(gameState.heroName[7], 0x25);
            EXPECT_EQ(gameState.returnFlags[0], 0x25);
            if (e.name)
                encodeHeroName("Roderick", gameState.heroName);  // last code 21 ('k')
            if (e.flag)
                gameState.returnFlags[0] = 0x3C;
            ASSERT_EQ(saveState(path.str(), l.kind), StateResult::Ok);
            Bytes after = readFile(path.str());
            ASSERT_EQ(after.size(), before.size());
            EXPECT_EQ(after[l.sharedAt], e.byteAfter);
            if (e.name) {  // the rest of the name did go out
                EXPECT_EQ(model::readField(after, l.kind, "heroName[0]"), 54u);  // 'R'
                EXPECT_EQ(model::readField(after, l.kind, "heroName[6]"), 13u);  // 'c'
            }
        }
    }
    // Elsewhere the two are separate bytes, and each keeps its own value.
    for (int kind : {kKindNesticle, kKindNNNesterJ}) {
        SCOPED_TRACE(kindName(kind));
        ASSERT_TRUE(writeFile(path.str(), makeSampleStateBytes(kind)));
        ASSERT_EQ(loadState(path.str(), kind), StateResult::Ok);
        // Two different values: if the fields shared a byte here, one of the two checks below
        // would fail.
        gameState.heroName[7] = 0x12;
        gameState.returnFlags[0] = 0x3C;
        ASSERT_EQ(saveState(path.str(), kind), StateResult::Ok);
        Bytes after = readFile(path.str());
        EXPECT_EQ(model::readField(after, kind, "heroName[7]"), 0x12u);
        EXPECT_EQ(model::readField(after, kind, "returnFlags[0]"), 0x3Cu);
    }
}

// Loads two files one after the other with no reset between them. A field that the second load
// skipped would keep its value from the first, which differs in every byte, such as 0x25 against
// 0xDA.
TEST(StateIo, SecondLoadReplacesEveryField)
{
    ScratchPath first("first.state");
    ScratchPath second("second.state");
    for (int kind : kAllKinds) {
        SCOPED_TRACE(kindName(kind));
        Bytes a = makeStateBytes(kind, 21);
        Bytes b = a;
        for (auto& byte : b)
            byte = static_cast<std::uint8_t>(~byte);  // every field differs from a's
        ASSERT_TRUE(writeFile(first.str(), a));
        ASSERT_TRUE(writeFile(second.str(), b));
        ASSERT_EQ(loadState(first.str(), kind), StateResult::Ok);
        EXPECT_EQ(model::firstDifference(gameState, decoded(a, kind)), "");
        ASSERT_EQ(loadState(second.str(), kind), StateResult::Ok);
        EXPECT_EQ(model::firstDifference(gameState, decoded(b, kind)), "");
    }
}

// Loading a file with another emulator's layout reads whatever lies at that
// layout's offsets.
TEST(StateIo, LoadReadsTheChosenLayoutsOffsetsWhateverTheFile)
{
    ScratchPath path("other-kind.state");
    Bytes file = makeSampleStateBytes(kKindNesticle);  // long enough for every layout
    ASSERT_TRUE(writeFile(path.str(), file));
    for (int kind : kAllKinds) {
        SCOPED_TRACE(kindName(kind));
        ASSERT_EQ(loadState(path.str(), kind), StateResult::Ok);
        EXPECT_EQ(model::firstDifference(gameState, decoded(file, kind)), "");
    }
}

// Tries a load and a save on four kinds of path that must be refused, with each layout and with no
// layout. gameState must stay as it was each time, and the files are compared at the end, after
// all the attempts.
TEST(StateIo, FileThatCannotBeOpenedIsNeitherReadNorWritten)
{
    namespace fs = std::filesystem;
    ScratchPath missing("missing.state");
    ScratchPath directory("directory.state");
    ScratchPath locked("locked.state");
    ScratchPath readOnly("read-only.state");
    fs::create_directory(directory.str());
    // Long enough for every layout, so a refusal below comes from opening the file and cannot be a
    // TooShort.
    const Bytes content = makeSampleStateBytes(kKindNesticle);
    ASSERT_TRUE(writeFile(locked.str(), content));
    ASSERT_TRUE(writeFile(readOnly.str(), content));
    fs::permissions(readOnly.str(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // Held by pointer so that it can be released before the end of the test. It must stay held
    // through the whole loop, or the locked row would meet an ordinary file.
    auto lock = std::make_unique<FileLock>(locked.str());

    struct Case {
        const char* what;
        const std::string& path;
        // False when the lock could not be taken; the row is then skipped with a printed note, and
        // the other rows still run.
        bool applies;
        StateResult result;
    };
    // A read-only file is refused by its mark, also where it could be
    // written anyway (by root, or an administrator on Windows).
    const Case cases[] = {{"missing", missing.str(), true, StateResult::CannotOpen},
                          {"a directory", directory.str(), true, StateResult::CannotOpen},
                          {"locked by another handle", locked.str(), lock->held(), StateResult::CannotOpen},
                          {"read-only", readOnly.str(), true, StateResult::ReadOnly}};
    for (const Case& c : cases) {
        if (!c.applies) {
            std::printf("note: no file %s can be made here; that row is left out\n", c.what);
            continue;
        }
        // kKindNone is included because a failed open is reported even for a kind that has no
        // blocks. On a file that opens, the same kind gives Ok, as
        // KindWithoutLayoutReadsAndWritesNothing shows.
        for (int kind : {kKindNone, kKindNesticle, kKindNNNesterJ, kKindFCEUltra, kKindNestopia}) {
            SCOPED_TRACE(std::string(c.what) + ", " + kindName(kind));
            // Random values unlike the file's content, so a partial load would change gameState,
            // and a save that got through would change the file.
            const GameState before = scrambledState(31);
            gameState = before;
            EXPECT_EQ(loadState(c.path, kind), c.result);
            EXPECT_EQ(model::firstDifference(gameState, before), "");
            EXPECT_EQ(saveState(c.path, kind), c.result);
            EXPECT_EQ(model::firstDifference(gameState, before), "");
        }
    }
    EXPECT_FALSE(fs::exists(missing.str())) << "a save created the missing file";
    EXPECT_TRUE(fs::is_directory(directory.str()));
    EXPECT_TRUE(fs::is_empty(directory.str()));
    // The lock has to go first, since readFile opens the same file through a handle of its own.
    lock.reset();
    EXPECT_EQ(model::firstByteDifference(readFile(locked.str()), content), "");
    EXPECT_EQ(model::firstByteDifference(readFile(readOnly.str()), content), "");
}

// A file opened only to be looked at is read, read-only or not, as loadState
// reads it; what cannot be read leaves gameState as it was.
TEST(StateIo, LoadForReadingReadsAReadOnlyFileAndRefusesWhatLoadRefuses)
{
    namespace fs = std::filesystem;
    ScratchPath readOnly("looked-at.state");
    ScratchPath shortFile("looked-at-short.state");
    ScratchPath missing("looked-at-missing.state");
    for (int kind : kAllKinds) {
        SCOPED_TRACE(kindName(kind));
        const Bytes content = makeStateBytes(kind, 57);
        // Drops the file left by the previous kind, so each round starts with a new one that has
        // ordinary permissions.
        fs::remove(readOnly.str());
        ASSERT_TRUE(writeFile(readOnly.str(), content));
        fs::permissions(readOnly.str(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        // Filled with other values first, so a match with the decoded file can only be the work of
        // the load below.
        gameState = scrambledState(5);
        FileSnapshot opened;
        // Besides filling gameState, the call hands back the file's whole content in `opened`,
        // including bytes that belong to no block.
        ASSERT_EQ(loadStateForReading(readOnly.str().c_str(), kind, &opened), StateResult::Ok);
        EXPECT_EQ(model::firstDifference(gameState, decoded(content, kind)), "");
        EXPECT_TRUE(opened.taken);
        EXPECT_TRUE(opened.bytes == content);
        EXPECT_EQ(model::firstByteDifference(readFile(readOnly.str()), content), "");
        // Makes the file writable again. Windows can refuse to delete a read-only file, which
        // would break the removal at the start of the next round.
        fs::permissions(readOnly.str(), fs::perms::owner_write, fs::perm_options::add);

        Bytes cut = content;
        // One byte short is the longest length that must still be refused.
        cut.resize(static_cast<std::size_t>(model::layoutLength(kind) - 1));
        ASSERT_TRUE(writeFile(shortFile.str(), cut));
        const struct {
            const std::string& path;
            StateResult result;
        } refused[] = {{shortFile.str(), StateResult::TooShort}, {missing.str(), StateResult::CannotOpen}};
        // `opened` still holds the snapshot of the successful load. What a refused call does with
        // it is not checked here; only the result and gameState are.
        for (const auto& r : refused) {
            const GameState before = scrambledState(6);
            gameState = before;
            EXPECT_EQ(loadStateForReading(r.path.c_str(), kind, &opened), r.result);
            EXPECT_EQ(model::firstDifference(gameState, before), "");
        }
    }
}

// A file that ends before the layout's furthest block is refused: the load
// changes nothing in gameState, the save writes nothing.
TEST(StateIo, FileShorterThanTheLayoutIsRefusedAndLeftAsItIs)
{
    ScratchPath path("short.state");
    for (int kind : kAllKinds) {
        std::int64_t end = model::layoutLength(kind);
        // Empty, a single byte, a cut inside the first 30-byte party record, half, and one byte
        // short. With the cuts in the middle, a load that filled gameState block by block could
        // have stored something before it met the end of the file.
        const std::int64_t lengths[] = {0, 1, model::blockOffset(kind, model::Party) + 10, end / 2, end - 1};
        for (std::int64_t length : lengths) {
            SCOPED_TRACE(std::string(kindName(kind)) + ", " + std::to_string(length) + " bytes");
            Bytes content = makeStateBytes(kind, 41);
            content.resize(static_cast<std::size_t>(length));
            ASSERT_TRUE(writeFile(path.str(), content));
            const GameState before = scrambledState(43);
            gameState = before;
            EXPECT_EQ(loadState(path.str(), kind), StateResult::TooShort);
            EXPECT_EQ(model::firstDifference(gameState, before), "");
            // gameState holds random values here, so a save that wrote the blocks that do fit
            // before giving up would change the file.
            EXPECT_EQ(saveState(path.str(), kind), StateResult::TooShort);
            EXPECT_EQ(model::firstByteDifference(readFile(path.str()), content), "");
            // The same on bytes in memory.
            EXPECT_EQ(decodeFixedState(spanOf(content), kind, gameState), StateResult::TooShort);
            EXPECT_EQ(model::firstDifference(gameState, before), "");
            // Only the result of the rebuild is checked; the test says nothing about what
            // `rebuilt` holds after a refusal.
            Bytes rebuilt;
            EXPECT_EQ(rebuildFixedState(spanOf(content), kind, gameState, rebuilt), StateResult::TooShort);
        }
        SCOPED_TRACE(std::string(kindName(kind)) + ", exactly the layout's length");
        Bytes exact = makeStateBytes(kind, 47);
        // The shortest file that must be accepted. Together with the refused length of end - 1 it
        // pins the limit to the byte.
        exact.resize(static_cast<std::size_t>(end));
        ASSERT_TRUE(writeFile(path.str(), exact));
        EXPECT_EQ(loadState(path.str(), kind), StateResult::Ok);
        EXPECT_EQ(model::firstDifference(gameState, decoded(exact, kind)), "");
        EXPECT_EQ(saveState(path.str(), kind), StateResult::Ok);
        EXPECT_EQ(model::firstByteDifference(readFile(path.str()), exact), "");
    }
}

// A save whose writes are made to fail must say so, and must keep the user's edits in gameState so
// that they can be saved again. The file must also keep its length.
TEST(StateIo, FailedWriteIsReported)
{
    ScratchPath path("write-fails.state");
    for (int kind : kAllKinds) {
        SCOPED_TRACE(kindName(kind));
        const Bytes content = makeSampleStateBytes(kind);
        ASSERT_TRUE(writeFile(path.str(), content));
        ASSERT_EQ(loadState(path.str(), kind), StateResult::Ok);
        gameState.gold = 777;
        const GameState edited = gameState;
        // Declared outside the block so that the result outlives `failing`. The file is read again
        // only after `failing` has been destroyed.
        StateResult r;
        {
            FailingWrites failing(path.str(), 0);
            // The skip leaves the whole test, so the remaining kinds are not tried either.
            if (!failing.armed())
                GTEST_SKIP() << "no way to make a write fail on this platform";
            r = saveState(path.str(), kind);
        }
        EXPECT_EQ(r, StateResult::WriteFailed);
        EXPECT_EQ(model::firstDifference(gameState, edited), "");
        // Only the length is checked. Which of the bytes a failed save has already replaced is
        // left open.
        EXPECT_EQ(readFile(path.str()).size(), content.size());
    }
}

// Kind 0 and kinds out of range have no block: nothing is read or written.
TEST(StateIo, KindWithoutLayoutReadsAndWritesNothing)
{
    ScratchPath path("no-layout.state");
    for (int kind : kKindsWithoutLayout) {
        // An empty file gives TooShort for each kind with a layout, so an Ok at length 0 shows
        // that no length is demanded here. The long file has room for data to be read or
        // overwritten by mistake.
        for (std::size_t length : {std::size_t(0), std::size_t(20000)}) {
            SCOPED_TRACE("kind " + std::to_string(kind) + ", " + std::to_string(length) + " bytes");
            Bytes content = makeStateBytes(kKindNestopia, 51);
            content.resize(length);
            ASSERT_TRUE(writeFile(path.str(), content));
            const GameState before = scrambledState(53);
            gameState = before;
            // Ok means here that nothing failed, not that a state was read. A caller that needs
            // loaded data has to check the kind itself.
            EXPECT_EQ(loadState(path.str(), kind), StateResult::Ok);
            EXPECT_EQ(model::firstDifference(gameState, before), "");
            EXPECT_EQ(saveState(path.str(), kind), StateResult::Ok);
            EXPECT_EQ(model::firstByteDifference(readFile(path.str()), content), "");
        }
    }
}

// The records as the program starts with them. Both are initialised as
// constants (gameState to zero, editorContext from its constant initialiser)
// before any code runs; these copies are made while the process starts,
// before main and before any test has touched either record.
const GameState startGameState = gameState;
const EditorContext startEditorContext = editorContext;

// Checks the start values first, then overwrites both records and resets them. The resets must
// give back the start values, because other tests rely on them to be independent of the order they
// run in.
TEST(GameStateRecords, StartValuesAreEmptyAndTheResetsGiveThemBack)
{
    for (const model::Field& f : model::fields())
        ASSERT_EQ(f.get(startGameState, f.index), 0u) << f.name;
    EXPECT_EQ(startEditorContext.kind, kKindNone);
    // Both strings are built with the array's full size, so each byte of the path is compared,
    // also those behind the first zero, where a plain C string comparison would stop.
    EXPECT_EQ(std::string(startEditorContext.filePath, sizeof startEditorContext.filePath),
              std::string(sizeof startEditorContext.filePath, '\0'));
    EXPECT_EQ(startEditorContext.currentMember, kNoMember);
    EXPECT_EQ(startEditorContext.spellMember, 0);
    EXPECT_EQ(startEditorContext.shopSlot, kNoSlot);

    // What the tests use to start again from the program's start.
    gameState = scrambledState(61);
    resetGameState();
    EXPECT_EQ(model::firstDifference(gameState, startGameState), "");

    // Each member is given a new value before the reset, so that a member the reset forgets would
    // show in the checks below.
    editorContext.kind = kKindNestopia;
    std::strcpy(editorContext.filePath, "x.state");
    editorContext.currentMember = 3;
    editorContext.spellMember = 4;
    editorContext.shopSlot = 7;
    resetEditorContext();
    EXPECT_EQ(editorContext.kind, startEditorContext.kind);
    EXPECT_STREQ(editorContext.filePath, startEditorContext.filePath);
    EXPECT_EQ(editorContext.currentMember, startEditorContext.currentMember);
    EXPECT_EQ(editorContext.spellMember, startEditorContext.spellMember);
    EXPECT_EQ(editorContext.shopSlot, startEditorContext.shopSlot);
}
