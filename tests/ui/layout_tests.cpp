// The dialogs as their templates lay them out: frame, font, every control's
// kind, title and rectangle in dialog units, and the Tab order. One table
// row per dialog.
#include "harness.h"

#include "resource.h"
#include "ui.h"
#include "vocab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

// What a control must be. isKind() turns each value into a window class and style bits.
enum class Kind { DefaultButton, Button, GroupBox, Label, Edit, DropDownList, CheckBox, RadioButton };

// A control of a template; labels and group boxes (IDC_STATIC) are found
// by their title.
struct Control {
    // Controls with IDC_STATIC share that id, so such a row must have a title; the other rows are
    // looked up by id.
    int id;
    Kind kind;
    const char* title;  // nullptr: not checked (edits and lists)
    int x, y, cx, cy;   // a drop-down list's cy is its dropped height: not compared, its
                        // window is as high as its edit part
};

// What is expected of one dialog. Positions and sizes are in dialog units, and cx, cy give the
// client area without the frame.
struct DialogLayout {
    const char* name;
    int templateId;
    // The real procedure is needed because its WM_INITDIALOG work can change titles and tab stops
    // that the tests compare.
    DLGPROC procedure;
    const char* caption;
    int cx, cy;
    bool centred;
    const char* font;
    int pointSize;
    std::vector<Control> controls;
    // Ids in the order Tab visits them, from the dialog's first tab stop. Labels and group boxes
    // do not appear.
    std::vector<int> tabOrder;
};

std::vector<Control> mainControls()
{
    std::vector<Control> c = {
        {IDOK, Kind::DefaultButton, "EXIT", 145, 175, 33, 14},
        {IDCANCEL, Kind::Button, "CLOSE", 182, 175, 37, 14},
        {IDC_STATIC, Kind::GroupBox, "Hero Stat and Item edit", 7, 7, 272, 166},
        {IDC_STATIC, Kind::Label, "Hero", 16, 18, 16, 8},
        {IDC_MEMBER_LIST, Kind::DropDownList, nullptr, 57, 18, 42, 98},
        {IDC_STATIC, Kind::Label, "Level", 19, 36, 20, 8},
        {IDC_LEVEL, Kind::Edit, nullptr, 58, 34, 40, 12},
        {IDC_STATIC, Kind::Label, "Strength", 19, 51, 28, 8},
        {IDC_STRENGTH, Kind::Edit, nullptr, 58, 49, 40, 12},
        {IDC_STATIC, Kind::Label, "Agility", 19, 66, 20, 8},
        {IDC_AGILITY, Kind::Edit, nullptr, 58, 64, 40, 12},
        {IDC_STATIC, Kind::Label, "Vitality", 19, 81, 23, 8},
        {IDC_VITALITY, Kind::Edit, nullptr, 58, 79, 40, 12},
        {IDC_STATIC, Kind::Label, "Intelligence", 19, 96, 37, 8},
        {IDC_INTELLIGENCE, Kind::Edit, nullptr, 58, 94, 40, 12},
        {IDC_STATIC, Kind::Label, "Luck", 19, 111, 17, 8},
        {IDC_LUCK, Kind::Edit, nullptr, 58, 109, 40, 12},
        {IDC_STATIC, Kind::Label, "Experience", 14, 122, 38, 10},
        {IDC_EXPERIENCE, Kind::Edit, nullptr, 58, 122, 40, 12},
        {IDC_STATIC, Kind::Label, "HP", 22, 138, 11, 8},
        {IDC_HP1, Kind::Edit, nullptr, 40, 137, 40, 12},
        {IDC_HP2, Kind::Edit, nullptr, 82, 137, 40, 12},
        {IDC_STATIC, Kind::Label, "MP", 23, 152, 12, 8},
        {IDC_MP1, Kind::Edit, nullptr, 39, 152, 40, 12},
        {IDC_MP2, Kind::Edit, nullptr, 81, 152, 40, 12},
        {IDC_STATIC, Kind::Label, "Items", 126, 15, 18, 8},
        {IDC_STATIC, Kind::Label, "Gold", 7, 181, 16, 8},
        {IDC_GOLD, Kind::Edit, nullptr, 25, 177, 40, 12},
        {IDC_STATIC, Kind::Label, "Coins", 69, 181, 18, 8},
        {IDC_COINS, Kind::Edit, nullptr, 100, 177, 40, 12},
    };
    // The lists are not evenly spaced (25 to 41 is 16 units, 57 to 72 is 15), so their positions
    // are written out. The check boxes step by 15 and do not always line up with their list: slot
    // 2 has its list at 57 and its box at 56.
    const int itemY[8] = {25, 41, 57, 72, 88, 102, 117, 132};
    const int itemDrop[8] = {90, 89, 88, 87, 76, 81, 86, 80};
    const int equippedY[8] = {26, 41, 56, 71, 86, 101, 116, 131};
    for (int slot = 0; slot < 8; ++slot) {
        // Relies on the eight ids of each group being consecutive, so slot 2 is IDC_ITEM1 + 2.
        c.push_back({IDC_ITEM1 + slot, Kind::DropDownList, nullptr, 126, itemY[slot], 95, itemDrop[slot]});
        c.push_back({IDC_EQUIPPED1 + slot, Kind::CheckBox, "Equipped", 225, equippedY[slot], 46, 10});
    }
    return c;
}

