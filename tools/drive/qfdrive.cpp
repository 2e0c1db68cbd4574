// qfdrive: drives a running dialog program from outside, the way a user's
// automation tool would, and times program starts. Every wait is bounded.
//
//   qfdrive start EXE CAPTION          start EXE, wait for its visible dialog
//                                      CAPTION, print the process id
//   qfdrive open PID MENU PATH         post menu command MENU to the main
//                                      dialog, choose PATH in the open-file
//                                      dialog, check that no error box shows
//   qfdrive post PID CAPTION ID        post WM_COMMAND ID to dialog CAPTION
//   qfdrive select PID CAPTION ID N    choose entry N of drop-down list ID in
//                                      dialog CAPTION, as a click would
//   qfdrive show PID CAPTION FOCUS     wait for dialog CAPTION, put the focus
//                                      on its control FOCUS, repaint it and
//                                      print its screen rectangle as
//                                      "WIDTHxHEIGHT+LEFT+TOP"
//   qfdrive close PID CAPTION          Cancel dialog CAPTION, wait until gone
//   qfdrive quit PID                   Cancel the main dialog, wait for the
//                                      process to end (terminate it if not)
//   qfdrive time RUNS EXE CAPTION ...  start each EXE in turn RUNS times,
//                                      timing from CreateProcess to its
//                                      visible dialog CAPTION; print the
//                                      median and the minimum in ms
//
// Dialogs are found by class #32770, caption and owning process, so that
// programs running side by side never get each other's windows.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char kMainCaption[] = "Quillfen Savestate Editor";
const char kOpenCaption[] = "Open a File";
const DWORD kWaitMs = 10000;

struct Search {
    DWORD pid;
    const char* caption;
    HWND found;
};

BOOL CALLBACK matchDialog(HWND window, LPARAM param)
{
    Search* search = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != search->pid || !IsWindowVisible(window))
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

HWND findDialog(DWORD pid, const char* caption)
{
    Search search = {pid, caption, nullptr};
    EnumWindows(matchDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND waitDialog(DWORD pid, const char* caption, DWORD timeoutMs = kWaitMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        if (HWND window = findDialog(pid, caption))
            return window;
        if (GetTickCount() - start > timeoutMs)
            return nullptr;
        Sleep(10);
    }
}

bool waitGone(HWND window, DWORD timeoutMs = kWaitMs)
{
    DWORD start = GetTickCount();
    while (IsWindow(window) && IsWindowVisible(window)) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(10);
    }
    return true;
}

// Returns once the window's thread has handled everything sent before.
bool settle(HWND window)
{
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) != 0;
}

int fail(const char* what, const char* detail = "")
{
    std::fprintf(stderr, "qfdrive: %s%s%s\n", what, *detail ? ": " : "", detail);
    return 1;
}

bool startProcess(const char* exe, PROCESS_INFORMATION& process)
{
    std::string commandLine = std::string("\"") + exe + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    return CreateProcessA(exe, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process) != 0;
}

// Asks the dialog to close as its close box would, waits for the process
// to end, and ends it outright when it does not.
void endProcess(HANDLE process, HWND dialog)
{
    if (dialog)
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    if (WaitForSingleObject(process, 5000) != WAIT_OBJECT_0) {
        TerminateProcess(process, 3);
        WaitForSingleObject(process, 5000);
    }
}

int commandStart(const char* exe, const char* caption)
{
    PROCESS_INFORMATION process = {};
    if (!startProcess(exe, process))
        return fail("cannot start", exe);
    if (!waitDialog(process.dwProcessId, caption)) {
        endProcess(process.hProcess, nullptr);
        return fail("no dialog", caption);
    }
    std::printf("%lu\n", static_cast<unsigned long>(process.dwProcessId));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}

// The file name box of the open-file dialog: an Edit inside the combo box
// 1148 in the Explorer-style dialog, the edit 1152 in the old one.
HWND fileNameBox(HWND openDialog)
{
    if (HWND combo = GetDlgItem(openDialog, 1148)) {
        if (HWND edit = FindWindowExA(combo, nullptr, "Edit", nullptr))
            return edit;
        if (HWND inner = FindWindowExA(combo, nullptr, "ComboBox", nullptr))
            if (HWND edit = FindWindowExA(inner, nullptr, "Edit", nullptr))
                return edit;
    }
    return GetDlgItem(openDialog, 1152);
}

int commandOpen(DWORD pid, int menu, const char* path)
{
    HWND main = waitDialog(pid, kMainCaption);
    if (!main)
        return fail("no main dialog");
    PostMessageA(main, WM_COMMAND, MAKEWPARAM(menu, 0), 0);
    HWND open = waitDialog(pid, kOpenCaption);
    if (!open)
        return fail("no open-file dialog");
    settle(open);
    HWND box = fileNameBox(open);
    if (!box)
        return fail("no file name box");
    SendMessageA(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path));
    PostMessageA(open, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    if (!waitGone(open))
        return fail("open-file dialog stayed open");
    // After a good load the main dialog is enabled again and no error box
    // of the program is shown.
    DWORD start = GetTickCount();
    while (!IsWindowEnabled(main)) {
        if (findDialog(pid, "Error"))
            return fail("the program showed an error for", path);
        if (GetTickCount() - start > kWaitMs)
            return fail("main dialog stayed disabled");
        Sleep(10);
    }
    settle(main);
    if (findDialog(pid, "Error"))
        return fail("the program showed an error for", path);
    return 0;
}

