// File > Put Back the File as Opened, through the program's own template and
// procedures: after saves it writes the file back byte for byte as it was
// opened and shows it; it asks first, and again over a file an emulator
// changed since; before a save, or for another file opened since, it writes
// nothing; a file that may not be written stays as it is.
#include "harness.h"
#include "main_dialog_test.h"

#include "format_fixtures.h"
#include "game_state.h"
#include "resource.h"
#include "state_fixture.h"
#include "state_model.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

using namespace harness;

namespace {

const char kQuestionEnd[] = " as it was when you opened it? The edits saved since then are undone in the file.";
const char kStillHeld[] =
    "The editor still holds the file as you opened it: choose Put Back the File as Opened again once the "
    "file can be written.";

struct PutBackCase {
    const char* name;
    int kind;
    const char* stem;  // the file's name, without the folder
    Bytes (*make)(std::uint32_t seed);
};

const PutBackCase kCases[] = {
    {"FCEUltra", kKindFCEUltra, "slot.fc0", [](std::uint32_t seed) { return makeStateBytes(kKindFCEUltra, seed); }},
    {"Nesticle", kKindNesticle, "slot.sta", [](std::uint32_t seed) { return makeStateBytes(kKindNesticle, seed); }},
    {"FceuxCompressed", kKindNewer, "slot.fc1",
     [](std::uint32_t seed) { return makeFceuxState(makeMemory(seed), true); }},
    {"MednafenGzip", kKindNewer, "slot.mc0",
     [](std::uint32_t seed) { return makeMednafenState(makeMemory(seed), {}); }},
};

void PrintTo(const PutBackCase& c, std::ostream* os)
{
    *os << c.name;
}

// Presses `button` of a message box and notes which button it drew as the
// default, the one Enter presses.
Reply press(int button, int* defaultButton = nullptr)
{
    return custom([button, defaultButton](HWND box) {
        if (defaultButton)
            for (int id : {IDYES, IDNO})
                if ((GetWindowLongA(GetDlgItem(box, id), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON)
                    *defaultButton = id;
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
    });
}

class PutBack : public MainDialogTest, public testing::WithParamInterface<PutBackCase> {
protected:
    // A new state of the case's kind under its own name, opened.
    void SetUp() override
    {
        MainDialogTest::SetUp();
        const PutBackCase& c = GetParam();
        opened = c.make(11);
        path = tempDir() + "\\" + std::to_string(++files) + "-" + c.stem;
        ASSERT_TRUE(writeFile(path, opened));
        name = path.substr(path.find_last_of('\\') + 1);
        open(path);
        ASSERT_EQ(editorContext.filePath, path);
        asOpened = gameState;
    }

    void open(const std::string& file)
    {
        expect(chooseFile(file));
        command(dialog, GetParam().kind == kKindNewer ? IDM_OPEN_NEWER : openCommand(GetParam().kind));
    }

    // Types `gold` and saves; fails unless the save is complete.
    void saveGold(const char* gold)
    {
        setItemText(dialog, IDC_GOLD, gold);
        const std::size_t before = seen().size();
        expect(ok());
        command(dialog, IDM_SAVE);
        ASSERT_EQ(seen().size(), before + 1);
        ASSERT_EQ(seen().back().text, "Save Complete");
    }

    // Chooses the entry and answers its windows with `replies`; gives what
    // they showed.
    std::vector<SeenWindow> putBack(const std::vector<Reply>& replies)
    {
        const std::size_t before = seen().size();
        for (const Reply& reply : replies)
            expect(reply);
        command(dialog, IDM_PUT_BACK);
        return std::vector<SeenWindow>(seen().begin() + static_cast<std::ptrdiff_t>(before), seen().end());
    }

    void expectQuestion(const SeenWindow& box)
    {
        EXPECT_EQ(box.caption, "Confirmation");
        EXPECT_EQ(box.owner, dialog);
        EXPECT_EQ(box.text, "Put back " + name + kQuestionEnd);
    }

    void expectNothingToPutBack(const std::vector<SeenWindow>& shown, const std::string& text)
    {
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, "Put Back the File as Opened");
        EXPECT_EQ(shown[0].owner, dialog);
        EXPECT_EQ(shown[0].text, text);
    }

    static inline int files = 0;
    Bytes opened;
    std::string path;
    std::string name;
    GameState asOpened;
};

// Two saves, then the entry: asked first, with No the default; Yes writes
// the opened bytes back, leaves no other file, and the editor shows them.
TEST_P(PutBack, AfterTwoSavesLeavesTheFileAsOpenedByteForByte)
{
    saveGold("12345");
    setItemText(dialog, IDC_LEVEL, "42");
    saveGold("54321");
    ASSERT_NE(readFile(path), opened);
    const std::set<std::string> names = folderNames();
    setItemText(dialog, IDC_COINS, "999");  // unsaved: the editor shows the file instead

    int defaultButton = 0;
    std::vector<SeenWindow> shown = putBack({press(IDYES, &defaultButton), ok()});
    ASSERT_EQ(shown.size(), 2u);
    expectQuestion(shown[0]);
    EXPECT_EQ(defaultButton, IDNO);
    EXPECT_EQ(shown[1].text, "Put Back Complete");
    EXPECT_EQ(shown[1].caption, "Confirmation");

    EXPECT_EQ(readFile(path), opened);
    EXPECT_EQ(folderNames(), names) << "a file was left beside the state";
    EXPECT_TRUE(sameGameState(gameState, asOpened));
    EXPECT_EQ(itemText(dialog, IDC_GOLD), std::to_string(asOpened.gold));
    EXPECT_EQ(itemText(dialog, IDC_COINS), std::to_string(asOpened.coins));
    EXPECT_EQ(itemText(dialog, IDC_LEVEL), std::to_string(asOpened.party[0].level));

    // Back as opened: nothing more to put back, until the next save.
    expectNothingToPutBack(putBack({ok()}),
                           "There is nothing to put back: " + name + " is already back as it was when you opened it.");
    saveGold("777");
    shown = putBack({press(IDYES), ok()});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Put Back Complete");
    EXPECT_EQ(readFile(path), opened);
}

// No, the question's default, writes nothing and keeps the editor's values.
TEST_P(PutBack, NoToTheQuestionWritesNothing)
{
    saveGold("12345");
    const Bytes saved = readFile(path);
    const GameState edited = gameState;
    std::vector<SeenWindow> shown = putBack({press(IDNO)});
    ASSERT_EQ(shown.size(), 1u);
    expectQuestion(shown[0]);
    EXPECT_EQ(readFile(path), saved);
    EXPECT_TRUE(sameGameState(gameState, edited));
}

// Before any save there is nothing to put back: no question, nothing
// written; the same at start-up, and for a file opened after the save of
// another.
TEST_P(PutBack, BeforeASaveWritesNothing)
{
    setItemText(dialog, IDC_GOLD, "12345");
    expectNothingToPutBack(putBack({ok()}),
                           "There is nothing to put back: " + name + " has not been saved since you opened it.");
    EXPECT_EQ(readFile(path), opened);

    saveGold("12345");
    const Bytes saved = readFile(path);
    const Bytes second = GetParam().make(12);
    const std::string secondPath = writeState(second, "second");
    open(secondPath);
    ASSERT_EQ(editorContext.filePath, secondPath);
    const std::string secondName = secondPath.substr(secondPath.find_last_of('\\') + 1);
    expectNothingToPutBack(putBack({ok()}), "There is nothing to put back: " + secondName +
                                                " has not been saved since you opened it.");
    EXPECT_EQ(readFile(secondPath), second);
    EXPECT_EQ(readFile(path), saved);
}

// An emulator saved into the file after the editor did: the changed-since
// question, No the default; No writes nothing. Yes then puts the opened
// values over the newer file: the whole file for today's formats, the
// game's blocks (all else of the newer file kept) for a fixed layout.
TEST_P(PutBack, OverAFileChangedSinceTheSaveAsksAndNoWritesNothing)
{
    saveGold("12345");
    const Bytes newer = GetParam().make(13);
    ASSERT_TRUE(writeFile(path, newer));

    int defaultButton = 0;
    std::vector<SeenWindow> shown = putBack({press(IDYES), press(IDNO, &defaultButton)});
    ASSERT_EQ(shown.size(), 2u);
    expectQuestion(shown[0]);
    EXPECT_EQ(shown[1].caption, "Confirmation");
    EXPECT_EQ(shown[1].icon, Icon::Warning);
    EXPECT_EQ(shown[1].text.rfind(path + "\n\nThis file has changed since it was last saved: an emulator may have "
                                         "saved into it. Put it back anyway?\n\nYes ",
                                  0),
              0u)
        << shown[1].text;
    EXPECT_EQ(defaultButton, IDNO);
    EXPECT_EQ(readFile(path), newer);
    EXPECT_EQ(gameState.gold, 12345u);

    shown = putBack({press(IDYES), press(IDYES), ok()});
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].text, "Put Back Complete");
    EXPECT_TRUE(sameGameState(gameState, asOpened));
    const Bytes now = readFile(path);
    if (GetParam().kind == kKindNewer) {
        EXPECT_EQ(now, opened);
        return;
    }
    // Each byte as the opened file's inside the blocks, as the newer file's
    // outside them.
    ASSERT_EQ(now.size(), newer.size());
    const std::vector<bool> inBlocks = model::blockMask(GetParam().kind, newer.size());
    for (std::size_t i = 0; i < now.size(); ++i)
        ASSERT_EQ(now[i], inBlocks[i] ? opened[i] : newer[i]) << "byte " << i;
}

