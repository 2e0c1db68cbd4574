// Loading and saving the newer formats: the whole file is read, its unit
// finds the console's memories, and a save builds a whole new file, checks
// it, and puts it in place of the old one in one step.
#ifndef QUILLFEN_NEWER_STATE_IO_H
#define QUILLFEN_NEWER_STATE_IO_H

#include "file_replace.h"
#include "file_snapshot.h"
#include "formats/format.h"

enum class NewerStep : std::uint8_t {
    Ok,
    CannotRead,    // the file could not be opened or read whole (`cause`: Missing when it is gone)
    ChangedSinceOpen,  // the file no longer holds what it held when opened or last saved
    ReadOnly,      // the file may not be written
    Refused,       // its unit refused it: `reason` says why
    BuildFailed,   // the new file could not be built: `reason` says why
    CheckFailed,   // the new file did not read back as built
    CreateTemp,    // the new file could not be created beside the old one
    WriteTemp,     // the new file could not be written or flushed
    Replace,       // the new file could not take the old one's place
    OtherEmulator, // the file is now a state of another emulator (`format` names it): nothing written
};

// No state of the console comes near this; anything larger is not one.
constexpr std::size_t kMaxStateBytes = 64u * 1024 * 1024;

struct NewerResult {
    NewerStep step;
    StateFormat format;  // what the file looked like
    FormatError reason;  // for Refused and BuildFailed
    FileCause cause = FileCause::Unknown;  // what the system said, for the file steps
};

// On bytes in memory. Finds the format by the first bytes and locates the
// memories through its unit into `found`. A file of "NST" 0x1A whose tree
// does not read and that looks like the original Nestopia's fixed layout
// instead is refused as FixedLayout.
NewerResult locateNewerState(ByteSpan file, Located& found);

// On bytes in memory: the new file for `state`, the nine blocks encoded
// into the memories `found` holds, the file rebuilt by its unit, then
// located again and compared, memories and rest. `check` receives what the
// new file's unit found in it.
NewerResult buildNewerState(ByteSpan file, const Located& found, const GameState& state, Bytes& out,
                            Located& check);

// The format of the emulator that wrote a state that `found` was located
// in, in whatever form it came: the core's inside RetroArch's wrappers,
// Mednafen's compressed or not. Two states of one writer take the same
// save; another writer's state takes none.
StateFormat writerOf(ByteSpan file, const Located& found);
// How the state `now`, of `writer`, is named where one of another writer
// in the form `wasForm` (its detectStateFormat) was opened: by its own form
// where that differs, by the core where only that does (one RetroArch state
// for another core's).
StateFormat nameOfOther(StateFormat wasForm, ByteSpan now, StateFormat writer);

// Fills gameState from a file of any newer format. On any failure gameState
// is left exactly as it was and the file untouched. `opened`, when given,
// receives the file's bytes and what its unit found in them (only on
// success); when it already holds these very bytes, what it says was found
// in them is used.
NewerResult loadNewerState(const char* path, FileSnapshot* opened = nullptr);

// Writes gameState into the file: reads it again, replaces the nine blocks
// in its memories, builds the new file, reads that back and compares, then
// replaces the file. On any failure the file is as it was and no other file
// is left behind. With `opened`, a file that would take the save but whose
// bytes are no longer those is ChangedSinceOpen and left alone, unless
// `ifChanged` is Overwrite; a file that still holds them is not located
// again. A file that another emulator has written over since (a Mesen state
// where an FCEUX one was opened) is OtherEmulator, whatever `ifChanged`
// says: the edits are not written into another emulator's state. After a
// save that succeeds `opened` holds the new file.
NewerResult saveNewerState(const char* path, FileSnapshot* opened = nullptr, IfChanged ifChanged = IfChanged::Stop);

// For the fixed layouts' entries: the format that the file's first bytes
// name when it is one no fixed entry of `kind` reads (a newer format, or
// another fixed layout's); StateFormat::Unknown when the file carries its own
// kind's bytes, no known bytes at all (a gzip member that is no Mednafen
// state counts as such), or cannot be read.
//
// "NST" 0x1A begins both a Nestopia UE tree and the original Nestopia's
// fixed layout: a file whose tree holds the memories of a Nestopia UE state
// is one (`nestopiaUe`), any other is the original's.
struct ForeignFormat {
    StateFormat format;
    bool nestopiaUe;  // for StateFormat::Nestopia
};
// On bytes in memory: the whole file, or at least its first 8 bytes where
// they do not begin a Nestopia tree.
ForeignFormat foreignFormatIn(ByteSpan file, int kind);
ForeignFormat foreignFormatFor(const char* path, int kind);

// For the fixed entries of NNNesterJ, FCEUltra and Nestopia: whether the
// file lacks the first bytes every state of `kind` begins with ("SNSS",
// "FCS", "NST" 0x1A). False for Nesticle's, whose states have none, for an
// empty file and for a file that cannot be read (its open then says why).
bool lacksOwnMark(ByteSpan file, int kind);
bool lacksOwnMarkFor(const char* path, int kind);

// The entry that reads a state whose first bytes name `format`: the fixed
// layout's kind for FCEUltra's, NNNesterJ's and Nestopia's bytes (the last
// also begin a Nestopia UE state, which the newer entry reads), kKindNewer
// for every other known format, kKindNone for none (and for a gzip member
// that is no Mednafen state).
EmulatorKind kindReading(StateFormat format);
// The entry that reads a file a fixed entry refused: as kindReading, but a
// Nestopia UE tree is the newer entry's.
EmulatorKind entryReading(const ForeignFormat& foreign);
// How the entry that tells files by their bytes goes on when its reading
// refused a file for `reason`: a state of one of the older layouts is read
// as that layout's entry reads it (its kind), a file with no mark at all is
// read as Nesticle's once the player says so (kKindNesticle); for any other
// refusal, kKindNone: the refusal stands.
EmulatorKind kindAfterRefusal(StateFormat format, FormatError reason);

#endif
