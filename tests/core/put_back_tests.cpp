// Putting a file back as it was opened, after saves: whatever stands at its
// path then (the saved file, random bytes, a file cut short, nothing, another
// emulator's state), every fixed layout and every format of today comes back
// byte for byte, its length too, with the game state of the opened file; a
// read-only file and a folder are not written; and the table of what became
// of the file says what is true at each step.
#include "core_test_support.h"
#include "format_fixtures.h"
#include "game_state.h"
#include "file_words.h"
#include "newer_state_io.h"
#include "put_back.h"
#include "state_words.h"
#include "result_names.h"
#include "newer_test_support.h"
#include "state_fixture.h"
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

// What may stand at the path after the saves, made from the saved file.
struct Mishap {
    const char* name;
    FileNow fixedNow;  // what a look tells for a fixed layout's file
    FileNow newerNow;  // and for one of today's formats
    // Leaves the mishap at `path`; `kind` is the file's.
    void (*make)(const std::string& path, int kind);
};

Bytes randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (std::uint8_t& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

const Mishap kMishaps[] = {
    {"the saved file", FileNow::AsSaved, FileNow::AsSaved, [](const std::string&, int) {}},
    {"random bytes over it", FileNow::Damaged, FileNow::Damaged,
     [](const std::string& path, int) {
         // Random bytes of the file's length, but with a first byte that
         // begins no format: one the fixed layouts' marks do not begin with.
         Bytes bytes = randomBytes(readFile(path).size(), 7);
         bytes[0] = 0x00;
         ASSERT_TRUE(writeFile(path, bytes));
     }},
    {"cut to 100 bytes", FileNow::CutShort, FileNow::Damaged,
     [](const std::string& path, int) {
         Bytes bytes = readFile(path);
         bytes.resize(100);
         ASSERT_TRUE(writeFile(path, bytes));
     }},
    {"deleted", FileNow::Gone, FileNow::Gone, [](const std::string& path, int) { std::filesystem::remove(path); }},
    {"another emulator's state", FileNow::OtherEmulator, FileNow::OtherEmulator,
     [](const std::string& path, int kind) {
         // A Mesen state over today's formats, an FCEUX one (no fixed layout's) over the others.
         ASSERT_TRUE(writeFile(path, kind == kKindNewer ? makeMesen2State(makeMemory(5), true)
                                                        : makeFceuxState(makeMemory(5), false)));
     }},
};

// Two saves, the mishap, then the put back: byte for byte as opened.
void expectPutBackOverMishap(const std::string& path, int kind, const FileSnapshot& asOpened,
                             FileSnapshot& snapshot, const GameState& openedState, const Mishap& mishap)
{
    SCOPED_TRACE(mishap.name);
    mishap.make(path, kind);
    const FileNow expected = kind == kKindNewer ? mishap.newerNow : mishap.fixedNow;
    // Nesticle's states have no mark: random bytes over one read as a state changed since.
    const FileNow now = lookAtFile(path.c_str(), kind, asOpened, &snapshot).now;
    if (!(kind == kKindNesticle && expected == FileNow::Damaged)) {
        EXPECT_EQ(static_cast<int>(now), static_cast<int>(expected));
    }
    NewerResult result = putBackAsOpened(path.c_str(), kind, asOpened, &snapshot);
    ASSERT_EQ(result.step, NewerStep::Ok);
    EXPECT_EQ(model::firstByteDifference(readFile(path), asOpened.bytes), "");
    EXPECT_EQ(model::firstDifference(gameState, openedState), "");
    EXPECT_EQ(snapshot.bytes, asOpened.bytes) << "the file as put back is what the next save compares with";
    EXPECT_EQ(lookAtFile(path.c_str(), kind, asOpened, &snapshot).now, FileNow::AsOpened);
}

TEST(PutBack, EveryFixedLayoutComesBackAsOpenedOverWhateverIsThere)
{
    ScratchPath folder("put-back-fixed");
    std::filesystem::create_directories(folder.str());
    const std::string path = folder.str() + "/slot.state";
    for (int kind : kAllKinds) {
        SCOPED_TRACE(kindName(kind));
        for (const Mishap& mishap : kMishaps) {
            const Bytes opened = makeStateBytes(kind, 300u + static_cast<unsigned>(kind));
            ASSERT_TRUE(writeFile(path, opened));
            FileSnapshot snapshot;
            ASSERT_EQ(loadState(path.c_str(), kind, &snapshot), StateResult::Ok);
            const FileSnapshot asOpened = snapshot;
            const GameState openedState = gameState;
            for (unsigned save = 1; save <= 2; ++save) {
                editEverything(save);
                ASSERT_EQ(saveState(path.c_str(), kind, nullptr, &snapshot), StateResult::Ok);
            }
            ASSERT_NE(readFile(path), opened);
            expectPutBackOverMishap(path, kind, asOpened, snapshot, openedState, mishap);
            EXPECT_EQ(namesIn(folder.str()), std::vector<std::string>{"slot.state"});
            EXPECT_EQ(saveState(path.c_str(), kind, nullptr, &snapshot), StateResult::Ok);
        }
    }
}

TEST(PutBack, EveryFormatOfTodayComesBackAsOpenedOverWhateverIsThere)
{
    ScratchPath folder("put-back-newer");
    std::filesystem::create_directories(folder.str());
    const std::string path = folder.str() + "/slot.state";
    for (const Form& form : forms()) {
        SCOPED_TRACE(form.name);
        for (const Mishap& mishap : kMishaps) {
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
            if (form.format == StateFormat::Mesen2 && mishap.newerNow == FileNow::OtherEmulator)
                continue;  // a Mesen state over a Mesen state is the same emulator's
            expectPutBackOverMishap(path, kKindNewer, asOpened, snapshot, decoded(memory), mishap);
            EXPECT_EQ(namesIn(folder.str()), std::vector<std::string>{"slot.state"});
            EXPECT_EQ(saveNewerState(path.c_str(), &snapshot).step, NewerStep::Ok);
        }
    }
}

// A read-only file and a folder in its place are not written; a link is
// followed, and stays a link.
TEST(PutBack, ReadOnlyFileAndFolderAreNotWrittenAndALinkStays)
{
    ScratchPath folder("put-back-guarded");
    std::filesystem::create_directories(folder.str());
    const std::string path = folder.str() + "/slot.fc0";
    const int kind = kKindFCEUltra;
    const Bytes opened = makeStateBytes(kind, 9);
    ASSERT_TRUE(writeFile(path, opened));
    FileSnapshot snapshot;
    ASSERT_EQ(loadState(path.c_str(), kind, &snapshot), StateResult::Ok);
    const FileSnapshot asOpened = snapshot;
    editEverything(3);
    ASSERT_EQ(saveState(path.c_str(), kind, nullptr, &snapshot), StateResult::Ok);
    const Bytes saved = readFile(path);
    const GameState edited = gameState;

    ASSERT_TRUE(setUnixMode(path, 0444));
    EXPECT_EQ(putBackAsOpened(path.c_str(), kind, asOpened, &snapshot).step, NewerStep::ReadOnly);
    ASSERT_TRUE(setUnixMode(path, 0644));
    EXPECT_EQ(readFile(path), saved);
    EXPECT_EQ(model::firstDifference(gameState, edited), "");
    EXPECT_EQ(snapshot.bytes, saved);

    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    EXPECT_EQ(lookAtFile(path.c_str(), kind, asOpened, &snapshot).now, FileNow::Folder);
    NewerResult result = putBackAsOpened(path.c_str(), kind, asOpened, &snapshot);
    EXPECT_EQ(result.step, NewerStep::CreateTemp);
    EXPECT_EQ(faultOf(result, FileCause::Unknown), FileFault::Folder);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    std::filesystem::remove(path);

    const std::string target = folder.str() + "/target.fc0";
    ASSERT_TRUE(writeFile(target, saved));
    ASSERT_TRUE(makeSymlink("target.fc0", path));
    EXPECT_EQ(putBackAsOpened(path.c_str(), kind, asOpened, &snapshot).step, NewerStep::Ok);
    EXPECT_EQ(readFile(target), opened) << "the file the link names was not put back";
    EXPECT_EQ(readFile(path), opened);
#ifndef _WIN32
    // (Wine shows a Unix link as the file it names, and a link whose file
    // is gone as nothing at all.)
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    // A link whose file is gone stays a link: nothing is made in its place.
    std::filesystem::remove(target);
    EXPECT_EQ(putBackAsOpened(path.c_str(), kind, asOpened, &snapshot).step, NewerStep::CreateTemp);
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_FALSE(std::filesystem::exists(target));
#endif
    std::filesystem::remove(path);
}

// ---- the table of what became of the file ----------------------------------

bool contains(const std::string& text, const char* piece)
{
    return text.find(piece) != std::string::npos;
}

// Every row, with a detail: each begins with its act's words, takes the
// detail where it says, and what it says became of the file is true: no
// "as it was" where the file is gone, nothing loaded at an Open, nothing
// written where the step failed before writing.
TEST(FileWords, EveryRowSaysWhatBecameOfTheFile)
{
    int rows = 0;
    for (int a = 0; a < kFileActCount; ++a) {
        const FileAct act = static_cast<FileAct>(a);
        for (int f = 0; f < kFileFaultCount; ++f) {
            const FileFault fault = static_cast<FileFault>(f);
            if (!hasFileWords(act, fault))
                continue;
            ++rows;
            SCOPED_TRACE(testing::Message() << "act " << a << ", fault " << f);
            for (bool wasThere : {true, false}) {
                if (!wasThere && act != FileAct::PutBack)
                    continue;
                char out[2048];
                describeFileStep(act, fault, "DETAIL", wasThere, out, sizeof out);
                const std::string text = out;
                SCOPED_TRACE(text);
                EXPECT_FALSE(contains(text, "@"));
                EXPECT_EQ(text.back(), '.');
                const std::size_t gap = text.find("\n\n");
                ASSERT_NE(gap, std::string::npos) << "what happened, then what became of it";
                const std::string happened = text.substr(0, gap);
                const std::string became = text.substr(gap + 2);
                switch (act) {
                case FileAct::Open:
                    EXPECT_TRUE(became.rfind("Nothing was loaded", 0) == 0);
                    break;
                case FileAct::Save: EXPECT_EQ(happened.rfind("The file was not saved. ", 0), 0u); break;
                case FileAct::PutBack: EXPECT_EQ(happened.rfind("The file was not put back. ", 0), 0u); break;
                }
                // Gone before the step, and not made again by it.
                const bool gone = fault == FileFault::Gone || fault == FileFault::Folder ||
                                  (act == FileAct::PutBack && !wasThere && fault != FileFault::WrittenWrong);
                if (gone) {
                    EXPECT_FALSE(contains(became, "as it was.") || contains(became, "is unchanged") ||
                                 contains(became, "as it was before"));
                    if (act != FileAct::Open) {
                        EXPECT_TRUE(contains(became, "gone") || contains(became, "no file") ||
                                    contains(became, "folder"));
                    }
                }
                if (act == FileAct::Open && gone) {
                    EXPECT_FALSE(contains(became, "the file was not changed"));
                }
                // Only where the writing began may the file have changed,
                // and then that is said.
                const bool partly = fault == FileFault::PartlyWritten;
                const bool undone = fault == FileFault::WriteUndone;
                const bool wrong = fault == FileFault::WrittenWrong;
                if (act != FileAct::Open && !partly && !undone && !wrong) {
                    EXPECT_TRUE(became.rfind("Nothing was written", 0) == 0 ||
                                became.rfind("The original file is unchanged", 0) == 0);
                }
                if (partly) {
                    EXPECT_TRUE(contains(became, "partly changed") && contains(became, "DETAIL"));
                }
                if (wrong) {
                    EXPECT_TRUE(contains(became, "open it again to see what it holds"));
                }
                if (undone) {
                    EXPECT_TRUE(contains(became, "as it was before the save"));
                }
                if (fault == FileFault::Damaged || fault == FileFault::NotItsOwn || fault == FileFault::OtherEmulator) {
                    EXPECT_TRUE(contains(happened, "DETAIL"));
                }
                if (act == FileAct::Save && fault != FileFault::OpenedForReading) {
                    EXPECT_TRUE(contains(text, "Your edits are still in the editor"));
                }
            }
        }
    }
    // Each act has a row for every fault it can meet.
    for (FileFault fault : {FileFault::Gone, FileFault::Folder, FileFault::InUse, FileFault::NotAllowed,
                            FileFault::ReadOnly, FileFault::Unknown})
        for (FileAct act : {FileAct::Open, FileAct::Save, FileAct::PutBack})
            EXPECT_TRUE(hasFileWords(act, fault)) << static_cast<int>(act) << " " << static_cast<int>(fault);
    for (FileFault fault : {FileFault::DiskFull, FileFault::OpenedForReading, FileFault::NameTooLong})
        for (FileAct act : {FileAct::Save, FileAct::PutBack})
            EXPECT_TRUE(hasFileWords(act, fault));
    for (FileFault fault : {FileFault::TooLarge, FileFault::Damaged, FileFault::CutShort, FileFault::NotItsOwn})
        for (FileAct act : {FileAct::Open, FileAct::Save})
            EXPECT_TRUE(hasFileWords(act, fault));
    EXPECT_GT(rows, 30);
}

// The system's causes and the steps' results come to their rows.
TEST(FileWords, CausesAndStepsComeToTheirFaults)
{
    struct Case {
        NewerResult result;
        FileCause atPath;
        FileFault fault;
    };
    const Case cases[] = {
        {{NewerStep::CannotRead, StateFormat::Unknown, FormatError::None, FileCause::Missing}, FileCause::Unknown,
         FileFault::Gone},
        {{NewerStep::CannotRead, StateFormat::Unknown, FormatError::None}, FileCause::Folder, FileFault::Folder},
        {{NewerStep::CannotRead, StateFormat::Unknown, FormatError::None}, FileCause::InUse, FileFault::InUse},
        {{NewerStep::CannotRead, StateFormat::Unknown, FormatError::None}, FileCause::Unknown, FileFault::ReadFailed},
        {{NewerStep::Refused, StateFormat::FCEUX, FormatError::TooLarge}, FileCause::Unknown, FileFault::TooLarge},
        {{NewerStep::Refused, StateFormat::FCEUX, FormatError::Truncated}, FileCause::Unknown, FileFault::Damaged},
        {{NewerStep::CreateTemp, StateFormat::FCEUX, FormatError::None, FileCause::AccessDenied}, FileCause::Unknown,
         FileFault::NotAllowed},
        {{NewerStep::WriteTemp, StateFormat::FCEUX, FormatError::None, FileCause::DiskFull}, FileCause::Unknown,
         FileFault::DiskFull},
        {{NewerStep::Replace, StateFormat::FCEUX, FormatError::None, FileCause::InUse}, FileCause::Unknown,
         FileFault::InUse},
        {{NewerStep::Replace, StateFormat::FCEUX, FormatError::None}, FileCause::Unknown, FileFault::Unknown},
        {{NewerStep::OtherEmulator, StateFormat::Mesen2, FormatError::None}, FileCause::Unknown,
         FileFault::OtherEmulator},
    };
    for (const Case& c : cases)
        EXPECT_EQ(faultOf(c.result, c.atPath), c.fault) << stepName(c.result.step);
    EXPECT_EQ(faultOf(StateResult::CannotOpen, FileCause::Missing), FileFault::Gone);
    EXPECT_EQ(faultOf(StateResult::CannotOpen, FileCause::Folder), FileFault::Folder);
    EXPECT_EQ(faultOf(StateResult::TooShort, FileCause::Unknown), FileFault::CutShort);
    EXPECT_EQ(faultOf(StateResult::WriteFailed, FileCause::Unknown), FileFault::WriteUndone);
    EXPECT_EQ(faultOf(StateResult::TooLarge, FileCause::Unknown), FileFault::TooLarge);
}

// The question names what is there now and what will be there after.
TEST(FileWords, PutBackQuestionSaysWhatIsThereNowAndAfter)
{
    struct Case {
        FileNow now;
        const char* nowWords;
        const char* afterWords;
    };
    const Case cases[] = {
        {FileNow::AsSaved, "Now: it holds the edits you saved.", "After: it holds the file as you opened it"},
        {FileNow::Changed, "since your last save", "what it holds now is lost"},
        {FileNow::OtherEmulator, "it is DETAIL: another emulator", "what it holds now is lost"},
        {FileNow::Damaged, "it no longer reads as a state. DETAIL", "what it holds now is lost"},
        {FileNow::CutShort, "it is cut short: 100 bytes", "what it holds now is lost"},
        {FileNow::Gone, "there is no file of this name", "the file is made again at its place"},
    };
    for (const Case& c : cases) {
        FileLook look = {c.now};
        look.size = 100;
        char out[1024];
        describePutBackQuestion("slot.fc0", look, "DETAIL", 12345, true, out, sizeof out);
        const std::string text = out;
        EXPECT_EQ(text.rfind("Put back slot.fc0 as it was when you opened it?\n\nNow: ", 0), 0u) << text;
        EXPECT_TRUE(contains(text, c.nowWords)) << text;
        EXPECT_TRUE(contains(text, c.afterWords)) << text;
        EXPECT_TRUE(contains(text, "(12,345 bytes)")) << text;
        EXPECT_TRUE(contains(text, "\n\nNo writes nothing.")) << text;
    }
}

// What the question says of a damaged file leaves out what to do about
// it: the editor holds the copy.
TEST(FileWords, DamageIsToldWithoutTheWayToAnotherCopy)
{
    char out[512];
    describeDamage(StateFormat::Unknown, FormatError::NotRecognised, out, sizeof out);
    EXPECT_STREQ(out, "Its first bytes are those of no save state the editor reads: it may have been overwritten.");
    describeDamage(StateFormat::FCEUX, FormatError::Truncated, out, sizeof out);
    EXPECT_STREQ(out, "The file is cut short: the emulator may not have finished saving it, or only part of it "
                      "was copied.");
}

// The page's copies, as its list and its question name them.
TEST(FileWords, CopiesSayWhatTheyAre)
{
    char label[64];
    char holds[128];
    const struct {
        CopyKind kind;
        int save;
        const char* label;
        const char* holds;
    } cases[] = {
        {CopyKind::AsOpened, 0, "as opened", "as it was when you opened it"},
        {CopyKind::BeforeSave, 2, "before save 2", "as it was just before save 2"},
        {CopyKind::BeforeSave, 12, "before save 12", "as it was just before save 12"},
        {CopyKind::BeforePutBack, 0, "before Put back", "as it was just before a put back"},
    };
    for (const auto& c : cases) {
        describeCopy(c.kind, c.save, label, sizeof label);
        describeCopyHolds(c.kind, c.save, holds, sizeof holds);
        EXPECT_STREQ(label, c.label);
        EXPECT_STREQ(holds, c.holds);
    }
}

// A file larger than the copy the editor holds is refused at Open, by
// every fixed layout, instead of opening without a copy.
TEST(PutBack, FileTooLargeToHoldIsRefusedAtOpen)
{
    ScratchPath path("put-back-large.fc0");
    Bytes large = makeStateBytes(kKindFCEUltra, 4);
    large.resize(kMaxStateBytes + 1);
    ASSERT_TRUE(writeFile(path.str(), large));
    const GameState before = gameState;
    FileSnapshot snapshot;
    EXPECT_EQ(loadState(path.str().c_str(), kKindFCEUltra, &snapshot), StateResult::TooLarge);
    EXPECT_EQ(loadStateForReading(path.str().c_str(), kKindFCEUltra, &snapshot), StateResult::TooLarge);
    EXPECT_EQ(model::firstDifference(gameState, before), "");
    // 60 MB is held.
    large.resize(60u * 1000 * 1000);
    ASSERT_TRUE(writeFile(path.str(), large));
    EXPECT_EQ(loadState(path.str().c_str(), kKindFCEUltra, &snapshot), StateResult::Ok);
    EXPECT_TRUE(snapshot.taken);
    EXPECT_EQ(snapshot.bytes.size(), large.size());
}

}  // namespace
