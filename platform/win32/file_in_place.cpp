// Windows: CreateFileW (OPEN_EXISTING, others may read and write meanwhile,
// as a C stream opened "rb+" allows), ReadFile and WriteFile at an offset
// given in an OVERLAPPED record, CloseHandle. Paths come in the process code
// page and go to the wide call, so every name is reached as chosen.
#include "file_in_place.h"

#include "wide_path.h"

#include <windows.h>

namespace {

HANDLE handleOf(InPlaceFile file)
{
    return reinterpret_cast<HANDLE>(file.handle);
}

OVERLAPPED at(std::int64_t offset)
{
    OVERLAPPED where = {};
    where.Offset = static_cast<DWORD>(offset);
    where.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return where;
}

}  // namespace

InPlaceOpen openInPlace(const char* path, InPlaceFile& file)
{
    static wchar_t wide[kMaxWidePath];
    if (!widen(path, wide, kMaxWidePath))
        return InPlaceOpen::Failed;
    HANDLE handle = CreateFileW(wide, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Windows refuses to open a read-only file for writing; an administrator,
    // or the superuser under Wine, may open it all the same.
    if (handle == INVALID_HANDLE_VALUE)
        return isReadOnlyFile(path) ? InPlaceOpen::ReadOnly : InPlaceOpen::Failed;
    BY_HANDLE_FILE_INFORMATION status;
    const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
    if (!disk || (GetFileInformationByHandle(handle, &status) && (status.dwFileAttributes & FILE_ATTRIBUTE_READONLY) &&
                  !(status.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))) {
        CloseHandle(handle);
        return disk ? InPlaceOpen::ReadOnly : InPlaceOpen::Failed;
    }
    file.handle = reinterpret_cast<std::intptr_t>(handle);
    return InPlaceOpen::Opened;
}

bool isReadOnlyFile(const char* path)
{
    static wchar_t wide[kMaxWidePath];
    if (!widen(path, wide, kMaxWidePath))
        return false;
    DWORD attributes = GetFileAttributesW(wide);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           (attributes & FILE_ATTRIBUTE_READONLY);
}

bool readAt(InPlaceFile file, std::int64_t offset, std::uint8_t* bytes, std::size_t size, std::size_t& got)
{
    got = 0;
    while (got < size) {
        std::size_t left = size - got;
        DWORD piece = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
        OVERLAPPED where = at(offset);
        DWORD read = 0;
        if (!ReadFile(handleOf(file), bytes + got, piece, &read, &where))
            return GetLastError() == ERROR_HANDLE_EOF;  // at or past the end of the file
        if (read == 0)
            break;
        got += read;
        offset += read;
    }
    return true;
}

bool writeAt(InPlaceFile file, std::int64_t offset, const std::uint8_t* bytes, std::size_t size)
{
    while (size > 0) {
        DWORD piece = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        OVERLAPPED where = at(offset);
        DWORD put = 0;
        if (!WriteFile(handleOf(file), bytes, piece, &put, &where) || put == 0)
            return false;
        bytes += put;
        offset += put;
        size -= put;
    }
    return true;
}

bool closeInPlace(InPlaceFile file)
{
    return CloseHandle(handleOf(file)) != 0;
}
