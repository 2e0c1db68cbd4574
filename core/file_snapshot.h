// What a state file held when it was opened or last saved, so that a save
// can tell whether something else (an emulator saving into the same slot)
// has written the file since.
#ifndef QUILLFEN_FILE_SNAPSHOT_H
#define QUILLFEN_FILE_SNAPSHOT_H

#include <cstdint>
#include <vector>

struct FileSnapshot {
    bool taken = false;                // false: nothing to compare with
    std::vector<std::uint8_t> bytes;   // every byte of the file
};

// What a save does with a file that changed since its snapshot.
enum class IfChanged : std::uint8_t {
    Stop,       // write nothing and say so
    Overwrite,  // write the editor's values over it
};

#endif
