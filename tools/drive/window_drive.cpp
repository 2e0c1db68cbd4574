/*
 * Drives the dialogs of another process through window messages. Windows are found by polling the
 * desktop's top-level windows for a process id and caption, and the handle found is then passed to
 * the functions that read, fill or click. Sent messages carry a time limit, so a hung program
 * cannot block the caller for good, while clicks and menu commands are posted and return at once.
 * After a posted action the caller therefore has to wait for its effect, with waitForDialog,
 * waitGone or waitUntil.
 */
#include "window_drive.h"

#include "system_dialogs.h"

namespace {

struct Search {
    DWORD process;
    const char* caption;
    HWND found;
};

// Returning TRUE continues the enumeration and FALSE ends it, so the first match wins. "#32770" is
// the window class of system dialogs; a null caption accepts any visible dialog of the process.
BOOL CALLBACK matchDialog(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<Search*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != search->process || !IsWindowVisible(window))
        return TRUE;
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::string(name) != "#32770")
        return TRUE;
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    if (search->caption && std::string(text) != search->caption)
        return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

// The condition is tested before the clock, so it runs at least once even when ms is 0. The
// unsigned subtraction survives the wrap of GetTickCount: from 0xFFFFFFF0 to 0x10 gives 32 ms.
bool waitUntil(const std::function<bool()>& done, DWORD ms, DWORD pollMs)
{
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms)
            return false;
        Sleep(pollMs);
    }
    return true;
}

HWND findDialogOf(DWORD process, const char* caption)
{
    Search search = {process, caption, nullptr};
    EnumWindows(matchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND waitForDialog(DWORD process, const char* caption, DWORD ms)
{
    HWND found = nullptr;
    waitUntil([&] { return (found = findDialogOf(process, caption)) != nullptr; }, ms, 10);
    return found;
}

// A hidden window counts as gone, even if its handle still exists.
bool waitGone(HWND window, DWORD ms)
{
    return waitUntil([window] { return !IsWindow(window) || !IsWindowVisible(window); }, ms, 10);
}

// WM_NULL does nothing in the receiver, so an answer only shows that the window's thread is
// handling messages again.
bool settle(HWND window)
{
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) != 0;
}

// A timeout returns 0, the same as a real answer of 0.
LRESULT sendTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 2000, &result);
    return static_cast<LRESULT>(result);
}

std::string textOf(HWND window)
{
    char text[512] = {};
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                        &result);
    return text;
}

bool setTextOf(HWND window, const std::string& text)
{
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG,
                               2000, &result) != 0;
}

void setCheckOf(HWND dialog, int id, bool on)
{
    sendTo(GetDlgItem(dialog, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool chooseIn(HWND dialog, int id, int index)
{
    HWND list = GetDlgItem(dialog, id);
    if (!list || sendTo(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0) != index)
        return false;
    // CB_SETCURSEL sends no notification; the dialog learns of the choice
    // the way a click tells it.
    sendTo(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    return true;
}

void postMenuCommand(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

// Posted because a click may open a modal dialog, and a sent message would not return until that
// closed.
void postClick(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// True means the click was posted, not that the picker accepted the path.
bool chooseFileIn(HWND picker, const std::string& path)
{
    HWND box = nullptr;
    if (!waitUntil([&] { return (box = fileNameBox(picker)) != nullptr; }))
        return false;
    if (!setTextOf(box, path))
        return false;
    postClick(picker, IDOK);
    return true;
}

bool startProgram(const std::string& exe, PROCESS_INFORMATION& process, bool quietStreams, HANDLE* nul)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    HANDLE streams = INVALID_HANDLE_VALUE;
    if (quietStreams) {
        // The child gets the NUL handle only if it is inheritable and CreateProcessA is also told
        // to inherit.
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        streams = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              OPEN_EXISTING, 0, nullptr);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = startup.hStdOutput = startup.hStdError = streams;
    }
    // The caller receives the handle to close, or INVALID_HANDLE_VALUE without quietStreams.
    if (nul)
        *nul = streams;
    // The quotes keep a path with spaces together as the program's first argument.
    std::string commandLine = "\"" + exe + "\"";
    return CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, quietStreams ? TRUE : FALSE, 0, nullptr,
                          nullptr, &startup, &process) != 0;
}

void endProgram(HANDLE process, HWND dialog)
{
    if (dialog)
        postClick(dialog, IDCANCEL);
    if (WaitForSingleObject(process, 5000) != WAIT_OBJECT_0) {
        TerminateProcess(process, 3);
        // TerminateProcess returns before the process has ended, hence the second wait. The
        // process handle stays the caller's to close.
        WaitForSingleObject(process, 5000);
    }
}
