// POSIX: open(O_RDWR), fstat, pread, pwrite, close.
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
    if (fd < 0)
        return false;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return false;
    }
    file.handle = fd;
    return true;
}

bool fileLength(InPlaceFile file, std::int64_t& length)
{
    struct stat status;
    if (::fstat(static_cast<int>(file.handle), &status) != 0)
        return false;
    length = status.st_size;
    return true;
}

bool readAt(InPlaceFile file, std::int64_t offset, std::uint8_t* bytes, std::size_t size)
{
    while (size > 0) {
        ssize_t got = ::pread(static_cast<int>(file.handle), bytes, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        offset += got;
        size -= static_cast<std::size_t>(got);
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
