/*
 * Gives the core tests scratch paths, counts of open handles and resident memory, writes that fail
 * from a chosen offset, and Unix modes and links. Each helper has a Windows and a POSIX body
 * chosen by the preprocessor, and the Windows bodies also allow for Wine. ScratchPath and
 * FailingWrites undo their work in their destructors, so the time an object lives is the time its
 * effect lasts. The Unix helpers under Wine share one path: unixName translates the file name,
 * runShell runs a shell command on it, and files beside it carry the results back.
 */
#include "core_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#include <fstream>
#else
#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Part of each scratch path, which keeps test processes running at the same time apart.
unsigned long processId()
{
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

}  // namespace

ScratchPath::ScratchPath(const std::string& name)
    : path_(testing::TempDir() + "quillfen-core-" + std::to_string(processId()) + "-" + name)
{
    std::error_code ignored;
    // A process id can come round again, so whatever an earlier run left at this path is removed
    // first. Two objects with the same name in one process share the path, and the second clears
    // the first one's file.
    std::filesystem::remove_all(path_, ignored);
}

ScratchPath::~ScratchPath()
{
    std::error_code ignored;
    // A test may have left the path read-only, and a directory without write permission cannot be
    // emptied on POSIX. Errors are ignored because the path may not exist.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

long openHandleCount()
{
#ifdef _WIN32
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count > 0)
        return static_cast<long>(count);
    // Wine counts nothing here, but gives out the lowest free handle slot,
    // so the slot of a fresh handle rises as handles are left open.
    HANDLE probe = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!probe)
        return -1;
    // Handle values go up in steps of 4, so the division gives the slot number: handle 0x1C is
    // slot 7.
    long slot = static_cast<long>(reinterpret_cast<std::uintptr_t>(probe) / 4);
    // The probe is closed before returning, so that measuring does not itself raise the next
    // result.
    CloseHandle(probe);
    return slot;
#else
    std::error_code error;
    long count = 0;
    // The iterator's own descriptor is in the listing too. It is there on every call, so it
    // cancels out when two counts are compared.
    for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
         it.increment(error))
        ++count;
    return error ? -1 : count;
#endif
}

long long residentBytes()
{
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1;
    return static_cast<long long>(counters.WorkingSetSize);
#else
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = -1;
    // The first two fields of statm are the total and the resident size, both in pages. 1000
    // resident pages of 4096 bytes give 4096000.
    if (!(statm >> size >> resident))
        return -1;
    return resident * sysconf(_SC_PAGESIZE);
#endif
}

FailingWrites::FailingWrites(const std::string& path, std::int64_t offset) : offset_(offset)
{
#ifdef _WIN32
    // The file must exist already. Sharing both reading and writing lets the code under test open
    // it while this handle stays open.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    // Stored before the lock is tried, so the destructor closes the handle even when locking
    // fails.
    handle_ = h;
    // The offset goes in as two 32-bit halves: 0x100000010 becomes low 0x10 and high 1.
    if (!LockFile(h, static_cast<DWORD>(offset), static_cast<DWORD>(offset >> 32), 0xFFFFFFFF, 0x7FFFFFFF))
        return;
    // Some hosts (Wine) take the lock but let other handles through; then
    // it makes nothing fail.
    HANDLE other = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool enforced = false;
    if (other != INVALID_HANDLE_VALUE) {
        OVERLAPPED at = {};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        char byte;
        DWORD read = 0;
        // A lock does not stop the handle that took it, so the trial read uses a second one. Only
        // a lock violation proves that the lock is enforced.
        enforced = !ReadFile(other, &byte, 1, &read, &at) && GetLastError() == ERROR_LOCK_VIOLATION;
        CloseHandle(other);
    }
    armed_ = true;
    if (!enforced) {
        UnlockFile(h, static_cast<DWORD>(offset), static_cast<DWORD>(offset >> 32), 0xFFFFFFFF, 0x7FFFFFFF);
        armed_ = false;
    }
#elif defined(__linux__)
    (void)path;
    // Writes at or past the file size limit fail with EFBIG even inside the
    // file; the signal that comes with them is ignored meanwhile.
    rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    oldLimit_ = limit.rlim_cur;
    // SIGXFSZ ends the process by default, so it is ignored before the limit is lowered.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered, which lets the destructor raise it again without privileges.
    // It holds for the whole process, so other files written past this offset fail as well.
    limit.rlim_cur = static_cast<rlim_t>(offset);
    armed_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    if (!armed_)
        std::signal(SIGXFSZ, oldHandler_);
#else
    (void)path;
#endif
}

