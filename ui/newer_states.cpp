// The newer formats in the main dialog: their Open entry, their Save, and
// the words for what went wrong; and the check that keeps a fixed entry from
// reading a file that another emulator wrote.
#include "game_state.h"
#include "message_text.h"
#include "newer_state_io.h"
#include "resource.h"
#include "ui.h"

#include <cstring>

namespace {

// The entry as the menu shows it, without its mnemonic.
const char kNewerEntry[] = "FCEUX, Mesen, Nestopia UE, RetroArch";

// The pattern literals join into one string, so only the last of them may end in \0; an earlier
// zero would cut the list of patterns. The star after *.state takes in numbered names such as
// game.state1.
const char kNewerFilter[] =
    "FCEUX, Mesen, Nestopia UE and RetroArch save states\0"
    "*.fc0;*.fc1;*.fc2;*.fc3;*.fc4;*.fc5;*.fc6;*.fc7;*.fc8;*.fc9;*.fcs;*.nst;*.mss;*.mst;*.state*;"
    "*.mc0;*.mc1;*.mc2;*.mc3;*.mc4;*.mc5;*.mc6;*.mc7;*.mc8;*.mc9;"
    "*.bs1;*.bs2;*.bs3;*.bs4;*.bs5;*.bs6;*.bs7;*.bs8;*.bs9;"
    "*.p00;*.p01;*.p02;*.p03;*.p04;*.p05;*.p06;*.p07;*.p08;*.p09;*.p0A;*.p0B\0"
    "All files\0*.*\0";

const char kNothingLoaded[] = "Nothing was loaded, and the file was not changed.";
// Ends the message for each failed step of a save, so saveNewerState must leave the old file in
// place and remove its new one whenever it fails.
const char kOriginalKept[] =
    "The original file is unchanged, and no other file was left beside it. "
    "Your edits are still in the editor.";

// What a file looks like, as the end of "This file looks like ...".
const char* formatName(StateFormat format)
{
    // Unknown leaves the switch for a text of another shape: it follows "This file is", not "This
    // file looks like", so callers that build a sentence must tell the two apart.
    switch (format) {
    case StateFormat::FCEUX: return "an FCEUX save state";
    case StateFormat::FCEUmm: return "an FCEUmm (RetroArch) save state";
    case StateFormat::FCEUltra: return "an FCEUltra save state";
    case StateFormat::Nestopia: return "a Nestopia UE save state";
    case StateFormat::Mesen2: return "a Mesen 2 or MesenCE save state";
    case StateFormat::Mesen09: return "a Mesen 0.9 save state";
    case StateFormat::RetroArchRzip: return "a compressed RetroArch save state";
    case StateFormat::RetroArch: return "a RetroArch save state";
    case StateFormat::SNSS: return "an NNNesterJ save state";
    case StateFormat::Ares: return "an ares save state";
    case StateFormat::PuNES: return "a puNES save state";
    case StateFormat::QuickNES: return "a QuickNES save state";
    case StateFormat::Mednafen: return "a Mednafen save state";
    case StateFormat::MednafenGzip: return "a compressed Mednafen save state";
    case StateFormat::Unknown: break;
    }
    return "not a save state the editor knows";
}

// "This file looks like ...", or that it is none of them.
void describeFile(StateFormat format, char* out, std::size_t room)
{
    if (format == StateFormat::Unknown)
        buildText(out, room, {"This file is ", formatName(format), "."});
    else
        buildText(out, room, {"This file looks like ", formatName(format), "."});
}

// A fixed entry's name as the menu gives it.
const char* emulatorName(int kind)
{
    // The default stands for kKindNestopia. Only the kinds of the fixed entries come here, since
    // refuseForeignFormat is called from openStateFile alone.
    switch (kind) {
    case kKindNesticle: return "Nesticle";
    case kKindNNNesterJ: return "NNNesterJ";
    case kKindFCEUltra: return "FCEUltra";
    default: return "Nestopia";
    }
}

// The fixed entry that reads a state of an older layout.
const char* fixedEntryFor(StateFormat format)
{
    // Null means that no fixed entry reads the format. describeReason then falls back to a general
    // sentence, and refuseForeignFormat to the newer entry.
    switch (format) {
    case StateFormat::FCEUltra: return emulatorName(kKindFCEUltra);
    case StateFormat::SNSS: return emulatorName(kKindNNNesterJ);
    case StateFormat::Nestopia: return emulatorName(kKindNestopia);
    default: return nullptr;
    }
}

// Why a unit refused a file, in one sentence.
void describeReason(FormatError reason, StateFormat format, char* out, std::size_t room)
{
    // Stays empty for FormatError::None. An empty piece adds nothing in buildText, so a message
    // can include the reason without testing for it.
    const char* why = "";
    switch (reason) {
    case FormatError::None: break;
    case FormatError::NotRecognised:
        why = "Its first bytes are those of no FCEUX, FCEUmm, Nestopia UE, Mesen or RetroArch state.";
        break;
    case FormatError::NotSupported: why = "This kind of save state is not yet supported."; break;
    case FormatError::FixedLayout:
        // This sentence is put together from pieces, so it is written to out here, and the return
        // keeps the buildText at the end from replacing it.
        if (const char* entry = fixedEntryFor(format)) {
            buildText(out, room,
                      {"It has the older layout that File > Open > \"", entry, "\" reads: open it there."});
            return;
        }
        why = "It has one of the older layouts: open it with its emulator's entry in File > Open.";
        break;
    case FormatError::Truncated:
        why = "It ends in the middle of a header, section or value: the file is cut short.";
        break;
    case FormatError::BadHeader: why = "Its header holds a value that makes no sense."; break;
    case FormatError::LengthPastParent:
        why = "One of its sections, chunks or blocks claims to run past the part that holds it.";
        break;
    case FormatError::MissingRam: why = "It holds no console RAM (2 KiB) that the editor could find."; break;
    case FormatError::MissingWram:
        why = "It holds no cartridge WRAM (8 KiB of battery RAM) that the editor could find.";
        break;
    case FormatError::WrongRamSize: why = "Its console RAM is not the 2 KiB that the console has."; break;
    case FormatError::WrongWramSize: why = "Its cartridge WRAM is not the 8 KiB that the game has."; break;
    case FormatError::InflateFailed:
        why = "Its compressed data does not unpack, or not to the size the file gives.";
        break;
    case FormatError::DeflateFailed: why = "The edited data could not be compressed."; break;
    case FormatError::BadChunkFlag:
        why = "One of its data chunks is marked neither raw nor compressed.";
        break;
    case FormatError::BadKey: why = "One of its record names holds characters no name has."; break;
    case FormatError::ChunkTooLarge:
        why = "One of its compressed chunks is larger than the chunk size the file gives.";
        break;
    case FormatError::MissingCoreState: why = "It holds no state of the emulator's core."; break;
    case FormatError::UnknownCoreState:
        why = "The core state inside it is of no emulator core the editor reads.";
        break;
    case FormatError::TooLarge: why = "It is far larger than any save state of this console."; break;
    case FormatError::UnknownVersion:
        // The format decides which versions the sentence can name; formats other than ares and
        // puNES get the general wording. These numbers must be kept in step with what the readers
        // accept.
        why = format == StateFormat::Ares
                  ? "It was written by a version of ares whose states the editor cannot read: it reads those of "
                    "ares 126 (state version 125)."
              : format == StateFormat::PuNES
                  ? "Its state version is one the editor cannot read: it reads puNES states of versions 23 to 29."
                  : "It is of a version of its format that the editor cannot read.";
        break;
    case FormatError::UnknownBoard:
        why = "Its size or contents fit no cartridge board whose state the editor can place: it reads MMC1 "
              "boards with 8 KiB of battery RAM and 8 KiB of CHR RAM. The file may also be cut short.";
        break;
    }
    // What does not fit in room is cut off without notice. Both callers give 256 bytes, so a new
    // reason has to stay below that.
    buildText(out, room, {why});
}

// Room for a path and a few sentences.
constexpr std::size_t kMessageChars = sizeof(EditorContext::filePath) + 1024;

void showError(HWND dialog, const char* text)
{
    MessageBoxA(dialog, text, "Error", MB_OK | MB_ICONWARNING);
}

// A file the newer entry could not read.
void showNewerOpenFailure(HWND dialog, const char* path, const NewerResult& result)
{
    char text[kMessageChars];
    // Only a refusal is explained by format and reason. Any other failed step is told as a file
    // that could not be opened or read.
    if (result.step == NewerStep::Refused) {
        char looks[128];
        char why[256];
        describeFile(result.format, looks, sizeof looks);
        describeReason(result.reason, result.format, why, sizeof why);
        // The original Nestopia's states begin as Nestopia UE's do.
        const char* nestopia = result.format == StateFormat::Nestopia
                                   ? " If it is a state of the original Nestopia, open it with File > Open > \"Nestopia\"."
                                   : "";
        // For formats other than Nestopia the hint is an empty piece, so the reason is followed
        // directly by the blank line.
        buildText(text, sizeof text, {path, "\n\n", looks, " ", why, nestopia, "\n\n", kNothingLoaded});
    } else {
        buildText(text, sizeof text,
                  {path,
                   "\n\nThis file cannot be opened or read: it may be missing, a folder, or in use "
                   "by another program.\n\n",
                   kNothingLoaded});
    }
    showError(dialog, text);
}

// A save of a newer format that did not happen: which step failed.
void showNewerSaveFailure(HWND dialog, const char* path, const NewerResult& result)
{
    // The longest text is the one for Refused: 49 bytes of its own, at most 127 from looks, a
    // space and at most 255 from why make 432, which fits.
    char step[512] = "";
    char looks[128];
    char why[256];
    // Both descriptions are made before the switch, although only Refused and BuildFailed use
    // them.
    describeFile(result.format, looks, sizeof looks);
    describeReason(result.reason, result.format, why, sizeof why);
    switch (result.step) {
    // Nothing failed, so no message is shown; saveNewerStateFile does not call in that case
    // anyway.
    case NewerStep::Ok: return;
    case NewerStep::CannotRead:
        buildText(step, sizeof step,
                  {"The file could not be read again before saving: it may have been moved, deleted, "
                   "or locked by another program."});
        break;
    case NewerStep::Refused:
        buildText(step, sizeof step, {"The file, read again before saving, was refused. ", looks, " ", why});
        break;
    case NewerStep::BuildFailed:
        // The reason stands without looks here, because the trouble lies in building the new file
        // and not in what the old one is.
        buildText(step, sizeof step, {"The new file could not be built. ", why});
        break;
    case NewerStep::CheckFailed:
        buildText(step, sizeof step,
                  {"The new file, read back before writing, did not hold exactly the edited values "
                   "and the rest of the original."});
        break;
    // The last three cases follow the new file on its way: created beside the old one, written
    // completely, then put in its place. The messages speak of the old file as still there in all
    // three.
    case NewerStep::CreateTemp:
        buildText(step, sizeof step,
                  {"The new file could not be created beside the old one: the folder may be "
                   "read-only or full."});
        break;
    case NewerStep::WriteTemp:
        buildText(step, sizeof step,
                  {"The new file beside the old one could not be written completely: the disk may be full."});
        break;
    case NewerStep::Replace:
        buildText(step, sizeof step,
                  {"The new file could not take the place of the old one: another program may be "
                   "holding the file open."});
        break;
    }
    char text[kMessageChars];
    buildText(text, sizeof text, {path, "\n\nThe file was not saved. ", step, "\n\n", kOriginalKept});
    showError(dialog, text);
}

}  // namespace

