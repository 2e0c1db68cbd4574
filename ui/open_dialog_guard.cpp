// A watch over the system's open-file dialog while it is up: a name longer
// than the editor can keep is refused there, before the dialog itself
// builds the whole path from it. Wine's dialog builds that path in buffers
// of MAX_PATH characters and ends the program on a longer one, typed or
// double-clicked; it is closed instead, and the editor says why.
#include "game_state.h"
#include "ui.h"

#include <commdlg.h>

namespace {

struct DialogWatch {
    HHOOK hook;
    HWND owner;        // the open-file dialog's owner
    HWND picker;       // the open-file dialog, once it is made
    WNDPROC original;  // its window procedure
    bool nameTooLong;  // it was closed for a name too long
};

DialogWatch watch;

// Whether `text` names a path by itself (a root, a drive or a share), not
// one relative to the dialog's folder.
bool isWholePath(const char* text)
{
    return text[0] == '\\' || text[0] == '/' || (text[0] != '\0' && text[1] == ':');
}

// Whether the path the dialog would open for its name box is longer than
// the editor keeps, in characters: the name alone when it is a whole path,
// otherwise the folder, a backslash and the name. A dialog that answers
// neither question is left to itself.
bool chosenNameTooLong(HWND picker)
{
    char start[4] = {};
    LRESULT name = SendMessageA(picker, CDM_GETSPEC, sizeof start, reinterpret_cast<LPARAM>(start));
    if (name <= 1)
        return false;
    LRESULT length = name - 1;
    if (!isWholePath(start)) {
        LRESULT folder = SendMessageA(picker, CDM_GETFOLDERPATH, 0, 0);
        if (folder > 1)
            length += folder - 1 + 1;
    }
    return length > kMaxPathChars;
}

LRESULT CALLBACK watchedPickerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC original = watch.original;
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK && chosenNameTooLong(window)) {
        watch.nameTooLong = true;
        return CallWindowProcA(original, window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                               reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
        watch.picker = nullptr;
    }
    return CallWindowProcA(original, window, message, wParam, lParam);
}

bool isDialogClass(const char* name)
{
    if (IS_INTRESOURCE(name))
        return name == MAKEINTATOM(0x8002);
    return lstrcmpA(name, "#32770") == 0;
}

// Takes the first dialog window made for the owner while the watch is on:
// the open-file dialog (its own message boxes come later, owned by it).
LRESULT CALLBACK watchCreation(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && !watch.picker) {
        const CREATESTRUCTA* made = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
        HWND window = reinterpret_cast<HWND>(wParam);
        if (isDialogClass(made->lpszClass) && made->hwndParent == watch.owner) {
            watch.picker = window;
            watch.original = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watchedPickerProc)));
        }
    }
    return CallNextHookEx(watch.hook, code, wParam, lParam);
}

}  // namespace

void startOpenDialogWatch(HWND owner)
{
    watch = DialogWatch{};
    watch.owner = owner;
    watch.hook = SetWindowsHookExA(WH_CBT, watchCreation, nullptr, GetCurrentThreadId());
}

bool stopOpenDialogWatch()
{
    if (watch.hook)
        UnhookWindowsHookEx(watch.hook);
    if (watch.picker && IsWindow(watch.picker))
        SetWindowLongPtrA(watch.picker, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watch.original));
    bool refused = watch.nameTooLong;
    watch = DialogWatch{};
    return refused;
}
