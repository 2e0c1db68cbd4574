/*
 * Puts into words what became of a state file when it was opened, saved or put back. A result from
 * either kind of load or save is first reduced by faultOf to a FileFault; describeFileStep then
 * finds the row for that fault and the act under way, and fills the caller's detail into its three
 * texts. The remaining functions word the question asked before putting a file back, the names of
 * the kept copies and the reply when there is nothing to put back. All of them write into the
 * caller's buffer through a WordText and keep nothing between calls.
 */
#include "file_words.h"
#include "word_text.h"

namespace {

// ---- the table ---------------------------------------------------------------

// One row: what happened, what became of the file, what to do; '@' in any
// of them stands for the detail the caller gives.
struct FileStepWords {
    // The act and the fault together are the key. One fault can need different words for each act:
    // Gone means nothing was loaded at Open, but at Save that the edits are still in the editor.
    FileAct act;
    FileFault fault;
    const char* happened;
    const char* became;
    // Added directly after `became`, so it begins with its own space, or is empty when there is
    // nothing to advise.
    const char* todo;
};

// What became of the file, the truth of each moment.
#define QF_NOT_LOADED "Nothing was loaded, and the file was not changed."
#define QF_AS_IT_WAS "Nothing was written: the file is as it was."
// For the rows where a new file was to be written beside the old one: it also tells the user that
// no such file remains.
#define QF_AS_IT_WAS_ALONE "The original file is unchanged, and no other file was left beside it."
#define QF_PUT_BACK_AS_IT_WAS "Nothing was written: the file is as it was before."
// What to do.
#define QF_EDITS " Your edits are still in the editor."
#define QF_STILL_HELD " The editor still holds the file as you opened it: put it back again once the file can be written."
// Continues a sentence that stops at "or": adjacent literals join into one string, hence the
// leading space and the small letter.
#define QF_READ_ONLY_TICK \
    " tick \"Open as read-only\" in the open-file dialog to look at it without saving."

// Each act needs its Unknown row, because describeFileStep falls back on it without checking that
// it was found. A pair should appear once, as rowFor takes the first match. An '@' belongs only in
// rows whose callers have a detail to give, since without one it is replaced by nothing and leaves
// a gap in the sentence.
const FileStepWords kFileStepWords[] = {
    // ---- Open ----
    {FileAct::Open, FileFault::Gone, "There is no file of this name: it may have been moved, renamed or deleted.",
     "Nothing was loaded.", ""},
    {FileAct::Open, FileFault::Folder, "This is a folder, not a file.", "Nothing was loaded.",
     " Choose the state file inside it."},
    {FileAct::Open, FileFault::InUse,
     "Another program is holding this file (an emulator that has it loaded may), so the editor cannot open it "
     "for saving.",
     QF_NOT_LOADED, " Close it in the other program and open it again, or" QF_READ_ONLY_TICK},
    {FileAct::Open, FileFault::NotAllowed,
     "Your account is not allowed to change this file, so the editor cannot open it for saving.", QF_NOT_LOADED,
     " Open a copy you may change, or" QF_READ_ONLY_TICK},
    {FileAct::Open, FileFault::ReadOnly, "This file is read-only, so the editor cannot save into it.", QF_NOT_LOADED,
     " Clear its read-only attribute and open it again, or" QF_READ_ONLY_TICK},
    {FileAct::Open, FileFault::NameTooLong, "The name of this file is longer than the system allows.", QF_NOT_LOADED,
     " Move the file to a shorter folder or give it a shorter name."},
    {FileAct::Open, FileFault::ReadFailed,
     "It could not be read to its end: the disk or the network drive it is on may have failed.", QF_NOT_LOADED,
     " Copy it to a disk that works and open the copy."},
    {FileAct::Open, FileFault::TooLarge, "@", QF_NOT_LOADED, ""},
    {FileAct::Open, FileFault::Damaged, "@", QF_NOT_LOADED, ""},
    {FileAct::Open, FileFault::CutShort, "This file is too short to be a save state of the chosen emulator.",
     QF_NOT_LOADED, ""},
    {FileAct::Open, FileFault::NotItsOwn, "@", QF_NOT_LOADED, ""},
    {FileAct::Open, FileFault::Unknown, "This file cannot be opened or read.", QF_NOT_LOADED, ""},

    // ---- Save ----
    {FileAct::Save, FileFault::Gone,
     "The file is no longer there: it was moved, renamed or deleted after it was opened.",
     "Nothing was written, and no file was made in its place: the file is gone.", QF_EDITS},
    {FileAct::Save, FileFault::Folder, "There is a folder of this name now, where the file was.",
     "Nothing was written, and the folder was left alone: the file is gone.", QF_EDITS},
    {FileAct::Save, FileFault::InUse,
     "Another program is holding the file (an emulator that has it loaded may).", QF_AS_IT_WAS,
     " Close it in the other program and save again." QF_EDITS},
    {FileAct::Save, FileFault::NotAllowed,
     "Access was denied: your account may not change the file, or its folder may be read-only.",
     QF_AS_IT_WAS_ALONE, QF_EDITS},
    {FileAct::Save, FileFault::ReadOnly, "The file is read-only. Clear its read-only attribute and save again.",
     QF_AS_IT_WAS_ALONE, QF_EDITS},
    {FileAct::Save, FileFault::OpenedForReading,
     "It was opened with \"Open as read-only\" ticked, and the editor writes nothing into a file opened so.",
     "Nothing was written.",
     " To save edits into it, open it again with that box clear and make them there (a new Open reads the file "
     "afresh)."},
    {FileAct::Save, FileFault::DiskFull, "The disk is full: the new file could not be written beside the old one.",
     QF_AS_IT_WAS_ALONE, " Make room on the disk and save again." QF_EDITS},
    {FileAct::Save, FileFault::NameTooLong,
     "The new file's name beside the old one would be longer than the system allows.", QF_AS_IT_WAS_ALONE,
     QF_EDITS},
    {FileAct::Save, FileFault::ReadFailed,
     "It could not be read again before writing: the disk or the network drive it is on may have failed.",
     QF_AS_IT_WAS, QF_EDITS},
    {FileAct::Save, FileFault::TooLarge, "The file, read again before saving, was refused. @", QF_AS_IT_WAS,
     QF_EDITS},
    {FileAct::Save, FileFault::Damaged, "The file, read again before saving, was refused. @", QF_AS_IT_WAS,
     QF_EDITS},
    {FileAct::Save, FileFault::CutShort,
     "This file has become too short to be a save state of the chosen emulator: it was cut short or replaced "
     "since it was opened.",
     QF_AS_IT_WAS, QF_EDITS},
    {FileAct::Save, FileFault::OtherEmulator,
     "This file is now @: another emulator has saved its own state in its place since it was opened, and the "
     "editor writes nothing into another emulator's state.",
     "Nothing was written: the file holds that emulator's state.",
     " To edit the state it holds now, open it again." QF_EDITS},
    {FileAct::Save, FileFault::NotItsOwn, "@", QF_AS_IT_WAS, QF_EDITS},
    {FileAct::Save, FileFault::WriteUndone, "This file could not be written completely.",
     "What had been written was put back: the file is as it was before the save.", QF_EDITS},
    {FileAct::Save, FileFault::PartlyWritten,
     "This file could not be written completely, and putting back what was there failed too.",
     "The file may be partly changed. These parts may hold new values: @.",
     " Your edits are still in the editor: save again once the file can be written."},
    {FileAct::Save, FileFault::BuildFailed, "The new file could not be built. @", QF_AS_IT_WAS_ALONE, QF_EDITS},
    {FileAct::Save, FileFault::CheckFailed,
     "The new file, read back before writing, did not hold exactly the edited values and the rest of the "
     "original.",
     QF_AS_IT_WAS_ALONE, QF_EDITS},
    {FileAct::Save, FileFault::WrittenWrong, "The file, read back after writing, does not hold what was written.",
     "It may hold neither your edits nor the state it held before: open it again to see what it holds.", QF_EDITS},
    {FileAct::Save, FileFault::Unknown, "The new file could not take the place of the old one.", QF_AS_IT_WAS_ALONE,
     QF_EDITS},

    // ---- Put Back ----
    {FileAct::PutBack, FileFault::Gone,
     "There is no file of this name, and it could not be made again there: its folder may be gone.",
     "Nothing was written: there is still no file of this name.",
     " The editor still holds the file as you opened it: put it back again once the file can be made there."},
    {FileAct::PutBack, FileFault::Folder, "There is a folder of this name now, where the file was.",
     "Nothing was written, and the folder was left alone.",
     " The editor still holds the file as you opened it: move or rename the folder, then put it back again."},
    {FileAct::PutBack, FileFault::InUse,
     "Another program is holding the file (an emulator that has it loaded may).", QF_PUT_BACK_AS_IT_WAS,
     " Close it in the other program; the editor still holds the file as you opened it, to put back again."},
    {FileAct::PutBack, FileFault::NotAllowed,
     "Access was denied: your account may not change the file, or its folder may be read-only.",
     QF_PUT_BACK_AS_IT_WAS, QF_STILL_HELD},
    {FileAct::PutBack, FileFault::ReadOnly, "The file is read-only.", QF_PUT_BACK_AS_IT_WAS,
     " Clear its read-only attribute and put it back again: the editor still holds the file as you opened it."},
    {FileAct::PutBack, FileFault::OpenedForReading,
     "It was opened with \"Open as read-only\" ticked, and the editor writes nothing into a file opened so.",
     QF_PUT_BACK_AS_IT_WAS, ""},
    {FileAct::PutBack, FileFault::DiskFull,
     "The disk is full: the file as opened could not be written beside the present one.", QF_PUT_BACK_AS_IT_WAS,
     " Make room on the disk." QF_STILL_HELD},
    {FileAct::PutBack, FileFault::NameTooLong,
     "The new file's name beside the present one would be longer than the system allows.", QF_PUT_BACK_AS_IT_WAS,
     QF_STILL_HELD},
    {FileAct::PutBack, FileFault::CheckFailed,
     "The copy the editor holds no longer reads as the state it opened.", QF_PUT_BACK_AS_IT_WAS, ""},
    {FileAct::PutBack, FileFault::WrittenWrong, "The file, read back after writing, does not hold what was written.",
     "It may hold neither the copy nor what it held before: open it again to see what it holds.", QF_STILL_HELD},
    {FileAct::PutBack, FileFault::Unknown,
     "The file as opened could not take the place of the present one.", QF_PUT_BACK_AS_IT_WAS, QF_STILL_HELD},
};

#undef QF_NOT_LOADED
#undef QF_AS_IT_WAS
#undef QF_AS_IT_WAS_ALONE
#undef QF_PUT_BACK_AS_IT_WAS
#undef QF_EDITS
#undef QF_STILL_HELD
#undef QF_READ_ONLY_TICK

// The row for exactly this act and fault, or null when the table has none. The fallback to Unknown
// is left to describeFileStep, so that hasFileWords can tell a fault with words of its own from
// one without.
const FileStepWords* rowFor(FileAct act, FileFault fault)
{
    for (const FileStepWords& row : kFileStepWords)
        if (row.act == act && row.fault == fault)
            return &row;
    return nullptr;
}

// ---- putting the words together ----------------------------------------------

// `words` with each '@' replaced by `detail`.
void addWithDetail(WordText& text, const char* words, const char* detail)
{
    // A one-character string, since the words are passed on here as zero-ended text. The detail is
    // added whole and not searched again, so an '@' inside it, as in a file name, stays as it is.
    char piece[2] = {'\0', '\0'};
    for (const char* c = words; *c; ++c) {
        if (*c == '@') {
            addWords(text, detail);
        } else {
            piece[0] = *c;
            addWords(text, piece);
        }
    }
}

void addBytes(WordText& text, std::size_t bytes)
{
    addNumber(text, bytes, true);
    // Only 1 takes the singular: "0 bytes", "1 byte", "2 bytes".
    addWords(text, bytes == 1 ? " byte" : " bytes");
}

}  // namespace

