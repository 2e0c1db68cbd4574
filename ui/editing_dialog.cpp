/*
 * Runs a modal dialog over its owner and closes it on OK only once the commit function returns
 * true; Cancel skips commit.
 */
#include "ui.h"

INT_PTR runEditingDialog(HWND owner, int templateId, DLGPROC procedure)
{
    return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId), owner, procedure, 0);
}

void runEditingCommand(HWND dialog, int id, bool (*commit)(HWND dialog))
{
    switch (id) {
    case IDOK:
        if (commit(dialog))
            EndDialog(dialog, IDOK);
        break;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); break;
    default: break;
    }
}
