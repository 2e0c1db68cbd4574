// Whatever is typed into a number box: a text its field takes is stored as
// it stands; any other text is refused where it would be stored (at Save on
// the main page, at OK of the Act 3 and casino dialogs) with the core's
// words naming the field and its range, the focus back in the box with its
// text selected, nothing stored and no "Save Complete".
#include "harness.h"
#include "main_dialog_test.h"

#include "controls.h"
#include "field_words.h"
#include "game_state.h"
#include "resource.h"
#include "state_fixture.h"
#include "state_model.h"
#include "ui.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace harness;

namespace {

// A typed text (UTF-8) and what becomes of it: a value taken, or refused.
struct TypedText {
    const char* name;
    std::string text;
    bool taken;
    std::uint32_t value;
};

// The texts typed into every box; then the largest value that fits the box
// and one more.
const TypedText kTexts[] = {
    {"Letters", "abc", false, 0},
    {"MinusSign", "\xE2\x88\x92" "7", false, 0},  // U+2212, as typed from a keyboard that has it
    {"HyphenMinus", "-7", false, 0},
    {"Exponent", "1e3", false, 0},
    {"EightNines", "99999999", false, 0},
    {"Empty", "", false, 0},
    {"BlanksAroundDigits", "  42 ", true, 42},
    {"FullWidthDigits", "\xEF\xBC\x91\xEF\xBC\x92", true, 12},  // U+FF11 U+FF12
};

const int kKind = kKindNestopia;
const int kMember = 5;  // "Taloon", party[5] in the model's names

// A number box, where its value is held and the field it reaches in the file.
struct NumberBox {
    const char* label;
    int id;
    NumberField rule;
    const char* field;  // as the model names it
    std::uint32_t (*held)();
};

const NumberBox kPageBoxes[] = {
    {"Level", IDC_LEVEL, NumberField::Level, "party[5].level",
     [] { return std::uint32_t{gameState.party[kMember].level}; }},
    {"Gold", IDC_GOLD, NumberField::Gold, "gold", [] { return gameState.gold; }},
};

const NumberBox kAct3Boxes[] = {
    {"Wages", IDC_WAGES, NumberField::Wages, "wages", [] { return gameState.wages; }},
};

const NumberBox kCasinoBoxes[] = {
    {"Royal Flush", IDC_CASINO1, casinoField(0), "casino[0]", [] { return gameState.casino[0]; }},
    {"Top Score of Double Up", IDC_CASINO10, casinoField(9), "casino[9]", [] { return gameState.casino[9]; }},
};

void setWideText(HWND dialog, int id, const std::string& utf8)
{
    wchar_t wide[64] = {};
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide, 64);
    SetDlgItemTextW(dialog, id, wide);
}