// A read-only file is not written, and the copy stays for later.
TEST_P(PutBack, ReadOnlyFileIsNotWrittenAndTheCopyStays)
{
    saveGold("12345");
    const Bytes saved = readFile(path);
    const DWORD attributes = GetFileAttributesA(path.c_str()) | FILE_ATTRIBUTE_READONLY;
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), attributes));
    std::vector<SeenWindow> shown = putBack({press(IDYES), ok()});
    EXPECT_EQ(GetFileAttributesA(path.c_str()), attributes);
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].caption, "Error");
    EXPECT_EQ(shown[1].icon, Icon::Warning);
    EXPECT_EQ(shown[1].text, path + "\n\nThe file was not put back. The file is read-only. Clear its read-only "
                                    "attribute and try again.\n\n" + kStillHeld);
    EXPECT_EQ(readFile(path), saved);

    shown = putBack({press(IDYES), ok()});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Put Back Complete");
    EXPECT_EQ(readFile(path), opened);
}

// Another emulator's state in its place since the save (a Mesen state for
// today's formats, an FCEUX one for a fixed layout) takes no put back, as
// it takes no save: refused without a question, nothing written.
TEST_P(PutBack, AnotherEmulatorsStateInItsPlaceIsNotWritten)
{
    saveGold("12345");
    const Bytes other = GetParam().kind == kKindNewer ? makeMesen2State(makeMemory(5), true)
                                                      : makeFceuxState(makeMemory(5), false);
    ASSERT_TRUE(writeFile(path, other));
    std::vector<SeenWindow> shown = putBack({press(IDYES), ok()});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].caption, "Error");
    const std::string& text = shown[1].text;
    const std::string start = path + "\n\nThe file was not put back. This file ";
    EXPECT_EQ(text.rfind(start, 0), 0u) << text;
    EXPECT_NE(text.find(GetParam().kind == kKindNewer ? "Mesen 2" : "FCEUX"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - std::string(kStillHeld).size()), kStillHeld);
    EXPECT_EQ(readFile(path), other);
    EXPECT_EQ(gameState.gold, 12345u);
}

// A state deleted since the save is not made again: the put back writes
// only into the file that is there.
TEST_P(PutBack, DeletedFileIsNotMadeAgain)
{
    saveGold("12345");
    ASSERT_TRUE(DeleteFileA(path.c_str()));
    const std::set<std::string> names = folderNames();
    std::vector<SeenWindow> shown = putBack({press(IDYES), ok()});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].caption, "Error");
    EXPECT_EQ(shown[1].text.rfind(path + "\n\nThe file was not put back. The file is no longer there: it was moved, "
                                         "renamed or deleted",
                                  0),
              0u)
        << shown[1].text;
    EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(folderNames(), names);
}

INSTANTIATE_TEST_SUITE_P(Formats, PutBack, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PutBackCase>& info) { return info.param.name; });

// At start-up there is no file to put back.
TEST_F(MainDialogTest, PutBackAtStartUpSaysThereIsNothing)
{
    expect(ok());
    command(dialog, IDM_PUT_BACK);
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].text, "There is nothing to put back: no file has been opened yet.");
    EXPECT_EQ(seen()[0].caption, "Put Back the File as Opened");
}

}  // namespace
