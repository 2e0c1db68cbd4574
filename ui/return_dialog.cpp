// Return locations: the 40 flags of the places the party can return to.
#include "controls.h"
#include "game_state.h"
#include "resource.h"
#include "ui.h"

namespace {

void showReturnFlags(HWND dialog)
{
    showFlagBoxes(dialog, IDC_RETURN_FIRST, gameState.returnFlags, kReturnFlagBytes);
}

void storeReturnFlags(HWND dialog)
{
    storeFlagBoxes(dialog, IDC_RETURN_FIRST, gameState.returnFlags, kReturnFlagBytes);
}

void runReturnCommand(HWND dialog, int id)
{
    switch (id) {
    case IDOK:
        storeReturnFlags(dialog);
        EndDialog(dialog, IDOK);
        break;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); break;
    default: break;
    }
}

}  // namespace

INT_PTR CALLBACK returnDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        showReturnFlags(dialog);
        return TRUE;
    case WM_COMMAND:
        runReturnCommand(dialog, LOWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}
