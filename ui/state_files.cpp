// Open and Save for every entry of File > Open, and what the user is told
// of them: the table of the entries, the open-file dialog, the guard that
// keeps a fixed entry from reading a file that another emulator wrote, and
// the words for every way an Open or a Save can go.
#include "block_codecs.h"
#include "file_words.h"
#include "game_state.h"
#include "file_whole.h"
#include "message_text.h"
#include "nesticle_check.h"
#include "newer_state_io.h"
#include "put_back.h"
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

// ---- what became of an Open or a Save ----------------------------------------

// One step for either kind of file: the fixed layouts' in-place steps and
// the whole-file steps of today's formats; `fault` is its row in the table
// of what became of the file.
enum class FileStep : std::uint8_t {
    Ok,
    ChangedSinceOpen,  // nothing written; the user is asked
    TooShort,          // a fixed layout's file too short for it
    Refused,           // today's formats: `format` and `reason` say what and why
    Failed,            // any other: `fault` says what
};

struct FileOutcome {
    FileStep step;
    FileFault fault = FileFault::Unknown;
    StateFormat format = StateFormat::Unknown;
    FormatError reason = FormatError::None;
    std::uint16_t changed = 0;  // for PartlyWritten: which blocks
};

FileOutcome outcomeOf(StateResult result, const SaveReport& report, const char* path)
{
    FileOutcome outcome = {FileStep::Failed};
    switch (result) {
    case StateResult::Ok: outcome.step = FileStep::Ok; break;
    case StateResult::ChangedSinceOpen: outcome.step = FileStep::ChangedSinceOpen; break;
    case StateResult::TooShort: outcome.step = FileStep::TooShort; break;
    default: break;
    }
    outcome.fault = faultOf(result, result == StateResult::CannotOpen ? causeAt(path) : FileCause::Unknown);
    outcome.changed = report.changed;
    return outcome;
}

FileOutcome outcomeOf(const NewerResult& result, const char* path)
{
    FileOutcome outcome = {FileStep::Failed};
    switch (result.step) {
    case NewerStep::Ok: outcome.step = FileStep::Ok; break;
    case NewerStep::ChangedSinceOpen: outcome.step = FileStep::ChangedSinceOpen; break;
    case NewerStep::Refused: outcome.step = FileStep::Refused; break;
    default: break;
    }
    const bool unread = result.step == NewerStep::CannotRead && result.cause == FileCause::Unknown;
    outcome.fault = faultOf(result, unread ? causeAt(path) : FileCause::Unknown);
    outcome.format = result.format;
    outcome.reason = result.reason;
    return outcome;
}

// The file the editor has open, as it was opened or last saved.
FileSnapshot openedFile;
// It was opened with "Open as read-only" ticked: it is never written.
bool openedForReading = false;

// Whether the file at `path` is empty: it is told as one, not as too short.
bool isEmptyFile(const char* path)
{
    std::uint8_t first = 0;
    std::size_t got = 0;
    return readFileStart(path, &first, 1, got) && got == 0;
}

// Reads the file of `kind` into gameState; on success `opened` holds it.
// `forReading`: only to be looked at, so a fixed layout's file is read, not
// opened for writing.
FileOutcome loadFile(const char* path, int kind, bool forReading, FileSnapshot& opened)
{
    if (kind == kKindNewer)
        return outcomeOf(loadNewerState(path, &opened), path);
    StateResult result = forReading ? loadStateForReading(path, kind, &opened) : loadState(path, kind, &opened);
    FileOutcome outcome = outcomeOf(result, SaveReport{0}, path);
    if (result == StateResult::TooShort && isEmptyFile(path)) {
        outcome = {FileStep::Failed, FileFault::Damaged};
        outcome.reason = FormatError::Empty;
    } else if (result == StateResult::TooLarge) {
        outcome.reason = FormatError::TooLarge;
    }
    return outcome;
}