// Turns the system's cause into the fault that has words. `otherwise` is the caller's answer for
// an unknown cause, since what that means depends on the step that failed: a failed read for one,
// a failed replacement for another.
FileFault faultOf(FileCause cause, FileFault otherwise)
{
    switch (cause) {
    case FileCause::AccessDenied: return FileFault::NotAllowed;
    case FileCause::DiskFull: return FileFault::DiskFull;
    case FileCause::NameTooLong: return FileFault::NameTooLong;
    case FileCause::InUse: return FileFault::InUse;
    case FileCause::Missing: return FileFault::Gone;
    case FileCause::Folder: return FileFault::Folder;
    case FileCause::Unknown: break;
    }
    return otherwise;
}

// The fault behind a newer format's result. `atPath` is what the caller found at the path itself,
// and it counts only for a failed read that brought no cause of its own.
FileFault faultOf(const NewerResult& result, FileCause atPath)
{
    switch (result.step) {
    case NewerStep::Ok:
    // Neither of these names a fault, so both end as Unknown; a caller has to handle them before
    // it asks for words.
    case NewerStep::ChangedSinceOpen: break;
    case NewerStep::CannotRead:
        // The result's own cause comes first, then what was found at the path, and only when both
        // are unknown a plain ReadFailed. So an unknown cause with Missing at the path becomes
        // Gone.
        return faultOf(result.cause != FileCause::Unknown ? result.cause : atPath, FileFault::ReadFailed);
    case NewerStep::ReadOnly: return FileFault::ReadOnly;
    case NewerStep::Refused:
        // Every reason but TooLarge shares the Damaged row; the reason itself reaches the user
        // through the detail that replaces '@' there.
        return result.reason == FormatError::TooLarge ? FileFault::TooLarge : FileFault::Damaged;
    case NewerStep::BuildFailed: return FileFault::BuildFailed;
    case NewerStep::CheckFailed: return FileFault::CheckFailed;
    case NewerStep::CreateTemp:
    case NewerStep::WriteTemp:
    // These three steps deal with the new file beside the old one, so only the cause they report
    // counts. A full disk becomes DiskFull whichever step met it, and an unknown cause gets the
    // row saying that the new file could not take the old one's place.
    case NewerStep::Replace: return faultOf(result.cause, FileFault::Unknown);
    case NewerStep::OtherEmulator: return FileFault::OtherEmulator;
    }
    return FileFault::Unknown;
}

