// The hero's name, shown and typed as text, and the hero's sex.
#include "controls.h"
#include "game_state.h"
#include "resource.h"
#include "ui.h"

namespace {

void showHero(HWND dialog)
{
    SendDlgItemMessageA(dialog, IDC_HERO_NAME, EM_LIMITTEXT, kHeroNameCodes, 0);
    SetDlgItemTextA(dialog, IDC_HERO_NAME, decodeHeroName(gameState.heroName).chars);
    setChecked(dialog, IDC_MALE, false);
    setChecked(dialog, IDC_FEMALE, false);
    setChecked(dialog, gameState.heroSex != 0 ? IDC_FEMALE : IDC_MALE, true);
}

void storeHero(HWND dialog)
{
    gameState.heroSex = isChecked(dialog, IDC_MALE) ? 0 : 1;
    char name[kHeroNameCodes + 1] = {};
    GetDlgItemTextA(dialog, IDC_HERO_NAME, name, sizeof name);
    encodeHeroName(name, gameState.heroName);
    MessageBoxA(dialog, name, "OK", MB_OK);
}

}  // namespace

INT_PTR CALLBACK heroDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        showHero(dialog);
        return TRUE;
    case WM_COMMAND:
        runEditingCommand(dialog, LOWORD(wParam), storeHero);
        return TRUE;
    default:
        return FALSE;
    }
}
