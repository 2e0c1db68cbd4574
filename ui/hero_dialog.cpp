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
    // The name is read character by character, not byte by byte in the
    // program's code page: a letter beyond ASCII has no name code and takes
    // one position as a blank, however many bytes it would be.
    wchar_t typed[kHeroNameCodes + 1] = {};
    GetDlgItemTextW(dialog, IDC_HERO_NAME, typed, kHeroNameCodes + 1);
    char name[kHeroNameCodes + 1] = {};
    for (int i = 0; i < kHeroNameCodes && typed[i] != L'\0'; ++i)
        name[i] = typed[i] < 0x80 ? static_cast<char>(typed[i]) : '?';
    encodeHeroName(name, gameState.heroName);
    MessageBoxW(dialog, typed, L"OK", MB_OK);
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