// The expected order follows neither the screen nor the order of mainControls(), so a change to
// the template's control order has to be repeated here.
std::vector<int> mainTabOrder()
{
    std::vector<int> order = {IDOK, IDCANCEL, IDC_MEMBER_LIST};
    // Takes in each id from IDC_LEVEL through IDC_MP2, so a new id placed between them in the
    // resource header becomes part of the expected order.
    for (int id = IDC_LEVEL; id <= IDC_MP2; ++id)
        order.push_back(id);
    // Coins comes before Gold although Gold stands to its left.
    order.push_back(IDC_COINS);
    order.push_back(IDC_GOLD);
    // Tab runs through the eight lists first and then the eight check boxes, not row by row.
    for (int slot = 0; slot < 8; ++slot)
        order.push_back(IDC_ITEM1 + slot);
    for (int slot = 0; slot < 8; ++slot)
        order.push_back(IDC_EQUIPPED1 + slot);
    // Experience comes last although it stands above HP and MP.
    order.push_back(IDC_EXPERIENCE);
    return order;
}

// The spells dialog as it opens for member 0: the titles are that member's.
std::vector<Control> spellsControls()
{
    std::vector<Control> c = {
        {IDOK, Kind::DefaultButton, "OK", 241, 23, 37, 14},
        {IDCANCEL, Kind::Button, "Cancel", 241, 39, 37, 14},
        {IDC_STATIC, Kind::GroupBox, "Battle Spells", 7, 7, 152, 154},
        {IDC_STATIC, Kind::GroupBox, "Command Spells", 162, 7, 77, 154},
    };
    // Both columns of battle spells share battleY, while the command spells have rows of their
    // own.
    const int battleY[8] = {20, 36, 54, 70, 87, 105, 121, 138};
    const int commandY[8] = {18, 35, 52, 69, 86, 103, 120, 137};
    // Each pass adds one row across three columns, whose labels start at 0, 8 and 16. For k = 2
    // these are spells 2 and 10 at y 54 and spell 18 at y 52.
    for (int k = 0; k < 8; ++k) {
        c.push_back({IDC_SPELL1 + k, Kind::CheckBox, kSpellLabels[0][k], 23, battleY[k], 59, 10});
        c.push_back({IDC_SPELL1 + 8 + k, Kind::CheckBox, kSpellLabels[0][8 + k], 93, battleY[k], 57, 10});
        c.push_back({IDC_SPELL1 + 16 + k, Kind::CheckBox, kSpellLabels[0][16 + k], 177, commandY[k], 56, 10});
    }
    return c;
}

