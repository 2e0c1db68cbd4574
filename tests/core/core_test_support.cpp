#include "core_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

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
    std::filesystem::remove_all(path_, ignored);
}

ScratchPath::~ScratchPath()
{
    std::error_code ignored;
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
    long slot = static_cast<long>(reinterpret_cast<std::uintptr_t>(probe) / 4);
    CloseHandle(probe);
    return slot;
#else
    std::error_code error;
    long count = 0;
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
    if (!(statm >> size >> resident))
        return -1;
    return resident * sysconf(_SC_PAGESIZE);
#endif
}

FailingWrites::FailingWrites(const std::string& path, std::int64_t offset) : offset_(offset)
{
#ifdef _WIN32
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    handle_ = h;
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
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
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
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(oldLimit_);
        setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, oldHandler_);
    }
#endif
}
