// POSIX: open(O_RDWR), pread, pwrite, close; stat for the mode.
#include "file_in_place.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

bool openInPlace(const char* path, InPlaceFile& file)
{
    int fd;
    do {
        fd = ::open(path, O_RDWR | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    // A folder cannot be opened for writing; what is no file to read at an
    // offset fails at the first read.
    if (fd < 0)
        return false;
    file.handle = fd;
    return true;
}

bool isReadOnlyFile(const char* path)
{
    struct stat status;
    return ::stat(path, &status) == 0 && S_ISREG(status.st_mode) && !(status.st_mode & S_IWUSR);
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