// The command spells (16 to 23) come before the battle spells (0 to 15), although they stand to
// the right of them.
std::vector<int> spellsTabOrder()
{
    std::vector<int> order = {IDOK, IDCANCEL};
    for (int i = 16; i < 24; ++i)
        order.push_back(IDC_SPELL1 + i);
    for (int i = 0; i < 16; ++i)
        order.push_back(IDC_SPELL1 + i);
    return order;
}

// Five columns of eight check boxes. Some titles occur in more than one column, such as "Endor",
// which does no harm because these boxes are found by id.
std::vector<Control> returnControls()
{
    struct Box {
        const char* title;
        int cx;
    };
    const Box boxes[5][8] = {
        {{"Burland", 45}, {"Izmit", 45}, {"Santeem", 45}, {"Tempe", 45},
         {"Frenor", 45}, {"Bazaar", 45}, {"Lakanaba", 45}, {"Bonmalmo", 45}},
        {{"Endor", 45}, {"Monbaraba", 52}, {"Kievs", 33}, {"Keeleon", 42},
         {"Haville", 37}, {"Aktempto", 46}, {"(bug)", 32}, {"Branca", 39}},
        {{"Endor", 35}, {"Bonmalmo", 49}, {"Aneaux", 40}, {"Konenber", 47},
         {"Mintos", 37}, {"Soretta", 39}, {"Keeleon", 42}, {"Haville", 37}},
        {{"Monbaraba", 52}, {"Santeem", 44}, {"Tempe", 38}, {"Stancia", 40},
         {"Burland", 40}, {"Izmit", 30}, {"Gardenbur", 49}, {"Rosaville", 45}},
        {{"Riverton", 43}, {"Dire Palace", 53}, {"Aktempto", 46}, {"Gottside", 42},
         {"Zenithia", 41}, {"Last Refuge", 55}, {"Infsnip (bug)", 55}, {"Slime (bug)", 51}},
    };
    // Columns are unevenly spaced: the gaps are 69, 69, 59 and 76 units.
    const int columnX[5] = {7, 76, 145, 204, 280};
    std::vector<Control> c = {
        {IDOK, Kind::DefaultButton, "OK", 341, 7, 50, 14},
        {IDCANCEL, Kind::Button, "Cancel", 341, 24, 50, 14},
    };
    // Ids run down each column before moving to the next. Column 2, row 3 is IDC_RETURN1 + 19,
    // "Konenber", at x 145 and y 7 + 36 = 43, 47 units wide.
    for (int b = 0; b < 5; ++b)
        for (int k = 0; k < 8; ++k)
            c.push_back({IDC_RETURN1 + 8 * b + k, Kind::CheckBox, boxes[b][k].title, columnX[b], 7 + 12 * k,
                         boxes[b][k].cx, 10});
    return c;
}

std::vector<int> returnTabOrder()
{
    std::vector<int> order = {IDOK, IDCANCEL};
    // Tab follows the ids, down one column after another.
    for (int id = IDC_RETURN1; id < IDC_RETURN1 + 40; ++id)
        order.push_back(id);
    return order;
}

// The radio buttons are checked for place and kind here; which of them Tab reaches depends on the
// state and is given in layouts().
std::vector<Control> heroControls()
{
    return {
        {IDOK, Kind::DefaultButton, "OK", 87, 7, 38, 14},
        {IDCANCEL, Kind::Button, "Cancel", 87, 25, 38, 14},
        {IDC_STATIC, Kind::Label, "Name", 17, 15, 20, 8},
        {IDC_HERO_NAME, Kind::Edit, nullptr, 37, 14, 48, 12},
        {IDC_MALE, Kind::RadioButton, "Male", 13, 28, 31, 10},
        {IDC_FEMALE, Kind::RadioButton, "Female", 48, 28, 39, 10},
    };
}

