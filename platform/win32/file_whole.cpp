// Windows: CreateFileW (OPEN_EXISTING, for reading, others may read and
// write meanwhile, as a C stream opened "rb" allows), ReadFile to the end,
// CloseHandle. Paths come in the process code page and go to the wide call.
#include "file_whole.h"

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
    // The length only sizes the buffer, or tells a file far too large.
    LARGE_INTEGER length;
    std::size_t room = 64 * 1024;
    if (GetFileSizeEx(handle, &length) && length.QuadPart >= 0) {
        if (static_cast<std::uint64_t>(length.QuadPart) > limit) {
            out.resize(kTooLargeHeadBytes);
            std::size_t got = 0;
            const bool read = readFully(handle, out.data(), out.size(), got);
            CloseHandle(handle);
            out.resize(read ? got : 0);
            return read ? WholeRead::TooLarge : WholeRead::CannotRead;
        }
        room = static_cast<std::size_t>(length.QuadPart) + 1;
    }
    WholeRead result = WholeRead::Ok;
    std::size_t total = 0;
    for (;;) {
        out.resize(total + room);
        std::size_t got = 0;
        if (!readFully(handle, out.data() + total, room, got)) {
            result = WholeRead::CannotRead;
            break;
        }
        total += got;
        if (got < room)
            break;
        if (total > limit) {
            result = WholeRead::TooLarge;
            break;
        }
        room = 64 * 1024;
    }
    CloseHandle(handle);
    out.resize(result == WholeRead::Ok ? total : result == WholeRead::TooLarge ? kTooLargeHeadBytes : 0);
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
