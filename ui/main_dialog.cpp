// The main dialog: its commands, and Open and Save.
#include "block_codecs.h"
#include "controls.h"
#include "game_state.h"
#include "message_text.h"
#include "resource.h"
#include "ui.h"

#include <cderr.h>
#include <commdlg.h>

#include <cstring>

namespace {

// Open-file filters by emulator kind, each a list of description and
// pattern pairs ended by an empty pair.
const char kNesticleFilter[] =
    "Nesticle save files\0*.sta;*.st1;*.st2;*.st3;*.st4;*.st5;*.st6;*.st7;*.st8;*.st9\0"
    "All files\0*.*\0";
// The compiler adds one more zero after the last one written here, and that makes the empty string
// which ends the list.
const char kNNNesterJFilter[] = "All Files\0*.*\0";
const char kFCEUltraFilter[] =
    "FCEUltra save files\0*.fc0;*.fc1;*.fc2;*.fc3;*.fc4;*.fc5;*.fc6;*.fc7;*.fc8;*.fc9\0"
    "All files\0*.*\0";
const char kNestopiaFilter[] =
    "Nestopia save files\0*.ns;*.ns1;*.ns2;*.ns3;*.ns4;*.ns5;*.ns6;*.ns7;*.ns8;*.ns9\0"
    "All files\0*.*\0";

// Kinds other than the first three get the Nestopia filter. The newer formats do not come through
// here: their Open entry hands its own filter to chooseStateFile.
const char* filterFor(int kind)
{
    switch (kind) {
    case kKindNesticle: return kNesticleFilter;
    case kKindNNNesterJ: return kNNNesterJFilter;
    case kKindFCEUltra: return kFCEUltraFilter;
    default: return kNestopiaFilter;
    }
}

// "the party, the gold and the hero's name and sex", in block order.
void appendBlockList(MessageText& text, std::uint16_t blocks)
{
    // The first pass only counts the marked blocks, so that the second knows which one is last:
    // three give "a, b and c", two give "a and b", one stands alone.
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

// Changes the wording of ReadFailed only; the other results read the same for a load and a save.
enum class Doing { Loading, Saving };

// Tells which file failed and why, in plain words, and what became of it.
void showStateFailure(HWND dialog, const char* path, StateResult result, Doing doing,
                      const SaveReport& report = SaveReport{0})
{
    // The path (at most kMaxPathBytes), an empty line and the longest
    // reason, the one that names all nine blocks, come to under 1,150 bytes.
    char chars[sizeof(EditorContext::filePath) + 1024];
    MessageText text = startText(chars, sizeof chars);
    appendText(text, path);
    appendText(text, "\n\n");
    switch (result) {
    case StateResult::CannotOpen:
        appendText(text, "This file cannot be opened for reading and writing: it may be missing, a folder, "
                         "read-only or in use by another program. Nothing was read or written.");
        break;
    case StateResult::TooShort:
        appendText(text, "This file is too short to be a save state of the chosen emulator. "
                         "Nothing was read or written.");
        break;
    case StateResult::ReadFailed:
        appendText(text, doing == Doing::Loading ? "This file could not be read. Nothing was loaded."
                                                 : "This file could not be read. Nothing was written.");
        break;
    case StateResult::WriteFailed:
        appendText(text, "This file could not be written completely. What had been written was put back: "
                         "the file is as it was before the save. Your changes are still here to save again.");
        break;
    case StateResult::PartlyWritten:
        appendText(text, "This file could not be written completely, and putting back what was there failed too: "
                         "the file may be partly changed. These parts may hold new values: ");
        // The only result that uses report. A load passes none and gets the default, which marks
        // no block.
        appendBlockList(text, report.changed);
        appendText(text, ". Your changes are still here: save again once the file can be written.");
        break;
    // Both callers test for Ok first, so this case only completes the switch.
    case StateResult::Ok:
        break;
    }
    MessageBoxA(dialog, chars, "Error", MB_OK | MB_ICONWARNING);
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
    // The search stays within room even when there is no ending zero. With a room of 300, a name
    // of 299 bytes fills the buffer and is refused, while one of 298 goes on to the character
    // count.
    const void* end = std::memchr(path, '\0', room);
    if (!end || static_cast<std::size_t>(static_cast<const char*>(end) - path) + 1 >= room)
        return false;
    // With a length of -1 the count includes the ending zero, hence chars - 1 below. A result of 0
    // means the bytes are not valid text.
    int chars = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    return chars > 0 && chars - 1 <= kMaxPathChars;
}

void chooseMember(HWND dialog)
{
    int selection = listSelection(dialog, IDC_MEMBER_LIST);
    if (selection < 0)
        return;
    // The page still shows the old member, so it must be stored while currentMember names that
    // member. If the index moved first, the old member's numbers would overwrite those of the
    // newly chosen one.
    storeMember(dialog);
    editorContext.currentMember = static_cast<std::uint8_t>(selection);
    showMember(dialog);
}

void editSpells(HWND dialog, int member)
{
    // runEditingDialog hands no parameter to the procedure, so the member travels through
    // editorContext and must be set before the dialog opens.
    editorContext.spellMember = static_cast<std::uint8_t>(member);
    runEditingDialog(dialog, IDD_SPELLS, spellsDialogProc);
}

void runMainCommand(HWND dialog, int id, int notification)
{
    switch (id) {
    // Leaving the editor stores no page and writes no file; that happens only through IDM_SAVE.
    case IDOK:
    case IDM_EXIT: EndDialog(dialog, 1); break;
    case IDCANCEL: EndDialog(dialog, 2); break;
    case IDM_OPEN_NESTICLE: openStateFile(dialog, kKindNesticle); break;
    case IDM_OPEN_NNNESTERJ: openStateFile(dialog, kKindNNNesterJ); break;
    case IDM_OPEN_FCEULTRA: openStateFile(dialog, kKindFCEUltra); break;
    case IDM_OPEN_NESTOPIA: openStateFile(dialog, kKindNestopia); break;
    case IDM_OPEN_NEWER: openNewerStateFile(dialog); break;
    case IDM_SAVE: saveStateFile(dialog); break;
    case IDC_MEMBER_LIST:
        if (notification == CBN_SELCHANGE)
            chooseMember(dialog);
        break;
    case IDM_ACT3: runEditingDialog(dialog, IDD_ACT3, act3DialogProc); break;
    case IDM_RETURN: runEditingDialog(dialog, IDD_RETURN, returnDialogProc); break;
    case IDM_HERO: runEditingDialog(dialog, IDD_HERO, heroDialogProc); break;
    case IDM_MAGIC_HERO:
    case IDM_MAGIC_CRISTO:
    case IDM_MAGIC_NARA:
    case IDM_MAGIC_MARA:
    // The subtraction turns the menu ID into a member index, so the five IDs must follow each
    // other without gaps, in party order: IDM_MAGIC_HERO gives 0.
    case IDM_MAGIC_BREY: editSpells(dialog, id - IDM_MAGIC_HERO); break;
    case IDM_CASINO: runEditingDialog(dialog, IDD_CASINO, casinoDialogProc); break;
    default: break;
    }
}

BOOL initMainDialog(HWND dialog)
{
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_WARRIOR));
    if (icon)
        SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    // The lists are filled once, before the dialog appears; showMember later only selects entries
    // in them.
    fillPageLists(dialog);
    return TRUE;
}

}  // namespace