// Three check boxes carry the title "In Stock"; their ids tell them apart, and the label beside
// each names the item.
std::vector<Control> act3Controls()
{
    return {
        {IDC_STATIC, Kind::GroupBox, "Working For The Man", 7, 7, 109, 72},
        {IDC_STATIC, Kind::Label, "Wages", 14, 23, 24, 8},
        {IDC_WAGES, Kind::Edit, nullptr, 66, 23, 40, 14},
        {IDC_STATIC, Kind::Label, "Boomerang", 14, 41, 37, 8},
        {IDC_STOCK_BOOMERANG, Kind::CheckBox, "In Stock", 66, 39, 43, 10},
        {IDC_STATIC, Kind::Label, "Chain Sickle", 14, 54, 40, 8},
        {IDC_STOCK_SICKLE, Kind::CheckBox, "In Stock", 66, 52, 43, 10},
        {IDC_STATIC, Kind::Label, "Sword of Malice", 14, 66, 52, 8},
        {IDC_STOCK_MALICE, Kind::CheckBox, "In Stock", 66, 67, 43, 10},
        {IDC_STATIC, Kind::GroupBox, "Neta", 118, 7, 124, 72},
        {IDC_STATIC, Kind::Label, "Profits", 123, 18, 20, 8},
        {IDC_PROFITS, Kind::Edit, nullptr, 145, 14, 40, 14},
        {IDC_STATIC, Kind::Label, "Items In Stock", 157, 31, 46, 8},
        {IDC_STATIC, Kind::Label, "Slot", 125, 43, 13, 8},
        {IDC_SHOP_SLOT, Kind::DropDownList, nullptr, 145, 42, 48, 99},
        {IDC_STATIC, Kind::Label, "Item", 125, 59, 14, 8},
        {IDC_SHOP_ITEM, Kind::DropDownList, nullptr, 145, 58, 90, 108},
        {IDOK, Kind::DefaultButton, "OK", 161, 81, 25, 14},
        {IDCANCEL, Kind::Button, "Cancel", 192, 81, 50, 14},
    };
}

std::vector<Control> casinoControls()
{
    struct Row {
        const char* label;
        int labelX, labelY, labelCx, editX, editY;
    };
    // The first nine rows form the left column, 13 units apart, with each edit one unit above its
    // label. The last four form the right column, where label and edit share the same y.
    const Row rows[13] = {
        {"Royal Flush", 15, 16, 48, 67, 15},
        {"5 of a Kind", 15, 29, 48, 67, 28},
        {"Straight Flush", 15, 42, 48, 67, 41},
        {"4 of a Kind", 15, 55, 48, 67, 54},
        {"Full House", 15, 68, 48, 67, 67},
        {"Flush", 15, 81, 48, 67, 80},
        {"Straight", 15, 94, 48, 67, 93},
        {"3 of a kind", 15, 107, 48, 67, 106},
        {"2 Pairs", 15, 120, 48, 67, 119},
        {"Top Score of Double Up", 117, 16, 80, 205, 16},
        {"Top Takes of Double Up", 117, 29, 80, 205, 29},
        {"Total Bets", 117, 42, 48, 205, 42},
        {"Total Takes", 117, 55, 48, 205, 55},
    };
    std::vector<Control> c = {
        {IDOK, Kind::DefaultButton, "OK", 207, 113, 50, 14},
        {IDCANCEL, Kind::Button, "Cancel", 153, 114, 50, 14},
    };
    // Row i belongs to the edit IDC_CASINO1 + i, so the table must keep the order of the ids: row
    // 9, "Top Score of Double Up", is IDC_CASINO1 + 9 at 205, 16.
    for (int i = 0; i < 13; ++i) {
        c.push_back({IDC_STATIC, Kind::Label, rows[i].label, rows[i].labelX, rows[i].labelY, rows[i].labelCx, 10});
        c.push_back({IDC_CASINO1 + i, Kind::Edit, nullptr, rows[i].editX, rows[i].editY, 40, 12});
    }
    return c;
}

