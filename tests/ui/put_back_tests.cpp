// File > Put Back the File as Opened, through the program's own template and
// procedures: after saves it writes the file back byte for byte as it was
// opened and shows it, over whatever is there then (random bytes, a file cut
// short, nothing, another emulator's state); it asks first, saying what is
// there and what will be; No writes nothing; a file that holds the copy, or
// that may not be written, is not written.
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

const char kQuestionEnd[] = " as it was when you opened it?\n\nNow: ";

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

    // The question: what is there now (`now`), and after, the file as
    // opened, of its length.
    void expectQuestion(const SeenWindow& box, const std::string& now = "it holds the edits you saved.")
    {
        EXPECT_EQ(box.caption, "Confirmation");
        EXPECT_EQ(box.owner, dialog);
        const std::string start = "Put back " + name + kQuestionEnd;
        EXPECT_EQ(box.text.rfind(start, 0), 0u) << box.text;
        EXPECT_NE(box.text.find(now, start.size()), std::string::npos) << box.text;
        std::string size = std::to_string(opened.size());
        for (std::size_t at = size.size(); at > 3; at -= 3)
            size.insert(at - 3, ",");
        EXPECT_NE(box.text.find("byte for byte (" + size + " bytes)"), std::string::npos)
            << box.text;
        const std::string end = "\n\nNo writes nothing.";
        EXPECT_EQ(box.text.substr(box.text.size() - end.size()), end);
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

// What may stand at the path after a save, and what the question says of it.
struct Mishap {
    const char* name;
    const char* now;  // in the question
    // Leaves it at `path` for a state of the case; false where it does not
    // apply to that case.
    bool (*make)(const std::string& path, const PutBackCase& c);
};

const Mishap kMishaps[] = {
    {"a newer state", "it has changed since your last save",
     [](const std::string& path, const PutBackCase& c) { return writeFile(path, c.make(13)); }},
    {"random bytes over it", "it no longer reads as a state",
     [](const std::string& path, const PutBackCase& c) {
         // An emulator that crashed while writing: today's formats only, as
         // random bytes are what a Nesticle state may hold.
         if (c.kind != kKindNewer)
             return false;
         Bytes bytes(readFile(path).size());
         std::uint32_t x = 2463534242u;
         for (std::uint8_t& b : bytes) {
             x ^= x << 13, x ^= x >> 17, x ^= x << 5;
             b = static_cast<std::uint8_t>(x);
         }
         bytes[0] = 0;
         return writeFile(path, bytes);
     }},
    {"cut short", "it is cut short: 100 bytes",
     [](const std::string& path, const PutBackCase& c) {
         Bytes bytes = readFile(path);
         bytes.resize(100);
         return c.kind != kKindNewer && writeFile(path, bytes);
     }},
    {"deleted", "there is no file of this name",
     [](const std::string& path, const PutBackCase&) { return DeleteFileA(path.c_str()) != 0; }},
    {"another emulator's state", "another emulator has saved its own state in its place",
     [](const std::string& path, const PutBackCase& c) {
         return writeFile(path, c.kind == kKindNewer ? makeMesen2State(makeMemory(5), true)
                                                   : makeFceuxState(makeMemory(5), false));
     }},
};

// After a save, each mishap: the question says what is there, No (the
// default) leaves it untouched, Yes puts the file back byte for byte as
// opened, its length too, with no other file left in the folder.
TEST_P(PutBack, OverWhateverIsThereAsksThenPutsBackByteForByte)
{
    for (const Mishap& mishap : kMishaps) {
        SCOPED_TRACE(mishap.name);
        saveGold("12345");
        const std::set<std::string> names = folderNames();
        const Bytes saved = readFile(path);
        if (!mishap.make(path, GetParam())) {
            ASSERT_TRUE(writeFile(path, saved));
            continue;
        }
        const bool gone = GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
        const Bytes there = gone ? Bytes{} : readFile(path);

        int defaultButton = 0;
        std::vector<SeenWindow> shown = putBack({press(IDNO, &defaultButton)});
        ASSERT_EQ(shown.size(), 1u);
        expectQuestion(shown[0], mishap.now);
        EXPECT_EQ(shown[0].icon, Icon::Warning);
        EXPECT_EQ(defaultButton, IDNO);
        if (gone)
            EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
        else
            EXPECT_EQ(readFile(path), there);
        EXPECT_EQ(gameState.gold, 12345u);

        shown = putBack({press(IDYES), ok()});
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].text, "Put Back Complete");
        EXPECT_EQ(readFile(path), opened);
        EXPECT_EQ(folderNames(), names);
        EXPECT_TRUE(sameGameState(gameState, asOpened));
        EXPECT_EQ(itemText(dialog, IDC_GOLD), std::to_string(asOpened.gold));
    }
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
    EXPECT_EQ(shown[1].text, path + "\n\nThe file was not put back. The file is read-only.\n\nNothing was "
                                    "written: the file is as it was before. Clear its read-only attribute and put "
                                    "it back again: the editor still holds the file as you opened it.");
    EXPECT_EQ(readFile(path), saved);

    shown = putBack({press(IDYES), ok()});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Put Back Complete");
    EXPECT_EQ(readFile(path), opened);
}

// The file's attributes stay as they were (hidden, say), as a save keeps them.
TEST_P(PutBack, KeepsTheFilesAttributes)
{
    saveGold("12345");
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    std::vector<SeenWindow> shown = putBack({press(IDYES), ok()});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Put Back Complete");
    EXPECT_EQ(readFile(path), opened);
    EXPECT_EQ(GetFileAttributesA(path.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY), FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL));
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