FailingWrites::~FailingWrites()
{
#ifdef _WIN32
    if (handle_) {
        if (armed_)
            UnlockFile(handle_, static_cast<DWORD>(offset_), static_cast<DWORD>(offset_ >> 32), 0xFFFFFFFF,
                       0x7FFFFFFF);
        CloseHandle(handle_);
    }
#elif defined(__linux__)
    if (armed_) {
        rlimit limit;
        // Read again to keep the hard limit as it is; only the soft one is put back. The signal
        // handler follows once the limit no longer applies.
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(oldLimit_);
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, oldHandler_);
    }
#endif
}

#ifdef _WIN32
namespace {

// The Unix name of a Windows path, from Wine's own export; "" elsewhere.
std::string unixName(const std::string& path)
{
    using Convert = char* (*)(const wchar_t*);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    // Only Wine's kernel32 exports this function, so a null pointer here means real Windows.
    auto convert = kernel ? reinterpret_cast<Convert>(GetProcAddress(kernel, "wine_get_unix_file_name")) : nullptr;
    wchar_t wide[MAX_PATH * 4];
    if (!convert || !MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH * 4))
        return "";
    char* name = convert(wide);
    if (!name)
        return "";
    std::string result = name;
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

std::string quoted(const std::string& unix)
{
    return "'" + unix + "'";
}

// Runs `/bin/sh -c script` (Wine starts Unix programs too) and waits, at
// most 10 s, for it to end. The handle Wine gives for a Unix program does
// not tell its end, so the script ends by making a file `beside` + ".done"
// (a Windows path), which is waited for and removed.
bool runShell(const std::string& script, const std::string& beside)
{
    const std::string done = beside + ".done";
    const std::string doneUnix = unixName(beside) + ".done";
    // The semicolon makes the touch run even when the script fails. A true result therefore says
    // that the script ended, not that it succeeded.
    std::string line = "/bin/sh -c \"" + script + "; touch " + quoted(doneUnix) + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA("Z:\\bin\\sh", &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    for (int waited = 0; waited < 1000; ++waited) {
        if (GetFileAttributesA(done.c_str()) != INVALID_FILE_ATTRIBUTES) {
            // Removed at once, or the next call for the same path would take it for its own end.
            DeleteFileA(done.c_str());
            return true;
        }
        Sleep(10);
    }
    return false;
}


}  // namespace

bool setUnixMode(const std::string& path, unsigned mode)
{
    const std::string unix = unixName(path);
    char octal[8];
    std::snprintf(octal, sizeof octal, "%o", mode);
    // runShell does not report whether chmod succeeded, so the mode is read back and compared.
    return !unix.empty() && runShell(std::string("chmod ") + octal + " " + quoted(unix), path) &&
           unixModeOf(path) == static_cast<int>(mode);
}

int unixModeOf(const std::string& path)
{
    const std::string unix = unixName(path);
    // With -L the mode is that of a link's target, as with stat() in the POSIX version.
    if (unix.empty() || !runShell("stat -L -c %a " + quoted(unix) + " > " + quoted(unix + ".mode"), path))
        return -1;
    std::ifstream in(path + ".mode");
    std::string text;
    std::getline(in, text);
    // Windows does not delete a file that this stream still holds open.
    in.close();
    DeleteFileA((path + ".mode").c_str());
    return text.empty() ? -1 : static_cast<int>(std::stoul(text, nullptr, 8));
}

bool makeSymlink(const std::string& target, const std::string& link)
{
    const std::string unix = unixName(link);
    return !unix.empty() && runShell("ln -s " + quoted(target) + " " + quoted(unix), link);
}
#else
bool setUnixMode(const std::string& path, unsigned mode)
{
    return ::chmod(path.c_str(), mode) == 0;
}

int unixModeOf(const std::string& path)
{
    struct stat st;
    // The mask drops the file type and keeps the permission and set-id bits: 0100644 becomes 0644,
    // which is 420.
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

bool makeSymlink(const std::string& target, const std::string& link)
{
    return ::symlink(target.c_str(), link.c_str()) == 0;
}
#endif
