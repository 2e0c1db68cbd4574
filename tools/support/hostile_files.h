// Files built to make a reader use much time or memory: sizes that claim
// far more than the file holds, wrappers nested without end, archives of
// thousands of entries, blocks by the million, and honest states grown to
// the largest the readers accept. Each is made here, in memory, so that no
// such file is ever kept in the repository; the tests open each through the
// core, and tools/bench times each and measures its peak memory.
#ifndef QUILLFEN_HOSTILE_FILES_H
#define QUILLFEN_HOSTILE_FILES_H

#include "formats/format.h"

#include <vector>

struct HostileFile {
    const char* name;       // for the bench's rows and the tests' messages
    const char* file;       // the file name it is written under, with its emulator's extension
    Bytes (*build)();
    bool opens;             // the editor opens and saves it; otherwise it refuses it for `reason`
    FormatError reason;
    const char* what;       // in a few words
};

// The files whose reading once grew without bound, and the largest of each
// family that is read.
const std::vector<HostileFile>& hostileFiles();

// The files whose refusal must name what they are.
const std::vector<HostileFile>& mislabelledFiles();

#endif