// True means that the file was turned away and the user told why, so the caller must stop. False
// lets the load go on and shows nothing.
bool refuseForeignFormat(HWND dialog, const char* path, int kind)
{
    StateFormat format = foreignFormatFor(path, kind);
    // Unknown counts as no objection, so the file goes on to loadState, which can still fail with
    // a reason of its own.
    if (format == StateFormat::Unknown)
        return false;
    // The original Nestopia's states begin as Nestopia UE's do.
    const char* looks =
        format == StateFormat::Nestopia ? "a Nestopia or Nestopia UE save state" : formatName(format);
    // The longest text, the one for Nestopia with both entries named, takes 118 characters, so it
    // is not cut. A longer kNewerEntry eats into the rest.
    char use[160];
    // The format alone does not tell the two emulators apart, so both entries are offered.
    if (format == StateFormat::Nestopia)
        buildText(use, sizeof use,
                  {"Open it with File > Open > \"Nestopia\", or, for Nestopia UE, with File > Open > \"",
                   kNewerEntry, "\"."});
    else
        buildText(use, sizeof use,
                  {"Open it with File > Open > \"", fixedEntryFor(format) ? fixedEntryFor(format) : kNewerEntry,
                   "\"."});
    char text[kMessageChars];
    // An FCEUltra state opened through the Nesticle entry gives: This file looks like an FCEUltra
    // save state, not a state of Nesticle. Open it with File > Open > "FCEUltra".
    buildText(text, sizeof text,
              {path, "\n\nThis file looks like ", looks, ", not a state of ", emulatorName(kind), ". ", use, "\n\n",
               kNothingLoaded});
    showError(dialog, text);
    return true;
}

