// POSIX: open(O_RDWR), pread, pwrite, close; statx or fstat (stat by path
// where the open failed) for the mode.
#include "file_in_place.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool isReadOnlyMode(mode_t mode)
{
    return S_ISREG(mode) && !(mode & S_IWUSR);
}

// The open file's type and permissions. On Linux statx asks for these
// alone, at a fraction of what fstat costs on a file just written to; fstat
// where there is no statx.
bool modeOf(int fd, mode_t& mode)
{
#if defined(__linux__) && defined(STATX_MODE)
    struct statx fields;
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_TYPE | STATX_MODE, &fields) == 0) {
        mode = fields.stx_mode;
        return true;
    }
#endif
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return false;
    mode = status.st_mode;
    return true;
}

}  // namespace

InPlaceOpen openInPlace(const char* path, InPlaceFile& file)
{
    int fd;
    do {
        fd = ::open(path, O_RDWR | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    // A folder cannot be opened for writing; what is no file to read at an
    // offset fails at the first read. A file without its owner's write
    // permission opens for the superuser all the same.
    if (fd < 0)
        return isReadOnlyFile(path) ? InPlaceOpen::ReadOnly : InPlaceOpen::Failed;
    mode_t mode = 0;
    if (modeOf(fd, mode) && isReadOnlyMode(mode)) {
        ::close(fd);
        return InPlaceOpen::ReadOnly;
    }
    file.handle = fd;
    return InPlaceOpen::Opened;
}

bool isReadOnlyFile(const char* path)
{
    struct stat status;
    return ::stat(path, &status) == 0 && isReadOnlyMode(status.st_mode);
}

bool readAt(InPlaceFile file, std::int64_t offset, std::uint8_t* bytes, std::size_t size, std::size_t& got)
{
    got = 0;
    while (got < size) {
        ssize_t piece = ::pread(static_cast<int>(file.handle), bytes + got, size - got, static_cast<off_t>(offset));
        if (piece < 0 && errno == EINTR)
            continue;
        if (piece < 0)
            return false;
        if (piece == 0)
            break;  // the end of the file
        got += static_cast<std::size_t>(piece);
        offset += piece;
    }
    return true;
}

bool writeAt(InPlaceFile file, std::int64_t offset, const std::uint8_t* bytes, std::size_t size)
{
    while (size > 0) {
        ssize_t put = ::pwrite(static_cast<int>(file.handle), bytes, size, static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes += put;
        offset += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

bool closeInPlace(InPlaceFile file)
{
    return ::close(static_cast<int>(file.handle)) == 0;
}
