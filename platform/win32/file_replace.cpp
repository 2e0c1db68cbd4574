// Windows: a new file beside the old one, FlushFileBuffers, MoveFileExW with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH. Paths come in the
// process code page and go to the wide calls, so every name is reached as
// chosen.
#include "file_replace.h"

#include "wide_path.h"

#include <windows.h>

namespace {

bool writeAll(HANDLE file, const std::uint8_t* bytes, std::size_t size)
{
    while (size > 0) {
        DWORD piece = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(file, bytes, piece, &written, nullptr) || written != piece)
            return false;
        bytes += written;
        size -= written;
    }
    return true;
}

// `target` with ".quillfen-new" and the attempt's number after it.
void nameBeside(const wchar_t* target, int attempt, wchar_t* temp)
{
    const wchar_t suffix[] = L".quillfen-new";
    int at = 0;
    for (; target[at] != L'\0'; ++at)
        temp[at] = target[at];
    for (int i = 0; suffix[i] != L'\0'; ++i)
        temp[at++] = suffix[i];
    if (attempt >= 10)
        temp[at++] = static_cast<wchar_t>(L'0' + attempt / 10);
    temp[at++] = static_cast<wchar_t>(L'0' + attempt % 10);
    temp[at] = L'\0';
}

}  // namespace

ReplaceResult replaceFileContents(const char* path, const std::uint8_t* bytes, std::size_t size)
{
    static wchar_t target[kMaxWidePath];
    static wchar_t temp[kMaxWidePath];
    if (!widen(path, target, kMaxWidePath - 32))
        return ReplaceResult::CreateFailed;

    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        nameBeside(target, attempt, temp);
        file = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
            GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    if (file == INVALID_HANDLE_VALUE)
        return ReplaceResult::CreateFailed;
    bool written = writeAll(file, bytes, size) && FlushFileBuffers(file);
    if (!CloseHandle(file))
        written = false;
    if (!written) {
        DeleteFileW(temp);
        return ReplaceResult::WriteFailed;
    }
    if (!MoveFileExW(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temp);
        return ReplaceResult::ReplaceFailed;
    }
    return ReplaceResult::Ok;
}