void openNewerStateFile(HWND dialog)
{
    char path[kChosenPathBytes];
    if (!chooseStateFile(dialog, kNewerFilter, path))
        return;

    // Needs no refuseForeignFormat before it: the result itself carries the format and the reason
    // when a file is refused.
    NewerResult result = loadNewerState(path);
    if (result.step != NewerStep::Ok) {
        showNewerOpenFailure(dialog, path, result);
        return;
    }
    // kKindNewer is what later sends Save to saveNewerStateFile. Like the path, it is set only
    // after a successful load, so a refused file leaves the earlier one as the target of Save.
    editorContext.kind = kKindNewer;
    std::memcpy(editorContext.filePath, path, sizeof editorContext.filePath);
    // The page is filled from the new state without being stored first, or the old boxes would
    // overwrite what was just loaded.
    editorContext.currentMember = 0;
    showMember(dialog);
}

// Saves to the file that was loaded, whose name is in editorContext. The caller must have stored
// the page before, as saveStateFile does, because the boxes are not read here. A failure is shown
// here, while success is left for the caller to announce.
bool saveNewerStateFile(HWND dialog)
{
    NewerResult result = saveNewerState(editorContext.filePath);
    if (result.step != NewerStep::Ok) {
        showNewerSaveFailure(dialog, editorContext.filePath, result);
        return false;
    }
    return true;
}
