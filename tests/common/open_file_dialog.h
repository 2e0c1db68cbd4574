// The controls of the platform's open-file dialog, by their <dlgs.h> names,
// found from inside the process that shows the dialog or from outside it.
#ifndef QUILLFEN_OPEN_FILE_DIALOG_H
#define QUILLFEN_OPEN_FILE_DIALOG_H

#include <windows.h>

// The box that takes the file name: the Edit inside the combo box cmb13 of
// the Explorer-style dialog, or the edit edt1 of the old one; null when the
// dialog has neither.
HWND fileNameBox(HWND dialog);

// The drop-down list of file types, cmb1; null when there is none.
HWND fileTypeList(HWND dialog);

#endif