std::vector<int> casinoTabOrder()
{
    std::vector<int> order = {IDOK, IDCANCEL};
    for (int id = IDC_CASINO1; id < IDC_CASINO1 + 13; ++id)
        order.push_back(id);
    return order;
}

// Builds the table anew at each call. It feeds the parameterised tests and also
// EditingDialogPlacement, so a dialog added here is covered by both.
std::vector<DialogLayout> layouts()
{
    return {
        {"Main", IDD_MAIN, mainDialogProc, "Quillfen Savestate Editor", 286, 194, true, "MS Sans Serif", 8,
         mainControls(), mainTabOrder()},
        {"Spells", IDD_SPELLS, spellsDialogProc, "Spells", 285, 169, false, "MS Sans Serif", 8, spellsControls(),
         spellsTabOrder()},
        {"Return", IDD_RETURN, returnDialogProc, "Return Locations", 398, 115, false, "MS Sans Serif", 8,
         returnControls(), returnTabOrder()},
        // The template gives neither radio button a tab stop; checking one
        // (BM_SETCHECK) makes it a tab stop, so Tab reaches the chosen sex,
        // "Male" on the zero state.
        {"Hero", IDD_HERO, heroDialogProc, "Zenithian Hero", 132, 46, false, "MS Sans Serif", 8, heroControls(),
         {IDOK, IDCANCEL, IDC_HERO_NAME, IDC_MALE}},
        {"Act3", IDD_ACT3, act3DialogProc, "Act 3 Taloon", 249, 102, false, "MS Sans Serif", 8, act3Controls(),
         {IDOK, IDC_WAGES, IDC_STOCK_BOOMERANG, IDC_STOCK_SICKLE, IDC_STOCK_MALICE, IDC_PROFITS, IDC_SHOP_SLOT,
          IDC_SHOP_ITEM, IDCANCEL}},
        {"Casino", IDD_CASINO, casinoDialogProc, "Casino Stats", 280, 143, false, "MS Shell Dlg", 8,
         casinoControls(), casinoTabOrder()},
    };
}

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of DialogLayout.
// Without it, a failure would show the parameter as raw bytes.
void PrintTo(const DialogLayout& layout, std::ostream* os)
{
    *os << layout.name;
}


// Whether `window` is a control of `kind`; says why not in `why`.
bool isKind(HWND window, Kind kind, std::string& why)
{
    const std::string cls = harness::className(window);
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    // Button types are numbers in the low bits, not separate flags, so the masked value is
    // compared whole. BS_PUSHBUTTON is 0 and could not be tested as a flag.
    const LONG button = style & BS_TYPEMASK;
    why = cls + " style " + std::to_string(style);
    switch (kind) {
    case Kind::DefaultButton: return cls == "Button" && button == BS_DEFPUSHBUTTON;
    case Kind::Button: return cls == "Button" && button == BS_PUSHBUTTON;
    case Kind::GroupBox: return cls == "Button" && button == BS_GROUPBOX;
    // Either form is accepted: the check mark may be toggled by the control itself or by the
    // dialog procedure.
    case Kind::CheckBox: return cls == "Button" && (button == BS_CHECKBOX || button == BS_AUTOCHECKBOX);
    case Kind::RadioButton: return cls == "Button" && (button == BS_RADIOBUTTON || button == BS_AUTORADIOBUTTON);
    case Kind::Label: return cls == "Static" && (style & SS_TYPEMASK) == SS_LEFT;
    case Kind::Edit: return cls == "Edit" && (style & ES_AUTOHSCROLL) && !(style & ES_MULTILINE);
    // CBS_DROPDOWNLIST is 3, both bits of CBS_SIMPLE and CBS_DROPDOWN, so the two bits are
    // compared together. An unsorted list keeps its entries in the order they were added, so an
    // index keeps its meaning.
    case Kind::DropDownList: return cls == "ComboBox" && (style & 3) == CBS_DROPDOWNLIST && !(style & CBS_SORT);
    }
    return false;
}

