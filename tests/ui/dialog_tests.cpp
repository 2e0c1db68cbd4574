// The five editing dialogs, run modally over the main dialog as the program
// runs them and driven by window messages while they are up: what each shows
// of the game state, what OK stores, and that every other way out stores
// nothing.
#include "harness.h"
#include "main_dialog_test.h"

#include "game_state.h"
#include "resource.h"
#include "state_fixture.h"
#include "state_model.h"
#include "ui.h"
#include "vocab.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace harness;

namespace {

using Drive = std::function<void(HWND)>;
using Codes = std::vector<std::uint8_t>;

// Item codes, which these tests use in two ways: as bytes of the stored shop list, and as
// positions in the dialog's item list. 0x0B is therefore also entry 11 there.
const std::uint8_t kBoomerang = 0x0B;
const std::uint8_t kChainSickle = 0x04;
const std::uint8_t kSwordOfMalice = 0x23;

// An empty text counts as blank too, since there is no non-space character to find.
bool blank(const std::string& text)
{
    return text.find_first_not_of(' ') == std::string::npos;
}

// Pairs a template with its procedure, so that run() needs only the template's identifier. A
// dialog added to these tests needs its line here, or run() passes on a null procedure.
DLGPROC procedureOf(int templateId)
{
    switch (templateId) {
    case IDD_SPELLS: return spellsDialogProc;
    case IDD_RETURN: return returnDialogProc;
    case IDD_HERO: return heroDialogProc;
    case IDD_ACT3: return act3DialogProc;
    case IDD_CASINO: return casinoDialogProc;
    default: return nullptr;
    }
}

// Clicks a button the way the user's click arrives: after the drive returns,
// through the button itself.
void click(HWND dialog, int id)
{
    // A posted message waits in the queue until the dialog's own loop fetches it, so the rest of
    // the drive still finds the dialog open.
    PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

// Types `text` (UTF-8) over the whole content of edit box `id`, one
// character at a time as the keyboard sends it, so that the box's own limit
// applies: to a Unicode window UTF-16 character by character (a letter
// beyond the Basic Multilingual Plane as its two halves), to another byte
// by byte of the code page.
void type(HWND dialog, int id, const char* text)
{
    HWND box = GetDlgItem(dialog, id);
    // With the whole text selected, the first character sent replaces it.
    SendMessageA(box, EM_SETSEL, 0, -1);
    // Empty `text` sends no character that could replace the selection, so a backspace deletes it.
    if (!*text)
        SendMessageA(box, WM_CHAR, VK_BACK, 0);
    // The two branches differ in what one WM_CHAR carries: a byte of the code page here, a UTF-16
    // unit below. The cast to unsigned char keeps bytes from 0x80 up from being sign-extended into
    // a different character code.
    if (!IsWindowUnicode(box)) {
        for (const char* c = text; *c; ++c)
            SendMessageA(box, WM_CHAR, static_cast<unsigned char>(*c), 0);
        return;
    }
    // `text` must fit in 64 UTF-16 units, the terminator included, because the conversion does not
    // write a longer one completely.
    wchar_t wide[64] = {};
    MultiByteToWideChar(CP_UTF8, 0, text, -1, wide, 64);
    for (const wchar_t* c = wide; *c; ++c)
        SendMessageW(box, WM_CHAR, *c, 0);
}

// Identifiers of the checked boxes among first..last.
std::vector<int> checkedBoxes(HWND dialog, int first, int last)
{
    // Relies on the boxes having consecutive identifiers. The result is in ascending order, so
    // tests can compare it with a plain list.
    std::vector<int> ids;
    for (int id = first; id <= last; ++id)
        if (checked(dialog, id))
            ids.push_back(id);
    return ids;
}

// Copies the bytes into a vector, which gtest compares by value and prints element by element on a
// failure.
Codes codesOf(const std::uint8_t* bytes, int count)
{
    return Codes(bytes, bytes + count);
}

// Runs an editing dialog from a script. Because the dialog is modal, the call that opens it
// returns only after it has closed, so whatever is to happen meanwhile is queued with expect()
// beforehand, in the order in which the windows come up.
class EditingDialog : public MainDialogTest {
protected:
    // Runs dialog `templateId` modally over the main dialog, as the program
    // runs it; `drive` gets the dialog once it is up and has to close it.
    // `messages` message boxes that come up after it are answered with OK;
    // with `keepBlanks`, the question about letters the hero's name cannot
    // hold comes first and is answered No (keep them as blanks).
    INT_PTR run(int templateId, const Drive& drive, int messages = 0, bool keepBlanks = false)
    {
        // The queue order has to match the program: first the dialog itself, then the question
        // about the name, then the plain message boxes. Swapping two entries would hand an answer
        // to the wrong window.
        expect(custom(drive));
        if (keepBlanks)
            expect(press(IDNO));
        for (int i = 0; i < messages; ++i)
            expect(ok());
        // Goes past the main dialog's menu, so what the menu entry would set first, such as
        // editorContext.spellMember, is up to the test.
        return runEditingDialog(dialog, templateId, procedureOf(templateId));
    }
    // Chooses menu entry `id` of the main dialog; `drive` gets the dialog it opens.
    void fromMenu(int id, const Drive& drive, int messages = 0)
    {
        // Unlike run(), this goes through the main dialog's command handling and does not give
        // back the dialog's result.
        expectDialog(drive, messages);
        command(dialog, id);
    }
    // Loads `bytes` as a state of `kind` through "&Open" and the open-file dialog.
    std::string open(int kind, const Bytes& bytes)
    {
        std::string path = writeState(bytes);
        // The file choice is queued before the command, since the open-file dialog comes up while
        // the command is being handled.
        expect(chooseFile(path));
        command(dialog, openCommand(kind));
        EXPECT_EQ(editorContext.filePath, path);
        return path;
    }
    // "&Save", answering its message box; returns what that box said.
    std::string save()
    {
        // The answer must be queued first, because the message box is up while command() runs.
        expect(ok());
        command(dialog, IDM_SAVE);
        return seen().empty() ? std::string() : seen().back().text;
    }


private:
    static void expectDialog(const Drive& drive, int messages)
    {
        expect(custom(drive));
        for (int i = 0; i < messages; ++i)
            expect(ok());
    }
};

// ---- every dialog: the ways out ----------------------------------------------

struct DialogCase {
    // Also the first half of the generated test's name, so it has to be made of letters and digits
    // only.
    const char* name;
    int templateId;
    const char* caption;
    // Receives the Enter and Escape key presses of kWaysOut.
    int field;                  // a control that takes the focus
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(HWND);       // changes what the dialog would store
    // True for the hero alone, whose OK brings up a box with the name; the test then queues one
    // more answer.
    bool okShowsMessage;
};

// Flipping changes the stored value whatever the loaded state holds, where setting a fixed value
// might change nothing.
void toggle(HWND dialog, int id)
{
    setChecked(dialog, id, !checked(dialog, id));
}

// One row per dialog, each with a change that OK must store.
const DialogCase kDialogCases[] = {
    {"Spells", IDD_SPELLS, "Spells", IDC_SPELL1, [](HWND d) { toggle(d, IDC_SPELL10); }, false},
    {"Return", IDD_RETURN, "Return Locations", IDC_RETURN1,
     [](HWND d) { toggle(d, IDC_RETURN18); }, false},
    {"Hero", IDD_HERO, "Zenithian Hero", IDC_HERO_NAME, [](HWND d) { type(d, IDC_HERO_NAME, "Zed"); }, true},
    {"Act3", IDD_ACT3, "Act 3 Taloon", IDC_WAGES,
     [](HWND d) {
         // The slot comes first, because an item chosen while no slot is chosen is not stored.
         choose(d, IDC_SHOP_SLOT, 0);
         // Picks an item other than the one shown, within 0 to 126: 11 becomes 12, 126 wraps to 0,
         // and no selection (CB_ERR, -1) also gives 0.
         choose(d, IDC_SHOP_ITEM, (selection(d, IDC_SHOP_ITEM) + 1) % 127);
         type(d, IDC_WAGES, "77");
     },
     false},
    {"Casino", IDD_CASINO, "Casino Stats", IDC_CASINO5,
     [](HWND d) { type(d, IDC_CASINO5, "40000"); }, false},
};

// A way to close a dialog and the result the modal call must then return. `leave` gets the control
// for key presses as its second argument; ways that go through a button or the window ignore it.
struct WayOut {
    const char* name;
    void (*leave)(HWND dialog, int field);
    INT_PTR result;
};

// Two ways count as OK and four as Cancel. Closing through the system menu or with WM_CLOSE has to
// end with IDCANCEL like the button does, so callers need to tell only two results apart.
const WayOut kWaysOut[] = {
    {"OkButton", [](HWND d, int) { click(d, IDOK); }, IDOK},
    {"Enter", [](HWND d, int field) { pressKey(d, field, VK_RETURN); }, IDOK},
    {"CancelButton", [](HWND d, int) { click(d, IDCANCEL); }, IDCANCEL},
    {"Escape", [](HWND d, int field) { pressKey(d, field, VK_ESCAPE); }, IDCANCEL},
    {"CloseBox", [](HWND d, int) { PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
    {"CloseMessage", [](HWND d, int) { PostMessageA(d, WM_CLOSE, 0, 0); }, IDCANCEL},
};

// gtest finds PrintTo by the argument's type and uses it in failure messages; without it, the
// structure would be printed as raw bytes.
void PrintTo(const DialogCase& c, std::ostream* os)
{
    *os << c.name;
}

void PrintTo(const WayOut& w, std::ostream* os)
{
    *os << w.name;
}

// WithParamInterface adds the parameter to a class that already is a test fixture; TestWithParam
// would bring in a second testing::Test base.
class WaysOut : public EditingDialog, public testing::WithParamInterface<std::tuple<DialogCase, WayOut>> {};

// Runs for every pairing of dialog and way out, 5 times 6, so 30 tests. A new row in either table
// extends the grid by itself.
TEST_P(WaysOut, OnlyOkStoresAndEachEndsWithItsResult)
{
    const DialogCase& shown = std::get<0>(GetParam());
    const WayOut& way = std::get<1>(GetParam());
    const std::string path = writeState(makeStateBytes(kKindNestopia, 81));
    ASSERT_EQ(loadState(path, kKindNestopia), StateResult::Ok);
    // run() does not pass through the menu entry that selects the member, so the spells dialog is
    // told here whose spells to show.
    editorContext.spellMember = 3;
    // Taken after the load, so that a difference found later comes from the dialog.
    const GameState before = gameState;

    INT_PTR result = run(
        shown.templateId,
        [&](HWND d) {
            // The change is made for the cancelling ways as well; otherwise an unchanged state
            // would prove nothing about them.
            shown.change(d);
            way.leave(d, shown.field);
        },
        shown.okShowsMessage && way.result == IDOK ? 1 : 0);
    // Placed before the checks on seen(), which rely on the scripted windows having come up.
    checkScriptDone();

    EXPECT_EQ(result, way.result);
    // An ASSERT, because the next lines read seen()[0], which must exist.
    ASSERT_GE(seen().size(), 1u);
    EXPECT_EQ(seen()[0].caption, shown.caption);
    EXPECT_EQ(seen()[0].owner, dialog);
    if (way.result == IDOK)
        EXPECT_FALSE(sameGameState(gameState, before)) << "OK stored nothing";
    else
        EXPECT_TRUE(sameGameState(gameState, before)) << "closing with " << way.result << " stored something";
}

INSTANTIATE_TEST_SUITE_P(Dialogs, WaysOut, testing::Combine(testing::ValuesIn(kDialogCases), testing::ValuesIn(kWaysOut)),
                         [](const testing::TestParamInfo<std::tuple<DialogCase, WayOut>>& info) {
                             // Joins both names, for example "SpellsOkButton" or "CasinoEscape".
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

// ---- before any load -------------------------------------------------------

TEST_F(EditingDialog, EachOpensOnTheZeroStateBeforeAnyLoadAndOkStoresIntoMemory)
{
    // The five dialogs run in turn without a load in between, so what one stores is still in
    // memory when the next opens. The values are checked together further down.
    fromMenu(IDM_MAGIC_HERO, [](HWND d) {
        EXPECT_EQ(checkedBoxes(d, IDC_SPELL1, IDC_SPELL24), std::vector<int>());
        setChecked(d, IDC_SPELL3, true);
        click(d, IDOK);
    });
    fromMenu(IDM_RETURN, [](HWND d) {
        EXPECT_EQ(checkedBoxes(d, IDC_RETURN1, IDC_RETURN40), std::vector<int>());
        setChecked(d, IDC_RETURN40, true);
        click(d, IDOK);
    });
    fromMenu(IDM_HERO, [](HWND d) {
        // Code 0 of the name shows as a blank, so a zeroed name reads as eight spaces and not as
        // an empty box.
        EXPECT_EQ(itemText(d, IDC_HERO_NAME), std::string(8, ' '));
        EXPECT_TRUE(checked(d, IDC_MALE));
        EXPECT_FALSE(checked(d, IDC_FEMALE));
        type(d, IDC_HERO_NAME, "Zed");
        click(d, IDOK);
    }, 1);  // and the name's message box
    fromMenu(IDM_ACT3, [](HWND d) {
        EXPECT_EQ(itemText(d, IDC_WAGES), "0");
        EXPECT_EQ(itemText(d, IDC_PROFITS), "0");
        EXPECT_EQ(checkedBoxes(d, IDC_STOCK_MALICE, IDC_STOCK_BOOMERANG), std::vector<int>());
        // In the shop list, 0 is the code of a real item and does not mean "no item". A zeroed
        // list therefore shows that item in every slot.
        for (int slot = 0; slot < kShopSlots; ++slot) {
            choose(d, IDC_SHOP_SLOT, slot);
            EXPECT_EQ(itemText(d, IDC_SHOP_ITEM), "Cypress Stick") << "slot " << slot + 1;
        }
        type(d, IDC_PROFITS, "5");
        click(d, IDOK);
    });
    fromMenu(IDM_CASINO, [](HWND d) {
        // The thirteen boxes have consecutive identifiers in the order of gameState.casino, so box
        // IDC_CASINO1 + i shows value i.
        for (int i = 0; i < kCasinoValues; ++i)
            EXPECT_EQ(itemText(d, IDC_CASINO1 + i), "0") << "box " << IDC_CASINO1 + i;
        type(d, IDC_CASINO13, "9");
        click(d, IDOK);
    });
    checkScriptDone();
    // Five dialogs and one message box. The box comes right after the hero dialog, which puts it
    // at index 3.
    ASSERT_EQ(seen().size(), 6u);
    const char* captions[] = {"Spells", "Return Locations", "Zenithian Hero", "OK", "Act 3 Taloon", "Casino Stats"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(seen()[i].caption, captions[i]);

    // Box n stands for bit (n - 1) % 8 of byte (n - 1) / 8. Spell box 3 gives bit 2 of byte 0,
    // which is 0x04; return box 40 gives bit 7 of byte 4, which is 0x80.
    EXPECT_EQ(gameState.party[0].spellBits[0], 0x04);
    EXPECT_EQ(gameState.returnFlags[4], 0x80);
    // The name's codes are 1 to 10 for the digits, 11 to 36 for a to z and 37 to 62 for A to Z.
    // "Zed" becomes 62, 15, 14, and code 0 fills the other positions.
    EXPECT_EQ(codesOf(gameState.heroName, 8), (Codes{62, 15, 14, 0, 0, 0, 0, 0}));
    EXPECT_EQ(gameState.profits, 5u);
    EXPECT_EQ(gameState.casino[12], 9u);
    // The all-zero list holds no "Empty": OK keeps its 120 slots and puts the
    // terminator into the last byte.
    EXPECT_EQ(codesOf(gameState.shopStock, kShopSlots), Codes(kShopSlots, 0));
    EXPECT_EQ(gameState.shopStock[kShopSlots], kShopTerminator);

    // OK in the dialogs changes only memory. Without a loaded file, Save has nowhere to write and
    // says so.
    EXPECT_EQ(save(), "No file loaded yet");
    EXPECT_EQ(seen().back().icon, Icon::Warning);

    // The next load replaces what was stored.
    const int kind = kKindFCEUltra;
    const Bytes bytes = makeStateBytes(kind, 91);
    open(kind, bytes);
    // The expected values come from the state model, which reads the same bytes apart from the
    // editor's own loading.
    EXPECT_EQ(gameState.party[0].spellBits[0], model::readField(bytes, kind, "party[0].spellBits[0]"));
    EXPECT_EQ(gameState.returnFlags[4], model::readField(bytes, kind, "returnFlags[4]"));
    EXPECT_EQ(gameState.heroName[0], model::readField(bytes, kind, "heroName[0]"));
    EXPECT_EQ(gameState.profits, model::readField(bytes, kind, "profits"));
    EXPECT_EQ(gameState.casino[12], model::readField(bytes, kind, "casino[12]"));
}

// ---- Spells -------------------------------------------------------------------

TEST_F(EditingDialog, SpellsShowCristosBitsUnderTheirTitlesAndOkKeepsThem)
{
    // 0x03 sets boxes 1 and 2. 0x80 in byte 2 is bit 16 + 7 = 23, which is box 24, a box with a
    // blank title.
    const std::uint8_t bits[3] = {0x03, 0x00, 0x80};
    std::memcpy(gameState.party[1].spellBits, bits, 3);
    editorContext.spellMember = 1;
    const GameState before = gameState;
    std::vector<int> ids;
    std::vector<std::string> titles;

    INT_PTR result = run(IDD_SPELLS, [&](HWND d) {
        ids = checkedBoxes(d, IDC_SPELL1, IDC_SPELL24);
        for (int id : ids)
            titles.push_back(itemText(d, id));
        click(d, IDOK);
    });

    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(ids, (std::vector<int>{IDC_SPELL1, IDC_SPELL2, IDC_SPELL24}));
    EXPECT_EQ(titles[0], "Upper");
    EXPECT_EQ(titles[1], "Heal");
    EXPECT_TRUE(blank(titles[2])) << "\"" << titles[2] << "\"";
    EXPECT_TRUE(sameGameState(gameState, before));
}

// A box without a spell name still edits its own bit, so bits that have no title stay reachable.
TEST_F(EditingDialog, SpellsBoxesWithBlankTitlesSetTheirBits)
{
    editorContext.spellMember = 1;
    int blanks = 0;
    run(IDD_SPELLS, [&](HWND d) {
        for (int id = IDC_SPELL1; id < IDC_SPELL1 + kSpellsPerUser; ++id)
            if (blank(itemText(d, id))) {
                setChecked(d, id, true);
                ++blanks;
            }
        click(d, IDOK);
    });

    EXPECT_EQ(blanks, 5);
    // 0xF0 in byte 1 is bits 12 to 15, boxes 13 to 16; 0x80 in byte 2 is box 24. Together these
    // are the five blanks. The exact comparison also needs the bits to start at zero.
    EXPECT_EQ(codesOf(gameState.party[1].spellBits, 3), (Codes{0x00, 0xF0, 0x80}));
}

// A repeatable pattern cut to one byte: member 1, byte 2 gives 37 + 202 = 239 (0xEF), and 0xEF ^
// 0x5A is 0xB5. As 37 is odd, two members differ in the same byte, so a dialog that opens on the
// wrong member shows wrong checks.
std::uint8_t spellPattern(int member, int byte)
{
    return static_cast<std::uint8_t>(0x5A ^ (member * 37 + byte * 101));
}

TEST_F(EditingDialog, EachMagicEntryOpensItsMembersSpells)
{
    // Filled for the whole party before the first dialog, so that an edit landing in another
    // member's bits changes a known value.
    for (int p = 0; p < kPartySize; ++p)
        for (int j = 0; j < 3; ++j)
            gameState.party[p].spellBits[j] = spellPattern(p, j);

    for (int m = 0; m < kSpellUsers; ++m) {
        SCOPED_TRACE(kMemberNames[m]);
        const GameState before = gameState;
        // Moves the flipped box along with the member: box index 2 for member 0, 9 for member 1,
        // 16 for member 2. That reaches different bytes and bit positions.
        const int flipped = (7 * m + 2) % kSpellsPerUser;
        // The menu entries have consecutive identifiers in the order of the members, so adding m
        // picks member m's entry.
        fromMenu(IDM_MAGIC_HERO + m, [&](HWND d) {
            for (int i = 0; i < kSpellsPerUser; ++i) {
                EXPECT_EQ(itemText(d, IDC_SPELL1 + i), kSpellLabels[m][i]) << "box " << IDC_SPELL1 + i;
                // The original pattern still holds for member m, because earlier rounds changed
                // only the members before it.
                EXPECT_EQ(checked(d, IDC_SPELL1 + i), ((spellPattern(m, i / 8) >> (i % 8)) & 1) != 0)
                    << "box " << IDC_SPELL1 + i;
            }
            // Checked apart from the table: the comparison above uses kSpellLabels on the expected
            // side and would agree with a wrong title in it.
            if (m == 4) {
                EXPECT_TRUE(blank(itemText(d, IDC_SPELL24)));
            }
            toggle(d, IDC_SPELL1 + flipped);
            click(d, IDOK);
        });
        checkScriptDone();
        EXPECT_EQ(editorContext.spellMember, m);
        GameState expected = before;
        // Exactly one bit may differ from the state before. For member 1, box index 9 is bit 1 of
        // byte 1, so the mask is 0x02.
        expected.party[m].spellBits[flipped / 8] ^= static_cast<std::uint8_t>(1u << (flipped % 8));
        EXPECT_TRUE(sameGameState(gameState, expected));
    }
}

// ---- Return locations -----------------------------------------------------------

TEST_F(EditingDialog, ReturnLocationsShowTheSetFlagsAndOkKeepsThem)
{
    // Chosen at the edges of bytes: 0x01 in byte 0 is box 1, 0x80 in byte 1 is box 16, and 0x81 in
    // byte 4 is boxes 33 and 40. Reversed bit order or a shift by one would show other places.
    const std::uint8_t flags[5] = {0x01, 0x80, 0x00, 0x00, 0x81};
    std::memcpy(gameState.returnFlags, flags, 5);
    const GameState before = gameState;
    std::vector<std::pair<int, std::string>> shown;

    INT_PTR result = run(IDD_RETURN, [&](HWND d) {
        for (int id : checkedBoxes(d, IDC_RETURN1, IDC_RETURN40))
            shown.emplace_back(id, itemText(d, id));
        click(d, IDOK);
    });

    EXPECT_EQ(result, IDOK);
    const std::vector<std::pair<int, std::string>> expected = {
        {IDC_RETURN1, "Burland"}, {IDC_RETURN16, "Branca"}, {IDC_RETURN33, "Riverton"}, {IDC_RETURN40, "Slime (bug)"}};
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(sameGameState(gameState, before));
}

// Opened with one flag set, the dialog shows only that box checked; moving
// the check to another box stores only that box's bit.
TEST_F(EditingDialog, ReturnLocationsEachBoxStandsForItsOwnBit)
{
    for (int i = 0; i < 8 * kReturnFlagBytes; ++i) {
        // The mirror position, 39 for 0 and 20 for 19. It cannot equal i, as 39 is odd, so the
        // check really moves to another box.
        const int moved = 39 - i;
        SCOPED_TRACE("box " + std::to_string(IDC_RETURN1 + i));
        std::memset(gameState.returnFlags, 0, sizeof gameState.returnFlags);
        gameState.returnFlags[i / 8] = static_cast<std::uint8_t>(1u << (i % 8));
        std::vector<int> shown;
        run(IDD_RETURN, [&](HWND d) {
            shown = checkedBoxes(d, IDC_RETURN1, IDC_RETURN40);
            setChecked(d, IDC_RETURN1 + i, false);
            setChecked(d, IDC_RETURN1 + moved, true);
            click(d, IDOK);
        });
        EXPECT_EQ(shown, std::vector<int>{IDC_RETURN1 + i});
        Codes expected(kReturnFlagBytes, 0);
        expected[moved / 8] = static_cast<std::uint8_t>(1u << (moved % 8));
        EXPECT_EQ(codesOf(gameState.returnFlags, kReturnFlagBytes), expected);
    }
}

// ---- Hero name ------------------------------------------------------------------

TEST_F(EditingDialog, HeroNameShowsEightCharactersAndOkStoresTheSameCodes)
{
    // Codes 37 and 11 are "A" and "a"; the six zeros show as trailing blanks, which the box keeps.
    const std::uint8_t codes[8] = {37, 11, 0, 0, 0, 0, 0, 0};
    std::memcpy(gameState.heroName, codes, 8);
    const GameState before = gameState;
    HWND shownIn = nullptr;
    std::string text;
    LRESULT limit = 0;

    INT_PTR result = run(IDD_HERO, [&](HWND d) {
        shownIn = d;
        text = itemText(d, IDC_HERO_NAME);
        // The limit is read from the box itself, since setting text from the program is not held
        // to it.
        limit = SendDlgItemMessageA(d, IDC_HERO_NAME, EM_GETLIMITTEXT, 0, 0);
        EXPECT_TRUE(checked(d, IDC_MALE));
        EXPECT_FALSE(checked(d, IDC_FEMALE));
        click(d, IDOK);
    }, 1);
    checkScriptDone();

    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(text, "Aa      ");
    EXPECT_EQ(limit, 8);
    ASSERT_EQ(seen().size(), 2u);
    EXPECT_EQ(seen()[1].caption, "OK");
    EXPECT_EQ(seen()[1].text, "Aa      ");
    EXPECT_EQ(seen()[1].icon, Icon::None);
    // The box must belong to the hero dialog and not to the main dialog, so that the dialog under
    // it is the one disabled. Only the handle's value is compared, as the window is gone by now.
    EXPECT_EQ(seen()[1].owner, shownIn);
    EXPECT_TRUE(sameGameState(gameState, before));
}

// One name on its way through the dialog: the codes before, the keys typed, the text in the box,
// the codes stored, and the text on the next opening.
struct TypedName {
    const char* name;
    Codes before;
    const char* typed;
    const char* read;  // what the box holds, and the message box says
    // Eight codes, one for each position, with 0 for blanks and for letters the name cannot hold.
    Codes stored;
    // Made from the stored codes alone, so it is filled up to eight characters and has blanks
    // where letters were lost.
    const char* shownNext;
    bool asks = false;  // about letters the name cannot hold
};

// In "a.b-9!" the three marks become code 0, giving 11, 0, 12, 0, 10, 0. Of ten capitals the box
// takes eight, without a question. The strings with the emoji are split after \x80 because a hex
// escape would otherwise swallow the "b" and "c" that follow.
const TypedName kTypedNames[] = {
    {"ShorterOverLonger", {37, 38, 39, 40, 41, 42, 43, 44}, "Abc", "Abc", {37, 12, 13, 0, 0, 0, 0, 0}, "Abc     "},
    {"Punctuation", {0, 0, 0, 0, 0, 0, 0, 0}, "a.b-9!", "a.b-9!", {11, 0, 12, 0, 10, 0, 0, 0}, "a b 9   ", true},
    {"DigitsAndCapitals", {11, 11, 11, 11, 11, 11, 11, 11}, "0Z9z", "0Z9z", {1, 62, 10, 36, 0, 0, 0, 0}, "0Z9z    "},
    {"BeyondTheLimit", {0, 0, 0, 0, 0, 0, 0, 0}, "ABCDEFGHIJ", "ABCDEFGH", {37, 38, 39, 40, 41, 42, 43, 44},
     "ABCDEFGH"},
    // U+1F600, two UTF-16 halves: one letter, one blank, and eight letters
    // still fit.
    {"LetterBeyondTheBmp", {0, 0, 0, 0, 0, 0, 0, 0}, "A\xF0\x9F\x98\x80" "bcdefgh", "A\xF0\x9F\x98\x80" "bcdefg",
     {37, 0, 12, 13, 14, 15, 16, 17}, "A bcdefg", true},
};

void PrintTo(const TypedName& c, std::ostream* os)
{
    *os << c.name;
}

class HeroNameTyped : public EditingDialog, public testing::WithParamInterface<TypedName> {};

TEST_P(HeroNameTyped, IsStoredAsCodesAndShownFromThemNextTime)
{
    const TypedName& c = GetParam();
    // A starting name that differs from the stored one shows that old codes do not survive behind
    // a shorter name.
    std::memcpy(gameState.heroName, c.before.data(), 8);
    std::string read, shownNext;

    run(IDD_HERO, [&](HWND d) {
        type(d, IDC_HERO_NAME, c.typed);
        read = itemText(d, IDC_HERO_NAME);
        click(d, IDOK);
    }, 1, c.asks);
    checkScriptDone();
    EXPECT_EQ(read, c.read);
    // The dialog and the box with the name, plus the question in between when a letter has no
    // code.
    ASSERT_EQ(seen().size(), c.asks ? 3u : 2u);
    EXPECT_EQ(seen().back().text, c.read);
    EXPECT_EQ(codesOf(gameState.heroName, 8), c.stored);

    // Opens the dialog again to read the name back through the opposite conversion, and cancels so
    // that no message box has to be scripted.
    run(IDD_HERO, [&](HWND d) {
        shownNext = itemText(d, IDC_HERO_NAME);
        click(d, IDCANCEL);
    });
    EXPECT_EQ(shownNext, c.shownNext);
}

INSTANTIATE_TEST_SUITE_P(Names, HeroNameTyped, testing::ValuesIn(kTypedNames),
                         [](const testing::TestParamInfo<TypedName>& info) { return info.param.name; });

TEST_F(EditingDialog, HeroNameLettersBeyondAsciiTakeOnePositionEach)
{
    // The program's code page is UTF-8, where such a letter is several bytes.
    run(IDD_HERO, [&](HWND d) {
        // Set as a whole instead of typed, which keeps the test independent of how the box takes
        // single characters.
        SetDlgItemTextW(d, IDC_HERO_NAME, L"\u00e9ab\u0436c");
        click(d, IDOK);
    }, 1, true);
    checkScriptDone();
    ASSERT_EQ(seen().size(), 3u);
    EXPECT_EQ(seen()[2].caption, "OK");
    // The letters at positions 0 and 3 become one 0 each, and the ones after them stay in place.
    // Counting bytes would push "a" from position 1 to 2.
    EXPECT_EQ(codesOf(gameState.heroName, 8), (Codes{0, 11, 12, 0, 13, 0, 0, 0}));
}

// A letter the name cannot hold is named at OK before it would become a
// blank: Yes (the default) goes back to the name with nothing stored; No
// keeps it as a blank, and the "OK" box shows the name as typed.
TEST_F(EditingDialog, HeroNameTellsALetterItCannotHoldAndGoesBackOrKeepsABlank)
{
    // "ABC" differs from the name typed below, so a store made too early would show in the
    // comparison with `before`.
    const std::uint8_t codes[8] = {37, 38, 39, 0, 0, 0, 0, 0};
    std::memcpy(gameState.heroName, codes, 8);
    const GameState before = gameState;
    HWND shownIn = nullptr;
    bool stillUp = false;
    bool focused = false;
    // Scripted by hand, because run() can answer the question only with No. The order is the
    // dialog, the question answered Yes, the question again answered No, and the box with the
    // name.
    expect(custom([&](HWND d) {
        shownIn = d;
        type(d, IDC_HERO_NAME, "Ab#9");
        click(d, IDOK);
    }));
    expect(custom([&](HWND question) {
        // Posted, so that the question closes only after this drive has returned.
        PostMessageA(question, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
        // Runs later, when the question has been dismissed and the hero dialog is active again;
        // focus and selection could not be checked while the question is up.
        postLater([&] {
            stillUp = IsWindowVisible(shownIn) != FALSE;
            HWND box = GetDlgItem(shownIn, IDC_HERO_NAME);
            // Starting values that do not match the expected 0 and 4, so the check passes only if
            // the box filled them in.
            DWORD start = 1, end = 0;
            SendMessageA(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            focused = GetFocus() == box && start == 0 && end == 4;
            EXPECT_TRUE(sameGameState(gameState, before)) << "going back stores nothing";
            // The text is still "Ab#9", so this second OK raises the same question again, now
            // answered with No.
            click(shownIn, IDOK);
        });
    }));
    expect(press(IDNO));
    expect(ok());
    INT_PTR result = runEditingDialog(dialog, IDD_HERO, heroDialogProc);
    checkScriptDone();
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(stillUp);
    EXPECT_TRUE(focused) << "back in the name, its letters selected";
    ASSERT_EQ(seen().size(), 4u);
    const std::string words =
        "The hero's name cannot hold \"#\": the game's names have only the letters A to Z and a to z and the digits "
        "0 to 9.\n\nGo back and change the name? No keeps it as a blank.";
    // Windows 1 and 2 are the two questions and must be identical; window 0 is the hero dialog
    // itself.
    for (int i : {1, 2}) {
        EXPECT_EQ(seen()[i].caption, "Zenithian Hero");
        EXPECT_EQ(seen()[i].text, words);
        EXPECT_EQ(seen()[i].icon, Icon::Warning);
        EXPECT_EQ(seen()[i].defaultButton, IDYES) << "going back is the default";
        EXPECT_EQ(seen()[i].owner, shownIn);
    }
    EXPECT_EQ(seen()[3].caption, "OK");
    EXPECT_EQ(seen()[3].text, "Ab#9");
    // "A" is 37, "b" is 12, "#" becomes 0 and "9" is 10.
    EXPECT_EQ(codesOf(gameState.heroName, 8), (Codes{37, 12, 0, 10, 0, 0, 0, 0}));
}

TEST_F(EditingDialog, HeroSexShowsFemaleForAnyNonZeroAndStoresZeroOrOne)
{
    struct Case {
        std::uint8_t before;
        int clicked;  // 0: none
        bool femaleShown;
        std::uint8_t stored;
    };
    // Any non-zero byte shows as female, and OK writes plain 1 for it even when nothing was
    // clicked: 2 and 255 both become 1.
    const Case cases[] = {
        {2, 0, true, 1},
        {2, IDC_MALE, true, 0},
        {0, 0, false, 0},
        {0, IDC_FEMALE, false, 1},
        {255, 0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("heroSex " + std::to_string(c.before) + ", clicked " + std::to_string(c.clicked));
        gameState.heroSex = c.before;
        run(IDD_HERO, [&](HWND d) {
            EXPECT_EQ(checked(d, IDC_FEMALE), c.femaleShown);
            EXPECT_EQ(checked(d, IDC_MALE), !c.femaleShown);
            if (c.clicked) {
                // Sent and not posted, so that the button has handled the click before the next
                // lines read both buttons.
                SendDlgItemMessageA(d, c.clicked, BM_CLICK, 0, 0);
                EXPECT_TRUE(checked(d, c.clicked));
                // The two buttons must exclude each other; choosing one has to clear the other.
                EXPECT_FALSE(checked(d, c.clicked == IDC_MALE ? IDC_FEMALE : IDC_MALE));
            }
            // The name is all blanks here. A blank is a character the name can hold, so only the
            // "OK" box follows and no question.
            click(d, IDOK);
        }, 1);
        checkScriptDone();
        EXPECT_EQ(gameState.heroSex, c.stored);
    }
}

TEST_F(EditingDialog, HeroNameCancelKeepsCodesThatShowAsBlanksAndOkClearsThem)
{
    // Only 37 lies within 1 to 62, the codes that have a character. The other seven positions show
    // as blanks, so "A" stands third.
    const Codes codes = {63, 100, 37, 200, 255, 0, 70, 128};
    std::memcpy(gameState.heroName, codes.data(), 8);
    std::string shown;

    run(IDD_HERO, [&](HWND d) {
        shown = itemText(d, IDC_HERO_NAME);
        type(d, IDC_HERO_NAME, "Zed");
        click(d, IDCANCEL);
    });
    EXPECT_EQ(shown, "  A     ");
    EXPECT_EQ(codesOf(gameState.heroName, 8), codes);

    // OK stores what the box shows: the blanks become code 0.
    run(IDD_HERO, [&](HWND d) { click(d, IDOK); }, 1);
    checkScriptDone();
    EXPECT_EQ(codesOf(gameState.heroName, 8), (Codes{0, 0, 37, 0, 0, 0, 0, 0}));
}

// ---- Act 3 merchant -------------------------------------------------------------

void setShop(const Codes& head, std::uint8_t rest)
{
    std::memset(gameState.shopStock, rest, kShopListBytes);
    std::memcpy(gameState.shopStock, head.data(), head.size());
}

Codes shop()
{
    return codesOf(gameState.shopStock, kShopListBytes);
}

// A stored list: `items`, the terminator and zeros.
Codes storedList(const Codes& items)
{
    Codes list(kShopListBytes, 0);
    std::copy(items.begin(), items.end(), list.begin());
    // Needs at most kShopSlots items; with that many, the terminator takes the list's last byte.
    list[items.size()] = kShopTerminator;
    return list;
}

// The item each slot shows, choosing the slots in turn.
std::vector<int> slotItems(HWND dialog)
{
    // Choosing a slot makes the item box show that slot's item. The walk ends on the last slot, so
    // a caller that wants to edit must choose its slot again.
    std::vector<int> items;
    for (int slot = 0; slot < kShopSlots; ++slot) {
        choose(dialog, IDC_SHOP_SLOT, slot);
        items.push_back(selection(dialog, IDC_SHOP_ITEM));
    }
    return items;
}

TEST_F(EditingDialog, Act3ShowsTheStoredListSlotBySlotAndOkEndsItAtTheFirstEmpty)
{
    // The filler behind the terminator is a valid item code, so a dialog that reads past the end
    // would show it in the remaining slots.
    setShop({kBoomerang, kChainSickle, kShopTerminator}, kSwordOfMalice);  // items after the end are no items
    std::vector<std::string> slotEntries, itemEntries;
    int slotSelected = 0, itemSelected = 0;
    std::vector<int> shown;

    INT_PTR result = run(IDD_ACT3, [&](HWND d) {
        slotEntries = listEntries(d, IDC_SHOP_SLOT);
        itemEntries = listEntries(d, IDC_SHOP_ITEM);
        slotSelected = selection(d, IDC_SHOP_SLOT);
        itemSelected = selection(d, IDC_SHOP_ITEM);
        shown = slotItems(d);
        // Slot index 2 is the first empty one, so the new item extends the list from two items to
        // three.
        choose(d, IDC_SHOP_SLOT, 2);
        choose(d, IDC_SHOP_ITEM, kBoomerang);
        click(d, IDOK);
    });

    EXPECT_EQ(result, IDOK);
    std::vector<std::string> numbers;
    for (int slot = 1; slot <= kShopSlots; ++slot)
        numbers.push_back(std::to_string(slot));
    EXPECT_EQ(slotEntries, numbers);
    EXPECT_EQ(itemEntries, std::vector<std::string>(std::begin(kItemNames), std::end(kItemNames)));
    // Nothing is selected on opening, neither a slot nor an item.
    EXPECT_EQ(slotSelected, CB_ERR);
    EXPECT_EQ(itemSelected, CB_ERR);
    std::vector<int> expected(kShopSlots, kEmptyItem);
    expected[0] = kBoomerang;
    expected[1] = kChainSickle;
    EXPECT_EQ(shown, expected);
    // Slot index 3 is still empty, so the terminator goes there and the old filler behind it is
    // replaced by zeros.
    EXPECT_EQ(shop(), storedList({kBoomerang, kChainSickle, kBoomerang}));
    EXPECT_EQ(editorContext.shopSlot, 2);
}

TEST_F(EditingDialog, Act3CancelLeavesTheListByteForByte)
{
    // Bytes after the terminator that OK would clear.
    setShop({kBoomerang, kShopTerminator, kChainSickle, kShopTerminator}, 0x55);
    // Compared as a whole below: Cancel must keep even the second terminator and the 0x55 bytes,
    // which OK would rewrite.
    const GameState before = gameState;
    INT_PTR result = run(IDD_ACT3, [&](HWND d) {
        choose(d, IDC_SHOP_SLOT, 1);
        choose(d, IDC_SHOP_ITEM, kSwordOfMalice);
        click(d, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(sameGameState(gameState, before));
    EXPECT_EQ(editorContext.shopSlot, 1);  // the slot choice is kept all the same
}

TEST_F(EditingDialog, Act3ChoosingAnItemBeforeAnySlotWasChosenChangesNothing)
{
    // Already in the form OK stores, so rewriting the list changes nothing and a difference could
    // come only from the item choice.
    const Codes list = storedList({kBoomerang, kChainSickle});
    std::memcpy(gameState.shopStock, list.data(), kShopListBytes);
    run(IDD_ACT3, [](HWND d) {
        choose(d, IDC_SHOP_ITEM, kSwordOfMalice);
        click(d, IDOK);
    });
    EXPECT_EQ(shop(), list);
    EXPECT_EQ(editorContext.shopSlot, kNoSlot);
}

TEST_F(EditingDialog, Act3TheChosenSlotCarriesOverToTheNextOpening)
{
    const Codes list = storedList({kBoomerang, kChainSickle, 0x05, 0x06});
    std::memcpy(gameState.shopStock, list.data(), kShopListBytes);
    run(IDD_ACT3, [](HWND d) {
        choose(d, IDC_SHOP_SLOT, 2);
        click(d, IDCANCEL);
    });
    EXPECT_EQ(editorContext.shopSlot, 2);

    // Starts at 0, a valid selection, so CB_ERR below must have come from the dialog.
    int slotSelected = 0;
    run(IDD_ACT3, [&](HWND d) {
        slotSelected = selection(d, IDC_SHOP_SLOT);
        // No slot is chosen in this second dialog. The item goes to slot index 2, remembered from
        // the first, although the slot box shows no selection.
        choose(d, IDC_SHOP_ITEM, kSwordOfMalice);
        click(d, IDOK);
    });
    EXPECT_EQ(slotSelected, CB_ERR);
    EXPECT_EQ(shop(), storedList({kBoomerang, kChainSickle, kSwordOfMalice, 0x06}));
}

TEST_F(EditingDialog, Act3ACodeBeyondTheItemListShowsNoItemAndChoosingOneReplacesIt)
{
    // 0x90 and 0xFE have no entry in the item list, yet they are not the terminator, so they hold
    // their slots and the list goes on behind them.
    setShop({0x90, 0xFE, kChainSickle, kShopTerminator}, 0);
    std::vector<int> shown;
    run(IDD_ACT3, [&](HWND d) {
        for (int slot = 0; slot < 3; ++slot) {
            choose(d, IDC_SHOP_SLOT, slot);
            shown.push_back(selection(d, IDC_SHOP_ITEM));
        }
        choose(d, IDC_SHOP_SLOT, 0);
        choose(d, IDC_SHOP_ITEM, 7);
        click(d, IDOK);
    });
    EXPECT_EQ(shown, (std::vector<int>{CB_ERR, CB_ERR, kChainSickle}));
    // Only the replaced slot changes. 0xFE is stored back as it was, though the dialog could not
    // show an item for it.
    EXPECT_EQ(shop(), storedList({7, 0xFE, kChainSickle}));
}

TEST_F(EditingDialog, Act3InStockFlagsShowAnyNonZeroAsCheckedAndStoreOne)
{
    struct Case {
        Codes flags;
        std::vector<int> shown;
        Codes stored;
    };
    // The flags run opposite to the boxes: flag 0 is the boomerang, the last box, and flag 2 is
    // the sword, the first. The single-flag rows would reveal a swapped pair, which the last row
    // alone could not.
    const Case cases[] = {
        {{5, 0, 0}, {IDC_STOCK_BOOMERANG}, {1, 0, 0}},
        {{0, 5, 0}, {IDC_STOCK_SICKLE}, {0, 1, 0}},
        {{0, 0, 5}, {IDC_STOCK_MALICE}, {0, 0, 1}},
        {{0xFF, 0x80, 0x01}, {IDC_STOCK_MALICE, IDC_STOCK_SICKLE, IDC_STOCK_BOOMERANG}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.flags));
        std::memcpy(gameState.stockFlags, c.flags.data(), 3);
        std::vector<int> shown;
        run(IDD_ACT3, [&](HWND d) {
            shown = checkedBoxes(d, IDC_STOCK_MALICE, IDC_STOCK_BOOMERANG);
            click(d, IDOK);
        });
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(codesOf(gameState.stockFlags, 3), c.stored);
    }
}

TEST_F(EditingDialog, Act3WagesAndProfitsAreShownAndStoredAsTypedUpToTheirWidths)
{
    // The largest values of two and three bytes, so a narrower or signed conversion would show on
    // opening or on OK.
    gameState.wages = 65535;
    gameState.profits = 16777215;
    // An empty list in the form OK stores. Left all zero, the list would get a terminator from OK
    // and the comparison of whole states would fail.
    const Codes list = storedList({});
    std::memcpy(gameState.shopStock, list.data(), kShopListBytes);
    const GameState before = gameState;
    std::string wages, profits;
    run(IDD_ACT3, [&](HWND d) {
        wages = itemText(d, IDC_WAGES);
        profits = itemText(d, IDC_PROFITS);
        click(d, IDOK);
    });
    EXPECT_EQ(wages, "65535");
    EXPECT_EQ(profits, "16777215");
    EXPECT_TRUE(sameGameState(gameState, before));

    // One digit over the longest values shows that the old text is replaced completely and that 0
    // is accepted.
    run(IDD_ACT3, [](HWND d) {
        type(d, IDC_WAGES, "1");
        type(d, IDC_PROFITS, "0");
        click(d, IDOK);
    });
    EXPECT_EQ(gameState.wages, 1u);
    EXPECT_EQ(gameState.profits, 0u);
}

TEST_F(EditingDialog, Act3EditsReachTheFileThroughSave)
{
    const int kind = kKindFCEUltra;
    Bytes bytes = makeStateBytes(kind, 101);
    const std::uint8_t head[3] = {kBoomerang, kChainSickle, kShopTerminator};
    // Writes only the first three bytes and leaves the generated ones behind them, so that the
    // file shows whether OK clears them.
    model::writeArray(bytes, kind, "shopStock", head, 3);  // random bytes after the terminator
    const std::uint8_t flags[3] = {0x00, 0x05, 0x00};
    model::writeArray(bytes, kind, "stockFlags", flags, 3);
    const std::string path = open(kind, bytes);

    std::string wages, profits;
    std::vector<int> shown;
    fromMenu(IDM_ACT3, [&](HWND d) {
        wages = itemText(d, IDC_WAGES);
        profits = itemText(d, IDC_PROFITS);
        shown = checkedBoxes(d, IDC_STOCK_MALICE, IDC_STOCK_BOOMERANG);
        choose(d, IDC_SHOP_SLOT, 2);
        // The terminator stands at index 2, so this slot counts as empty in spite of the bytes
        // behind it.
        EXPECT_EQ(itemText(d, IDC_SHOP_ITEM), "Empty");
        choose(d, IDC_SHOP_ITEM, kBoomerang);
        setChecked(d, IDC_STOCK_MALICE, true);
        type(d, IDC_WAGES, "60000");
        click(d, IDOK);
    });
    EXPECT_EQ(wages, std::to_string(model::readField(bytes, kind, "wages")));
    EXPECT_EQ(profits, std::to_string(model::readField(bytes, kind, "profits")));
    EXPECT_EQ(shown, std::vector<int>{IDC_STOCK_SICKLE});
    EXPECT_EQ(gameState.wages, 60000u);

    EXPECT_EQ(save(), "Save Complete");
    // Starts from the original bytes and changes just the three edited fields; comparing the whole
    // file then shows that Save touched nothing else.
    Bytes expected = bytes;
    const Codes list = storedList({kBoomerang, kChainSickle, kBoomerang});
    // Writes the full length of the list, zeros included, since the bytes after the terminator
    // have to be cleared in the file too.
    model::writeArray(expected, kind, "shopStock", list.data(), static_cast<int>(list.size()));
    // The sickle's 5 becomes 1 although its box was not touched, and the sword's flag, the last
    // one, is newly set.
    const std::uint8_t stored[3] = {0, 1, 1};
    model::writeArray(expected, kind, "stockFlags", stored, 3);
    model::writeField(expected, kind, "wages", 60000);
    EXPECT_EQ(readFile(path), expected);
}

// ---- Casino statistics ----------------------------------------------------------

TEST_F(EditingDialog, CasinoRoyalFlushOf255IsHeldAndReachesTheFile)
{
    const int kind = kKindNesticle;
    const Bytes bytes = makeStateBytes(kind, 111);
    const std::string path = open(kind, bytes);

    std::vector<std::string> shown;
    fromMenu(IDM_CASINO, [&](HWND d) {
        for (int i = 0; i < kCasinoValues; ++i)
            shown.push_back(itemText(d, IDC_CASINO1 + i));
        type(d, IDC_CASINO1, "255");
        click(d, IDOK);
    });
    for (int i = 0; i < kCasinoValues; ++i)
        EXPECT_EQ(shown[i], std::to_string(model::readField(bytes, kind, "casino[" + std::to_string(i) + "]")))
            << "box " << IDC_CASINO1 + i;
    EXPECT_EQ(gameState.casino[0], 255u);

    EXPECT_EQ(save(), "Save Complete");
    Bytes expected = bytes;
    // The other twelve values are stored again from their boxes by OK, so they must come out byte
    // for byte as they were.
    model::writeField(expected, kind, "casino[0]", 255);
    EXPECT_EQ(readFile(path), expected);

    std::string again;
    // Opens once more after saving, to show that 255 is still displayed and did not wrap or turn
    // negative.
    fromMenu(IDM_CASINO, [&](HWND d) {
        again = itemText(d, IDC_CASINO1);
        click(d, IDCANCEL);
    });
    EXPECT_EQ(again, "255");
}

TEST_F(EditingDialog, CasinoOkWithoutChangeKeepsAllThirteen)
{
    // Mixes 0, small numbers and the largest two-byte and three-byte values, so a value cut short
    // or shown in a neighbouring box fails the comparison.
    const std::uint32_t values[kCasinoValues] = {255, 1, 65535, 65534, 0, 65535, 12,
                                                 13,  14, 16777215, 9999999, 5, 6};
    // A raw copy, which relies on gameState.casino holding kCasinoValues elements of 32 bits like
    // this array.
    std::memcpy(gameState.casino, values, sizeof values);
    const GameState before = gameState;
    std::vector<std::string> shown;
    run(IDD_CASINO, [&](HWND d) {
        for (int i = 0; i < kCasinoValues; ++i)
            shown.push_back(itemText(d, IDC_CASINO1 + i));
        click(d, IDOK);
    });
    for (int i = 0; i < kCasinoValues; ++i)
        EXPECT_EQ(shown[i], std::to_string(values[i])) << "box " << IDC_CASINO1 + i;
    EXPECT_TRUE(sameGameState(gameState, before));
}

}  // namespace
