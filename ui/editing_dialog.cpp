#include "ui.h"

void runEditingCommand(HWND dialog, int id, void (*commit)(HWND dialog))
{
    switch (id) {
    case IDOK:
        commit(dialog);
        EndDialog(dialog, IDOK);
        break;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); break;
    default: break;
    }
}
