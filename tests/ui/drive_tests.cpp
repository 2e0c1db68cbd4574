// The built program driven from outside its process, the way a user's
// automation tool drives it: start it, open a state through its menu and the
// open-file dialog, edit the page, save, answer "Save Complete", exit.
//
//   drive_tests PATH-OF-quillfen.exe
#include "game_state.h"
#include "le_bytes.h"
#include "resource.h"
#include "state_fixture.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

std::string programPath;

const DWORD kWaitMs = 10000;

// Polls `done` until it holds or `ms` have passed.
bool waitUntil(const std::function<bool()>& done, DWORD ms = kWaitMs)
{
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms)
            return false;
        Sleep(20);
    }
    return true;
}

std::string className(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

struct WindowSearch {
    DWORD process;
    const char* caption;
    HWND found;
};

BOOL CALLBACK findDialog(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<WindowSearch*>(param);
    char caption[256] = {};
    GetWindowTextA(window, caption, sizeof caption);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search->process && className(window) == "#32770" && std::string(caption) == search->caption &&
        IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// A visible dialog of `process` with `caption`.
HWND findWindowOf(DWORD process, const char* caption)
{
    WindowSearch search = {process, caption, nullptr};
    EnumWindows(findDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND waitForWindow(DWORD process, const char* caption)
{
    HWND found = nullptr;
    waitUntil([&] { return (found = findWindowOf(process, caption)) != nullptr; });
    return found;
}

// Text of another process's control, through WM_GETTEXT.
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

BOOL CALLBACK findEdit(HWND window, LPARAM param)
{
    if (className(window) == "Edit") {
        *reinterpret_cast<HWND*>(param) = window;
        return FALSE;
    }
    return TRUE;
}

// The open-file dialog's file-name box: an Edit inside the control 1148.
HWND fileNameBox(HWND picker)
{
    HWND box = GetDlgItem(picker, 1148);
    if (!box || className(box) == "Edit")
        return box;
    HWND edit = nullptr;
    EnumChildWindows(box, findEdit, reinterpret_cast<LPARAM>(&edit));
    return edit;
}

void postCommand(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Under Wine the Unix path of the program is the same path on drive Z:.
std::string windowsPath(std::string path)
{
    if (!path.empty() && path[0] == '/')
        path = "Z:" + path;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

// The started program; ended by force if a test leaves it running.
class Program {
public:
    bool start(const std::string& exe)
    {
        // The program writes nothing; what the platform's own layers print
        // on its standard streams goes nowhere.
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        nul_ = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           OPEN_EXISTING, 0, nullptr);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = startup.hStdOutput = startup.hStdError = nul_;
        std::string commandLine = "\"" + exe + "\"";
        return CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                              &info_) != 0;
    }
    ~Program()
    {
        if (info_.hProcess) {
            if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(info_.hProcess, 99);
            CloseHandle(info_.hProcess);
            CloseHandle(info_.hThread);
        }
        if (nul_ != INVALID_HANDLE_VALUE)
            CloseHandle(nul_);
    }
    DWORD id() const { return info_.dwProcessId; }
    // The exit code, or STILL_ACTIVE when it has not ended within `ms`.
    DWORD exitCode(DWORD ms)
    {
        DWORD code = STILL_ACTIVE;
        if (WaitForSingleObject(info_.hProcess, ms) == WAIT_OBJECT_0)
            GetExitCodeProcess(info_.hProcess, &code);
        return code;
    }

private:
    PROCESS_INFORMATION info_ = {};
    HANDLE nul_ = INVALID_HANDLE_VALUE;
};

TEST(Program, OpenEditSaveAndExitFromOutside)
{
    const int kind = kKindFCEUltra;
    const Bytes bytes = makeSampleStateBytes(kind);
    char tempBase[MAX_PATH] = {};
    GetTempPathA(sizeof tempBase, tempBase);
    const std::string path = std::string(tempBase) + "quillfen-drive-" + std::to_string(GetCurrentProcessId()) + ".fc1";
    ASSERT_TRUE(writeFile(path, bytes));
    struct Remove {
        std::string path;
        ~Remove() { DeleteFileA(path.c_str()); }
    } remove{path};

    Program program;
    ASSERT_TRUE(program.start(windowsPath(programPath))) << "cannot start " << programPath;
    HWND main = waitForWindow(program.id(), "Quillfen Savestate Editor");
    ASSERT_NE(main, nullptr) << "no main dialog";

    PostMessageA(main, WM_COMMAND, MAKEWPARAM(IDM_OPEN_FCEULTRA, 0), 0);
    HWND picker = waitForWindow(program.id(), "Open a File");
    ASSERT_NE(picker, nullptr) << "no open-file dialog";
    HWND name = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (name = fileNameBox(picker)) != nullptr; })) << "no file-name box";
    ASSERT_TRUE(setTextOf(name, path));
    postCommand(picker, IDOK);

    const int record = layoutFor(kind).party;
    const std::string level = std::to_string(bytes[record + 5]);
    ASSERT_TRUE(waitUntil([&] { return !IsWindow(picker) && textOf(GetDlgItem(main, IDC_LEVEL)) == level; }))
        << "the state was not shown; level box: " << textOf(GetDlgItem(main, IDC_LEVEL));

    ASSERT_TRUE(setTextOf(GetDlgItem(main, IDC_LEVEL), "99"));
    ASSERT_TRUE(setTextOf(GetDlgItem(main, IDC_HP2), "70001"));
    ASSERT_TRUE(setTextOf(GetDlgItem(main, IDC_GOLD), "54321"));
    PostMessageA(main, WM_COMMAND, MAKEWPARAM(IDM_SAVE, 0), 0);

    HWND done = waitForWindow(program.id(), "Confirmation");
    ASSERT_NE(done, nullptr) << "no \"Save Complete\"";
    EXPECT_EQ(textOf(GetDlgItem(done, 0xFFFF)), "Save Complete");
    postCommand(done, IDOK);
    ASSERT_TRUE(waitUntil([&] { return !IsWindow(done); }));

    postCommand(main, IDOK);  // "EXIT"
    EXPECT_EQ(program.exitCode(kWaitMs), 1u);

    Bytes expected = bytes;
    expected[record + 5] = 99;
    putLE(expected.data(), record + 12, 2, 70001);
    putLE(expected.data(), layoutFor(kind).gold, 3, 54321);
    EXPECT_EQ(readFile(path), expected);
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: drive_tests PATH-OF-quillfen.exe\n");
        return 2;
    }
    programPath = argv[1];
    return RUN_ALL_TESTS();
}
