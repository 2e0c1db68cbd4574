// A file held open with no sharing, as another program may hold it: on
// Windows nothing else can open the file until the lock goes. Elsewhere
// there is no such lock and held() is false.
#ifndef QUILLFEN_FILE_LOCK_H
#define QUILLFEN_FILE_LOCK_H

#include <string>

class FileLock {
public:
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool held() const { return handle_ != nullptr; }

private:
    void* handle_ = nullptr;
};

#endif
