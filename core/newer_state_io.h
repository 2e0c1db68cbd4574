// Loading and saving the newer formats: the whole file is read, its unit
// finds the console's memories, and a save builds a whole new file, checks
// it, and puts it in place of the old one in one step.
#ifndef QUILLFEN_NEWER_STATE_IO_H
#define QUILLFEN_NEWER_STATE_IO_H

#include "formats/format.h"

enum class NewerStep : std::uint8_t {
    Ok,
    CannotRead,    // the file could not be opened or read whole
    Refused,       // its unit refused it: `reason` says why
    BuildFailed,   // the new file could not be built: `reason` says why
    CheckFailed,   // the new file did not read back as built
    CreateTemp,    // the new file could not be created beside the old one
    WriteTemp,     // the new file could not be written or flushed
    Replace,       // the new file could not take the old one's place
};

struct NewerResult {
    NewerStep step;
    StateFormat format;  // what the file looked like
    FormatError reason;  // for Refused and BuildFailed
};

// Fills gameState from a file of any newer format. On any failure gameState
// is left exactly as it was and the file untouched.
NewerResult loadNewerState(const char* path);

// Writes gameState into the file: reads it again, replaces the nine blocks
// in its memories, builds the new file, reads that back and compares, then
// replaces the file. On any failure the file is as it was and no other file
// is left behind.
NewerResult saveNewerState(const char* path);

// For the fixed layouts' entries: the format that the file's first bytes
// name when it is one no fixed entry of `kind` reads (a newer format, or
// another fixed layout's); StateFormat::Unknown when the file carries its own
// kind's bytes, no known bytes at all, or cannot be read.
StateFormat foreignFormatFor(const char* path, int kind);

// The entry that reads a state whose first bytes name `format`: the fixed
// layout's kind for FCEUltra's, NNNesterJ's and Nestopia's bytes (the last
// also begin a Nestopia UE state, which the newer entry reads), kKindNewer
// for every other known format, kKindNone for none.
EmulatorKind kindReading(StateFormat format);

#endif
