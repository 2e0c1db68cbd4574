// Controls of the dialogs, read and set in this process, and the checks on
// the editor's state that several test files make.
#include "harness.h"

#include "resource.h"
#include "ui.h"

#include <gtest/gtest.h>

#include <cstring>

namespace harness {

std::string windowText(HWND window)
{
    // The zeroed buffer makes a failed read, such as one on a null handle, come back as an empty
    // string; text beyond 1023 characters is cut.
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string className(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

void command(HWND dialog, int id, int notification)
{
    // SendMessageA returns after the dialog has handled the command, including any modal window it
    // opened, so replies must be queued with expect() beforehand. A menu id has no control, so
    // GetDlgItem gives null, which is what Windows passes for a menu command.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, notification), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void choose(HWND dialog, int id, int index)
{
    // CB_SETCURSEL does not notify the parent, so the CBN_SELCHANGE has to be sent separately.
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    command(dialog, id, CBN_SELCHANGE);
}

void pressKey(HWND dialog, int id, WPARAM key, const char* typed)
{
    HWND field = GetDlgItem(dialog, id);
    SetFocus(field);
    // Posted rather than sent, so that the keys pass through the message loop, where dialog
    // handling turns Enter and Escape into button commands. Nothing happens until the caller's
    // thread runs such a loop.
    for (const char* c = typed; *c; ++c)
        PostMessageA(field, WM_CHAR, static_cast<WPARAM>(*c), 0);
    PostMessageA(field, WM_KEYDOWN, key, 0);
}

std::string itemText(HWND dialog, int id)
{
    return windowText(GetDlgItem(dialog, id));
}

void setItemText(HWND dialog, int id, const std::string& text)
{
    SetDlgItemTextA(dialog, id, text.c_str());
}

int selection(HWND dialog, int id)
{
    // Gives CB_ERR (-1) when no entry is selected.
    return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0));
}

bool checked(HWND dialog, int id)
{
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

void setChecked(HWND dialog, int id, bool on)
{
    // This changes the mark without a BN_CLICKED; a test that needs the dialog to react must also
    // call command().
    CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

std::vector<std::string> listEntries(HWND dialog, int id)
{
    std::vector<std::string> entries;
    LRESULT count = SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT length = SendDlgItemMessageA(dialog, id, CB_GETLBTEXTLEN, i, 0);
        // The reported length leaves out the terminating null, so "Sword" gives 5, needs 6 bytes
        // and is trimmed back to 5 below. A failed query (-1) counts as length 0.
        std::string entry(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
        SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&entry[0]));
        entry.resize(std::strlen(entry.c_str()));
        entries.push_back(entry);
    }
    return entries;
}

void expectSameContext(const EditorContext& before)
{
    EXPECT_EQ(editorContext.kind, before.kind);
    // Comparing the whole buffer also catches changed bytes after the terminating null, which a
    // string comparison would miss.
    EXPECT_EQ(0, std::memcmp(editorContext.filePath, before.filePath, sizeof before.filePath))
        << editorContext.filePath << " is not " << before.filePath;
    EXPECT_EQ(editorContext.currentMember, before.currentMember);
    EXPECT_EQ(editorContext.spellMember, before.spellMember);
    EXPECT_EQ(editorContext.shopSlot, before.shopSlot);
}

int openCommand(int kind)
{
    switch (kind) {
    case kKindNesticle: return IDM_OPEN_NESTICLE;
    case kKindNNNesterJ: return IDM_OPEN_NNNESTERJ;
    case kKindFCEUltra: return IDM_OPEN_FCEULTRA;
    case kKindNestopia: return IDM_OPEN_NESTOPIA;
    // An unknown kind gives 0 instead of an open command.
    default: return 0;
    }
}

}  // namespace harness