// Writes gameState into the loaded file.
FileOutcome saveFile(IfChanged ifChanged)
{
    const char* path = editorContext.filePath;
    if (editorContext.kind == kKindNewer)
        return outcomeOf(saveNewerState(path, &openedFile, ifChanged), path);
    SaveReport report = {0};
    StateResult result = saveState(path, editorContext.kind, &report, &openedFile, ifChanged);
    return outcomeOf(result, report, path);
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

// The path, and the row of the table of what became of the file for `act`
// and `fault`, with `detail` where the row takes it.
void showFileStep(HWND dialog, const char* path, FileAct act, FileFault fault, const char* detail,
                  bool fileWasThere = true)
{
    char words[1536];
    describeFileStep(act, fault, detail, fileWasThere, words, sizeof words);
    char text[kMessageChars + 1536];
    buildText(text, sizeof text, {path, "\n\n", words});
    showError(dialog, text);
}

// Tells what went wrong with an Open or a Save, whichever kind of file.
void showOutcome(HWND dialog, const char* path, FileAct act, const FileOutcome& outcome)
{
    char detail[768] = "";
    switch (outcome.fault) {
    case FileFault::Damaged:
    case FileFault::TooLarge: describeRefusalWithCause(outcome.format, outcome.reason, detail, sizeof detail); break;
    case FileFault::BuildFailed:
        describeReason(outcome.format, outcome.reason, kMenuClause, detail, sizeof detail);
        break;
    case FileFault::OtherEmulator: buildText(detail, sizeof detail, {stateFormatName(outcome.format)}); break;
    case FileFault::PartlyWritten: {
        MessageText parts = startText(detail, sizeof detail);
        appendBlockList(parts, outcome.changed);
        break;
    }
    default: break;
    }
    showFileStep(dialog, path, act, outcome.step == FileStep::TooShort ? FileFault::CutShort : outcome.fault, detail);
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

// For a fixed entry of `kind`: a file whose first bytes name another format
// (with the entry that reads it), that are those of another kind of file (a
// picture), or that lack the first bytes every state of the entry's layout
// has (the Nesticle entry named for a file with none at all), is not the
// entry's own. Its words, and true, for such a file.
bool notItsOwn(const char* path, int kind, char* words, std::size_t room)
{
    ForeignFormat foreign = foreignFormatFor(path, kind);
    std::uint8_t head[16] = {};
    std::size_t got = 0;
    if (foreign.format != StateFormat::Unknown)
        describeForeign(foreign.format, foreign.nestopiaUe, kind, kMenuClause, words, room);
    else if (!lacksOwnMarkFor(path, kind))
        return false;
    else if (!(readFileStart(path, head, sizeof head, got) && describeOtherKindOfFile({head, got}, words, room)))
        describeMissingMark(kind, kMenuClause, words, room);
    return true;
}

// Refuses a file that is not the fixed entry's own, with the reason and
// what became of the file, and gives true.
bool refuseNotItsOwn(HWND dialog, const char* path, int kind, FileAct act)
{
    char words[512];
    if (!notItsOwn(path, kind, words, sizeof words))
        return false;
    showFileStep(dialog, path, act, FileFault::NotItsOwn, words);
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

// What a look at the file found, as the question's detail: the other
// emulator's name, or why it no longer reads.
void lookDetail(const FileLook& look, char* out, std::size_t room)
{
    out[0] = '\0';
    if (look.now == FileNow::OtherEmulator)
        buildText(out, room, {stateFormatName(look.format)});
    else if (look.now == FileNow::Damaged)
        describeDamage(look.format, look.reason, out, room);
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
        if (refuseNotItsOwn(dialog, path, kind, FileAct::Open))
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
        showOutcome(dialog, path, FileAct::Open, outcome);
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
        showFileStep(dialog, editorContext.filePath, FileAct::Save, FileFault::OpenedForReading, "");
        return;
    }
    // A file that another emulator has written since it was opened no
    // longer takes these blocks.
    if (editorContext.kind != kKindNewer &&
        refuseNotItsOwn(dialog, editorContext.filePath, editorContext.kind, FileAct::Save))
        return;
    FileOutcome outcome = saveFile(IfChanged::Stop);
    if (outcome.step == FileStep::ChangedSinceOpen) {
        if (!confirmOverwriteChanged(dialog, editorContext.filePath))
            return;
        outcome = saveFile(IfChanged::Overwrite);
    }
    if (outcome.step == FileStep::Ok || outcome.fault == FileFault::PartlyWritten)
        sinceOpen = SinceOpen::Saved;
    if (outcome.step != FileStep::Ok) {
        showOutcome(dialog, editorContext.filePath, FileAct::Save, outcome);
        return;
    }
    markSaved();
    MessageBoxA(dialog, "Save Complete", "Confirmation", MB_OK);
}

void putBackStateFile(HWND dialog)
{
    const char* path = editorContext.filePath;
    char text[kMessageChars + 1024];
    if (path[0] == '\0') {
        MessageBoxA(dialog, "There is nothing to put back: no file has been opened yet.", kPutBackTitle,
                    MB_OK | MB_ICONINFORMATION);
        return;
    }
    const FileLook look = lookAtFile(path, editorContext.kind, fileAsOpened, &openedFile);
    if (look.now == FileNow::AsOpened) {
        describeNothingToPutBack(fileNameOf(path),
                                 sinceOpen == SinceOpen::PutBack ? NothingSince::PutBack
                                 : sinceOpen == SinceOpen::Saved ? NothingSince::Saved
                                                                 : NothingSince::Opened,
                                 text, sizeof text);
        MessageBoxA(dialog, text, kPutBackTitle, MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (openedForReading || look.now == FileNow::Folder) {
        showFileStep(dialog, path, FileAct::PutBack,
                     openedForReading ? FileFault::OpenedForReading : FileFault::Folder, "");
        return;
    }
    char detail[768];
    lookDetail(look, detail, sizeof detail);
    describePutBackQuestion(fileNameOf(path), look, detail, fileAsOpened.bytes.size(), sinceOpen == SinceOpen::Saved,
                            text, sizeof text);
    // Only the editor's own save is undone without loss; anything else the
    // file holds is named in the question, with a warning.
    const UINT icon = look.now == FileNow::AsSaved ? MB_ICONQUESTION : MB_ICONWARNING;
    if (MessageBoxA(dialog, text, "Confirmation", MB_YESNO | icon | MB_DEFBUTTON2) != IDYES)
        return;
    NewerResult result = putBackAsOpened(path, editorContext.kind, fileAsOpened, &openedFile);
    if (result.step != NewerStep::Ok) {
        showFileStep(dialog, path, FileAct::PutBack, faultOf(result, FileCause::Unknown), "",
                     look.now != FileNow::Gone);
        return;
    }
    sinceOpen = SinceOpen::PutBack;
    markSaved();
    showMember(dialog);
    MessageBoxA(dialog, "Put Back Complete", "Confirmation", MB_OK);
}
