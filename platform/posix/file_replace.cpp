// POSIX: a new file beside the old one, fsync, rename.
#include "file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool writeAll(int fd, const std::uint8_t* bytes, std::size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

ReplaceResult replaceFileContents(const char* path, const std::uint8_t* bytes, std::size_t size)
{
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = std::string(path) + ".quillfen-new" + std::to_string(attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return ReplaceResult::CreateFailed;
    bool written = writeAll(fd, bytes, size) && ::fsync(fd) == 0;
    if (::close(fd) != 0)
        written = false;
    if (!written) {
        ::unlink(temp.c_str());
        return ReplaceResult::WriteFailed;
    }
    if (std::rename(temp.c_str(), path) != 0) {
        ::unlink(temp.c_str());
        return ReplaceResult::ReplaceFailed;
    }
    return ReplaceResult::Ok;
}