// The same for the fixed layouts. A StateResult carries no cause, so for CannotOpen the look at
// the path is all there is to go by.
FileFault faultOf(StateResult result, FileCause atPath)
{
    switch (result) {
    case StateResult::Ok:
    case StateResult::ChangedSinceOpen: break;
    case StateResult::CannotOpen: return faultOf(atPath, FileFault::Unknown);
    case StateResult::TooShort: return FileFault::CutShort;
    case StateResult::ReadFailed: return FileFault::ReadFailed;
    // Kept apart from PartlyWritten because their rows say opposite things of the file: here the
    // old bytes were put back, there putting them back failed too and '@' lists the parts that may
    // hold new values.
    case StateResult::WriteFailed: return FileFault::WriteUndone;
    case StateResult::PartlyWritten: return FileFault::PartlyWritten;
    case StateResult::ReadOnly: return FileFault::ReadOnly;
    case StateResult::TooLarge: return FileFault::TooLarge;
    }
    return FileFault::Unknown;
}

// Whether the pair has a row of its own. Open with DiskFull has none, so this is false, though
// describeFileStep would still answer with Open's Unknown row.
bool hasFileWords(FileAct act, FileFault fault)
{
    return rowFor(act, fault) != nullptr;
}

// Writes what happened, a blank line, then what became of the file and what to do. `detail` may be
// null and then counts as empty. `fileWasThere` matters only for PutBack, which can also be asked
// for a file that has since gone.
void describeFileStep(FileAct act, FileFault fault, const char* detail, bool fileWasThere, char* out,
                      std::size_t room)
{
    WordText text = startWords(out, room);
    const FileStepWords* row = rowFor(act, fault);
    if (!row)
        row = rowFor(act, FileFault::Unknown);
    // Open gets no such lead, so its text begins directly with what happened.
    if (act == FileAct::Save)
        addWords(text, "The file was not saved. ");
    else if (act == FileAct::PutBack)
        addWords(text, "The file was not put back. ");
    addWithDetail(text, row->happened, detail ? detail : "");
    addWords(text, "\n\n");
    // Most PutBack rows say that the file is as it was before, which would be untrue when there
    // was none, so this sentence takes their place. With a full disk and no file, the text reads
    // "Nothing was written: there is still no file of this name. Make room on the disk." and goes
    // on from there. Folder keeps its own words because a folder stands at that name, and
    // WrittenWrong because something was written.
    if (act == FileAct::PutBack && !fileWasThere && fault != FileFault::Folder && fault != FileFault::WrittenWrong)
        addWords(text, "Nothing was written: there is still no file of this name.");
    else
        addWithDetail(text, row->became, detail ? detail : "");
    addWithDetail(text, row->todo, detail ? detail : "");
}

