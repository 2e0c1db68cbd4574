// The dialogs as their templates lay them out: frame, font, every control's
// kind, title and rectangle in dialog units, and the Tab order. One table
// row per dialog.
#include "harness.h"

#include "resource.h"
#include "ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

enum class Kind { DefaultButton, Button, GroupBox, Label, Edit, DropDownList, CheckBox, RadioButton };

// A control of a template; labels and group boxes (identifier -1) are found
// by their title.
struct Control {
    int id;
    Kind kind;
    const char* title;  // nullptr: not checked (edits and lists)
    int x, y, cx, cy;   // a drop-down list's cy is its dropped height: not compared, its
                        // window is as high as its edit part
};

struct DialogLayout {
    const char* name;
    int templateId;
    DLGPROC procedure;
    const char* caption;
    int cx, cy;
    bool centred;
    const char* font;
    int pointSize;
    std::vector<Control> controls;
    std::vector<int> tabOrder;
};

std::vector<Control> mainControls()
{
    std::vector<Control> c = {
        {IDOK, Kind::DefaultButton, "EXIT", 145, 175, 33, 14},
        {IDCANCEL, Kind::Button, "CLOSE", 182, 175, 37, 14},
        {-1, Kind::GroupBox, "Hero Stat and Item edit", 7, 7, 272, 166},
        {-1, Kind::Label, "Hero", 16, 18, 16, 8},
        {IDC_MEMBER_LIST, Kind::DropDownList, nullptr, 57, 18, 42, 98},
        {-1, Kind::Label, "Level", 19, 36, 20, 8},
        {IDC_LEVEL, Kind::Edit, nullptr, 58, 34, 40, 12},
        {-1, Kind::Label, "Strength", 19, 51, 28, 8},
        {IDC_STRENGTH, Kind::Edit, nullptr, 58, 49, 40, 12},
        {-1, Kind::Label, "Agility", 19, 66, 20, 8},
        {IDC_AGILITY, Kind::Edit, nullptr, 58, 64, 40, 12},
        {-1, Kind::Label, "Vitality", 19, 81, 23, 8},
        {IDC_VITALITY, Kind::Edit, nullptr, 58, 79, 40, 12},
        {-1, Kind::Label, "Intelligence", 19, 96, 37, 8},
        {IDC_INTELLIGENCE, Kind::Edit, nullptr, 58, 94, 40, 12},
        {-1, Kind::Label, "Luck", 19, 111, 17, 8},
        {IDC_LUCK, Kind::Edit, nullptr, 58, 109, 40, 12},
        {-1, Kind::Label, "Experience", 14, 122, 38, 10},
        {IDC_EXPERIENCE, Kind::Edit, nullptr, 58, 122, 40, 12},
        {-1, Kind::Label, "HP", 22, 138, 11, 8},
        {IDC_HP1, Kind::Edit, nullptr, 40, 137, 40, 12},
        {IDC_HP2, Kind::Edit, nullptr, 82, 137, 40, 12},
        {-1, Kind::Label, "MP", 23, 152, 12, 8},
        {IDC_MP1, Kind::Edit, nullptr, 39, 152, 40, 12},
        {IDC_MP2, Kind::Edit, nullptr, 81, 152, 40, 12},
        {-1, Kind::Label, "Items", 126, 15, 18, 8},
        {-1, Kind::Label, "Gold", 7, 181, 16, 8},
        {IDC_GOLD, Kind::Edit, nullptr, 25, 177, 40, 12},
        {-1, Kind::Label, "Coins", 69, 181, 18, 8},
        {IDC_COINS, Kind::Edit, nullptr, 100, 177, 40, 12},
    };
    const int itemY[8] = {25, 41, 57, 72, 88, 102, 117, 132};
    const int itemDrop[8] = {90, 89, 88, 87, 76, 81, 86, 80};
    const int equippedY[8] = {26, 41, 56, 71, 86, 101, 116, 131};
    for (int slot = 0; slot < 8; ++slot) {
        c.push_back({IDC_ITEM1 + slot, Kind::DropDownList, nullptr, 126, itemY[slot], 95, itemDrop[slot]});
        c.push_back({IDC_EQUIPPED1 + slot, Kind::CheckBox, "Equipped", 225, equippedY[slot], 46, 10});
    }
    return c;
}

std::vector<int> mainTabOrder()
{
    std::vector<int> order = {IDOK, IDCANCEL, IDC_MEMBER_LIST};
    for (int id = IDC_LEVEL; id <= IDC_MP2; ++id)
        order.push_back(id);
    order.push_back(IDC_COINS);
    order.push_back(IDC_GOLD);
    for (int slot = 0; slot < 8; ++slot)
        order.push_back(IDC_ITEM1 + slot);
    for (int slot = 0; slot < 8; ++slot)
        order.push_back(IDC_EQUIPPED1 + slot);
    order.push_back(IDC_EXPERIENCE);
    return order;
}

std::vector<DialogLayout> layouts()
{
    return {
        {"Main", IDD_MAIN, mainDialogProc, "Quillfen Savestate Editor", 286, 194, true, "MS Sans Serif", 8,
         mainControls(), mainTabOrder()},
    };
}

void PrintTo(const DialogLayout& layout, std::ostream* os)
{
    *os << layout.name;
}

