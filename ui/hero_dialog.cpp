// The hero's name, shown and typed as text, and the hero's sex.
#include "controls.h"
#include "game_state.h"
#include "resource.h"
#include "ui.h"

namespace {

// A letter beyond the Basic Multilingual Plane is two UTF-16 characters, a
// high surrogate and a low one, but one letter of the name.
constexpr int kMostNameUnits = 2 * kHeroNameCodes;

bool isHighSurrogate(wchar_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(wchar_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The box takes 8 letters: its limit in UTF-16 characters grows by one for
// each letter typed beyond the Basic Multilingual Plane (counted from its
// first half, so that the second half still fits).
void limitToEightLetters(HWND dialog)
{
    wchar_t typed[kMostNameUnits + 2] = {};
    GetDlgItemTextW(dialog, IDC_HERO_NAME, typed, kMostNameUnits + 2);
    int limit = kHeroNameCodes;
    for (int i = 0; typed[i] != L'\0'; ++i)
        if (isHighSurrogate(typed[i]))
            ++limit;
    SendDlgItemMessageW(dialog, IDC_HERO_NAME, EM_LIMITTEXT, limit < kMostNameUnits ? limit : kMostNameUnits, 0);
}

void showHero(HWND dialog)
{
    SendDlgItemMessageA(dialog, IDC_HERO_NAME, EM_LIMITTEXT, kHeroNameCodes, 0);
    SetDlgItemTextA(dialog, IDC_HERO_NAME, decodeHeroName(gameState.heroName).chars);
    setChecked(dialog, IDC_MALE, false);
    setChecked(dialog, IDC_FEMALE, false);
    setChecked(dialog, gameState.heroSex != 0 ? IDC_FEMALE : IDC_MALE, true);
}

bool storeHero(HWND dialog)
{
    // The name is read letter by letter, not byte by byte in the program's
    // code page nor by UTF-16 halves: a letter beyond ASCII has no name code
    // and takes one position as a blank, however many bytes or halves it is.
    wchar_t typed[kMostNameUnits + 1] = {};
    GetDlgItemTextW(dialog, IDC_HERO_NAME, typed, kMostNameUnits + 1);
    char name[kHeroNameCodes + 1] = {};
    int at = 0;
    for (int letter = 0; letter < kHeroNameCodes && typed[at] != L'\0'; ++letter) {
        name[letter] = typed[at] < 0x80 ? static_cast<char>(typed[at]) : '?';
        at += isHighSurrogate(typed[at]) && isLowSurrogate(typed[at + 1]) ? 2 : 1;
    }
    typed[at] = L'\0';  // the eight letters read, and nothing after them
    // A letter the name cannot hold is named before it becomes a blank; the
    // player goes back to the name (the default) or keeps it as a blank.
    char letters[4 * kMostNameUnits + 1];
    if (WideCharToMultiByte(CP_UTF8, 0, typed, -1, letters, sizeof letters, nullptr, nullptr) == 0)
        letters[0] = '\0';
    char words[512];
    char caption[64];
    GetWindowTextA(dialog, caption, sizeof caption);
    if (describeHeroMisfits(letters, MisfitsEnd::AskToGoBack, words, sizeof words) > 0 &&
        showWords(dialog, words, caption, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON1) != IDNO) {
        focusBox(dialog, IDC_HERO_NAME);
        return false;
    }
    gameState.heroSex = isChecked(dialog, IDC_MALE) ? 0 : 1;
    encodeHeroName(name, gameState.heroName);
    MessageBoxW(dialog, typed, L"OK", MB_OK);
    return true;
}

}  // namespace

INT_PTR CALLBACK heroDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        showHero(dialog);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_HERO_NAME && HIWORD(wParam) == EN_CHANGE)
            limitToEightLetters(dialog);
        runEditingCommand(dialog, LOWORD(wParam), storeHero);
        return TRUE;
    default:
        return FALSE;
    }
}