int commandPost(DWORD pid, const char* caption, int id)
{
    HWND dialog = waitDialog(pid, caption);
    if (!dialog)
        return fail("no dialog", caption);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return 0;
}

int commandSelect(DWORD pid, const char* caption, int id, int index)
{
    HWND dialog = waitDialog(pid, caption);
    if (!dialog)
        return fail("no dialog", caption);
    HWND list = GetDlgItem(dialog, id);
    if (!list || SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0) != index)
        return fail("cannot choose that entry in", caption);
    // CB_SETCURSEL sends no notification; the dialog learns of the choice
    // the way a click tells it.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    settle(dialog);
    return 0;
}

int commandShow(DWORD pid, const char* caption, int focus)
{
    HWND dialog = waitDialog(pid, caption);
    if (!dialog)
        return fail("no dialog", caption);
    settle(dialog);
    HWND control = GetDlgItem(dialog, focus);
    if (!control)
        return fail("no such control in", caption);
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    settle(dialog);
    RECT rect = {};
    GetWindowRect(dialog, &rect);
    std::printf("%ldx%ld+%ld+%ld\n", rect.right - rect.left, rect.bottom - rect.top, rect.left, rect.top);
    return 0;
}

int commandClose(DWORD pid, const char* caption)
{
    HWND dialog = waitDialog(pid, caption);
    if (!dialog)
        return fail("no dialog", caption);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    if (!waitGone(dialog))
        return fail("dialog stayed open", caption);
    return 0;
}

int commandQuit(DWORD pid)
{
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
    if (!process)
        return fail("no such process");
    endProcess(process, findDialog(pid, kMainCaption));
    CloseHandle(process);
    return 0;
}

struct Target {
    const char* exe;
    const char* caption;
    std::vector<double> ms;
};

// One start: from CreateProcess to the first sight of the visible dialog.
bool timeStart(Target& target, bool keep)
{
    LARGE_INTEGER frequency, begin, end;
    QueryPerformanceFrequency(&frequency);
    PROCESS_INFORMATION process = {};
    QueryPerformanceCounter(&begin);
    if (!startProcess(target.exe, process))
        return false;
    HWND dialog = nullptr;
    for (;;) {
        dialog = findDialog(process.dwProcessId, target.caption);
        QueryPerformanceCounter(&end);
        if (dialog || end.QuadPart - begin.QuadPart > 10 * frequency.QuadPart)
            break;
        Sleep(1);
    }
    endProcess(process.hProcess, dialog);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (!dialog)
        return false;
    if (keep)
        target.ms.push_back(1000.0 * static_cast<double>(end.QuadPart - begin.QuadPart) /
                            static_cast<double>(frequency.QuadPart));
    return true;
}

int commandTime(int runs, std::vector<Target>& targets)
{
    // One unmeasured start of each warms the file cache and Wine's loader.
    for (Target& target : targets)
        if (!timeStart(target, false))
            return fail("no dialog from", target.exe);
    for (int run = 0; run < runs; ++run)
        for (Target& target : targets)
            if (!timeStart(target, true))
                return fail("no dialog from", target.exe);
    for (Target& target : targets) {
        std::vector<double> ms = target.ms;
        std::sort(ms.begin(), ms.end());
        double median = ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
        std::printf("%s\tmedian_ms=%.2f\tmin_ms=%.2f\truns=%d\n", target.exe, median, ms.front(), runs);
    }
    return 0;
}

DWORD pidArg(const char* text)
{
    return static_cast<DWORD>(std::strtoul(text, nullptr, 10));
}

}  // namespace

int main(int argc, char** argv)
{
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "start" && argc == 4)
        return commandStart(argv[2], argv[3]);
    if (command == "open" && argc == 5)
        return commandOpen(pidArg(argv[2]), std::atoi(argv[3]), argv[4]);
    if (command == "post" && argc == 5)
        return commandPost(pidArg(argv[2]), argv[3], std::atoi(argv[4]));
    if (command == "select" && argc == 6)
        return commandSelect(pidArg(argv[2]), argv[3], std::atoi(argv[4]), std::atoi(argv[5]));
    if (command == "show" && argc == 5)
        return commandShow(pidArg(argv[2]), argv[3], std::atoi(argv[4]));
    if (command == "close" && argc == 4)
        return commandClose(pidArg(argv[2]), argv[3]);
    if (command == "quit" && argc == 3)
        return commandQuit(pidArg(argv[2]));
    if (command == "time" && argc >= 5 && (argc - 3) % 2 == 0) {
        std::vector<Target> targets;
        for (int i = 3; i + 1 < argc; i += 2)
            targets.push_back({argv[i], argv[i + 1], {}});
        return commandTime(std::atoi(argv[2]), targets);
    }
    std::fprintf(stderr,
                 "usage: qfdrive start EXE CAPTION | open PID MENU PATH | post PID CAPTION ID |\n"
                 "       select PID CAPTION ID N | show PID CAPTION FOCUS | close PID CAPTION | quit PID |\n"
                 "       time RUNS EXE CAPTION [EXE CAPTION ...]\n");
    return 2;
}