// Asks before putting the opened file back, setting what is there now against what will be there
// after. `bytes` is the size of the copy to be put back, while `look.size` is the present file's
// and is shown only when it is cut short. `detail` is used only for OtherEmulator, where it
// completes "it is ...", and for Damaged, where it stands as a sentence of its own.
void describePutBackQuestion(const char* name, const FileLook& look, const char* detail, std::size_t bytes,
                             bool savedSince, char* out, std::size_t room)
{
    WordText text = startWords(out, room);
    addWords(text, "Put back ");
    addWords(text, name);
    addWords(text, " as it was when you opened it?\n\nNow: ");
    switch (look.now) {
    case FileNow::AsOpened:
    case FileNow::AsSaved:
        // The wording here follows `savedSince`, not which of the two cases applies.
        addWords(text, savedSince ? "it holds the edits you saved." : "it holds what it held when you opened it.");
        break;
    case FileNow::Changed:
        addWords(text, savedSince ? "it has changed since your last save: an emulator may have saved a newer state into it."
                             : "it has changed since you opened it: an emulator may have saved a newer state into it.");
        break;
    case FileNow::OtherEmulator:
        addWords(text, "it is ");
        addWords(text, detail);
        addWords(text, ": another emulator has saved its own state in its place.");
        break;
    case FileNow::Damaged:
        addWords(text, "it no longer reads as a state. ");
        addWords(text, detail);
        break;
    case FileNow::CutShort:
        addWords(text, "it is cut short: ");
        addBytes(text, look.size);
        addWords(text, ", too short for the chosen emulator's layout.");
        break;
    case FileNow::Gone: addWords(text, "there is no file of this name: it was moved, renamed or deleted."); break;
    case FileNow::Folder: addWords(text, "there is a folder of this name, where the file was."); break;
    case FileNow::Unreadable: addWords(text, "it cannot be read: another program may be holding it."); break;
    }
    addWords(text, "\nAfter: ");
    // Opens a bracket that the size and the closing words below complete, so these three steps
    // must stay together and in this order.
    addWords(text, look.now == FileNow::Gone ? "the file is made again at its place, as you opened it, byte for byte ("
                                        : "it holds the file as you opened it, byte for byte (");
    addBytes(text, bytes);
    // The loss is mentioned only when there is something to lose: a missing file has no content,
    // and one that is as opened already equals the copy. A changed file with a 512-byte copy ends
    // "(512 bytes); what it holds now is lost."
    addWords(text, look.now == FileNow::Gone || look.now == FileNow::AsOpened ? ")." : "); what it holds now is lost.");
    addWords(text, "\n\nNo writes nothing.");
}

