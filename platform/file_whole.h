// A whole file read into memory, and the first bytes of one. One
// implementation per platform.
#ifndef QUILLFEN_FILE_WHOLE_H
#define QUILLFEN_FILE_WHOLE_H

#include <cstddef>
#include <cstdint>
#include <vector>

enum class WholeRead : std::uint8_t {
    Ok,
    CannotRead,  // a folder, locked, or a read that failed
    Missing,     // no file of that name, or no such folder
    TooLarge,    // more than `limit` bytes
};

// What a file far too large to read leaves in `out`: its first bytes, so
// that the caller can tell what it looks like.
constexpr std::size_t kTooLargeHeadBytes = 16;

// Reads to the end of the file, whatever its length says: a folder, a
// device or a file that changes while it is read ends in an error or in
// what was really read, never in a length taken on trust. A file whose
// length is already past `limit` is not read beyond its first bytes. `out`
// is empty after any other failure.
WholeRead readWholeFile(const char* path, std::size_t limit, std::vector<std::uint8_t>& out);

// Up to `size` bytes from the start of the file; `got` says how many (fewer
// where the file ends first). False when it cannot be opened or read.
bool readFileStart(const char* path, std::uint8_t* bytes, std::size_t size, std::size_t& got);

#endif
