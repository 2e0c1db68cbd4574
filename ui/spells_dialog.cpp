// Spells: the 24 learned-spell flags of the spell user chosen in the menu.
#include "controls.h"
#include "game_state.h"
#include "resource.h"
#include "ui.h"
#include "vocab.h"

namespace {

int spellUser()
{
    // A spellMember of kSpellUsers or more falls back to 0, as the result indexes both
    // kSpellLabels and gameState.party.
    return editorContext.spellMember < kSpellUsers ? editorContext.spellMember : 0;
}

void showSpells(HWND dialog)
{
    // The same boxes serve every spell user, so their captions are set at run time.
    for (int i = 0; i < kSpellsPerUser; ++i)
        SetDlgItemTextA(dialog, IDC_SPELL1 + i, kSpellLabels[spellUser()][i]);
    showFlagBoxes(dialog, IDC_SPELL1, gameState.party[spellUser()].spellBits, kSpellBytes);
}

bool storeSpells(HWND dialog)
{
    // Calls spellUser() afresh: if spellMember changed while the dialog is up, the ticks would go
    // to another member.
    storeFlagBoxes(dialog, IDC_SPELL1, gameState.party[spellUser()].spellBits, kSpellBytes);
    return true;
}

}  // namespace

INT_PTR CALLBACK spellsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        showSpells(dialog);
        return TRUE;
    case WM_COMMAND:
        runEditingCommand(dialog, LOWORD(wParam), storeSpells);
        return TRUE;
    default:
        return FALSE;
    }
}
