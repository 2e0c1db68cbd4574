// File > Open's entry that tells a file by its bytes, and the older
// entries' guards, driven through the program's own template and procedures
// and the platform's message boxes: a state of an older layout opens there
// as through its own entry; a file with no mark is read as Nesticle's only
// after the player says so; the Nesticle entry asks about bytes that do not
// look like the game's and refuses what is plainly no state; the other older
// entries refuse a file without their first bytes.
#include "harness.h"
#include "main_dialog_test.h"

#include "game_state.h"
#include "newer_state_io.h"
#include "resource.h"
#include "state_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace harness;

namespace {

const char kNothingLoaded[] = "Nothing was loaded, and the file was not changed.";
const char kNothingWritten[] = "Nothing was written: the file is as it was. Your edits are still in the editor.";

class OneOpen : public MainDialogTest {
protected:
    // Opens `path` through `menuId`, answering the open-file dialog, then
    // each of `answers` (IDOK, IDYES, IDNO) in turn.
    void open(int menuId, const std::string& path, std::initializer_list<int> answers = {})
    {
        expect(chooseFile(path));
        for (int button : answers)
            expect(press(button));
        command(dialog, menuId);
    }
    // Presses `button` of the box; records which button was drawn as the
    // default, the one Enter presses.
    Reply press(int button)
    {
        return custom([this, button](HWND box) {
            for (int id : {IDOK, IDYES, IDNO})
                if (HWND item = GetDlgItem(box, id))
                    if ((GetWindowLongA(item, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON)
                        defaultButton = id;
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
        });
    }
    int defaultButton = 0;
};

void expectBox(const SeenWindow& box, HWND owner, const char* caption, Icon icon, const std::string& text)
{
    EXPECT_EQ(box.caption, caption);
    EXPECT_EQ(box.icon, icon);
    EXPECT_EQ(box.owner, owner);
    EXPECT_EQ(box.text, text);
}

Bytes withLevelsAndName(Bytes bytes)
{
    const StateLayout layout = layoutFor(kKindNesticle);
    for (int m = 0; m < kPartySize; ++m)
        bytes[static_cast<std::size_t>(layout.at(StateBlock::Party) + m * kMemberRecordBytes + 5)] = 255;
    bytes[static_cast<std::size_t>(layout.at(StateBlock::Hero) + 1)] = 200;
    return bytes;
}

}  // namespace

// A state of NNNesterJ, FCEUltra or the original Nestopia opens through the
// entry that tells files by their bytes without a word, with the values and
// the kind its own entry gives, and a save writes it in place as that entry's.
TEST_F(OneOpen, OlderLayoutsWithAMarkOpenAsThroughTheirOwnEntry)
{
    struct Case {
        int kind;
        Bytes bytes;
    };
    const Case cases[] = {
        {kKindNNNesterJ, makeSampleStateBytes(kKindNNNesterJ)},
        {kKindFCEUltra, makeSampleStateBytes(kKindFCEUltra)},
        {kKindNestopia, makeSampleStateBytes(kKindNestopia)},
        {kKindFCEUltra, makeStateBytes(kKindFCEUltra, 21)},
        {kKindNestopia, makeStateBytes(kKindNestopia, 22)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kindName(c.kind));
        const std::string own = writeState(c.bytes, "own");
        const std::size_t before = seen().size();
        open(openCommand(c.kind), own);
        ASSERT_EQ(seen().size(), before + 1) << seen().back().text;
        const GameState throughOwn = gameState;

        resetGameState();
        const std::string path = writeState(c.bytes, "marked");
        open(IDM_OPEN_NEWER, path);
        ASSERT_EQ(seen().size(), before + 2) << seen().back().text;
        EXPECT_EQ(editorContext.kind, c.kind);
        EXPECT_STREQ(editorContext.filePath, path.c_str());
        EXPECT_TRUE(sameGameState(gameState, throughOwn));

        setItemText(dialog, IDC_GOLD, "4242");
        expect(ok());
        command(dialog, IDM_SAVE);
        ASSERT_EQ(seen().size(), before + 3);
        EXPECT_EQ(seen().back().text, "Save Complete");
        Bytes expected;
        ASSERT_EQ(rebuildFixedState(spanOf(c.bytes), c.kind, gameState, expected), StateResult::Ok);
        EXPECT_EQ(gameState.gold, 4242u);
        EXPECT_EQ(readFile(path), expected);
    }
}

// A file with no mark: the entry that tells files by their bytes asks
// before it reads one as Nesticle's, showing what the bytes read as; Yes
// opens it as the Nesticle entry does, No opens nothing.
TEST_F(OneOpen, FileWithNoMarkIsReadAsNesticleOnlyWhenThePlayerSaysSo)
{
    struct Case {
        const char* name;
        Bytes bytes;
        int answer;
        Icon icon;
        int defaultButton;
        const char* words;  // after the path
    };
    const Case cases[] = {
        {"a Nesticle state, Yes", makeSampleStateBytes(kKindNesticle), IDYES, Icon::Other, IDYES,
         "This file carries no emulator's mark, as only a Nesticle save state has none. Read as a Nesticle "
         "state, it looks like one of this game: the hero's name is \"Solo\" and the levels are 12, 15, 18, 21, "
         "24, 27, 30 and 33.\n\nOpen it as a Nesticle state?"},
        {"a Nesticle state, No", makeSampleStateBytes(kKindNesticle), IDNO, Icon::Other, IDYES, nullptr},
        {"bytes of no state of the game, Yes", withLevelsAndName(makeSampleStateBytes(kKindNesticle)), IDYES,
         Icon::Warning, IDNO,
         "This file carries no emulator's mark, as only a Nesticle save state has none. But it does not look "
         "like a Nesticle state of this game. Read as one, the hero's name is \" olo\" and the levels are 255, "
         "255, 255, 255, 255, 255, 255 and 255. What does not fit:\n- the hero's name holds codes that no letter "
         "of a name has;\n- a level is above 99, the highest the game reaches.\n\nOpen it as a Nesticle state anyway? A save "
         "would write the editor's values into those places."},
        {"bytes of no state of the game, No", withLevelsAndName(makeSampleStateBytes(kKindNesticle)), IDNO,
         Icon::Warning, IDNO, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetGameState();
        resetEditorContext();
        const std::string path = writeState(c.bytes, "nomark");
        const std::size_t before = seen().size();
        defaultButton = 0;
        open(IDM_OPEN_NEWER, path, {c.answer});
        ASSERT_EQ(seen().size(), before + 2);
        if (c.words)
            expectBox(seen().back(), dialog, "Confirmation", c.icon, path + "\n\n" + c.words);
        EXPECT_EQ(seen().back().icon, c.icon);
        EXPECT_EQ(defaultButton, c.defaultButton);
        if (c.answer == IDNO) {
            EXPECT_EQ(editorContext.kind, kKindNone);
            EXPECT_STREQ(editorContext.filePath, "");
        } else {
            EXPECT_EQ(editorContext.kind, kKindNesticle);
            GameState expected = {};
            ASSERT_EQ(decodeFixedState(spanOf(c.bytes), kKindNesticle, expected), StateResult::Ok);
            EXPECT_TRUE(sameGameState(gameState, expected));
        }
        EXPECT_EQ(readFile(path), c.bytes);
    }
}

// Through the Nesticle entry: a state of the game opens without a word,
// bytes that do not look like one are asked about (No the default), and a
// file that is plainly no state is refused.
TEST_F(OneOpen, NesticleEntryChecksTheBytesAtItsPlaces)
{
    Bytes png = makeStateBytes(kKindFCEUltra, 9);
    std::memcpy(png.data(), "\x89PNG\r\n\x1A\n", 8);
    struct Case {
        const char* name;
        Bytes bytes;
        int answer;          // 0: no question
        const char* refusal; // the error's words after the path, or nullptr
    };
    const Case cases[] = {
        {"the sample", makeSampleStateBytes(kKindNesticle), 0, nullptr},
        {"a state the tests make", makeStateBytes(kKindNesticle, 77), 0, nullptr},
        {"odd bytes, No", withLevelsAndName(makeSampleStateBytes(kKindNesticle)), IDNO, nullptr},
        {"odd bytes, Yes", withLevelsAndName(makeSampleStateBytes(kKindNesticle)), IDYES, nullptr},
        {"a PNG picture", png, 0, "This is a PNG picture, not a save state."},
        {"an empty file", Bytes(), 0,
         "The file is empty: it holds no state at all. Save the state again in the emulator, or open a copy you "
         "kept."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetEditorContext();
        const std::string path = writeState(c.bytes, "nesticle");
        const std::size_t before = seen().size();
        defaultButton = 0;
        if (c.answer)
            open(IDM_OPEN_NESTICLE, path, {c.answer});
        else if (c.refusal)
            open(IDM_OPEN_NESTICLE, path, {IDOK});
        else
            open(IDM_OPEN_NESTICLE, path);
        const bool asked = c.answer != 0;
        ASSERT_EQ(seen().size(), before + (asked || c.refusal ? 2 : 1)) << seen().back().text;
        if (asked) {
            const SeenWindow& box = seen().back();
            EXPECT_EQ(box.caption, "Confirmation");
            EXPECT_EQ(box.icon, Icon::Warning);
            EXPECT_EQ(defaultButton, IDNO);
            EXPECT_EQ(box.text.rfind(path + "\n\nThis file does not look like a Nesticle save state of this game. "
                                            "Read as one, the hero's name is \" olo\"",
                                     0),
                      0u)
                << box.text;
        }
        if (c.refusal)
            expectBox(seen().back(), dialog, "Error", Icon::Warning,
                      path + "\n\n" + c.refusal + "\n\n" + kNothingLoaded);
        const bool loaded = !c.refusal && c.answer != IDNO;
        EXPECT_EQ(editorContext.kind, loaded ? kKindNesticle : kKindNone);
        EXPECT_EQ(readFile(path), c.bytes);
    }
}

// NNNesterJ, FCEUltra and Nestopia refuse a file without their own first
// bytes, at Open and at Save, and name the Nesticle entry; a picture and an
// empty file they name as every entry does.
TEST_F(OneOpen, MarkedEntriesRefuseAFileWithoutTheirFirstBytes)
{
    struct Case {
        int kind;
        const char* mark;
    };
    const Case cases[] = {
        {kKindNNNesterJ, "\"SNSS\""},
        {kKindFCEUltra, "\"FCS\""},
        {kKindNestopia, "\"NST\" and the byte 1A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kindName(c.kind));
        resetEditorContext();
        const std::string words = std::string("This file does not begin with ") + c.mark + ", as every state of " +
                                  kindName(c.kind) +
                                  " does: it is no such state. A Nesticle state begins with no mark of its own: if "
                                  "it is one, open it with File > Open > \"Nesticle\".";
        const Bytes nesticle = makeSampleStateBytes(kKindNesticle);
        const std::string path = writeState(nesticle, "unmarked");
        std::size_t before = seen().size();
        open(openCommand(c.kind), path, {IDOK});
        ASSERT_EQ(seen().size(), before + 2);
        expectBox(seen().back(), dialog, "Error", Icon::Warning, path + "\n\n" + words + "\n\n" + kNothingLoaded);
        EXPECT_EQ(editorContext.kind, kKindNone);

        // Opened with its mark, then the mark is gone before Save.
        const Bytes own = makeStateBytes(c.kind, 31);
        const std::string saved = writeState(own, "marked");
        open(openCommand(c.kind), saved);
        ASSERT_EQ(editorContext.kind, c.kind);
        Bytes unmarked = own;
        unmarked[0] = 'X';
        ASSERT_TRUE(writeFile(saved, unmarked));
        before = seen().size();
        expect(ok());
        command(dialog, IDM_SAVE);
        ASSERT_EQ(seen().size(), before + 1);
        expectBox(seen().back(), dialog, "Error", Icon::Warning,
                  saved + "\n\nThe file was not saved. " + words + "\n\n" + kNothingWritten);
        EXPECT_EQ(readFile(saved), unmarked);

        // A picture is named as one, as the Nesticle entry and the one
        // that tells files by their bytes name it.
        Bytes png(4096, 0);
        std::memcpy(png.data(), "\x89PNG\r\n\x1A\n", 8);
        const std::string picture = writeState(png, "picture");
        before = seen().size();
        open(openCommand(c.kind), picture, {IDOK});
        ASSERT_EQ(seen().size(), before + 2);
        expectBox(seen().back(), dialog, "Error", Icon::Warning,
                  picture + "\n\nThis is a PNG picture, not a save state.\n\n" + kNothingLoaded);

        // An empty file is told as empty, as every entry tells it.
        const std::string empty = writeState(Bytes{}, "empty");
        before = seen().size();
        open(openCommand(c.kind), empty, {IDOK});
        ASSERT_EQ(seen().size(), before + 2);
        expectBox(seen().back(), dialog, "Error", Icon::Warning,
                  empty + "\n\nThe file is empty: it holds no state at all. Save the state again in the emulator, "
                          "or open a copy you kept.\n\n" + kNothingLoaded);
    }
}

// A file larger than the copy the editor holds of every file it opens is
// refused at Open by a fixed entry too, with the words of every entry.
TEST_F(OneOpen, FileTooLargeToHoldIsRefusedAtOpen)
{
    Bytes large = makeStateBytes(kKindFCEUltra, 5);
    large.resize(kMaxStateBytes + 1);
    const std::string path = writeState(large, "large");
    std::size_t before = seen().size();
    open(IDM_OPEN_FCEULTRA, path, {IDOK});
    ASSERT_EQ(seen().size(), before + 2);
    expectBox(seen().back(), dialog, "Error", Icon::Warning,
              path + "\n\nThis file is far too large to be a state: no save state of this console comes near 64 "
                     "MB.\n\n" + kNothingLoaded);
    EXPECT_EQ(editorContext.kind, kKindNone);
    DeleteFileA(path.c_str());
}

// A file that is not there, and a folder, are told alike by every entry.
TEST_F(OneOpen, EveryEntryTellsAMissingFileAlike)
{
    const std::string path = tempDir() + "\\no-such-state.fc0";
    for (int menuId : {IDM_OPEN_NESTICLE, IDM_OPEN_NNNESTERJ, IDM_OPEN_FCEULTRA, IDM_OPEN_NESTOPIA, IDM_OPEN_NEWER}) {
        SCOPED_TRACE(menuId);
        const std::size_t before = seen().size();
        open(menuId, path, {IDOK});
        ASSERT_EQ(seen().size(), before + 2);
        expectBox(seen().back(), dialog, "Error", Icon::Warning,
                  path + "\n\nThere is no file of this name: it may have been moved, renamed or deleted.\n\n"
                         "Nothing was loaded.");
        EXPECT_EQ(editorContext.kind, kKindNone);
    }
}