// A short name for a kept copy, such as "before save 3". `save` is read only for BeforeSave.
void describeCopy(CopyKind kind, int save, char* out, std::size_t room)
{
    WordText text = startWords(out, room);
    switch (kind) {
    case CopyKind::AsOpened: addWords(text, "as opened"); break;
    case CopyKind::BeforeSave:
        addWords(text, "before save ");
        // A number below 1 is shown as 1; without this a negative one would become a huge value in
        // the cast to an unsigned type.
        addNumber(text, static_cast<std::size_t>(save > 0 ? save : 1), true);
        break;
    case CopyKind::BeforePutBack: addWords(text, "before Put back"); break;
    }
}

// The same copies as describeCopy, worded to follow a file's name: "as it was just before save 3".
// The number is bounded in the same way, so both texts name the same save; a new CopyKind needs
// its case in both.
void describeCopyHolds(CopyKind kind, int save, char* out, std::size_t room)
{
    WordText text = startWords(out, room);
    switch (kind) {
    case CopyKind::AsOpened: addWords(text, "as it was when you opened it"); break;
    case CopyKind::BeforeSave:
        addWords(text, "as it was just before save ");
        addNumber(text, static_cast<std::size_t>(save > 0 ? save : 1), true);
        break;
    case CopyKind::BeforePutBack: addWords(text, "as it was just before a put back"); break;
    }
}

void describeNothingToPutBack(const char* name, NothingSince since, char* out, std::size_t room)
{
    WordText text = startWords(out, room);
    addWords(text, "There is nothing to put back: ");
    addWords(text, name);
    // Each ending follows the name directly and so begins with a space. Saved is for a file that
    // was saved and yet holds the very bytes it was opened with.
    switch (since) {
    case NothingSince::Opened: addWords(text, " has not been saved since you opened it."); break;
    case NothingSince::Saved: addWords(text, " holds what it held when you opened it, byte for byte."); break;
    case NothingSince::PutBack: addWords(text, " is already back as it was when you opened it."); break;
    }
}
