// The built program driven from outside its process, the way a user's
// automation tool drives it: start it, open a state through its menu and the
// open-file dialog, edit the page and each editing dialog once, save, answer
// "Save Complete", exit.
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

// Sends a message that opens nothing modal, with a time bound.
LRESULT sendTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 2000, &result);
    return static_cast<LRESULT>(result);
}

void setCheckOf(HWND dialog, int id, bool on)
{
    sendTo(GetDlgItem(dialog, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Chooses entry `index` of a drop-down list as a user does: the selection,
// then the notification to the dialog.
void chooseIn(HWND dialog, int id, int index)
{
    HWND list = GetDlgItem(dialog, id);
    sendTo(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    sendTo(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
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

    // Each editing dialog once: opened from the menu (posted: it is modal),
    // one change, OK.
    auto openFromMenu = [&](int command, const char* caption) {
        PostMessageA(main, WM_COMMAND, MAKEWPARAM(command, 0), 0);
        return waitForWindow(program.id(), caption);
    };
    auto closeWithOk = [&](HWND dialog) {
        postCommand(dialog, IDOK);
        return waitUntil([&] { return !IsWindow(dialog); });
    };

    HWND act3 = openFromMenu(IDM_ACT3, "Act 3 Taloon");
    ASSERT_NE(act3, nullptr) << "no Act 3 dialog";
    ASSERT_TRUE(setTextOf(GetDlgItem(act3, IDC_WAGES), "1234"));
    chooseIn(act3, IDC_SHOP_SLOT, 3);   // slot "4", the first "Empty" one
    chooseIn(act3, IDC_SHOP_ITEM, 11);  // "Boomerang"
    ASSERT_TRUE(closeWithOk(act3));

    HWND returns = openFromMenu(IDM_RETURN, "Return Locations");
    ASSERT_NE(returns, nullptr) << "no return locations dialog";
    setCheckOf(returns, IDC_RETURN_FIRST + 8 * 3 + 0, true);  // "Monbaraba", byte 3 bit 0
    ASSERT_TRUE(closeWithOk(returns));

    HWND hero = openFromMenu(IDM_HERO, "Zenithian Hero");
    ASSERT_NE(hero, nullptr) << "no hero name dialog";
    ASSERT_TRUE(setTextOf(GetDlgItem(hero, IDC_HERO_NAME), "Ragna"));
    setCheckOf(hero, IDC_MALE, false);
    setCheckOf(hero, IDC_FEMALE, true);
    postCommand(hero, IDOK);
    HWND shown = waitForWindow(program.id(), "OK");
    ASSERT_NE(shown, nullptr) << "no message box with the name";
    EXPECT_EQ(textOf(GetDlgItem(shown, 0xFFFF)), "Ragna");
    postCommand(shown, IDOK);
    ASSERT_TRUE(waitUntil([&] { return !IsWindow(hero); }));

    HWND spells = openFromMenu(IDM_MAGIC_MARA, "Spells");
    ASSERT_NE(spells, nullptr) << "no spells dialog";
    setCheckOf(spells, IDC_SPELL_FIRST + 0, false);  // bit 0 of the first byte
    ASSERT_TRUE(closeWithOk(spells));

    HWND casino = openFromMenu(IDM_CASINO, "Casino Stats");
    ASSERT_NE(casino, nullptr) << "no casino dialog";
    ASSERT_TRUE(setTextOf(GetDlgItem(casino, IDC_CASINO_FIRST), "300"));  // "Royal Flush", 8 bits
    ASSERT_TRUE(closeWithOk(casino));

    PostMessageA(main, WM_COMMAND, MAKEWPARAM(IDM_SAVE, 0), 0);

    HWND done = waitForWindow(program.id(), "Confirmation");
    ASSERT_NE(done, nullptr) << "no \"Save Complete\"";
    EXPECT_EQ(textOf(GetDlgItem(done, 0xFFFF)), "Save Complete");
    postCommand(done, IDOK);
    ASSERT_TRUE(waitUntil([&] { return !IsWindow(done); }));

    postCommand(main, IDOK);  // "EXIT"
    EXPECT_EQ(program.exitCode(kWaitMs), 1u);

    const StateLayout layout = layoutFor(kind);
    Bytes expected = bytes;
    expected[record + 5] = 99;
    putLE(expected.data(), record + 12, 2, 70001);
    putLE(expected.data(), layout.gold, 3, 54321);
    putLE(expected.data(), layout.wages, 2, 1234);
    ASSERT_EQ(expected[layout.shop + 3], kShopTerminator) << "the sample's shop list holds three items";
    expected[layout.shop + 3] = 0x0B;
    expected[layout.shop + 4] = kShopTerminator;
    expected[layout.returnFlags + 3] |= 0x01;
    const std::uint8_t ragna[8] = {54, 11, 17, 24, 11, 0, 0, 0};
    expected[layout.hero] = 1;
    for (int i = 0; i < 7; ++i)  // the eighth code shares its byte with the first return flag
        expected[layout.hero + 1 + i] = ragna[i];
    expected[record + 3 * kMemberRecordBytes + 27] &= 0xFE;  // Mara's first spell byte
    expected[layout.casino] = 300 & 0xFF;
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