// Whether box `id` has the focus with all its text selected.
::testing::AssertionResult focusedAndSelected(HWND dialog, int id)
{
    HWND box = GetDlgItem(dialog, id);
    if (GetFocus() != box)
        return ::testing::AssertionFailure() << "the focus is not in the box";
    DWORD start = 0, end = 0;
    SendMessageA(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const DWORD length = static_cast<DWORD>(GetWindowTextLengthW(box));
    if (start != 0 || end != length)
        return ::testing::AssertionFailure() << "selected " << start << "-" << end << " of " << length;
    return ::testing::AssertionSuccess();
}

std::string refusalWords(const NumberBox& box, const std::string& text, std::uint32_t held)
{
    std::uint32_t value = 0;
    char words[256];
    describeTypedNumber(box.rule, readTypedNumber(text.c_str(), box.rule, value), held, words, sizeof words);
    return words;
}

class Typing : public MainDialogTest {
protected:
    void SetUp() override
    {
        MainDialogTest::SetUp();
        if (HasFatalFailure())
            return;
        path = tempPath("typed");
        ASSERT_TRUE(writeFile(path, makeSampleStateBytes(kKind)));
        expect(chooseFile(path));
        command(dialog, openCommand(kKind));
        ASSERT_EQ(std::string(editorContext.filePath), path);
        choose(dialog, IDC_MEMBER_LIST, kMember);
    }

    // Types every text of the table, then the largest value the box takes
    // and one more, into `box` (in the editing dialog the menu command
    // `openDialog` opens, ended with OK; or on the page when it is 0), and
    // saves; checks what is told, held and written.
    void typeEachText(const NumberBox& box, int openDialog)
    {
        std::vector<TypedText> texts(std::begin(kTexts), std::end(kTexts));
        const std::uint32_t most = mostOf(box.rule);
        texts.push_back({"Largest", std::to_string(most), true, most});
        texts.push_back({"OneMore", std::to_string(std::uint64_t{most} + 1), false, 0});
        for (const TypedText& t : texts) {
            SCOPED_TRACE(std::string(box.label) + ", " + t.name + " \"" + t.text + "\"");
            const Bytes before = readFile(path);
            const GameState heldBefore = gameState;
            const std::uint32_t held = box.held();
            const std::size_t seenBefore = seen().size();
            bool focused = false;
            bool stillUp = false;
            if (openDialog == 0) {
                setWideText(dialog, box.id, t.text);
                expect(ok());
                command(dialog, IDM_SAVE);
                focused = !t.taken && focusedAndSelected(dialog, box.id);
            } else {
                HWND shown = nullptr;
                expect(custom([&](HWND d) {
                    shown = d;
                    setWideText(d, box.id, t.text);
                    PostMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
                }));
                if (!t.taken)  // the refusal; once it is closed the dialog is still up, and is cancelled
                    expect(custom([&](HWND message) {
                        PostMessageA(message, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                        postLater([&] {
                            focused = static_cast<bool>(focusedAndSelected(shown, box.id));
                            stillUp = IsWindow(shown) && IsWindowVisible(shown);
                            PostMessageA(shown, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                        });
                    }));
                command(dialog, openDialog);
                if (t.taken) {
                    expect(ok());
                    command(dialog, IDM_SAVE);
                }
            }
            ASSERT_FALSE(seen().empty());
            const SeenWindow& last = seen().back();
            if (t.taken) {
                EXPECT_EQ(last.text, "Save Complete");
                EXPECT_EQ(box.held(), t.value);
                Bytes expected = before;
                model::writeField(expected, kKind, box.field, t.value);
                EXPECT_EQ(readFile(path), expected);
                continue;
            }
            EXPECT_EQ(seen().size(), seenBefore + (openDialog ? 2 : 1)) << "a refusal, and nothing after it";
            EXPECT_EQ(last.caption, "Error");
            EXPECT_EQ(last.icon, Icon::Warning);
            EXPECT_EQ(last.text, refusalWords(box, t.text, held));
            EXPECT_NE(last.text.find(box.label), std::string::npos);
            EXPECT_NE(last.text.find(" 0 to " + std::to_string(most)), std::string::npos);
            EXPECT_TRUE(focused) << "the focus goes back to the box, its text selected";
            if (openDialog)
                EXPECT_TRUE(stillUp) << "the dialog stays up after the refusal";
            EXPECT_TRUE(sameGameState(gameState, heldBefore)) << "nothing is stored";
            EXPECT_EQ(readFile(path), before) << "nothing is written";
            if (openDialog == 0)
                setNumber(dialog, box.id, held);
        }
    }

    std::string path;
};

TEST_F(Typing, MainPageTakesWhatItsFieldsHoldAndRefusesTheRestAtSave)
{
    for (const NumberBox& box : kPageBoxes)
        typeEachText(box, 0);
}

TEST_F(Typing, Act3TakesWhatWagesHoldAndRefusesTheRestAtOk)
{
    // An OK without changes may put the loaded shop list into its closed
    // form; from then on only the typed values change the file.
    expect(ok());
    command(dialog, IDM_ACT3);
    expect(ok());
    command(dialog, IDM_SAVE);
    for (const NumberBox& box : kAct3Boxes)
        typeEachText(box, IDM_ACT3);
}

TEST_F(Typing, CasinoTakesWhatEachStatisticHoldsAndRefusesTheRestAtOk)
{
    for (const NumberBox& box : kCasinoBoxes)
        typeEachText(box, IDM_CASINO);
}

// A member switch stores the page first: a box its field cannot take keeps
// the member shown, with the box to put right, and stores nothing.
TEST_F(Typing, AMemberSwitchStopsAtABoxItsFieldCannotTake)
{
    const GameState held = gameState;
    setItemText(dialog, IDC_STRENGTH, "12");
    setItemText(dialog, IDC_HP2, "65536");
    expect(ok());
    choose(dialog, IDC_MEMBER_LIST, 0);
    ASSERT_EQ(seen().size(), 2u);
    EXPECT_EQ(seen()[1].text, "Too large: Maximum HP takes 0 to 65535 and still holds " +
                                  std::to_string(held.party[kMember].hp2) + ".");
    EXPECT_EQ(editorContext.currentMember, kMember);
    EXPECT_EQ(selection(dialog, IDC_MEMBER_LIST), kMember);
    EXPECT_TRUE(focusedAndSelected(dialog, IDC_HP2));
    EXPECT_EQ(itemText(dialog, IDC_HP2), "65536");
    EXPECT_TRUE(sameGameState(gameState, held)) << "not even the Strength that fits is stored";

    setItemText(dialog, IDC_HP2, "65535");
    choose(dialog, IDC_MEMBER_LIST, 0);
    EXPECT_EQ(editorContext.currentMember, 0);
    EXPECT_EQ(gameState.party[kMember].strength, 12);
    EXPECT_EQ(gameState.party[kMember].hp2, 65535u);
}

}  // namespace
