// Putting back the file as it was opened: what stands at its path now, told
// against the copy the editor holds, and that copy written whole in its
// place, whatever is there (damaged, cut short, gone, another emulator's
// state), through the steps that keep a file safe: a read-only file is not
// written, a link is followed, and the old file is replaced in one step.
#ifndef QUILLFEN_PUT_BACK_H
#define QUILLFEN_PUT_BACK_H

#include "file_replace.h"
#include "file_snapshot.h"
#include "formats/format.h"
#include "game_state.h"
#include "newer_state_io.h"

#include <cstddef>

// What is at the file's path now.
enum class FileNow : std::uint8_t {
    AsOpened,       // byte for byte the copy the editor holds
    AsSaved,        // what the editor's last save wrote
    Changed,        // a newer state of the same emulator: an emulator saved into it
    OtherEmulator,  // a state of another emulator (`format` names it)
    Damaged,        // it no longer reads as a state (`format` and `reason` say why)
    CutShort,       // shorter than its layout: cut short
    Gone,           // nothing is at the path
    Folder,         // a folder is at the path
    Unreadable,     // it cannot be read (`cause` says why)
};

struct FileLook {
    FileNow now;
    StateFormat format = StateFormat::Unknown;
    FormatError reason = FormatError::None;
    FileCause cause = FileCause::Unknown;
    std::size_t size = 0;  // the file's length now, where it was read
};

// On the bytes at the path now: what they are for a file of `kind` opened as
// `asOpened`, whose last save (if any) left `lastSaved`.
FileLook lookAtBytes(ByteSpan now, int kind, const FileSnapshot& asOpened, const FileSnapshot* lastSaved);

// The same for the file at `path`, read whole (up to kMaxStateBytes).
FileLook lookAtFile(const char* path, int kind, const FileSnapshot& asOpened, const FileSnapshot* lastSaved);

// Writes `asOpened` whole in place of what is at `path` (made anew at the
// path where nothing is), in one step; a read-only file is not written.
// On any failure the file is as it was. Only on success: gameState holds the
// values of `asOpened`, read with the layout of `kind` or, for kKindNewer,
// its format's unit, and `lastSaved`, when given, is `asOpened`.
NewerResult putBackAsOpened(const char* path, int kind, const FileSnapshot& asOpened, FileSnapshot* lastSaved = nullptr);

#endif
