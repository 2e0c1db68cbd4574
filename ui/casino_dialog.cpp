// Casino statistics: thirteen numbers, each taken only when it fits its
// stored width.
#include "controls.h"
#include "game_state.h"
#include "resource.h"
#include "ui.h"

namespace {

void showCasino(HWND dialog)
{
    // Box i has the id IDC_CASINO1 + i, so the ids must stay consecutive and in the order of
    // gameState.casino.
    for (int i = 0; i < kCasinoValues; ++i)
        setNumber(dialog, IDC_CASINO1 + i, gameState.casino[i]);
}

bool storeCasino(HWND dialog)
{
    // The numbers are all read before one is stored: if the fifth is refused, the first four are
    // dropped too and gameState.casino keeps its old values.
    std::uint32_t values[kCasinoValues];
    for (int i = 0; i < kCasinoValues; ++i)
        if (!takeNumber(dialog, IDC_CASINO1 + i, casinoField(i), gameState.casino[i], values[i]))
            return false;
    for (int i = 0; i < kCasinoValues; ++i)
        gameState.casino[i] = values[i];
    return true;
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
