// The editor's dialogs: one procedure per template, each with a set-up
// routine (model to controls) and a commit routine (controls to model).
#ifndef QUILLFEN_UI_H
#define QUILLFEN_UI_H

#include <windows.h>

#include "game_state.h"

// Main dialog (template IDD_MAIN with menu IDR_MAIN_MENU).
INT_PTR CALLBACK mainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Party member page of the main dialog.
void fillPageLists(HWND dialog);
void showMember(HWND dialog);
// Stores the page into the shown member, gold and coins. False, with
// nothing stored, when a box holds what its field cannot take: that box
// is told and has the focus.
bool storeMember(HWND dialog);
// Whether the page's boxes and lists hold anything not yet stored.
bool pageDiffers(HWND dialog);

// The game state as it was last opened, saved or put back: what the
// loaded file holds. Taken after each of those that succeeds.
void markSaved();

// Open and Save (state_files.cpp), for every entry of File > Open.
//
// Runs the open-file dialog for the entry of `menuId` (an IDM_OPEN_ item)
// and loads the chosen file; tells why when nothing was loaded.
void openStateFile(HWND dialog, int menuId);
// Writes the edits into the loaded file; tells what became of it.
void saveStateFile(HWND dialog);
// Asks, then writes the loaded file back as it was when it was opened,
// through the steps of a save, and shows it; tells why when there is
// nothing to put back.
void putBackStateFile(HWND dialog);

// Room for a name the open-file dialog returns: the longest path the
// system has (32,767 UTF-16 characters, each at most 3 bytes of the code
// page), its ending zero, and one byte more, so that a name the dialog cut
// to the buffer is told from one that fits.
constexpr unsigned kChosenPathBytes = 32767 * 3 + 2;

// Runs the open-file dialog with `filter`, starting from the loaded file's
// name. False, after telling why, when no file was chosen or its name is
// longer than filePath keeps; `path` has room for kChosenPathBytes.
// `forReading`: "Open as read-only" was ticked.
bool chooseStateFile(HWND dialog, const char* filter, char* path, bool& forReading);

// While the open-file dialog is up (open_dialog_guard.cpp): a name the
// editor cannot keep closes it at once, before the dialog handles it.
// startOpenDialogWatch comes right before GetOpenFileNameA with its owner;
// stopOpenDialogWatch right after it, true when a name was refused so.
void startOpenDialogWatch(HWND owner);
bool stopOpenDialogWatch();

// Editing dialogs, run modally over the main dialog.
INT_PTR CALLBACK spellsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK returnDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK heroDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK act3DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK casinoDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs one editing dialog from the program's own templates, owned by `owner`.
INT_PTR runEditingDialog(HWND owner, int templateId, DLGPROC procedure);

// The ways out of an editing dialog: OK (and Enter) runs `commit`, which
// copies the controls into the game state, and closes with 1 unless the
// commit refused what a control holds (it stores nothing then, and the
// dialog stays); Cancel, Escape and the close box close with 2 and change
// nothing.
void runEditingCommand(HWND dialog, int id, bool (*commit)(HWND dialog));

// The last part of a path: the file's own name.
const char* fileNameOf(const char* path);

#endif
