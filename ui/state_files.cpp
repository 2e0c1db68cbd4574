// Open and Save for every entry of File > Open, and what the user is told
// of them: the table of the entries, the open-file dialog, the guard that
// keeps a fixed entry from reading a file that another emulator wrote, and
// the words for every way an Open or a Save can go.
#include "block_codecs.h"
#include "game_state.h"
#include "file_whole.h"
#include "message_text.h"
#include "nesticle_check.h"
#include "newer_state_io.h"
#include "resource.h"
#include "state_words.h"
#include "ui.h"

#include <cderr.h>
#include <commdlg.h>

#include <cstring>
#include <utility>

namespace {

// Open-file filters by emulator kind, each a list of description and
// pattern pairs ended by an empty pair.
const char kNesticleFilter[] =
    "Nesticle save files\0*.sta;*.st1;*.st2;*.st3;*.st4;*.st5;*.st6;*.st7;*.st8;*.st9\0"
    "All files\0*.*\0";
const char kNNNesterJFilter[] = "All Files\0*.*\0";
const char kFCEUltraFilter[] =
    "FCEUltra save files\0*.fc0;*.fc1;*.fc2;*.fc3;*.fc4;*.fc5;*.fc6;*.fc7;*.fc8;*.fc9\0"
    "All files\0*.*\0";
const char kNestopiaFilter[] =
    "Nestopia save files\0*.ns;*.ns1;*.ns2;*.ns3;*.ns4;*.ns5;*.ns6;*.ns7;*.ns8;*.ns9\0"
    "All files\0*.*\0";

// Every format the entry reads. RetroArch names its states .state (slot
// 0), .state1 and on, and .state.auto; its thumbnails (.state.png) are left
// out. ares: slots 1 to 9 (not .bs*: other programs' files end so too);
// puNES: slots 00 to 0B; BizHawk: .State (the dialog matches either case;
// the name says whose); then Nesticle's and the original Nestopia's
// (FCEUltra's are FCEUX's .fc0-.fc9, NNNesterJ's have any name); then the
// front ends': Delta's and Provenance's .svs, Lemuroid's .slot1 to .slot4
// (and .state), and OpenEmu's file State, with no extension, inside a
// .oesavestate folder.
const char kNewerFilter[] =
    "Save states of any emulator (FCEUX, Mesen, Nestopia, QuickNES, Mednafen, ares, puNES, RetroArch, ...)\0"
    "*.fc0;*.fc1;*.fc2;*.fc3;*.fc4;*.fc5;*.fc6;*.fc7;*.fc8;*.fc9;*.fcs;*.nst;*.mss;*.mst;"
    "*.state;*.state1;*.state2;*.state3;*.state4;*.state5;*.state6;*.state7;*.state8;*.state9;*.state.auto"
    ";*.mc0;*.mc1;*.mc2;*.mc3;*.mc4;*.mc5;*.mc6;*.mc7;*.mc8;*.mc9"
    ";*.bs1;*.bs2;*.bs3;*.bs4;*.bs5;*.bs6;*.bs7;*.bs8;*.bs9"
    ";*.p00;*.p01;*.p02;*.p03;*.p04;*.p05;*.p06;*.p07;*.p08;*.p09;*.p0A;*.p0B;*.State"
    ";*.sta;*.st1;*.st2;*.st3;*.st4;*.st5;*.st6;*.st7;*.st8;*.st9;*.ns;*.ns1;*.ns2;*.ns3;*.ns4;*.ns5;*.ns6;*.ns7;*.ns8;*.ns9"
    ";*.svs;*.slot1;*.slot2;*.slot3;*.slot4;State"
    "\0"
    "All files\0*.*\0";

// The entries of File > Open, in menu order: the four fixed layouts and the
// one that tells every format by the file's bytes.
struct OpenEntry {
    int menuId;
    EmulatorKind kind;
    const char* filter;  // the open-file dialog's
};

const OpenEntry kOpenEntries[] = {
    {IDM_OPEN_NESTICLE, kKindNesticle, kNesticleFilter},
    {IDM_OPEN_NNNESTERJ, kKindNNNesterJ, kNNNesterJFilter},
    {IDM_OPEN_FCEULTRA, kKindFCEUltra, kFCEUltraFilter},
    {IDM_OPEN_NESTOPIA, kKindNestopia, kNestopiaFilter},
    {IDM_OPEN_NEWER, kKindNewer, kNewerFilter},
};

const char kNothingLoaded[] = "Nothing was loaded, and the file was not changed.";
const char kOriginalKept[] =
    "The original file is unchanged, and no other file was left beside it. "
    "Your edits are still in the editor.";
const char kNothingWritten[] =
    "Nothing was written, and no other file was left in its folder. Your edits are still in the editor.";

// ---- what became of an Open or a Save ----------------------------------------

// One step for either kind of file: the fixed layouts' in-place steps and
// the whole-file steps of today's formats.
enum class FileStep : std::uint8_t {
    Ok,
    ChangedSinceOpen,  // nothing written; the user is asked
    // Fixed layouts
    CannotOpen,
    TooShort,
    ReadFailed,
    WriteFailed,
    PartlyWritten,  // `changed` says which blocks
    // Today's formats
    CannotRead,
    ReadOnly,
    Refused,      // `format` and `reason` say what and why
    BuildFailed,  // `reason` says why
    CheckFailed,
    CreateTemp,
    WriteTemp,
    Replace,
    OtherEmulator,  // `format` names what the file is now
};

struct FileOutcome {
    FileStep step;
    StateFormat format = StateFormat::Unknown;
    FormatError reason = FormatError::None;
    FileCause cause = FileCause::Unknown;
    std::uint16_t changed = 0;
};

FileOutcome outcomeOf(StateResult result, const SaveReport& report)
{
    FileOutcome outcome = {FileStep::Ok};
    switch (result) {
    case StateResult::Ok: break;
    case StateResult::CannotOpen: outcome.step = FileStep::CannotOpen; break;
    case StateResult::TooShort: outcome.step = FileStep::TooShort; break;
    case StateResult::ReadFailed: outcome.step = FileStep::ReadFailed; break;
    case StateResult::WriteFailed: outcome.step = FileStep::WriteFailed; break;
    case StateResult::PartlyWritten: outcome.step = FileStep::PartlyWritten; break;
    case StateResult::ChangedSinceOpen: outcome.step = FileStep::ChangedSinceOpen; break;
    case StateResult::ReadOnly: outcome.step = FileStep::ReadOnly; break;
    }
    outcome.changed = report.changed;
    return outcome;
}

FileOutcome outcomeOf(const NewerResult& result)
{
    FileOutcome outcome = {FileStep::Ok, result.format, result.reason, result.cause};
    switch (result.step) {
    case NewerStep::Ok: break;
    case NewerStep::CannotRead: outcome.step = FileStep::CannotRead; break;
    case NewerStep::ChangedSinceOpen: outcome.step = FileStep::ChangedSinceOpen; break;
    case NewerStep::ReadOnly: outcome.step = FileStep::ReadOnly; break;
    case NewerStep::Refused: outcome.step = FileStep::Refused; break;
    case NewerStep::BuildFailed: outcome.step = FileStep::BuildFailed; break;
    case NewerStep::CheckFailed: outcome.step = FileStep::CheckFailed; break;
    case NewerStep::CreateTemp: outcome.step = FileStep::CreateTemp; break;
    case NewerStep::WriteTemp: outcome.step = FileStep::WriteTemp; break;
    case NewerStep::Replace: outcome.step = FileStep::Replace; break;
    case NewerStep::OtherEmulator: outcome.step = FileStep::OtherEmulator; break;
    }
    return outcome;
}

// The file the editor has open, as it was opened or last saved.
FileSnapshot openedFile;
// It was opened with "Open as read-only" ticked: it is never written.
bool openedForReading = false;

// Reads the file of `kind` into gameState; on success `opened` holds it.
// `forReading`: only to be looked at, so a fixed layout's file is read, not
// opened for writing.
FileOutcome loadFile(const char* path, int kind, bool forReading, FileSnapshot& opened)
{
    if (kind == kKindNewer)
        return outcomeOf(loadNewerState(path, &opened));
    StateResult result = forReading ? loadStateForReading(path, kind, &opened) : loadState(path, kind, &opened);
    return outcomeOf(result, SaveReport{0});
}

// Writes gameState into the loaded file.
FileOutcome saveFile(IfChanged ifChanged)
{
    if (editorContext.kind == kKindNewer)
        return outcomeOf(saveNewerState(editorContext.filePath, &openedFile, ifChanged));
    SaveReport report = {0};
    StateResult result = saveState(editorContext.filePath, editorContext.kind, &report, &openedFile, ifChanged);
    return outcomeOf(result, report);
}

// ---- the words --------------------------------------------------------------------

// How this program's messages tell the player to use an entry.
const EntryClause kMenuClause = {"open it with File > Open > \"", "\""};

// Room for a path and a few sentences.
constexpr std::size_t kMessageChars = sizeof(EditorContext::filePath) + 1024;

void showError(HWND dialog, const char* text)
{
    MessageBoxA(dialog, text, "Error", MB_OK | MB_ICONWARNING);
}

// "the party, the gold and the hero's name and sex", in block order.
void appendBlockList(MessageText& text, std::uint16_t blocks)
{
    int count = 0;
    for (const BlockCodec& block : kBlocks)
        count += (blocks & blockBit(block.id)) != 0;
    int named = 0;
    for (const BlockCodec& block : kBlocks) {
        if (!(blocks & blockBit(block.id)))
            continue;
        if (named > 0)
            appendText(text, named == count - 1 ? " and " : ", ");
        appendText(text, block.name);
        ++named;
    }
}

enum class Doing { Loading, Saving };

const char kFixedNothingLoaded[] = "\n\nNothing was loaded, and the file was not changed.";
const char kFixedNotWritten[] = "\n\nNothing was written: the file is as it was. Your edits are still in the editor.";

// Why a fixed layout's file could not be opened, as far as can be told from
// what is at its path now.
const char* whyNotOpened(const char* path, bool saving)
{
    static wchar_t wide[32 * 1024];
    DWORD attributes = MultiByteToWideChar(CP_ACP, 0, path, -1, wide, 32 * 1024) > 0 ? GetFileAttributesW(wide)
                                                                                      : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return saving ? "The file is no longer there: it was moved, renamed or deleted after it was opened."
                      : "There is no file of this name.";
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return saving ? "There is a folder of this name now, where the file was." : "This is a folder, not a file.";
    return "It cannot be opened for writing: another program may be holding it (an emulator that has it loaded "
           "may), or your account may not be allowed to change it. Close it in the other program and try again.";
}

// A fixed layout's file: which file failed and why, in plain words, and
// what became of it.
void showFixedFailure(HWND dialog, const char* path, const FileOutcome& outcome, Doing doing)
{
    // The path (at most kMaxPathBytes), an empty line and the longest
    // reason, the one that names all nine blocks, come to under 1,150 bytes.
    char chars[sizeof(EditorContext::filePath) + 1024];
    MessageText text = startText(chars, sizeof chars);
    appendText(text, path);
    appendText(text, "\n\n");
    const bool saving = doing == Doing::Saving;
    if (saving && outcome.step != FileStep::WriteFailed && outcome.step != FileStep::PartlyWritten)
        appendText(text, "The file was not saved. ");
    switch (outcome.step) {
    case FileStep::CannotOpen:
        appendText(text, whyNotOpened(path, saving));
        appendText(text, saving ? kFixedNotWritten : kFixedNothingLoaded);
        break;
    case FileStep::TooShort:
        appendText(text, saving ? "This file has become too short to be a save state of the chosen emulator: it "
                                  "was cut short or replaced since it was opened."
                                : "This file is too short to be a save state of the chosen emulator.");
        appendText(text, saving ? kFixedNotWritten : kFixedNothingLoaded);
        break;
    case FileStep::ReadFailed:
        appendText(text, saving ? "It could not be read again before writing: the disk or the network drive it "
                                  "is on may have failed, or it may be far too large to be a state."
                                : "It could not be read to its end: the disk or the network drive it is on may "
                                  "have failed, or it may be far too large to be a state.");
        appendText(text, saving ? kFixedNotWritten : kFixedNothingLoaded);
        break;
    case FileStep::WriteFailed:
        appendText(text, "This file could not be written completely. What had been written was put back: "
                         "the file is as it was before the save. Your changes are still here to save again.");
        break;
    case FileStep::PartlyWritten:
        appendText(text, "This file could not be written completely, and putting back what was there failed too: "
                         "the file may be partly changed. These parts may hold new values: ");
        appendBlockList(text, outcome.changed);
        appendText(text, ". Your changes are still here: save again once the file can be written.");
        break;
    default: break;
    }
    MessageBoxA(dialog, chars, "Error", MB_OK | MB_ICONWARNING);
}

// Why a unit refused a file, in a player's words, and the exact cause as
// a line of its own below them where there is one.
void describeRefusalWithCause(StateFormat format, FormatError reason, char* out, std::size_t room)
{
    char words[512];
    char cause[256];
    describeRefusal(format, reason, kMenuClause, words, sizeof words);
    describeCause(format, reason, cause, sizeof cause);
    buildText(out, room, {words, *cause ? "\n" : "", cause});
}

// A file the newer entry could not read.
void showNewerOpenFailure(HWND dialog, const char* path, const FileOutcome& result)
{
    char text[kMessageChars];
    if (result.step == FileStep::Refused) {
        char why[768];
        describeRefusalWithCause(result.format, result.reason, why, sizeof why);
        buildText(text, sizeof text, {path, "\n\n", why, "\n\n", kNothingLoaded});
    } else if (result.step == FileStep::ReadOnly) {
        buildText(text, sizeof text,
                  {path,
                   "\n\nThis file is read-only, so the editor cannot save into it. Clear its read-only "
                   "attribute and open it again, or tick \"Open as read-only\" in the open-file dialog to look "
                   "at it without saving.\n\n",
                   kNothingLoaded});
    } else {
        buildText(text, sizeof text,
                  {path,
                   "\n\nThis file cannot be opened or read: it may be missing, a folder, or in use "
                   "by another program.\n\n",
                   kNothingLoaded});
    }
    showError(dialog, text);
}

// The system's reason for a failed file step, or `otherwise` when it gave
// none the editor knows.
const char* causeText(FileCause cause, const char* otherwise)
{
    switch (cause) {
    case FileCause::AccessDenied: return "access was denied (the folder may be read-only, or another program may be holding the file).";
    case FileCause::DiskFull: return "the disk is full.";
    case FileCause::NameTooLong: return "the name would be longer than the system allows.";
    case FileCause::InUse: return "another program is holding the file open.";
    case FileCause::Missing: return "the file or its folder is no longer there.";
    case FileCause::Unknown: break;
    }
    return otherwise;
}

// A save of a newer format that did not happen: which step failed.
void showNewerSaveFailure(HWND dialog, const char* path, const FileOutcome& result)
{
    char step[768] = "";
    char refusal[768];
    describeRefusalWithCause(result.format, result.reason, refusal, sizeof refusal);
    char why[512];
    describeReason(result.format, result.reason, kMenuClause, why, sizeof why);
    const char* outcome = kOriginalKept;
    switch (result.step) {
    default: return;
    case FileStep::CannotRead:
        if (result.cause == FileCause::Missing) {
            buildText(step, sizeof step,
                      {"The file is no longer there: it was moved, renamed or deleted after it was opened."});
            outcome = kNothingWritten;
        } else {
            buildText(step, sizeof step,
                      {"The file could not be read again before saving: it may be a folder now, or locked by "
                       "another program."});
        }
        break;
    case FileStep::ReadOnly:
        buildText(step, sizeof step,
                  {"The file is read-only. Clear its read-only attribute and save again."});
        break;
    case FileStep::Refused:
        buildText(step, sizeof step, {"The file, read again before saving, was refused. ", refusal});
        break;
    case FileStep::BuildFailed:
        buildText(step, sizeof step, {"The new file could not be built. ", why});
        break;
    case FileStep::OtherEmulator:
        describeOtherEmulator(result.format, step, sizeof step);
        break;
    case FileStep::CheckFailed:
        buildText(step, sizeof step,
                  {"The new file, read back before writing, did not hold exactly the edited values "
                   "and the rest of the original."});
        break;
    case FileStep::CreateTemp:
        buildText(step, sizeof step,
                  {"The new file could not be created beside the old one: ",
                   causeText(result.cause, "the folder may be read-only or full.")});
        break;
    case FileStep::WriteTemp:
        buildText(step, sizeof step,
                  {"The new file beside the old one could not be written completely: ",
                   causeText(result.cause, "the disk may be full.")});
        break;
    case FileStep::Replace:
        buildText(step, sizeof step,
                  {"The new file could not take the place of the old one: ",
                   causeText(result.cause, "another program may be holding the file open.")});
        break;
    }
    char text[kMessageChars];
    buildText(text, sizeof text, {path, "\n\nThe file was not saved. ", step, "\n\n", outcome});
    showError(dialog, text);
}

// Whether a step is one of the fixed layouts' in-place steps.
bool isFixedStep(FileStep step)
{
    switch (step) {
    case FileStep::CannotOpen:
    case FileStep::TooShort:
    case FileStep::ReadFailed:
    case FileStep::WriteFailed:
    case FileStep::PartlyWritten: return true;
    default: return false;
    }
}

// Tells what went wrong with an Open or a Save, whichever kind of file.
void showFailure(HWND dialog, const char* path, const FileOutcome& outcome, Doing doing)
{
    if (isFixedStep(outcome.step))
        showFixedFailure(dialog, path, outcome, doing);
    else if (doing == Doing::Loading)
        showNewerOpenFailure(dialog, path, outcome);
    else
        showNewerSaveFailure(dialog, path, outcome);
}

// A name longer than filePath holds is refused, never cut.
void showNameTooLong(HWND dialog)
{
    MessageBoxA(dialog,
                "The name of this file is longer than the 255 characters the editor can keep. "
                "Nothing was loaded. Move the file to a shorter folder or give it a shorter name.",
                "Error", MB_OK | MB_ICONWARNING);
}

// Whether the name the open-file dialog returned is whole and at most
// kMaxPathChars characters long. A name that fills the buffer may have been
// cut by the dialog; one that is no valid text of the code page was cut
// inside a character.
bool nameFits(const char* path, std::size_t room)
{
    const void* end = std::memchr(path, '\0', room);
    if (!end || static_cast<std::size_t>(static_cast<const char*>(end) - path) + 1 >= room)
        return false;
    int chars = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    return chars > 0 && chars - 1 <= kMaxPathChars;
}

// Asks whether to save over a file that changed since it was opened; No,
// the default, keeps the file and the edits.
bool confirmOverwriteChanged(HWND dialog, const char* path)
{
    char text[sizeof(EditorContext::filePath) + 512];
    buildText(text, sizeof text,
              {path,
               "\n\nThis file has changed since it was opened: an emulator may have saved into it. "
               "Save anyway?\n\n"
               "Yes writes the editor's values over the newer ones. "
               "No writes nothing, and your edits stay in the editor."});
    return MessageBoxA(dialog, text, "Confirmation", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

// Save of a file opened with "Open as read-only" ticked.
void showOpenedForReading(HWND dialog, const char* path)
{
    char text[kMessageChars];
    buildText(text, sizeof text,
              {path,
               "\n\nThe file was not saved: it was opened with \"Open as read-only\" ticked, and the editor "
               "writes nothing into a file opened so. To save edits into it, open it again with that box clear "
               "and make them there (a new Open reads the file afresh).\n\nNothing was written."});
    showError(dialog, text);
}

// For a fixed entry of `kind`: a file whose first bytes name another format
// (with the entry that reads it), or that lacks the first bytes every state
// of the entry's layout has (the Nesticle entry named for a file with none
// at all), is not the entry's own. Its words, and true, for such a file.
bool notItsOwn(const char* path, int kind, char* words, std::size_t room)
{
    ForeignFormat foreign = foreignFormatFor(path, kind);
    if (foreign.format != StateFormat::Unknown)
        describeForeign(foreign.format, foreign.nestopiaUe, kind, kMenuClause, words, room);
    else if (lacksOwnMarkFor(path, kind))
        describeMissingMark(kind, kMenuClause, words, room);
    else
        return false;
    return true;
}

// Refuses a file that is not the fixed entry's own, with the reason and
// what became of the file, and gives true; `saving` says that it was found
// at Save, so nothing was written.
bool refuseNotItsOwn(HWND dialog, const char* path, int kind, bool saving)
{
    char words[512];
    if (!notItsOwn(path, kind, words, sizeof words))
        return false;
    char text[kMessageChars];
    buildText(text, sizeof text,
              {path, saving ? "\n\nThe file was not saved. " : "\n\n", words, "\n\n",
               saving ? kNothingWritten : kNothingLoaded});
    showError(dialog, text);
    return true;
}

// Before a file is read as a Nesticle state, which has no mark: a file that
// is plainly no state is refused; one whose bytes do not look like the
// game's, and through the entry that tells files by their bytes any file,
// is opened only when the player says so. True when it may be read.
bool acceptAsNesticle(HWND dialog, const char* path, bool byItsBytes)
{
    Bytes bytes;
    WholeRead read = readWholeFile(path, kMaxNesticleBytes, bytes);
    if (read == WholeRead::CannotRead || read == WholeRead::Missing)
        return true;  // the load says why it cannot be read
    NesticleLook look = checkNesticle(spanOf(bytes), read == WholeRead::TooLarge ? kMaxNesticleBytes + 1 : bytes.size());
    // Through its own entry a file too short is refused as the load does
    // for every layout.
    if (!byItsBytes && look.fit == NesticleFit::NoState && look.reason == FormatError::ShorterThanLayout)
        return true;
    if (look.fit == NesticleFit::Fits && !byItsBytes)
        return true;
    char words[1024];
    describeNesticle(look, byItsBytes, words, sizeof words);
    char text[kMessageChars + 512];
    if (look.fit == NesticleFit::NoState) {
        buildText(text, sizeof text, {path, "\n\n", words, "\n\n", kNothingLoaded});
        showError(dialog, text);
        return false;
    }
    buildText(text, sizeof text, {path, "\n\n", words});
    UINT style = look.fit == NesticleFit::Fits ? MB_YESNO | MB_ICONQUESTION : MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2;
    return MessageBoxA(dialog, text, "Confirmation", style) == IDYES;
}

// ---- putting back the file as it was opened ----------------------------------

// The file opened last, byte for byte as it was read at its Open, and
// what the editor has written into it since.
FileSnapshot fileAsOpened;
enum class SinceOpen : std::uint8_t { Untouched, Saved, PutBack };
SinceOpen sinceOpen = SinceOpen::Untouched;

const char kPutBackTitle[] = "Put Back the File as Opened";
const char kStillHeld[] =
    "The editor still holds the file as you opened it: choose Put Back the File as Opened again once the "
    "file can be written.";

// Writes fileAsOpened back into the loaded file through the steps of a save.
FileOutcome putBackFile(IfChanged ifChanged)
{
    if (editorContext.kind == kKindNewer)
        return outcomeOf(putBackNewerState(editorContext.filePath, fileAsOpened, &openedFile, ifChanged));
    SaveReport report = {0};
    StateResult result = putBackState(editorContext.filePath, editorContext.kind, spanOf(fileAsOpened.bytes), &report,
                                      &openedFile, ifChanged);
    return outcomeOf(result, report);
}

// Asks whether to put the file back over one that changed since the last
// save; No, the default, writes nothing.
bool confirmPutBackOverChanged(HWND dialog, const char* path)
{
    char text[sizeof(EditorContext::filePath) + 512];
    buildText(text, sizeof text,
              {path,
               "\n\nThis file has changed since it was last saved: an emulator may have saved into it. "
               "Put it back anyway?\n\n",
               editorContext.kind == kKindNewer
                   ? "Yes puts the file as you opened it in place of the newer one. "
                   : "Yes writes the values the file held when you opened it over the newer ones, and keeps "
                     "everything else of the newer file. ",
               "No writes nothing."});
    return MessageBoxA(dialog, text, "Confirmation", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

// What kept a put back from happening.
void showPutBackFailure(HWND dialog, const char* path, const FileOutcome& outcome)
{
    char step[768] = "";
    char refusal[512];
    describeRefusal(outcome.format, outcome.reason, kMenuClause, refusal, sizeof refusal);
    switch (outcome.step) {
    case FileStep::CannotOpen:
        buildText(step, sizeof step, {whyNotOpened(path, true), " Nothing was written."});
        break;
    case FileStep::TooShort:
        buildText(step, sizeof step,
                  {"This file has become too short to be a save state of the chosen emulator: it was cut short or "
                   "replaced since it was saved. Nothing was written."});
        break;
    case FileStep::ReadFailed:
        buildText(step, sizeof step, {"It could not be read. Nothing was written."});
        break;
    case FileStep::WriteFailed:
        buildText(step, sizeof step,
                  {"It could not be written completely. What had been written was undone: the file is as it was "
                   "before."});
        break;
    case FileStep::PartlyWritten: {
        char chars[512];
        MessageText parts = startText(chars, sizeof chars);
        appendText(parts, "It could not be written completely, and undoing what had been written failed too: the "
                          "file may be partly changed. These parts may hold other values: ");
        appendBlockList(parts, outcome.changed);
        appendText(parts, ".");
        buildText(step, sizeof step, {chars});
        break;
    }
    case FileStep::CannotRead:
        buildText(step, sizeof step,
                  {outcome.cause == FileCause::Missing
                       ? "The file is no longer there: it was moved, renamed or deleted. Nothing was written."
                       : "The file could not be read again: it may be a folder now, or locked by another program. "
                         "Nothing was written."});
        break;
    case FileStep::ReadOnly:
        buildText(step, sizeof step, {"The file is read-only. Clear its read-only attribute and try again."});
        break;
    case FileStep::Refused:
        buildText(step, sizeof step, {"The file, read again, was refused. ", refusal, " Nothing was written."});
        break;
    case FileStep::OtherEmulator:
        buildText(step, sizeof step,
                  {"This file is now ", stateFormatName(outcome.format),
                   ": another emulator has saved its own state in its place since the last save, and the editor "
                   "does not write over another emulator's state. Nothing was written."});
        break;
    case FileStep::CreateTemp:
        buildText(step, sizeof step,
                  {"The file as opened could not be created beside the present one: ",
                   causeText(outcome.cause, "the folder may be read-only or full."), " The file is unchanged."});
        break;
    case FileStep::WriteTemp:
        buildText(step, sizeof step,
                  {"The file as opened could not be written completely beside the present one: ",
                   causeText(outcome.cause, "the disk may be full."), " The file is unchanged."});
        break;
    case FileStep::Replace:
        buildText(step, sizeof step,
                  {"The file as opened could not take the place of the present one: ",
                   causeText(outcome.cause, "another program may be holding the file open."),
                   " The file is unchanged."});
        break;
    default:
        buildText(step, sizeof step, {"The file as opened no longer reads as a state. The file is unchanged."});
        break;
    }
    char text[kMessageChars + 512];
    buildText(text, sizeof text, {path, "\n\nThe file was not put back. ", step, "\n\n", kStillHeld});
    showError(dialog, text);
}

// For a fixed entry, as at Save: a file that another emulator has written
// since, or that lacks the first bytes of its layout, no longer takes the
// blocks.
bool refusePutBackOverForeign(HWND dialog, const char* path, int kind)
{
    char words[512];
    if (!notItsOwn(path, kind, words, sizeof words))
        return false;
    char text[kMessageChars + 512];
    buildText(text, sizeof text,
              {path, "\n\nThe file was not put back. ", words, " Nothing was written.\n\n", kStillHeld});
    showError(dialog, text);
    return true;
}

// Why there is nothing to put back; false when there is.
bool tellNothingToPutBack(HWND dialog)
{
    char text[kMessageChars];
    const char* name = fileNameOf(editorContext.filePath);
    if (editorContext.filePath[0] == '\0')
        buildText(text, sizeof text, {"There is nothing to put back: no file has been opened yet."});
    else if (sinceOpen == SinceOpen::Untouched)
        buildText(text, sizeof text, {"There is nothing to put back: ", name, " has not been saved since you opened it."});
    else if (sinceOpen == SinceOpen::PutBack)
        buildText(text, sizeof text,
                  {"There is nothing to put back: ", name, " is already back as it was when you opened it."});
    else if (!fileAsOpened.taken)
        buildText(text, sizeof text,
                  {editorContext.filePath,
                   "\n\nThe editor could not keep a copy of this file as it was opened: it is larger than 64 MB, "
                   "far larger than a save state. Nothing can be put back."});
    else
        return false;
    MessageBoxA(dialog, text, kPutBackTitle, MB_OK | MB_ICONINFORMATION);
    return true;
}

}  // namespace

// Stepped through by character, as a byte of a backslash's value may end a
// character of the code page.
const char* fileNameOf(const char* path)
{
    const char* name = path;
    for (const char* at = path; *at; at = CharNextA(at))
        if (*at == '\\' || *at == '/')
            name = at + 1;
    return name;
}

bool chooseStateFile(HWND dialog, const char* filter, char* path, bool& forReading)
{
    std::memcpy(path, editorContext.filePath, sizeof editorContext.filePath);
    path[sizeof editorContext.filePath] = '\0';

    OPENFILENAMEA request = {};
    request.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    request.hwndOwner = dialog;
    request.lpstrFilter = filter;
    request.nFilterIndex = 1;
    request.lpstrFile = path;
    request.nMaxFile = kChosenPathBytes;
    request.lpstrTitle = "Open a File";
    request.Flags = OFN_EXPLORER;
    startOpenDialogWatch(dialog);
    BOOL chosen = GetOpenFileNameA(&request);
    bool refused = stopOpenDialogWatch();
    if (chosen != TRUE) {
        if (refused || CommDlgExtendedError() == FNERR_BUFFERTOOSMALL)
            showNameTooLong(dialog);
        else
            MessageBoxA(dialog, "No file for you!!", "Error", MB_OK);
        return false;
    }
    if (!nameFits(path, kChosenPathBytes)) {
        showNameTooLong(dialog);
        return false;
    }
    forReading = (request.Flags & OFN_READONLY) != 0;
    return true;
}


void openStateFile(HWND dialog, int menuId)
{
    const OpenEntry* entry = nullptr;
    for (const OpenEntry& e : kOpenEntries)
        if (e.menuId == menuId)
            entry = &e;
    if (!entry)
        return;
    static char path[kChosenPathBytes];
    bool forReading = false;
    if (!chooseStateFile(dialog, entry->filter, path, forReading))
        return;

    EmulatorKind kind = entry->kind;
    if (kind != kKindNewer) {
        if (refuseNotItsOwn(dialog, path, kind, false))
            return;
        if (kind == kKindNesticle && !acceptAsNesticle(dialog, path, false))
            return;
    }
    FileSnapshot opened;
    FileOutcome outcome = loadFile(path, kind, forReading, opened);
    // The entry that tells a file by its bytes reads a state of an older
    // layout as its own entry does, and asks before it reads a file with no
    // mark at all as Nesticle's.
    const EmulatorKind next =
        kind == kKindNewer && outcome.step == FileStep::Refused ? kindAfterRefusal(outcome.format, outcome.reason)
                                                                : kKindNone;
    if (next == kKindNesticle) {
        if (!acceptAsNesticle(dialog, path, true))
            return;
        kind = kKindNesticle;
        outcome = loadFile(path, kind, forReading, opened);
    } else if (next != kKindNone) {
        const StateFormat told = outcome.format;
        kind = next;
        outcome = loadFile(path, kind, forReading, opened);
        if (outcome.step == FileStep::TooShort) {
            char words[256];
            describeShortLayout(told, words, sizeof words);
            char text[kMessageChars];
            buildText(text, sizeof text, {path, "\n\n", words, "\n\n", kNothingLoaded});
            showError(dialog, text);
            return;
        }
    }
    if (outcome.step != FileStep::Ok) {
        showFailure(dialog, path, outcome, Doing::Loading);
        return;
    }
    editorContext.kind = kind;
    std::memcpy(editorContext.filePath, path, sizeof editorContext.filePath);
    std::swap(openedFile, opened);
    openedForReading = forReading;
    fileAsOpened = openedFile;
    sinceOpen = SinceOpen::Untouched;
    editorContext.currentMember = 0;
    markSaved();
    showMember(dialog);
}

void saveStateFile(HWND dialog)
{
    if (!storeMember(dialog))
        return;  // a box its field cannot take: nothing is written
    if (editorContext.filePath[0] == '\0') {
        MessageBoxA(dialog, "No file loaded yet", "Error", MB_ICONWARNING);
        return;
    }
    if (openedForReading) {
        showOpenedForReading(dialog, editorContext.filePath);
        return;
    }
    // A file that another emulator has written since it was opened no
    // longer takes these blocks.
    if (editorContext.kind != kKindNewer &&
        refuseNotItsOwn(dialog, editorContext.filePath, editorContext.kind, true))
        return;
    FileOutcome outcome = saveFile(IfChanged::Stop);
    if (outcome.step == FileStep::ChangedSinceOpen) {
        if (!confirmOverwriteChanged(dialog, editorContext.filePath))
            return;
        outcome = saveFile(IfChanged::Overwrite);
    }
    if (outcome.step == FileStep::Ok || outcome.step == FileStep::PartlyWritten)
        sinceOpen = SinceOpen::Saved;
    if (outcome.step != FileStep::Ok) {
        showFailure(dialog, editorContext.filePath, outcome, Doing::Saving);
        return;
    }
    markSaved();
    MessageBoxA(dialog, "Save Complete", "Confirmation", MB_OK);
}

void putBackStateFile(HWND dialog)
{
    if (tellNothingToPutBack(dialog))
        return;
    char question[kMessageChars];
    buildText(question, sizeof question,
              {"Put back ", fileNameOf(editorContext.filePath),
               " as it was when you opened it? The edits saved since then are undone in the file."});
    if (MessageBoxA(dialog, question, "Confirmation", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    if (editorContext.kind != kKindNewer && refusePutBackOverForeign(dialog, editorContext.filePath, editorContext.kind))
        return;
    FileOutcome outcome = putBackFile(IfChanged::Stop);
    if (outcome.step == FileStep::ChangedSinceOpen) {
        if (!confirmPutBackOverChanged(dialog, editorContext.filePath))
            return;
        outcome = putBackFile(IfChanged::Overwrite);
    }
    if (outcome.step != FileStep::Ok) {
        showPutBackFailure(dialog, editorContext.filePath, outcome);
        return;
    }
    sinceOpen = SinceOpen::PutBack;
    markSaved();
    showMember(dialog);
    MessageBoxA(dialog, "Put Back Complete", "Confirmation", MB_OK);
}