// Passed through EnumChildWindows to findTitled(). `taken` belongs to the caller, and `found`
// stays null when nothing matches.
struct TitleSearch {
    const char* title;
    Kind kind;
    std::vector<HWND>* taken;
    HWND found;
};

BOOL CALLBACK findTitled(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<TitleSearch*>(param);
    std::string why;
    // The id may read back as a full int or as its low 16 bits; an id of -1, for instance, becomes
    // 65535. Both forms are accepted.
    if (GetDlgCtrlID(window) == IDC_STATIC || GetDlgCtrlID(window) == static_cast<WORD>(IDC_STATIC)) {
        // A window already matched to an earlier row is passed over, so two labels with the same
        // title need two windows.
        if (harness::windowText(window) == search->title && isKind(window, search->kind, why) &&
            std::find(search->taken->begin(), search->taken->end(), window) == search->taken->end()) {
            search->found = window;
            return FALSE;
        }
    }
    return TRUE;
}

// Creates the dialog of one table row afresh for each test, filled from the state that
// harness::begin() has just reset.
class DialogLayoutTest : public testing::TestWithParam<DialogLayout> {
protected:
    void SetUp() override
    {
        harness::begin();
        const DialogLayout& layout = GetParam();
        // Created directly and not through the harness, so the harness does not know this window
        // and TearDown() has to destroy it.
        dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(layout.templateId), nullptr,
                                    layout.procedure, 0);
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override
    {
        // TearDown() also runs after a failed SetUp(), when there may be no dialog.
        if (dialog)
            DestroyWindow(dialog);
        harness::end();
    }

    // The template's rectangle in pixels, mapped the way the dialog manager
    // maps each of x, y, cx and cy.
    RECT pixels(int x, int y, int cx, int cy) const
    {
        // The conversion depends on the dialog's font, so the dialog must exist first. Each number
        // is scaled on its own, which makes right and bottom a width and a height here, not edges:
        // with a horizontal base unit of 6, a cx of 40 becomes 60 pixels.
        RECT r = {x, y, cx, cy};
        MapDialogRect(dialog, &r);
        return r;
    }

    HWND dialog = nullptr;
};

TEST_P(DialogLayoutTest, FrameAndFont)
{
    const DialogLayout& layout = GetParam();
    EXPECT_EQ(harness::windowText(dialog), layout.caption);
    const LONG style = GetWindowLongA(dialog, GWL_STYLE);
    // WS_CAPTION is made of two bits, one of them WS_BORDER, so a non-zero result would not prove
    // there is a caption.
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & DS_MODALFRAME);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_EQ((style & DS_CENTER) != 0, layout.centred);

    RECT client;
    GetClientRect(dialog, &client);
    RECT size = pixels(0, 0, layout.cx, layout.cy);
    // A client rectangle starts at 0,0, so its right and bottom are the width and height.
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);

    auto font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTA face = {};
    ASSERT_NE(GetObjectA(font, sizeof face, &face), 0);
    // GetObjectA gives the name the font was requested by, so this compares the template's choice
    // and not the face the system put in its place.
    EXPECT_STREQ(face.lfFaceName, layout.font);
    HDC screen = GetDC(nullptr);
    // A negative height means character height without internal leading. 8 points at 96 dots per
    // inch give -11.
    EXPECT_EQ(face.lfHeight, -MulDiv(layout.pointSize, GetDeviceCaps(screen, LOGPIXELSY), 72));
    ReleaseDC(nullptr, screen);
}

