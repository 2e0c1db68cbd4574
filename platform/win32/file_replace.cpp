// Windows: the file the path names is found through any link
// (GetFinalPathNameByHandleW); a new file with a short name of its own in
// the same folder gets the old one's access list, named streams, creation
// time and attributes, is flushed, and takes the old one's place with
// MoveFileExW (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH), one
// rename. ReplaceFileW would keep these too, but under Wine it moves the old
// file away before the new one arrives and leaves a file of its own behind
// when that fails. Paths come in the process code page and go to the wide
// calls, so every name is reached as chosen.
#include "file_replace.h"

#include "wide_path.h"

#include <windows.h>

#include <aclapi.h>

#include <vector>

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

FileCause causeOf(DWORD error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_NOT_READY: return FileCause::AccessDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return FileCause::DiskFull;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
    case ERROR_INVALID_NAME: return FileCause::NameTooLong;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return FileCause::InUse;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return FileCause::Missing;
    default: return FileCause::Unknown;
    }
}

// Where the name begins in `path`: after its last separator.
int nameStart(const wchar_t* path)
{
    int start = 0;
    for (int i = 0; path[i] != L'\0'; ++i)
        if (path[i] == L'\\' || path[i] == L'/')
            start = i + 1;
    return start;
}

// "quillfen-NN.tmp" in the folder of `target`: short, so that it fits
// wherever the old name fits.
void nameBeside(const wchar_t* target, int attempt, wchar_t* temp)
{
    const int at = nameStart(target);
    for (int i = 0; i < at; ++i)
        temp[i] = target[i];
    const wchar_t stem[] = L"quillfen-";
    int end = at;
    for (int i = 0; stem[i] != L'\0'; ++i)
        temp[end++] = stem[i];
    temp[end++] = static_cast<wchar_t>(L'0' + attempt / 10);
    temp[end++] = static_cast<wchar_t>(L'0' + attempt % 10);
    const wchar_t suffix[] = L".tmp";
    for (int i = 0; suffix[i] != L'\0'; ++i)
        temp[end++] = suffix[i];
    temp[end] = L'\0';
}

// The old file's access list, for the new file until it takes the old
// one's place. Execute rights are left out: a state is no program, and
// where the system maps rights to permission bits (Wine) they would make
// the new file executable.
struct AccessList {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    SECURITY_DESCRIPTOR own = {};
    SECURITY_ATTRIBUTES attributes = {sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    ~AccessList()
    {
        if (descriptor)
            LocalFree(descriptor);
    }
};

SECURITY_ATTRIBUTES* accessListOf(HANDLE old, AccessList& list)
{
    PACL dacl = nullptr;
    if (GetSecurityInfo(old, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                        &list.descriptor) != ERROR_SUCCESS ||
        !dacl)
        return nullptr;
    ACL_SIZE_INFORMATION size = {};
    if (!GetAclInformation(dacl, &size, sizeof size, AclSizeInformation))
        return nullptr;
    for (DWORD i = 0; i < size.AceCount; ++i) {
        ACE_HEADER* ace = nullptr;
        if (GetAce(dacl, i, reinterpret_cast<void**>(&ace)) && ace->AceType == ACCESS_ALLOWED_ACE_TYPE)
            reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace)->Mask &= ~static_cast<DWORD>(FILE_EXECUTE);
    }
    if (!InitializeSecurityDescriptor(&list.own, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&list.own, TRUE, dacl, FALSE))
        return nullptr;
    list.attributes.lpSecurityDescriptor = &list.own;
    return &list.attributes;
}

