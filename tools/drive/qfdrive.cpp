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
#include "window_drive.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char kMainCaption[] = "Quillfen Savestate Editor";
const char kOpenCaption[] = "Open a File";

int fail(const char* what, const char* detail = "")
{
    std::fprintf(stderr, "qfdrive: %s%s%s\n", what, *detail ? ": " : "", detail);
    return 1;
}

// What a command waited for, and how long.
std::string within(const char* what, DWORD ms = kDriveWaitMs)
{
    return std::string(what) + " within " + std::to_string(ms) + " ms";
}

int commandStart(const char* exe, const char* caption)
{
    PROCESS_INFORMATION process = {};
    if (!startProgram(exe, process))
        return fail("cannot start", exe);
    if (!waitForDialog(process.dwProcessId, caption, kStartWaitMs)) {
        endProgram(process.hProcess, nullptr);
        return fail(within("no dialog", kStartWaitMs).c_str(), caption);
    }
    std::printf("%lu\n", static_cast<unsigned long>(process.dwProcessId));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}

int commandOpen(DWORD pid, int menu, const char* path)
{
    HWND main = waitForDialog(pid, kMainCaption);
    if (!main)
        return fail(within("no main dialog").c_str());
    postMenuCommand(main, menu);
    HWND open = waitForDialog(pid, kOpenCaption, kStartWaitMs);
    if (!open)
        return fail(within("no open-file dialog", kStartWaitMs).c_str());
    settle(open);
    if (!chooseFileIn(open, path))
        return fail(within("no file name box").c_str());
    if (!waitGone(open))
        return fail(within("open-file dialog stayed open").c_str());
    // After a good load the main dialog is enabled again and no error box
    // of the program is shown.
    bool error = false;
    bool enabled = waitUntil([&] { return (error = findDialogOf(pid, "Error") != nullptr) || IsWindowEnabled(main); },
                             kDriveWaitMs, 10);
    if (error)
        return fail("the program showed an error for", path);
    if (!enabled)
        return fail(within("main dialog stayed disabled").c_str());
    settle(main);
    if (findDialogOf(pid, "Error"))
        return fail("the program showed an error for", path);
    return 0;
}

int commandPost(DWORD pid, const char* caption, int id)
{
    HWND dialog = waitForDialog(pid, caption);
    if (!dialog)
        return fail(within("no dialog").c_str(), caption);
    postMenuCommand(dialog, id);
    return 0;
}

int commandSelect(DWORD pid, const char* caption, int id, int index)
{
    HWND dialog = waitForDialog(pid, caption);
    if (!dialog)
        return fail(within("no dialog").c_str(), caption);
    if (!chooseIn(dialog, id, index))
        return fail("cannot choose that entry in", caption);
    settle(dialog);
    return 0;
}

int commandShow(DWORD pid, const char* caption, int focus)
{
    HWND dialog = waitForDialog(pid, caption);
    if (!dialog)
        return fail(within("no dialog").c_str(), caption);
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
    HWND dialog = waitForDialog(pid, caption);
    if (!dialog)
        return fail(within("no dialog").c_str(), caption);
    postClick(dialog, IDCANCEL);
    if (!waitGone(dialog))
        return fail(within("dialog stayed open").c_str(), caption);
    return 0;
}

int commandQuit(DWORD pid)
{
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
    if (!process)
        return fail("no such process");
    endProgram(process, findDialogOf(pid, kMainCaption));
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
    if (!startProgram(target.exe, process))
        return false;
    HWND dialog = nullptr;
    for (;;) {
        dialog = findDialogOf(process.dwProcessId, target.caption);
        QueryPerformanceCounter(&end);
        if (dialog || end.QuadPart - begin.QuadPart > kStartWaitMs / 1000 * frequency.QuadPart)
            break;
        Sleep(1);
    }
    endProgram(process.hProcess, dialog);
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
            return fail(within("no dialog", kStartWaitMs).c_str(), target.exe);
    for (int run = 0; run < runs; ++run)
        for (Target& target : targets)
            if (!timeStart(target, true))
                return fail(within("no dialog", kStartWaitMs).c_str(), target.exe);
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
