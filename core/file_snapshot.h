// What a state file held when it was opened or last saved, so that a save
// can tell whether something else (an emulator saving into the same slot)
// has written the file since.
#ifndef QUILLFEN_FILE_SNAPSHOT_H
#define QUILLFEN_FILE_SNAPSHOT_H

#include <cstdint>
#include <memory>
#include <vector>

struct Located;  // formats/format.h

struct FileSnapshot {
    bool taken = false;                // false: nothing to compare with
    std::vector<std::uint8_t> bytes;   // every byte of the file
    // For a newer format: what its unit found in `bytes`, so that a save of
    // the unchanged file need not look for it again.
    std::shared_ptr<const Located> found;
};

// What a save does with a file that changed since its snapshot.
enum class IfChanged : std::uint8_t {
    Stop,       // write nothing and say so
    Overwrite,  // write the editor's values over it
};

#endif
