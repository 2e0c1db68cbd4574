// The main dialog: its commands.
#include "controls.h"
#include "field_words.h"
#include "game_state.h"
#include "resource.h"
#include "ui.h"

namespace {

// What the loaded file holds, as of its last Open, Save or Put Back.
GameState savedState;

void chooseMember(HWND dialog)
{
    int selection = listSelection(dialog, IDC_MEMBER_LIST);
    if (selection < 0)
        return;
    if (!storeMember(dialog)) {
        // The member shown stays, with the box to put right.
        selectListEntry(dialog, IDC_MEMBER_LIST, editorContext.currentMember);
        return;
    }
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

// Edits the loaded file does not hold yet: in the page's boxes, or stored
// in memory. With no file loaded there is nothing to save them into.
bool editsUnsaved(HWND dialog)
{
    if (editorContext.filePath[0] == '\0')
        return false;
    return pageDiffers(dialog) || !sameGameState(gameState, savedState);
}

// Every way out of the program: with unsaved edits it asks whether to save
// them first; Cancel, the default, stays with nothing changed, and a save
// that did not go through stays too.
void leave(HWND dialog, INT_PTR result)
{
    if (editsUnsaved(dialog)) {
        char question[sizeof(EditorContext::filePath) + 64];
        describeLeaveQuestion(fileNameOf(editorContext.filePath), question, sizeof question);
        switch (MessageBoxA(dialog, question, "Confirmation", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3)) {
        case IDYES:
            saveStateFile(dialog);
            if (editsUnsaved(dialog))
                return;
            break;
        case IDNO: break;
        default: return;
        }
    }
    EndDialog(dialog, result);
}

void runMainCommand(HWND dialog, int id, int notification)
{
    switch (id) {
    case IDOK:
    case IDM_EXIT: leave(dialog, 1); break;
    case IDCANCEL: leave(dialog, 2); break;
    case IDM_OPEN_NESTICLE:
    case IDM_OPEN_NNNESTERJ:
    case IDM_OPEN_FCEULTRA:
    case IDM_OPEN_NESTOPIA:
    case IDM_OPEN_NEWER: openStateFile(dialog, id); break;
    case IDM_SAVE: saveStateFile(dialog); break;
    case IDM_PUT_BACK: putBackStateFile(dialog); break;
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
    // The lists are filled once, before the dialog appears; showMember later only selects entries
    // in them.
    fillPageLists(dialog);
    return TRUE;
}

}  // namespace

void markSaved()
{
    savedState = gameState;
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
