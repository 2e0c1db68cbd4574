// The sample states that the samples tool writes: one for each of the four
// older emulators and for six of today's, each named with the file
// extension its emulator gives its states, all holding the same plausible
// party. The tests use the same list.
#ifndef QUILLFEN_SAMPLE_FILES_H
#define QUILLFEN_SAMPLE_FILES_H

#include "formats/format.h"

#include <vector>

struct SampleFile {
    const char* emulator;  // as the tool prints it
    const char* name;      // the file's name (OpenEmu's inside its folder: "<folder>/State")
    Bytes (*make)();
};

const std::vector<SampleFile>& sampleFiles();

#endif
