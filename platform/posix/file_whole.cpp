// POSIX: open(O_RDONLY), read to the end, close.
#include "file_whole.h"
#include "read_to_end.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Both public calls open their own descriptor, draw bytes through readFully and close it before
// returning. For whole files, readToEnd grows the buffer and applies the limit, taking a short
// count from readFully as the end of the file.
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
        // A read may give fewer bytes than asked before the end, so only 0 ends the loop early.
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
    struct stat info;
    // With length 100, readToEnd asks for 101 bytes and the short count ends it in one round; -1
    // makes it start with 64 KiB.
    const std::int64_t length = ::fstat(fd, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
    WholeRead result = readToEnd(
        [fd](std::uint8_t* bytes, std::size_t size, std::size_t& got) { return readFully(fd, bytes, size, got); },
        length, limit, out);
    ::close(fd);
    return result;
}

bool readFileStart(const char* path, std::uint8_t* bytes, std::size_t size, std::size_t& got)
{
    got = 0;
    int fd = openForReading(path);
    if (fd < 0)
        return false;
    // On a failure, `got` still counts the bytes that arrived before it.
    bool ok = readFully(fd, bytes, size, got);
    ::close(fd);
    return ok;
}
