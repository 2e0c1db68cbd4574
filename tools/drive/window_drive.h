// Driving a dialog program from outside its process, the way a user's
// automation tool does: find its dialogs, read and set its controls, post
// its commands. Every wait is bounded. Dialogs are found by class #32770,
// caption and owning process, so that programs running side by side never
// get each other's windows.
#ifndef QUILLFEN_WINDOW_DRIVE_H
#define QUILLFEN_WINDOW_DRIVE_H

#include <windows.h>

#include <functional>
#include <string>

// The bound of a step of a program that runs. A program's start and its
// first open-file dialog (COMDLG32 loads with it) are slow only while the
// machine is busy: their bound has room to spare over the longest seen with
// every core kept busy by another process.
const DWORD kDriveWaitMs = 10000;
const DWORD kStartWaitMs = 60000;

// Polls `done` every `pollMs` until it holds or `ms` have passed.
bool waitUntil(const std::function<bool()>& done, DWORD ms = kDriveWaitMs, DWORD pollMs = 20);

// A visible dialog of `process` with `caption` (any caption when null).
HWND findDialogOf(DWORD process, const char* caption);
HWND waitForDialog(DWORD process, const char* caption, DWORD ms = kDriveWaitMs);
// Waits until `window` is destroyed or hidden.
bool waitGone(HWND window, DWORD ms = kDriveWaitMs);
// Returns once the window's thread has handled everything sent before.
bool settle(HWND window);

// SendMessage with a time bound, for messages that open nothing modal.
LRESULT sendTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Text of another process's control, through WM_GETTEXT.
std::string textOf(HWND window);
bool setTextOf(HWND window, const std::string& text);
void setCheckOf(HWND dialog, int id, bool on);
// Chooses entry `index` of drop-down list `id` as a user does: the
// selection, then the notification to the dialog. false when the list has
// no such entry.
bool chooseIn(HWND dialog, int id, int index);

// A menu command, posted (it may open a modal window).
void postMenuCommand(HWND dialog, int id);
// A click on button `id`, posted.
void postClick(HWND dialog, int id);

// Types `path` into the open-file dialog `picker` once its file-name box is
// there, and presses its OK button. false when the box never came.
bool chooseFileIn(HWND picker, const std::string& path);

// Starts `exe` with no arguments. With `quietStreams` its standard streams
// go to NUL (what the platform's own layers print goes nowhere); the
// handle of NUL, to be closed after the program, is left in `nul`.
bool startProgram(const std::string& exe, PROCESS_INFORMATION& process, bool quietStreams = false,
                  HANDLE* nul = nullptr);
// Asks `dialog` (when not null) to close as its close box would, waits for
// the process to end, and ends it outright when it does not.
void endProgram(HANDLE process, HWND dialog);

#endif
