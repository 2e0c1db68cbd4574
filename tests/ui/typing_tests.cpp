// Whatever is typed into a number box: the editor stores the platform's
// unsigned reading of the text (GetDlgItemInt) and writes its low bytes, for
// the main page's boxes and those of the Act 3 and casino dialogs. The table
// also keeps what Wine reads for each text, checked when running under Wine.
#include "harness.h"
#include "main_dialog_test.h"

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

struct TypedText {
    const char* name;
    std::string text;
    std::uint32_t wine;  // what Wine 8's GetDlgItemInt (unsigned) reads
};

const TypedText kTexts[] = {
    {"Empty", "", 0},
    {"Blanks", "   ", 0},
    {"Letters", "abc", 0},
    {"LeadingBlank", " 42", 42},
    {"TrailingBlank", "42 ", 42},
    {"BlanksAround", " 42 ", 42},
    {"LeadingTab", "\t42", 42},
    {"PlusSign", "+7", 7},
    {"MinusFive", "-5", 4294967291u},
    {"MinusZero", "-0", 0},
    {"MinusAlone", "-", 0},
    {"MinusLargest", "-4294967295", 1},
    {"MinusBeyondLargest", "-4294967296", 1},
    {"Largest", "4294967295", 4294967295u},
    {"BeyondLargest", "4294967296", 0},
    {"TwentyDigits", "99999999999999999999", 0},
    {"DigitsThenLetters", "12abc", 12},
    {"Hexadecimal", "0x1F", 0},
    {"DecimalPoint", "12.5", 12},
    {"TwoNumbers", "1 2", 1},
    {"LeadingZeros", "007", 7},
    {"ThirtyCharacters", std::string(28, '0') + "42", 4},       // only 29 characters are read
    {"ThirtyOneCharacters", std::string(29, '0') + "42", 0},
    {"HundredDigits", std::string(100, '9'), 0},
    {"Above8Bits", "300", 300},
    {"Above16Bits", "65536", 65536},
    {"Above24Bits", "16777216", 16777216},
};

bool underWine()
{
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Wine's GetDlgItemInt takes an overflow from its C runtime's errno, which
// it never clears: once a text has overflowed on a thread, "4294967295"
// reads as 0 there too. Each case starts from a clear errno and leaves it
// clear for the tests that follow.
void clearConversionErrno()
{
    HMODULE crt = GetModuleHandleA("ucrtbase.dll");
    if (!crt)
        return;
    auto errnoOf = reinterpret_cast<int* (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(crt, "_errno")));
    if (errnoOf)
        *errnoOf() = 0;
}

const int kKind = kKindNestopia;
const int kMember = 5;  // "Taloon", party[5] in the model's names

// A number box, where its value is held and the field it reaches in the file.
struct NumberBox {
    const char* label;
    int id;
    bool eightBits;     // held in 8 bits, cut as soon as it is stored
    const char* field;  // as the model names it, stored at its own width
    std::uint32_t (*held)();
};

const NumberBox kPageBoxes[] = {
    {"Luck", IDC_LUCK, true, "party[5].luck", [] { return std::uint32_t{gameState.party[kMember].luck}; }},
    {"HP", IDC_HP1, false, "party[5].hp1", [] { return gameState.party[kMember].hp1; }},
    {"Experience", IDC_EXPERIENCE, false, "party[5].experience", [] { return gameState.party[kMember].experience; }},
    {"Gold", IDC_GOLD, false, "gold", [] { return gameState.gold; }},
};

const NumberBox kAct3Boxes[] = {
    {"Wages", IDC_WAGES, false, "wages", [] { return gameState.wages; }},
    {"Profits", IDC_PROFITS, false, "profits", [] { return gameState.profits; }},
};

const NumberBox kCasinoBoxes[] = {
    {"Royal Flush", IDC_CASINO1, false, "casino[0]", [] { return gameState.casino[0]; }},
    {"Straight Flush", IDC_CASINO3, false, "casino[2]", [] { return gameState.casino[2]; }},
    {"Top Score of Double Up", IDC_CASINO10, false, "casino[9]", [] { return gameState.casino[9]; }},
};

class Typing : public MainDialogTest {
protected:
    void SetUp() override
    {
        clearConversionErrno();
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
    void TearDown() override
    {
        MainDialogTest::TearDown();
        clearConversionErrno();
    }

    // Puts `text` into each of `boxes` of dialog `d` and reads it back as
    // the platform reads it, into `platform`.
    static void typeAndMeasure(HWND d, const std::vector<NumberBox>& boxes, const std::string& text,
                               std::vector<std::uint32_t>& platform)
    {
        platform.clear();
        for (const NumberBox& box : boxes) {
            setItemText(d, box.id, text);
            clearConversionErrno();
            platform.push_back(GetDlgItemInt(d, box.id, nullptr, FALSE));
        }
        clearConversionErrno();
    }

    // Types every text of the table into `boxes` (in the editing dialog the
    // menu command `openDialog` opens, ended with OK; or on the page when it
    // is 0), saves, and checks what is held and what reaches the file.
    void typeEachText(const std::vector<NumberBox>& boxes, int openDialog)
    {
        for (const TypedText& t : kTexts) {
            SCOPED_TRACE(std::string(t.name) + " \"" + t.text + "\"");
            std::vector<std::uint32_t> platform;
            if (openDialog == 0) {
                typeAndMeasure(dialog, boxes, t.text, platform);
            } else {
                expect(custom([&](HWND d) {
                    typeAndMeasure(d, boxes, t.text, platform);
                    PostMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
                }));
                command(dialog, openDialog);
                ASSERT_EQ(platform.size(), boxes.size()) << "the dialog did not come up";
            }
            const Bytes before = readFile(path);
            expect(ok());
            command(dialog, IDM_SAVE);
            ASSERT_FALSE(seen().empty());
            ASSERT_EQ(seen().back().text, "Save Complete");

            Bytes expected = before;
            for (std::size_t i = 0; i < boxes.size(); ++i) {
                const NumberBox& box = boxes[i];
                const std::uint32_t held = box.eightBits ? platform[i] & 0xFF : platform[i];
                if (underWine()) {
                    EXPECT_EQ(platform[i], t.wine) << box.label << ": Wine reads it otherwise now";
                }
                EXPECT_EQ(box.held(), held) << box.label;
                model::writeField(expected, kKind, box.field, held);
            }
            EXPECT_EQ(readFile(path), expected);
        }
    }

    std::string path;
};

TEST_F(Typing, MainPageStoresWhatThePlatformReads)
{
    typeEachText({std::begin(kPageBoxes), std::end(kPageBoxes)}, 0);
}

TEST_F(Typing, Act3StoresWhatThePlatformReads)
{
    // An OK without changes may put the loaded shop list into its closed
    // form; from then on only the typed values change the file.
    expect(ok());
    command(dialog, IDM_ACT3);
    expect(ok());
    command(dialog, IDM_SAVE);
    typeEachText({std::begin(kAct3Boxes), std::end(kAct3Boxes)}, IDM_ACT3);
}

TEST_F(Typing, CasinoStoresWhatThePlatformReads)
{
    typeEachText({std::begin(kCasinoBoxes), std::end(kCasinoBoxes)}, IDM_CASINO);
}

}  // namespace
