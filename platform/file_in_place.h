// An existing file read and written in place at given offsets. Nothing is
// buffered in the program: each read or write is one request to the system,
// at its own offset, so a failure shows at the call that failed. One
// implementation per platform.
#ifndef QUILLFEN_FILE_IN_PLACE_H
#define QUILLFEN_FILE_IN_PLACE_H

#include <cstddef>
#include <cstdint>

struct InPlaceFile {
    std::intptr_t handle;
};

// What openInPlace made of a path.
enum class InPlaceOpen : std::uint8_t {
    Opened,    // `file` is open
    ReadOnly,  // marked read-only (as isReadOnlyFile tells): not opened, or closed again
    Failed,    // missing, a folder, or held by another program that does not let others write it
};

// Opens an existing file for reading and writing, unless it is marked
// read-only: one open, and one status call on the open file (the path is
// looked at again only when the open fails, to tell why). Never creates or
// truncates a file.
InPlaceOpen openInPlace(const char* path, InPlaceFile& file);

// Whether the file at `path` is marked read-only: on Windows its read-only
// attribute, elsewhere a mode without its owner's write permission. Such a
// file is not written, whoever runs the program: an administrator, or the
// superuser under Wine, could open it for writing all the same.
bool isReadOnlyFile(const char* path);

// Reads `size` bytes at `offset`, fewer where the file ends first: `got`
// says how many. False when the system reports a failure.
bool readAt(InPlaceFile file, std::int64_t offset, std::uint8_t* bytes, std::size_t size, std::size_t& got);

// Writes exactly `size` bytes at `offset`; false when not all of them could
// be written.
bool writeAt(InPlaceFile file, std::int64_t offset, const std::uint8_t* bytes, std::size_t size);

// False when the system reports a failure (a write it had taken may then
// not have reached the file).
bool closeInPlace(InPlaceFile file);

#endif