TEST_P(DialogLayoutTest, EveryControlStandsWhereItsTemplateSays)
{
    // Windows already matched to a row, shared with findTitled().
    std::vector<HWND> taken;
    for (const Control& c : GetParam().controls) {
        SCOPED_TRACE(c.title ? std::string("\"") + c.title + "\"" : "control " + std::to_string(c.id));
        HWND window = nullptr;
        if (c.id == IDC_STATIC) {
            TitleSearch search = {c.title, c.kind, &taken, nullptr};
            EnumChildWindows(dialog, findTitled, reinterpret_cast<LPARAM>(&search));
            window = search.found;
        } else {
            window = GetDlgItem(dialog, c.id);
        }
        // Ends the test here, since the checks below need a window.
        ASSERT_NE(window, nullptr) << "no such control";
        taken.push_back(window);
        std::string why;
        EXPECT_TRUE(isKind(window, c.kind, why)) << why;
        if (c.title) {
            EXPECT_EQ(harness::windowText(window), c.title);
        }

        RECT actual;
        GetWindowRect(window, &actual);
        // Turns both corners from screen to client coordinates of the dialog, the origin the
        // template counts from.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
        RECT expected = pixels(c.x, c.y, c.cx, c.cy);
        EXPECT_EQ(actual.left, expected.left);
        EXPECT_EQ(actual.top, expected.top);
        // expected.right holds the width, as pixels() leaves it.
        EXPECT_EQ(actual.right - actual.left, expected.right);
        if (c.kind != Kind::DropDownList) {
            EXPECT_EQ(actual.bottom - actual.top, expected.bottom);
        }
    }
}

TEST_P(DialogLayoutTest, TabOrder)
{
    std::vector<int> order;
    // With no starting control, this gives the first one that is visible, enabled and has a tab
    // stop.
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // The search wraps round, so the walk ends when it is back at the first control. The bound of
    // 200 stops a walk that never returns there.
    for (HWND at = first; at && order.size() < 200;) {
        order.push_back(GetDlgCtrlID(at));
        at = GetNextDlgTabItem(dialog, at, FALSE);
        if (at == first)
            break;
    }
    EXPECT_EQ(order, GetParam().tabOrder);
}

// The dialog's name becomes the end of the test's name, so names in the table must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Dialogs, DialogLayoutTest, testing::ValuesIn(layouts()),
                         [](const testing::TestParamInfo<DialogLayout>& info) { return info.param.name; });

// The editing dialogs run modally from the program's module, owned by the
// main dialog; placed at 0,0 and not centred, their client area starts at
// the top-left corner of the main dialog's client area.
class EditingDialogPlacement : public testing::Test {
protected:
    void SetUp() override { harness::begin(); }
    void TearDown() override { harness::end(); }
};

TEST_F(EditingDialogPlacement, EachOpensOwnedByTheMainDialogAtItsClientOrigin)
{
    // Created through the harness, so the tick leaves it alone and end() destroys it.
    HWND main = harness::createMainDialog();
    ASSERT_NE(main, nullptr);
    POINT origin = {0, 0};
    ClientToScreen(main, &origin);
    for (const DialogLayout& layout : layouts()) {
        if (layout.templateId == IDD_MAIN)
            continue;
        SCOPED_TRACE(layout.name);
        HWND owner = nullptr;
        // Starting values that differ from a real owner and, as a rule, from the expected origin,
        // so the checks below notice when the reply never ran.
        POINT at = {-1, -1};
        // Has to be scripted first, because runEditingDialog() does not return until the window
        // closes. Capturing by reference works because the reply runs during that call, while
        // these locals still exist.
        harness::expect(harness::custom([&](HWND d) {
            owner = GetWindow(d, GW_OWNER);
            at = {0, 0};
            ClientToScreen(d, &at);
            // Default dialog handling turns WM_CLOSE into the Cancel command, hence the IDCANCEL
            // expected below. Posting it lets the reply finish before the window closes.
            PostMessageA(d, WM_CLOSE, 0, 0);
        }));
        EXPECT_EQ(runEditingDialog(main, layout.templateId, layout.procedure), IDCANCEL);
        EXPECT_EQ(owner, main);
        EXPECT_EQ(at.x, origin.x);
        EXPECT_EQ(at.y, origin.y);
    }
}

}  // namespace