// Fills path, which must have room for kChosenPathBytes bytes, and leaves editorContext alone.
// Whenever it returns false the user has already seen a message, so callers just return.
bool chooseStateFile(HWND dialog, const char* filter, char* path)
{
    // The dialog starts with the name of the current file. The zero set after the copied bytes
    // ends the text even if filePath is full, so kChosenPathBytes must be larger than filePath.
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
    // No flag demands an existing file, so a typed name may belong to none; the failure messages
    // of the loaders cover that case.
    request.Flags = OFN_EXPLORER;
    if (GetOpenFileNameA(&request) != TRUE) {
        // Cancel also makes the call fail, with an extended error of 0, and so gets the plain
        // message below. Only a name too long for the buffer gets the one about length.
        if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL)
            showNameTooLong(dialog);
        else
            MessageBoxA(dialog, "No file for you!!", "Error", MB_OK);
        return false;
    }
    if (!nameFits(path, kChosenPathBytes)) {
        showNameTooLong(dialog);
        return false;
    }
    return true;
}

void openStateFile(HWND dialog, int kind)
{
    char path[kChosenPathBytes];
    if (!chooseStateFile(dialog, filterFor(kind), path))
        return;

    // Checked before loadState, so that a file of another emulator is turned away while the game
    // state is still untouched. It has shown its own message when it returns true.
    if (refuseForeignFormat(dialog, path, kind))
        return;
    StateResult result = loadState(path, kind);
    if (result != StateResult::Ok) {
        showStateFailure(dialog, path, result, Doing::Loading);
        return;
    }
    // The context changes only after a successful load. After a failed one, kind and filePath
    // still belong together, and Save goes on writing the earlier file.
    editorContext.kind = static_cast<EmulatorKind>(kind);
    std::memcpy(editorContext.filePath, path, sizeof editorContext.filePath);
    // The page is not stored first: its boxes still show values from before the load, which must
    // not reach the new state.
    editorContext.currentMember = 0;
    showMember(dialog);
}

void saveStateFile(HWND dialog)
{
    // Typed values live only in the boxes until now. Without this the member on screen would be
    // saved with the old values.
    storeMember(dialog);
    // A file of a newer format is always a loaded one.
    if (editorContext.kind == kKindNewer) {
        // A failure has already been shown by saveNewerStateFile, so only success is announced
        // here.
        if (saveNewerStateFile(dialog))
            MessageBoxA(dialog, "Save Complete", "Confirmation", MB_OK);
        return;
    }
    if (editorContext.filePath[0] == '\0') {
        MessageBoxA(dialog, "No file loaded yet", "Error", MB_ICONWARNING);
        return;
    }
    SaveReport report = {0};
    StateResult result = saveState(editorContext.filePath, editorContext.kind, &report);
    if (result != StateResult::Ok) {
        showStateFailure(dialog, editorContext.filePath, result, Doing::Saving, report);
        return;
    }
    MessageBoxA(dialog, "Save Complete", "Confirmation", MB_OK);
}

INT_PTR CALLBACK mainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return initMainDialog(dialog);
    case WM_COMMAND:
        // HIWORD is the notification code when a control sends the command. For a menu entry it is
        // 0, and the menu cases do not look at it.
        runMainCommand(dialog, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}
