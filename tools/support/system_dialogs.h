// Controls of the platform's own dialogs: the open-file dialog's, by their
// <dlgs.h> names, and the message box's text. They are found the same way
// from inside the process that shows the dialog and from outside it.
#ifndef QUILLFEN_SYSTEM_DIALOGS_H
#define QUILLFEN_SYSTEM_DIALOGS_H

#include <windows.h>

// The static control that holds a message box's text.
const int kMessageBoxText = 0xFFFF;

// The box that takes the file name: the Edit inside the combo box cmb13 of
// the Explorer-style dialog, or the edit edt1 of the old one; null when the
// dialog has neither.
HWND fileNameBox(HWND dialog);

// The drop-down list of file types, cmb1; null when there is none.
HWND fileTypeList(HWND dialog);

#endif
