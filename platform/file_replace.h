// Putting a new file in place of an old one in one step: the new content is
// written to a file of its own beside the old one, flushed to the disk, and
// then takes the old one's place, keeping what the system keeps of the old
// file (its attributes and permissions). A symbolic link is followed: the
// file it names is replaced and the link kept. One implementation per
// platform.
#ifndef QUILLFEN_FILE_REPLACE_H
#define QUILLFEN_FILE_REPLACE_H

#include <cstddef>
#include <cstdint>

enum class ReplaceResult : std::uint8_t {
    Ok,
    ReadOnly,       // the old file may not be written; nothing was done
    CreateFailed,   // no new file could be made beside the old one
    WriteFailed,    // writing or flushing the new file failed
    ReplaceFailed,  // the new file could not take the old one's place
};

// Why the system refused a step, as far as it says.
enum class FileCause : std::uint8_t {
    Unknown,
    AccessDenied,  // no permission, or a read-only folder or disk
    DiskFull,
    NameTooLong,
    InUse,         // another program holds the file
    Missing,       // the file or its folder is not there
    Folder,        // a folder stands where the file was
};

// What to do where no file is at the path.
enum class IfMissing : std::uint8_t {
    Fail,    // nothing is written (a save: the state is gone)
    Create,  // the file is made at its path (putting back a state deleted since)
};

// On any failure the old file is as it was and the new one is removed;
// `cause`, when given, receives the system's reason. With IfMissing::Create
// a path where nothing is gets the new file, made as any new file in its
// folder is; its folder must still be there.
ReplaceResult replaceFileContents(const char* path, const std::uint8_t* bytes, std::size_t size,
                                  FileCause* cause = nullptr, IfMissing ifMissing = IfMissing::Fail);

// What is in the way of reading and writing the file at `path` now, as far
// as the system tells: Missing (nothing there), Folder, InUse (another
// program holds it), AccessDenied (the account may not); Unknown where it
// opens for both, or the system says nothing more. It only looks: nothing
// is written.
FileCause causeAt(const char* path);

#endif
