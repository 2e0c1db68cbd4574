// Scratch files and process probes for the core tests. Everything that is
// not standard C++ is kept here, behind #ifdef _WIN32 / #else.
#ifndef QUILLFEN_CORE_TEST_SUPPORT_H
#define QUILLFEN_CORE_TEST_SUPPORT_H

#include <cstdint>
#include <string>

// A path in the test temp directory that no other test process uses; the
// file (or directory) is removed when the object goes.
class ScratchPath {
public:
    explicit ScratchPath(const std::string& name);
    ~ScratchPath();
    ScratchPath(const ScratchPath&) = delete;
    ScratchPath& operator=(const ScratchPath&) = delete;
    const std::string& str() const { return path_; }

private:
    std::string path_;
};

// Open file descriptors or handles of this process (under Wine, which does
// not count them, the slot of a fresh handle); -1 when unknown.
long openHandleCount();

// Resident memory of this process in bytes; -1 when unknown.
long long residentBytes();

// Makes every write to the file at or past `offset` fail while the object
// lives: on Windows a byte-range lock from another handle, on Linux a file
// size limit. armed() is false where neither is available.
class FailingWrites {
public:
    FailingWrites(const std::string& path, std::int64_t offset);
    ~FailingWrites();
    FailingWrites(const FailingWrites&) = delete;
    FailingWrites& operator=(const FailingWrites&) = delete;
    bool armed() const { return armed_; }

private:
    bool armed_ = false;
    void* handle_ = nullptr;
    std::int64_t offset_ = 0;
    unsigned long long oldLimit_ = 0;
    void (*oldHandler_)(int) = nullptr;
};

// The Unix side of a file: natively through the system, and under Wine
// through the Unix tools on the file's Unix name. unixModeOf gives -1 and
// the others false when it cannot be reached.
bool setUnixMode(const std::string& path, unsigned mode);
int unixModeOf(const std::string& path);
// A symbolic link at `link` naming `target` (a name in the same folder).
bool makeSymlink(const std::string& target, const std::string& link);

#endif
