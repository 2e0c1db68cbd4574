// POSIX: a new file with a short name of its own in the old one's folder,
// with the old one's owner and permissions, fsync, rename, and fsync of the
// folder so that the new name lasts. A symbolic link is followed: the file
// it names is replaced, the link kept.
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

FileCause causeOf(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: return FileCause::AccessDenied;
    case ENOSPC:
    case EDQUOT: return FileCause::DiskFull;
    case ENAMETOOLONG: return FileCause::NameTooLong;
    case EBUSY:
    case ETXTBSY: return FileCause::InUse;
    case ENOENT:
    case ENOTDIR: return FileCause::Missing;
    default: return FileCause::Unknown;
    }
}

}  // namespace

ReplaceResult replaceFileContents(const char* path, const std::uint8_t* bytes, std::size_t size, FileCause* cause,
                                  IfMissing ifMissing)
{
    FileCause unused;
    FileCause& why = cause ? *cause : unused;
    why = FileCause::Unknown;
    // The file itself, through any links, so that the new one takes its
    // place and not the link's.
    char resolved[PATH_MAX];
    std::string target = ::realpath(path, resolved) ? std::string(resolved) : std::string(path);
    struct stat old;
    bool haveOld = ::stat(target.c_str(), &old) == 0;
    // Nothing at the path is made anew only where that is asked for; a link
    // whose file is gone is not made a file.
    if (!haveOld) {
        const int statError = errno;
        struct stat link;
        if (statError != ENOENT || ifMissing == IfMissing::Fail || ::lstat(path, &link) == 0) {
            why = causeOf(statError);
            return ReplaceResult::CreateFailed;
        }
    }
    // A file without its owner's write permission is read-only, as the
    // Windows attribute is.
    if (haveOld && !(old.st_mode & S_IWUSR))
        return ReplaceResult::ReadOnly;

    // "quillfen-NN.tmp" beside it: short, so that it fits wherever the old
    // name fits.
    const std::string folder = folderOf(target);
    const std::string stem = (folder == "/" ? std::string("/") : folder + "/") + "quillfen-";

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = stem + (attempt < 10 ? "0" : "") + std::to_string(attempt) + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        why = causeOf(errno);
        return ReplaceResult::CreateFailed;
    }
    bool written = true;
    if (haveOld) {
        // The old file's owner where allowed, and its permissions.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Not ours to give away; the permissions still follow.
        }
        written = ::fchmod(fd, old.st_mode & 07777) == 0;
    } else {
        // Made anew: the permissions any new file of the folder gets.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        written = ::fchmod(fd, 0666 & ~mask) == 0;
    }
    written = written && writeAll(fd, bytes, size) && ::fsync(fd) == 0;
    if (!written)
        why = causeOf(errno);
    if (::close(fd) != 0 && written) {
        written = false;
        why = causeOf(errno);
    }
    if (!written) {
        ::unlink(temp.c_str());
        return ReplaceResult::WriteFailed;
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        why = causeOf(errno);
        ::unlink(temp.c_str());
        return ReplaceResult::ReplaceFailed;
    }
    int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);  // the replacement has happened; this only hastens it to the disk
        ::close(folderFd);
    }
    return ReplaceResult::Ok;
}

FileCause causeAt(const char* path)
{
    struct stat at;
    if (::stat(path, &at) != 0)
        return causeOf(errno) == FileCause::Unknown ? FileCause::Missing : causeOf(errno);
    if (S_ISDIR(at.st_mode))
        return FileCause::Folder;
    int fd = ::open(path, (at.st_mode & S_IWUSR ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return causeOf(errno);
    ::close(fd);
    return FileCause::Unknown;
}
