// Files of a test process: its own temporary folder, removed at exit with
// every file made in it.
#include "harness.h"

#include <gtest/gtest.h>

namespace harness {

namespace {

struct TempDirectory {
    std::string path;
    std::vector<std::string> files;
    TempDirectory()
    {
        char base[MAX_PATH] = {};
        GetTempPathA(sizeof base, base);
        // GetTempPathA ends its result with a backslash, so the name follows directly. The process
        // id keeps test processes running side by side apart: process 4120 gets quillfen-ui-4120.
        path = std::string(base) + "quillfen-ui-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(path.c_str(), nullptr);
    }
    ~TempDirectory()
    {
        // The files go first because RemoveDirectoryA needs an empty directory, and the attributes
        // are reset because DeleteFileA refuses a read-only file. A listed path that was never
        // created just fails to delete.
        for (const std::string& file : files) {
            SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(file.c_str());
        }
        RemoveDirectoryA(path.c_str());
    }
};

TempDirectory& temp()
{
    // Built on first use and destroyed at normal exit, which is when the cleanup runs.
    static TempDirectory directory;
    return directory;
}

}  // namespace

std::string tempDir()
{
    return temp().path;
}

std::set<std::string> folderNames()
{
    // The search also returns "." and "..", so both are in the set.
    std::set<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((tempDir() + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            names.insert(found.cFileName);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    return names;
}

std::string tempPath(const std::string& stem)
{
    static int counter = 0;
    // One counter serves all stems: "state" then "copy" give state-1 and copy-2. The path is
    // listed for deletion, but no file is created here.
    std::string path = temp().path + "\\" + stem + "-" + std::to_string(++counter);
    temp().files.push_back(path);
    return path;
}

std::string writeState(const Bytes& bytes, const char* stem)
{
    std::string path = tempPath(stem);
    EXPECT_TRUE(writeFile(path, bytes));
    return path;
}

}  // namespace harness