// Copies the old file's named streams (not its data, which is new) into
// the new file. Where the system lists none (Wine), there is nothing to do.
bool copyStreams(const wchar_t* from, const wchar_t* to)
{
    WIN32_FIND_STREAM_DATA stream;
    HANDLE search = FindFirstStreamW(from, FindStreamInfoStandard, &stream, 0);
    if (search == INVALID_HANDLE_VALUE)
        return true;
    static wchar_t source[kMaxWidePath];
    static wchar_t target[kMaxWidePath];
    static wchar_t last[MAX_PATH + 36];
    last[0] = L'\0';
    bool copied = true;
    // At most a few hundred, and each once: Wine 8 lists the same stream
    // again and again.
    for (int listed = 0; listed < 256; ++listed) {
        if (listed > 0 && (!FindNextStreamW(search, &stream) || lstrcmpW(stream.cStreamName, last) == 0))
            break;
        lstrcpyW(last, stream.cStreamName);
        // "::$DATA" is the file's own data.
        if (lstrcmpW(stream.cStreamName, L"::$DATA") == 0)
            continue;
        if (lstrlenW(from) + lstrlenW(stream.cStreamName) >= kMaxWidePath ||
            lstrlenW(to) + lstrlenW(stream.cStreamName) >= kMaxWidePath) {
            copied = false;
            continue;
        }
        lstrcpyW(source, from);
        lstrcatW(source, stream.cStreamName);
        lstrcpyW(target, to);
        lstrcatW(target, stream.cStreamName);
        HANDLE in = CreateFileW(source, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
        HANDLE out = CreateFileW(target, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        std::uint8_t piece[16 * 1024];
        DWORD got = 0;
        bool ok = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE;
        while (ok && ReadFile(in, piece, sizeof piece, &got, nullptr) && got > 0)
            ok = writeAll(out, piece, got);
        if (in != INVALID_HANDLE_VALUE)
            CloseHandle(in);
        if (out != INVALID_HANDLE_VALUE)
            CloseHandle(out);
        copied = copied && ok;
    }
    FindClose(search);
    return copied;
}

}  // namespace

ReplaceResult replaceFileContents(const char* path, const std::uint8_t* bytes, std::size_t size, FileCause* cause,
                                  IfMissing ifMissing)
{
    FileCause unused;
    FileCause& why = cause ? *cause : unused;
    why = FileCause::Unknown;

    static wchar_t given[kMaxWidePath];
    static wchar_t target[kMaxWidePath];
    static wchar_t temp[kMaxWidePath];
    if (!widen(path, given, kMaxWidePath - 32)) {
        why = FileCause::NameTooLong;
        return ReplaceResult::CreateFailed;
    }

    // The file itself, through any links, so that the new one takes its
    // place and not the link's.
    HANDLE old = CreateFileW(given, READ_CONTROL | FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    // Nothing at the path (its folder still there): the file is made anew
    // where that is asked for, as any new file of its folder. A link whose
    // file is gone is not made a file.
    const DWORD openError = old == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    const bool remake = old == INVALID_HANDLE_VALUE && openError == ERROR_FILE_NOT_FOUND &&
                        ifMissing == IfMissing::Create && GetFileAttributesW(given) == INVALID_FILE_ATTRIBUTES;
    if (old == INVALID_HANDLE_VALUE && !remake) {
        why = causeOf(openError);
        return ReplaceResult::CreateFailed;
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    bool haveInfo = false;
    AccessList list;
    SECURITY_ATTRIBUTES* security = nullptr;
    lstrcpyW(target, given);
    if (!remake) {
        DWORD length = GetFinalPathNameByHandleW(old, target, kMaxWidePath - 32, FILE_NAME_NORMALIZED);
        if (length == 0 || length >= kMaxWidePath - 32)
            lstrcpyW(target, given);
        haveInfo = GetFileInformationByHandle(old, &info) != 0;
        if (haveInfo && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
            CloseHandle(old);
            return ReplaceResult::ReadOnly;
        }
        security = accessListOf(old, list);
        CloseHandle(old);
    }

    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        nameBeside(target, attempt, temp);
        file = CreateFileW(temp, GENERIC_WRITE | FILE_WRITE_ATTRIBUTES, 0, security, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
            GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        why = causeOf(GetLastError());
        return ReplaceResult::CreateFailed;
    }
    bool written = writeAll(file, bytes, size) && FlushFileBuffers(file);
    if (!written)
        why = causeOf(GetLastError());
    if (written && haveInfo)
        SetFileTime(file, &info.ftCreationTime, nullptr, nullptr);  // kept where the system keeps it
    if (!CloseHandle(file) && written) {
        written = false;
        why = causeOf(GetLastError());
    }
    written = written && (remake || copyStreams(target, temp));
    // Hidden, system, archive and the like; never read-only, which the
    // old file is not.
    const DWORD settable = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                           FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE;
    const DWORD attributes = haveInfo ? info.dwFileAttributes & settable : 0;
    if (written && !SetFileAttributesW(temp, attributes ? attributes : FILE_ATTRIBUTE_NORMAL)) {
        written = false;
        why = causeOf(GetLastError());
    }
    if (!written) {
        DeleteFileW(temp);
        return ReplaceResult::WriteFailed;
    }
    if (!MoveFileExW(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        why = causeOf(GetLastError());
        DeleteFileW(temp);
        return ReplaceResult::ReplaceFailed;
    }
    return ReplaceResult::Ok;
}

FileCause causeAt(const char* path)
{
    static wchar_t wide[kMaxWidePath];
    if (!widen(path, wide, kMaxWidePath))
        return FileCause::NameTooLong;
    const DWORD attributes = GetFileAttributesW(wide);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const FileCause cause = causeOf(GetLastError());
        return cause == FileCause::Unknown ? FileCause::Missing : cause;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return FileCause::Folder;
    // Opened as a save opens it; the read-only attribute is told by itself.
    const DWORD access = attributes & FILE_ATTRIBUTE_READONLY ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    HANDLE file = CreateFileW(wide, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return causeOf(GetLastError());
    CloseHandle(file);
    return FileCause::Unknown;
}
