// Casino statistics: thirteen numbers, held in full and cut to their
// stored widths only when the state is written.
#include "controls.h"
#include "game_state.h"
#include "resource.h"
#include "ui.h"

namespace {

void showCasino(HWND dialog)
{
    for (int i = 0; i < kCasinoValues; ++i)
        setNumber(dialog, IDC_CASINO1 + i, gameState.casino[i]);
}

void storeCasino(HWND dialog)
{
    for (int i = 0; i < kCasinoValues; ++i)
        gameState.casino[i] = getNumber(dialog, IDC_CASINO1 + i);
}

}  // namespace

INT_PTR CALLBACK casinoDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        showCasino(dialog);
        return TRUE;
    case WM_COMMAND:
        runEditingCommand(dialog, LOWORD(wParam), storeCasino);
        return TRUE;
    default:
        return FALSE;
    }
}
