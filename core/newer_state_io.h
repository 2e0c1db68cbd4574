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

// What an Open found in a file, kept by the caller for the save that
// follows: the file's bytes as read, and what its unit located in them.
struct NewerOpened {
    Bytes file;
    Located found;
};

// On bytes in memory. Finds the format by the first bytes and locates the
// memories through its unit into `found`.
NewerResult locateNewerState(ByteSpan file, Located& found);

// The new file for `state`: the nine blocks encoded into the memories
// `found` holds, the file rebuilt by its unit, then located again and
// compared, memories and rest. `check` receives what the new file's unit
// found in it.
NewerResult buildNewerState(ByteSpan file, const Located& found, const GameState& state, Bytes& out,
                            Located& check);

// Fills gameState from a file of any newer format. On any failure gameState
// is left exactly as it was and the file untouched. `opened` receives what
// was read, for the save.
NewerResult loadNewerState(const char* path, NewerOpened& opened);
NewerResult loadNewerState(const char* path);

// Writes gameState into the file: reads it again, replaces the nine blocks
// in its memories, builds the new file, reads that back and compares, then
// replaces the file. On any failure the file is as it was and no other file
// is left behind. When the file still holds the bytes `opened` has, what
// was found there is used again rather than found anew; after a save
// `opened` holds the new file.
NewerResult saveNewerState(const char* path, NewerOpened& opened);
NewerResult saveNewerState(const char* path);

// For the fixed layouts' entries: the format that the file's first bytes
// name when it is one no fixed entry of `kind` reads (a newer format, or
// another fixed layout's); StateFormat::Unknown when the file carries its own
// kind's bytes, no known bytes at all, or cannot be read.
StateFormat foreignFormatFor(const char* path, int kind);

#endif
