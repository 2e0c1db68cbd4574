// The main dialog: its commands, and Open and Save.
#include "controls.h"
#include "game_state.h"
#include "resource.h"
#include "ui.h"

#include <commdlg.h>

#include <cstring>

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

const char* filterFor(int kind)
{
    switch (kind) {
    case kKindNesticle: return kNesticleFilter;
    case kKindNNNesterJ: return kNNNesterJFilter;
    case kKindFCEUltra: return kFCEUltraFilter;
    default: return kNestopiaFilter;
    }
}

// Tells which file failed and why, in plain words.
void showStateFailure(HWND dialog, const char* path, StateResult result)
{
    const char* why = "";
    switch (result) {
    case StateResult::CannotOpen:
        why = "This file cannot be opened for reading and writing: it may be missing, a folder, "
              "read-only or in use by another program. Nothing was read or written.";
        break;
    case StateResult::TooShort:
        why = "This file is too short to be a save state of the chosen emulator. "
              "Nothing was read or written.";
        break;
    case StateResult::ReadFailed:
        why = "This file could not be read. Nothing was loaded.";
        break;
    case StateResult::WriteFailed:
        why = "This file could not be written completely. The save did not happen.";
        break;
    case StateResult::Ok:
        break;
    }
    char text[kMaxPathChars + 512];
    wsprintfA(text, "%s\n\n%s", path, why);
    MessageBoxA(dialog, text, "Error", MB_OK | MB_ICONWARNING);
}

void chooseMember(HWND dialog)
{
    int selection = listSelection(dialog, IDC_MEMBER_LIST);
    if (selection < 0)
        return;
    storeMember(dialog);
    editorContext.currentMember = static_cast<std::uint8_t>(selection);
    showMember(dialog);
}

void editSpells(HWND dialog, int member)
{
    editorContext.spellMember = static_cast<std::uint8_t>(member);
    runEditingDialog(dialog, IDD_SPELLS, spellsDialogProc);
}

void runMainCommand(HWND dialog, int id, int notification)
{
    switch (id) {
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
    fillPageLists(dialog);
    return TRUE;
}

}  // namespace

void openStateFile(HWND dialog, int kind)
{
    char path[sizeof editorContext.filePath];
    std::memcpy(path, editorContext.filePath, sizeof path);

    OPENFILENAMEA request = {};
    request.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    request.hwndOwner = dialog;
    request.lpstrFilter = filterFor(kind);
    request.nFilterIndex = 1;
    request.lpstrFile = path;
    request.nMaxFile = sizeof path;
    request.lpstrTitle = "Open a File";
    request.Flags = OFN_EXPLORER;
    if (GetOpenFileNameA(&request) != TRUE) {
        MessageBoxA(dialog, "No file for you!!", "Error", MB_OK);
        return;
    }

    if (refuseForeignFormat(dialog, path, kind))
        return;
    StateResult result = loadState(path, kind);
    if (result != StateResult::Ok) {
        showStateFailure(dialog, path, result);
        return;
    }
    editorContext.kind = static_cast<EmulatorKind>(kind);
    std::memcpy(editorContext.filePath, path, sizeof path);
    editorContext.currentMember = 0;
    showMember(dialog);
}

void saveStateFile(HWND dialog)
{
    storeMember(dialog);
    // A file of a newer format is always a loaded one.
    if (editorContext.kind == kKindNewer) {
        if (saveNewerStateFile(dialog))
            MessageBoxA(dialog, "Save Complete", "Confirmation", MB_OK);
        return;
    }
    if (editorContext.filePath[0] == '\0') {
        MessageBoxA(dialog, "No file loaded yet", "Error", MB_ICONWARNING);
        return;
    }
    StateResult result = saveState(editorContext.filePath, editorContext.kind);
    if (result != StateResult::Ok) {
        showStateFailure(dialog, editorContext.filePath, result);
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
        runMainCommand(dialog, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}
