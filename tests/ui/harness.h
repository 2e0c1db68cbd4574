// Drives the editor's dialogs inside the test process: the main dialog made
// modeless (driven synchronously with SendMessage) or run modally as the
// program runs it, and a script of answers for the modal windows the code
// opens (open-file dialog, message boxes, editing dialogs). Every wait has a
// time bound; a window that stays open is closed and the test fails.
//
//   harness_modal.cpp         the script, the tick, the main dialog
//   harness_open_request.cpp  the record of GetOpenFileNameA's request
//   harness_controls.cpp      controls of this process, the editor's state
//   harness_files.cpp         the test process's temporary files
#ifndef QUILLFEN_UI_HARNESS_H
#define QUILLFEN_UI_HARNESS_H

#include "file_lock.h"
#include "game_state.h"
#include "state_fixture.h"

#include <windows.h>

#include <commdlg.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace harness {

// ---- windows that the code opens ----------------------------------------

enum class Icon { None, Warning, Other };

// What a modal window showed when it came up.
struct SeenWindow {
    std::string caption;
    std::string text;                    // message box text (control kMessageBoxText)
    Icon icon = Icon::None;              // message box icon
    HWND owner = nullptr;
    int defaultButton = 0;               // message box: the button Enter presses (IDOK, IDYES, ...)
    std::vector<std::string> fileTypes;  // open-file dialog: its file-type list
    int fileType = -1;                   // ... and the entry selected there
};

// How to answer the next modal window.
struct Reply {
    enum Kind { Ok, Cancel, ChooseFile, Custom } kind = Ok;
    std::string path;                    // ChooseFile: typed into the file-name box
    std::function<void(HWND)> action;    // Custom: does whatever closes the window
};

Reply ok();
Reply cancel();
Reply chooseFile(const std::string& path);
Reply custom(std::function<void(HWND)> action);
// Presses button `id` (IDYES, IDNO, IDCANCEL, ...) of the window.
Reply press(int id);

// Runs `then` from the message loop that takes the next message posted to
// this thread after the ones posted so far: after a window posted to now
// has handled them, and the code that waited for it has gone on.
void postLater(std::function<void()> then);

// Script of replies, answered in order as modal windows of this thread come
// up. A window beyond the script is cancelled and recorded as unexpected.
void expect(const Reply& reply);
const std::vector<SeenWindow>& seen();
// Fails the current test for replies left unused and unexpected windows,
// then clears the script.
void checkScriptDone();

// Fails the test unless `box` is an "Error" message box with the warning
// icon, owned by `owner`, that says exactly `text`.
void expectError(const SeenWindow& box, HWND owner, const std::string& text);

// What the code last passed to GetOpenFileNameA, copied at the call.
struct OpenRequest {
    bool called = false;
    DWORD structSize = 0;
    HWND owner = nullptr;
    std::vector<std::string> filter;  // description, pattern, description, ...
    DWORD filterIndex = 0;
    std::string prefilled;            // the file buffer when the dialog opened
    DWORD maxFile = 0;
    std::string title;
    DWORD flags = 0;
    bool initialDir = false, defaultExt = false, customFilter = false;
};
const OpenRequest& lastOpenRequest();

// ---- the main dialog ----------------------------------------------------

// Call once per test, first. Resets everything a test leaves behind: the
// script of replies, the windows seen and the unexpected ones, the record of
// the last open-file request (lastOpenRequest), the program's gameState
// (resetGameState) and editorContext (resetEditorContext). Then starts the
// tick that answers modal windows, and on the first call points the import
// of GetOpenFileNameA at the recorder. Temporary files stay until exit.
void begin();
// Destroys the modeless main dialogs, stops the tick and checks the script
// (checkScriptDone).
void end();

// The main dialog created modeless from the program's template.
HWND createMainDialog();

// Runs the main dialog modally with DialogBoxParamA, as the program does;
// `drive` is called once from inside its modal loop when it is up. Returns
// the dialog's result, or -1 when it had to be ended after `seconds`.
INT_PTR runMainDialog(const std::function<void(HWND)>& drive, int seconds = 10);

// Sends a menu command or a button command to `dialog`.
void command(HWND dialog, int id, int notification = 0);
// Selects entry `index` of drop-down list `id` and notifies the dialog as a
// user's choice does (CBN_SELCHANGE).
void choose(HWND dialog, int id, int index);

// Puts the focus on control `id`, posts the characters of `typed` to it and
// then a press of `key` (VK_RETURN, VK_ESCAPE), as the keyboard does.
void pressKey(HWND dialog, int id, WPARAM key, const char* typed = "");

std::string windowText(HWND window);
std::string className(HWND window);
std::string itemText(HWND dialog, int id);
void setItemText(HWND dialog, int id, const std::string& text);
int selection(HWND dialog, int id);
bool checked(HWND dialog, int id);
void setChecked(HWND dialog, int id, bool on);
std::vector<std::string> listEntries(HWND dialog, int id);

// ---- files ----------------------------------------------------------------

// A fresh directory for this test process, removed at exit.
std::string tempDir();
// A path in tempDir() with a name unique to this run.
std::string tempPath(const std::string& stem);
// Writes `bytes` to a new tempPath() and gives that path.
std::string writeState(const Bytes& bytes, const char* stem = "state");
// The names in tempDir(), to see that nothing was left beside a state.
std::set<std::string> folderNames();

// ---- the editor's state -------------------------------------------------

// Fails the test unless editorContext is `before`, every byte of the file
// path included.
void expectSameContext(const EditorContext& before);

// The menu command that opens a state of `kind`.
int openCommand(int kind);

}  // namespace harness

#endif
