// POSIX: a new file beside the old one, with the old one's permissions,
// fsync, rename, and fsync of the folder so that the new name lasts. A
// symbolic link is followed: the file it names is replaced, the link kept.
#include "file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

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

// The folder part of `path` ("." when there is none).
std::string folderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

ReplaceResult replaceFileContents(const char* path, const std::uint8_t* bytes, std::size_t size)
{
    // The file itself, through any links, so that the new one takes its
    // place and not the link's.
    char resolved[PATH_MAX];
    std::string target = ::realpath(path, resolved) ? std::string(resolved) : std::string(path);
    struct stat old;
    bool haveOld = ::stat(target.c_str(), &old) == 0;

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + ".quillfen-new" + std::to_string(attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return ReplaceResult::CreateFailed;
    bool written = true;
    if (haveOld) {
        // The old file's owner where allowed, and its permissions.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Not ours to give away; the permissions still follow.
        }
        written = ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    written = written && writeAll(fd, bytes, size) && ::fsync(fd) == 0;
    if (::close(fd) != 0)
        written = false;
    if (!written) {
        ::unlink(temp.c_str());
        return ReplaceResult::WriteFailed;
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return ReplaceResult::ReplaceFailed;
    }
    int folder = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);  // the replacement has happened; this only hastens it to the disk
        ::close(folder);
    }
    return ReplaceResult::Ok;
}
