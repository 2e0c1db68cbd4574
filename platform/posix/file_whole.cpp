// POSIX: open(O_RDONLY), read to the end, close.
#include "file_whole.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

int openForReading(const char* path)
{
    int fd;
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Reads until `size` bytes are in or the file ends; false on an error.
bool readFully(int fd, std::uint8_t* bytes, std::size_t size, std::size_t& got)
{
    got = 0;
    while (got < size) {
        ssize_t piece = ::read(fd, bytes + got, size - got);
        if (piece < 0 && errno == EINTR)
            continue;
        if (piece < 0)
            return false;
        if (piece == 0)
            break;
        got += static_cast<std::size_t>(piece);
    }
    return true;
}

}  // namespace

WholeRead readWholeFile(const char* path, std::size_t limit, std::vector<std::uint8_t>& out)
{
    out.clear();
    int fd = openForReading(path);
    if (fd < 0)
        return errno == ENOENT ? WholeRead::Missing : WholeRead::CannotRead;
    // The length only sizes the buffer, or tells a file far too large.
    struct stat info;
    std::size_t room = 64 * 1024;
    if (::fstat(fd, &info) == 0 && info.st_size >= 0) {
        if (static_cast<std::uint64_t>(info.st_size) > limit) {
            out.resize(kTooLargeHeadBytes);
            std::size_t got = 0;
            const bool read = readFully(fd, out.data(), out.size(), got);
            ::close(fd);
            out.resize(read ? got : 0);
            return read ? WholeRead::TooLarge : WholeRead::CannotRead;  // a folder, say
        }
        room = static_cast<std::size_t>(info.st_size) + 1;
    }
    WholeRead result = WholeRead::Ok;
    std::size_t total = 0;
    for (;;) {
        out.resize(total + room);
        std::size_t got = 0;
        if (!readFully(fd, out.data() + total, room, got)) {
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
    ::close(fd);
    out.resize(result == WholeRead::Ok ? total : result == WholeRead::TooLarge ? kTooLargeHeadBytes : 0);
    return result;
}

bool readFileStart(const char* path, std::uint8_t* bytes, std::size_t size, std::size_t& got)
{
    got = 0;
    int fd = openForReading(path);
    if (fd < 0)
        return false;
    bool ok = readFully(fd, bytes, size, got);
    ::close(fd);
    return ok;
}
