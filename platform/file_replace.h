// Putting a new file in place of an old one in one step: the new content is
// written to a file of its own beside the old one, flushed to the disk, and
// then takes the old one's name. One implementation per platform.
#ifndef QUILLFEN_FILE_REPLACE_H
#define QUILLFEN_FILE_REPLACE_H

#include <cstddef>
#include <cstdint>

enum class ReplaceResult : std::uint8_t {
    Ok,
    CreateFailed,   // no new file could be made beside the old one
    WriteFailed,    // writing or flushing the new file failed
    ReplaceFailed,  // the new file could not take the old one's place
};

// On any failure the old file is as it was and the new one is removed.
ReplaceResult replaceFileContents(const char* path, const std::uint8_t* bytes, std::size_t size);

#endif
