// Runs the dialog tests. A watchdog ends the process when one test runs for
// longer than a dialog test can take, so that a dialog left open never
// hangs a test run.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>

namespace {

const ULONGLONG kTestLimitMs = 120000;

std::atomic<ULONGLONG> testStart{0};
std::string testName;
CRITICAL_SECTION nameLock;

class Watchdog : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& info) override
    {
        EnterCriticalSection(&nameLock);
        testName = std::string(info.test_suite_name()) + "." + info.name();
        LeaveCriticalSection(&nameLock);
        testStart = GetTickCount64();
    }
    void OnTestEnd(const testing::TestInfo&) override { testStart = 0; }
};

DWORD WINAPI watch(void*)
{
    for (;;) {
        Sleep(200);
        ULONGLONG start = testStart;
        if (start != 0 && GetTickCount64() - start > kTestLimitMs) {
            EnterCriticalSection(&nameLock);
            std::fprintf(stderr, "%s: no end after %llu ms; stopping\n", testName.c_str(), kTestLimitMs);
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 124);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // The resources ask for the version 6 controls, as the program's do.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    testing::InitGoogleTest(&argc, argv);
    InitializeCriticalSection(&nameLock);
    testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
    HANDLE watcher = CreateThread(nullptr, 0, watch, nullptr, 0, nullptr);
    if (watcher)
        CloseHandle(watcher);
    return RUN_ALL_TESTS();
}
