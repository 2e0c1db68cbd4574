// What became of the file, in the player's words, for every step of Open,
// Save and Put Back that can fail: one row for each act and each fault (the
// file gone, a folder, held by another program, not allowed, read-only, the
// disk full, changed since, another emulator's state, damaged, too large,
// ...), each with what happened, what became of the file, as it stands at
// that moment, and what to do. Both front ends and every entry of File >
// Open take their words from here; the system's causes come to a fault
// through faultOf.
#ifndef QUILLFEN_FILE_WORDS_H
#define QUILLFEN_FILE_WORDS_H

#include "file_replace.h"
#include "game_state.h"
#include "newer_state_io.h"
#include "put_back.h"

#include <cstddef>
#include <cstdint>

enum class FileAct : std::uint8_t { Open, Save, PutBack };

enum class FileFault : std::uint8_t {
    Gone,              // nothing at the path (for Put Back: its folder is gone)
    Folder,            // a folder at the path
    InUse,             // another program holds the file
    NotAllowed,        // the account may not change it, or its folder or disk is read-only
    ReadOnly,          // the file's own read-only mark
    OpenedForReading,  // opened with "Open as read-only" ticked
    DiskFull,
    NameTooLong,
    ReadFailed,        // the disk or the network drive failed while it was read
    TooLarge,          // far larger than any state: the detail is the refusal
    Damaged,           // its reading refused it: the detail is the refusal
    CutShort,          // shorter than the chosen emulator's layout
    OtherEmulator,     // another emulator's state: the detail names it
    NotItsOwn,         // a fixed entry's file of another format or without its mark: the detail says so
    WriteUndone,       // a write failed partway and what it wrote was undone
    PartlyWritten,     // ... and undoing it failed too: the detail names the parts
    BuildFailed,       // the new file could not be built: the detail says why
    CheckFailed,       // the new file, or the copy as opened, did not read back
    WrittenWrong,      // the file, read back after it was written, does not hold what was written
    Unknown,           // the system said no more
};

constexpr int kFileActCount = 3;
constexpr int kFileFaultCount = static_cast<int>(FileFault::Unknown) + 1;

// The fault a system's cause stands for; `otherwise` where it gives none
// the editor knows.
FileFault faultOf(FileCause cause, FileFault otherwise);

// The fault of a step of today's formats (or of a put back, which goes
// through the same steps); `atPath` is what causeAt says of the path now,
// for a file that could not be read.
FileFault faultOf(const NewerResult& result, FileCause atPath);

// The fault of a fixed layout's step; `atPath` as above.
FileFault faultOf(StateResult result, FileCause atPath);

// Whether the table has words for `fault` in `act`.
bool hasFileWords(FileAct act, FileFault fault);

// The words of the row for `act` and `fault`: "The file was not saved. "
// (or "... put back. "; nothing for Open), what happened, an empty line,
// what became of the file and what to do; `detail` goes where the row
// says (the refusal, the other emulator's name, the parts). For Put Back,
// `fileWasThere` false tells that nothing was at the path before: it is
// still not there.
void describeFileStep(FileAct act, FileFault fault, const char* detail, bool fileWasThere, char* out,
                      std::size_t room);

// The question before a put back: what is at the path now (`look`, with
// `detail` for a damaged file's refusal), what the file will hold after,
// and that No writes nothing. `name` is the file's own name, `bytes` the
// copy's length, `savedSince` whether the editor saved into it since Open.
void describePutBackQuestion(const char* name, const FileLook& look, const char* detail, std::size_t bytes,
                             bool savedSince, char* out, std::size_t room);

// Why there is nothing to put back: the file holds the copy as opened,
// and since the Open the editor has written nothing, saved, or put it back.
enum class NothingSince : std::uint8_t { Opened, Saved, PutBack };
void describeNothingToPutBack(const char* name, NothingSince since, char* out, std::size_t room);

// The copies of a file that the page keeps before it writes into it: the
// file as opened, as it was just before save N, or just before a put back.
enum class CopyKind : std::uint8_t { AsOpened, BeforeSave, BeforePutBack };

// A copy's label in the list: "as opened", "before save 2", "before Put
// back".
void describeCopy(CopyKind kind, int save, char* out, std::size_t room);

// What the file holds once the copy is put back: "as it was when you
// opened it", "as it was just before save 2", "as it was just before a put
// back".
void describeCopyHolds(CopyKind kind, int save, char* out, std::size_t room);

#endif
