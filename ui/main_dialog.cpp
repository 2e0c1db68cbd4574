// The main dialog: its commands.
#include "controls.h"
#include "game_state.h"
#include "resource.h"
#include "ui.h"

namespace {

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
    fillPageLists(dialog);
    return TRUE;
}

}  // namespace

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
