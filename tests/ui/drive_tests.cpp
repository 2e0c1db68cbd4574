// The built program driven from outside its process, the way a user's
// automation tool drives it: start it, open a state through its menu and the
// open-file dialog, edit the page and each editing dialog once, save, answer
// "Save Complete", exit.
//
//   drive_tests PATH-OF-quillfen.exe
#include "game_state.h"
#include "resource.h"
#include "state_fixture.h"
#include "state_model.h"
#include "system_dialogs.h"
#include "window_drive.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

std::string programPath;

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
    // The program writes nothing; what the platform's own layers print on
    // its standard streams goes nowhere.
    bool start(const std::string& exe) { return startProgram(exe, info_, true, &nul_); }
    ~Program()
    {
        if (info_.hProcess) {
            if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(info_.hProcess, 99);
            CloseHandle(info_.hProcess);
            CloseHandle(info_.hThread);
        }
        if (nul_ != INVALID_HANDLE_VALUE && nul_ != nullptr)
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
    HWND main = waitForDialog(program.id(), "Quillfen Savestate Editor", kStartWaitMs);
    ASSERT_NE(main, nullptr) << "no main dialog within " << kStartWaitMs << " ms of the start";

    postMenuCommand(main, IDM_OPEN_FCEULTRA);
    HWND picker = waitForDialog(program.id(), "Open a File", kStartWaitMs);
    ASSERT_NE(picker, nullptr) << "no open-file dialog within " << kStartWaitMs << " ms";
    ASSERT_TRUE(chooseFileIn(picker, path)) << "no file-name box within " << kDriveWaitMs << " ms";

    const std::string level = std::to_string(model::readField(bytes, kind, "party[0].level"));
    ASSERT_TRUE(waitUntil([&] { return !IsWindow(picker) && textOf(GetDlgItem(main, IDC_LEVEL)) == level; }))
        << "the state was not shown within " << kDriveWaitMs << " ms; level box: " << textOf(GetDlgItem(main, IDC_LEVEL));

    ASSERT_TRUE(setTextOf(GetDlgItem(main, IDC_LEVEL), "99"));
    ASSERT_TRUE(setTextOf(GetDlgItem(main, IDC_HP2), "70001"));
    ASSERT_TRUE(setTextOf(GetDlgItem(main, IDC_GOLD), "54321"));

    // Each editing dialog once: opened from the menu (posted: it is modal),
    // one change, OK.
    auto openFromMenu = [&](int command, const char* caption) {
        postMenuCommand(main, command);
        return waitForDialog(program.id(), caption);
    };
    auto closeWithOk = [&](HWND dialog) {
        postClick(dialog, IDOK);
        return waitUntil([&] { return !IsWindow(dialog); });
    };
    const auto stillOpen = [](const char* what) {
        return std::string(what) + " still open " + std::to_string(kDriveWaitMs) + " ms after OK";
    };

    HWND act3 = openFromMenu(IDM_ACT3, "Act 3 Taloon");
    ASSERT_NE(act3, nullptr) << "no Act 3 dialog within " << kDriveWaitMs << " ms";
    ASSERT_TRUE(setTextOf(GetDlgItem(act3, IDC_WAGES), "1234"));
    ASSERT_TRUE(chooseIn(act3, IDC_SHOP_SLOT, 3));   // slot "4", the first "Empty" one
    ASSERT_TRUE(chooseIn(act3, IDC_SHOP_ITEM, 11));  // "Boomerang"
    ASSERT_TRUE(closeWithOk(act3)) << stillOpen("Act 3 dialog");

    HWND returns = openFromMenu(IDM_RETURN, "Return Locations");
    ASSERT_NE(returns, nullptr) << "no return locations dialog within " << kDriveWaitMs << " ms";
    setCheckOf(returns, IDC_RETURN1 + 8 * 3 + 0, true);  // "Monbaraba", byte 3 bit 0
    ASSERT_TRUE(closeWithOk(returns)) << stillOpen("return locations dialog");

    HWND hero = openFromMenu(IDM_HERO, "Zenithian Hero");
    ASSERT_NE(hero, nullptr) << "no hero name dialog within " << kDriveWaitMs << " ms";
    ASSERT_TRUE(setTextOf(GetDlgItem(hero, IDC_HERO_NAME), "Ragna"));
    setCheckOf(hero, IDC_MALE, false);
    setCheckOf(hero, IDC_FEMALE, true);
    postClick(hero, IDOK);
    HWND shown = waitForDialog(program.id(), "OK");
    ASSERT_NE(shown, nullptr) << "no message box with the name within " << kDriveWaitMs << " ms";
    EXPECT_EQ(textOf(GetDlgItem(shown, kMessageBoxText)), "Ragna");
    postClick(shown, IDOK);
    ASSERT_TRUE(waitUntil([&] { return !IsWindow(hero); })) << stillOpen("hero name dialog");

    HWND spells = openFromMenu(IDM_MAGIC_MARA, "Spells");
    ASSERT_NE(spells, nullptr) << "no spells dialog within " << kDriveWaitMs << " ms";
    setCheckOf(spells, IDC_SPELL1, false);  // bit 0 of the first byte
    ASSERT_TRUE(closeWithOk(spells)) << stillOpen("spells dialog");

    HWND casino = openFromMenu(IDM_CASINO, "Casino Stats");
    ASSERT_NE(casino, nullptr) << "no casino dialog within " << kDriveWaitMs << " ms";
    // "Royal Flush", 8 bits: 256 is refused at OK, and the dialog stays.
    ASSERT_TRUE(setTextOf(GetDlgItem(casino, IDC_CASINO1), "256"));
    postClick(casino, IDOK);
    HWND refusal = waitForDialog(program.id(), "Error");
    ASSERT_NE(refusal, nullptr) << "no refusal of 256 within " << kDriveWaitMs << " ms";
    EXPECT_EQ(textOf(GetDlgItem(refusal, kMessageBoxText)).rfind("Too large: Royal Flush takes 0 to 255", 0), 0u);
    postClick(refusal, IDOK);
    ASSERT_TRUE(waitUntil([&] { return !IsWindow(refusal); })) << stillOpen("the refusal");
    EXPECT_TRUE(IsWindow(casino));
    ASSERT_TRUE(setTextOf(GetDlgItem(casino, IDC_CASINO1), "255"));
    ASSERT_TRUE(closeWithOk(casino)) << stillOpen("casino dialog");

    // Save stops at a box its field cannot take, and writes nothing.
    postMenuCommand(main, IDM_SAVE);
    refusal = waitForDialog(program.id(), "Error");
    ASSERT_NE(refusal, nullptr) << "no refusal of 70001 within " << kDriveWaitMs << " ms";
    EXPECT_EQ(textOf(GetDlgItem(refusal, kMessageBoxText)).rfind("Too large: Maximum HP takes 0 to 65535", 0), 0u);
    postClick(refusal, IDOK);
    ASSERT_TRUE(waitUntil([&] { return !IsWindow(refusal); })) << stillOpen("the refusal");
    EXPECT_EQ(readFile(path), bytes);
    ASSERT_TRUE(setTextOf(GetDlgItem(main, IDC_HP2), "65001"));

    postMenuCommand(main, IDM_SAVE);

    HWND done = waitForDialog(program.id(), "Confirmation");
    ASSERT_NE(done, nullptr) << "no \"Save Complete\" within " << kDriveWaitMs << " ms";
    EXPECT_EQ(textOf(GetDlgItem(done, kMessageBoxText)), "Save Complete");
    postClick(done, IDOK);
    ASSERT_TRUE(waitUntil([&] { return !IsWindow(done); })) << stillOpen("\"Save Complete\"");

    // An edit not saved: "EXIT" asks, and No leaves without saving it.
    ASSERT_TRUE(setTextOf(GetDlgItem(main, IDC_LEVEL), "98"));
    postClick(main, IDOK);  // "EXIT"
    HWND question = waitForDialog(program.id(), "Confirmation");
    ASSERT_NE(question, nullptr) << "no question on the way out within " << kDriveWaitMs << " ms";
    EXPECT_EQ(textOf(GetDlgItem(question, kMessageBoxText)),
              "Save the changes to " + path.substr(path.find_last_of("\\/") + 1) + "?");
    postClick(question, IDNO);
    EXPECT_EQ(program.exitCode(kDriveWaitMs), 1u) << "the exit code, or STILL_ACTIVE (259) after " << kDriveWaitMs << " ms";

    Bytes expected = bytes;
    model::writeField(expected, kind, "party[0].level", 99);
    model::writeField(expected, kind, "party[0].hp2", 65001);
    model::writeField(expected, kind, "gold", 54321);
    model::writeField(expected, kind, "wages", 1234);
    ASSERT_EQ(model::readField(expected, kind, "shopStock[3]"), kShopTerminator)
        << "the sample's shop list holds three items";
    model::writeField(expected, kind, "shopStock[3]", 0x0B);
    model::writeField(expected, kind, "shopStock[4]", kShopTerminator);
    model::writeField(expected, kind, "returnFlags[3]", model::readField(expected, kind, "returnFlags[3]") | 0x01);
    const std::uint8_t ragna[8] = {54, 11, 17, 24, 11, 0, 0, 0};
    model::writeField(expected, kind, "heroSex", 1);
    for (int i = 0; i < 7; ++i)  // the eighth code shares its byte with the first return flag
        model::writeField(expected, kind, "heroName[" + std::to_string(i) + "]", ragna[i]);
    // Mara's first spell byte.
    model::writeField(expected, kind, "party[3].spellBits[0]", model::readField(expected, kind, "party[3].spellBits[0]") & 0xFE);
    model::writeField(expected, kind, "casino[0]", 255);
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
