// Return locations: the 40 flags of the places the party can return to.
#include "controls.h"
#include "game_state.h"
#include "resource.h"
#include "ui.h"

namespace {

void showReturnFlags(HWND dialog)
{
    // Only the first control id is passed, so the boxes' ids must run on from IDC_RETURN1 in the
    // order of the flags.
    showFlagBoxes(dialog, IDC_RETURN1, gameState.returnFlags, kReturnFlagBytes);
}

bool storeReturnFlags(HWND dialog)
{
    storeFlagBoxes(dialog, IDC_RETURN1, gameState.returnFlags, kReturnFlagBytes);
    // This commit refuses nothing, so OK closes the dialog with 1.
    return true;
}

}  // namespace

INT_PTR CALLBACK returnDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        showReturnFlags(dialog);
        return TRUE;
    case WM_COMMAND:
        runEditingCommand(dialog, LOWORD(wParam), storeReturnFlags);
        return TRUE;
    default:
        return FALSE;
    }
}
