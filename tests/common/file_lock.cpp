/*
 * Takes the lock in the constructor and gives it back in the destructor.
 */
#include "file_lock.h"

#ifdef _WIN32
#include <windows.h>
#endif

FileLock::FileLock(const std::string& path)
{
#ifdef _WIN32
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    // A failed open yields INVALID_HANDLE_VALUE, not null, so handle_ stays null and held() is
    // false.
    if (h != INVALID_HANDLE_VALUE)
        handle_ = h;
#else
    (void)path;
#endif
}

FileLock::~FileLock()
{
#ifdef _WIN32
    if (handle_)
        CloseHandle(handle_);
#endif
}