std::string textOf(HWND window)
{
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string classOf(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// Whether `window` is a control of `kind`; says why not in `why`.
bool isKind(HWND window, Kind kind, std::string& why)
{
    const std::string cls = classOf(window);
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    const LONG button = style & BS_TYPEMASK;
    why = cls + " style " + std::to_string(style);
    switch (kind) {
    case Kind::DefaultButton: return cls == "Button" && button == BS_DEFPUSHBUTTON;
    case Kind::Button: return cls == "Button" && button == BS_PUSHBUTTON;
    case Kind::GroupBox: return cls == "Button" && button == BS_GROUPBOX;
    case Kind::CheckBox: return cls == "Button" && (button == BS_CHECKBOX || button == BS_AUTOCHECKBOX);
    case Kind::RadioButton: return cls == "Button" && (button == BS_RADIOBUTTON || button == BS_AUTORADIOBUTTON);
    case Kind::Label: return cls == "Static" && (style & SS_TYPEMASK) == SS_LEFT;
    case Kind::Edit: return cls == "Edit" && (style & ES_AUTOHSCROLL) && !(style & ES_MULTILINE);
    case Kind::DropDownList: return cls == "ComboBox" && (style & 3) == CBS_DROPDOWNLIST && !(style & CBS_SORT);
    }
    return false;
}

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
    if (GetDlgCtrlID(window) == -1 || GetDlgCtrlID(window) == 0xFFFF) {
        if (textOf(window) == search->title && isKind(window, search->kind, why) &&
            std::find(search->taken->begin(), search->taken->end(), window) == search->taken->end()) {
            search->found = window;
            return FALSE;
        }
    }
    return TRUE;
}

class DialogLayoutTest : public testing::TestWithParam<DialogLayout> {
protected:
    void SetUp() override
    {
        harness::begin();
        const DialogLayout& layout = GetParam();
        dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(layout.templateId), nullptr,
                                    layout.procedure, 0);
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override
    {
        if (dialog)
            DestroyWindow(dialog);
        harness::end();
    }

    // The template's rectangle in pixels, mapped the way the dialog manager
    // maps each of x, y, cx and cy.
    RECT pixels(int x, int y, int cx, int cy) const
    {
        RECT r = {x, y, cx, cy};
        MapDialogRect(dialog, &r);
        return r;
    }

    HWND dialog = nullptr;
};

TEST_P(DialogLayoutTest, FrameAndFont)
{
    const DialogLayout& layout = GetParam();
    EXPECT_EQ(textOf(dialog), layout.caption);
    const LONG style = GetWindowLongA(dialog, GWL_STYLE);
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & DS_MODALFRAME);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_EQ((style & DS_CENTER) != 0, layout.centred);

    RECT client;
    GetClientRect(dialog, &client);
    RECT size = pixels(0, 0, layout.cx, layout.cy);
    EXPECT_EQ(client.right, size.right);
    EXPECT_EQ(client.bottom, size.bottom);

    auto font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTA face = {};
    ASSERT_NE(GetObjectA(font, sizeof face, &face), 0);
    EXPECT_STREQ(face.lfFaceName, layout.font);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(face.lfHeight, -MulDiv(layout.pointSize, GetDeviceCaps(screen, LOGPIXELSY), 72));
    ReleaseDC(nullptr, screen);
}

TEST_P(DialogLayoutTest, EveryControlStandsWhereItsTemplateSays)
{
    std::vector<HWND> taken;
    for (const Control& c : GetParam().controls) {
        SCOPED_TRACE(c.title ? std::string("\"") + c.title + "\"" : "control " + std::to_string(c.id));
        HWND window = nullptr;
        if (c.id == -1) {
            TitleSearch search = {c.title, c.kind, &taken, nullptr};
            EnumChildWindows(dialog, findTitled, reinterpret_cast<LPARAM>(&search));
            window = search.found;
        } else {
            window = GetDlgItem(dialog, c.id);
        }
        ASSERT_NE(window, nullptr) << "no such control";
        taken.push_back(window);
        std::string why;
        EXPECT_TRUE(isKind(window, c.kind, why)) << why;
        if (c.title) {
            EXPECT_EQ(textOf(window), c.title);
        }

        RECT actual;
        GetWindowRect(window, &actual);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
        RECT expected = pixels(c.x, c.y, c.cx, c.cy);
        EXPECT_EQ(actual.left, expected.left);
        EXPECT_EQ(actual.top, expected.top);
        EXPECT_EQ(actual.right - actual.left, expected.right);
        if (c.kind != Kind::DropDownList) {
            EXPECT_EQ(actual.bottom - actual.top, expected.bottom);
        }
    }
}

TEST_P(DialogLayoutTest, TabOrder)
{
    std::vector<int> order;
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    for (HWND at = first; at && order.size() < 200;) {
        order.push_back(GetDlgCtrlID(at));
        at = GetNextDlgTabItem(dialog, at, FALSE);
        if (at == first)
            break;
    }
    EXPECT_EQ(order, GetParam().tabOrder);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogLayoutTest, testing::ValuesIn(layouts()),
                         [](const testing::TestParamInfo<DialogLayout>& info) { return info.param.name; });

}  // namespace
