// Windows: CreateFileW (OPEN_EXISTING, for reading, others may read and
// write meanwhile, as a C stream opened "rb" allows), ReadFile to the end,
// CloseHandle. Paths come in the process code page and go to the wide call.
#include "file_whole.h"
#include "read_to_end.h"

#include "wide_path.h"

#include <windows.h>

namespace {

HANDLE openForReading(const char* path)
{
    static wchar_t wide[kMaxWidePath];
    if (!widen(path, wide, kMaxWidePath))
        return INVALID_HANDLE_VALUE;
    return CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The system's errors that the C library reports as "no such file".
bool isMissing(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NO_MORE_FILES:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE: return true;
    default: return false;
    }
}

// Reads until `size` bytes are in or the file ends; false on an error.
bool readFully(HANDLE handle, std::uint8_t* bytes, std::size_t size, std::size_t& got)
{
    got = 0;
    while (got < size) {
        const std::size_t left = size - got;
        DWORD wanted = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
        DWORD piece = 0;
        if (!ReadFile(handle, bytes + got, wanted, &piece, nullptr))
            return false;
        if (piece == 0)
            break;
        got += piece;
    }
    return true;
}

}  // namespace

WholeRead readWholeFile(const char* path, std::size_t limit, std::vector<std::uint8_t>& out)
{
    out.clear();
    HANDLE handle = openForReading(path);
    if (handle == INVALID_HANDLE_VALUE)
        return isMissing(GetLastError()) ? WholeRead::Missing : WholeRead::CannotRead;
    LARGE_INTEGER size;
    const std::int64_t length = GetFileSizeEx(handle, &size) ? static_cast<std::int64_t>(size.QuadPart) : -1;
    WholeRead result = readToEnd(
        [handle](std::uint8_t* bytes, std::size_t size, std::size_t& got) { return readFully(handle, bytes, size, got); },
        length, limit, out);
    CloseHandle(handle);
    return result;
}

bool readFileStart(const char* path, std::uint8_t* bytes, std::size_t size, std::size_t& got)
{
    got = 0;
    HANDLE handle = openForReading(path);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    bool ok = readFully(handle, bytes, size, got);
    CloseHandle(handle);
    return ok;
}
