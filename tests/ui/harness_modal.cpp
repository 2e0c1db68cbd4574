// Running windows under a script: the tick that answers the modal windows
// of this thread as they come up, and the main dialog run modeless or
// modally as the program runs it.
#include "harness.h"
#include "harness_parts.h"

#include "game_state.h"
#include "system_dialogs.h"
#include "resource.h"
#include "ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

namespace harness {

namespace {

const char kMainCaption[] = "Quillfen Savestate Editor";

// How long a window that got its reply may stay open before it is closed
// and the test fails.
const DWORD kStuckMs = 5000;
const UINT kTickMs = 10;

// One entry for each window already replied to, kept while its handle is valid. It stops the tick
// from answering the same window twice and times how long the window stays open.
struct Answered {
    HWND window;
    DWORD since;
    int stage;  // 0 answered, 1 cancelled, 2 ended, 3 destroyed
};

// Shared by the test code and the tick. The timer callback is dispatched on the thread that set
// the timer, so no lock is needed, but a tick can run inside any message loop a test enters.
struct Harness {
    std::deque<Reply> script;
    std::vector<SeenWindow> seen;
    std::vector<std::string> unexpected;
    std::vector<Answered> answered;
    std::vector<HWND> modeless;
    UINT_PTR timer = 0;

    // True from the start of runMainDialog() until the tick recognises the dialog, whose handle
    // then goes into mainModal.
    bool mainPending = false;
    HWND mainModal = nullptr;
    std::function<void(HWND)> drive;
    DWORD mainStart = 0;
    DWORD mainLimit = 0;
    bool mainEnded = false;

};

Harness& state()
{
    static Harness h;
    return h;
}

BOOL CALLBACK collectDialog(HWND window, LPARAM list)
{
    // "#32770" is the system's window class for dialogs, message boxes included.
    if (className(window) == "#32770")
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

std::vector<HWND> threadDialogs()
{
    // Collected first and acted on later, because answering a window can open or destroy others
    // during an enumeration.
    std::vector<HWND> dialogs;
    EnumThreadWindows(GetCurrentThreadId(), collectDialog, reinterpret_cast<LPARAM>(&dialogs));
    return dialogs;
}

bool isMainDialog(HWND window)
{
    const Harness& h = state();
    return window == h.mainModal ||
           std::find(h.modeless.begin(), h.modeless.end(), window) != h.modeless.end();
}

struct IconSearch {
    Icon icon;
};

BOOL CALLBACK findIcon(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<IconSearch*>(param);
    LONG style = GetWindowLongA(window, GWL_STYLE);
    if (className(window) != "Static" || (style & SS_TYPEMASK) != SS_ICON || !IsWindowVisible(window))
        return TRUE;
    auto icon = reinterpret_cast<HICON>(SendMessageA(window, STM_GETICON, 0, 0));
    if (!icon)
        return TRUE;
    // LoadIconA returns a shared handle for a system icon, so comparing handles is enough to
    // recognise the warning icon.
    search->icon = icon == LoadIconA(nullptr, IDI_WARNING) ? Icon::Warning : Icon::Other;
    return FALSE;
}

Icon messageIcon(HWND box)
{
    IconSearch search = {Icon::None};
    EnumChildWindows(box, findIcon, reinterpret_cast<LPARAM>(&search));
    return search.icon;
}

SeenWindow describe(HWND window)
{
    SeenWindow seen;
    seen.caption = windowText(window);
    seen.owner = GetWindow(window, GW_OWNER);
    if (HWND text = GetDlgItem(window, kMessageBoxText))
        seen.text = windowText(text);
    seen.icon = messageIcon(window);
    for (int id : {IDOK, IDCANCEL, IDYES, IDNO})
        if (HWND button = GetDlgItem(window, id))
            if ((GetWindowLongA(button, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON)
                seen.defaultButton = id;
    HWND types = fileTypeList(window);
    if (types && fileNameBox(window)) {
        LRESULT count = SendMessageA(types, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            char entry[256] = {};
            // An entry too long for the buffer is recorded as empty rather than skipped, so that
            // fileType still indexes the right entry.
            if (SendMessageA(types, CB_GETLBTEXTLEN, i, 0) < static_cast<LRESULT>(sizeof entry))
                SendMessageA(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry));
            seen.fileTypes.push_back(entry);
        }
        seen.fileType = static_cast<int>(SendMessageA(types, CB_GETCURSEL, 0, 0));
    }
    return seen;
}

void postButton(HWND dialog, int id)
{
    // Posted, so the tick returns before the dialog acts on it; if sent, a command that opens
    // another window would hold the tick until that window closed.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void answer(HWND window)
{
    Harness& h = state();
    // Described before replying, since the reply may close the window.
    h.seen.push_back(describe(window));
    if (h.script.empty()) {
        const SeenWindow& s = h.seen.back();
        h.unexpected.push_back("\"" + s.caption + "\" " + s.text);
        postButton(window, IDCANCEL);
        return;
    }
    // Taken off the script before it is carried out: a Custom action may run a message loop, and
    // ticks inside it must find the next reply at the front.
    Reply reply = h.script.front();
    h.script.pop_front();
    switch (reply.kind) {
    case Reply::Ok: postButton(window, IDOK); break;
    case Reply::Cancel: postButton(window, IDCANCEL); break;
    case Reply::ChooseFile:
        if (HWND box = fileNameBox(window)) {
            SetWindowTextA(box, reply.path.c_str());
            postButton(window, IDOK);
        } else {
            ADD_FAILURE() << "\"" << h.seen.back().caption << "\" has no file-name box";
            postButton(window, IDCANCEL);
        }
        break;
    case Reply::Custom: reply.action(window); break;
    }
}

// Closes, ever more firmly, a window that stays open after its reply.
void closeStuck()
{
    Harness& h = state();
    DWORD now = GetTickCount();
    std::vector<Answered> still;
    for (Answered a : h.answered) {
        if (!IsWindow(a.window))
            continue;
        // Unsigned subtraction stays right when GetTickCount wraps round to zero.
        DWORD age = now - a.since;
        // All limits count from the reply: past 5000 ms the test fails and Cancel is posted, past
        // 6000 ms EndDialog is called, past 7000 ms the window is destroyed. Each window moves at
        // most one stage per tick.
        if (a.stage == 0 && age > kStuckMs) {
            ADD_FAILURE() << "window \"" << windowText(a.window) << "\" still open " << kStuckMs
                          << " ms after its reply";
            postButton(a.window, IDCANCEL);
            a.stage = 1;
        } else if (a.stage == 1 && age > kStuckMs + 1000) {
            EndDialog(a.window, IDCANCEL);
            a.stage = 2;
        } else if (a.stage == 2 && age > kStuckMs + 2000) {
            DestroyWindow(a.window);
            a.stage = 3;
        }
        // Kept even after the last stage, so a window that still exists is not taken for a new
        // one.
        still.push_back(a);
    }
    h.answered.swap(still);
}

void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD)
{
    Harness& h = state();
    if (h.mainPending) {
        for (HWND window : threadDialogs()) {
            if (!isMainDialog(window) && IsWindowVisible(window) && windowText(window) == kMainCaption) {
                // Both fields are set before the drive function runs, because nested ticks must
                // not start it again and must not answer the main dialog from the script.
                h.mainPending = false;
                h.mainModal = window;
                // The copy stays alive for the whole call even if h.drive is changed meanwhile.
                std::function<void(HWND)> drive = h.drive;
                drive(window);  // ticks go on inside it
                // The list may be out of date once the drive function has returned.
                break;
            }
        }
    }
    if ((h.mainPending || h.mainModal) && !h.mainEnded && GetTickCount() - h.mainStart > h.mainLimit) {
        // Set once, so that later ticks do not report the same timeout again; it also makes
        // runMainDialog() return -1.
        h.mainEnded = true;
        if (h.mainModal) {
            ADD_FAILURE() << "the main dialog did not end within " << h.mainLimit << " ms";
            EndDialog(h.mainModal, -1);
        } else {
            // Never recognised: end whatever dialog this thread runs.
            ADD_FAILURE() << "no main dialog \"" << kMainCaption << "\" came up within " << h.mainLimit << " ms";
            for (HWND window : threadDialogs())
                if (!isMainDialog(window))
                    EndDialog(window, -1);
        }
    }
    for (HWND window : threadDialogs()) {
        // A modal window disables its owner, so a disabled dialog is waiting for another one and
        // is passed over until it is enabled again.
        if (isMainDialog(window) || !IsWindowVisible(window) || !IsWindowEnabled(window))
            continue;
        bool known = std::any_of(h.answered.begin(), h.answered.end(),
                                 [window](const Answered& a) { return a.window == window; });
        if (known)
            continue;
        // The main dialog may have appeared since the search above; it is left for the next tick
        // to recognise instead of using up a reply.
        if (h.mainPending && windowText(window) == kMainCaption)
            continue;
        // Recorded before answering, so that a tick nested in a Custom action does not answer the
        // window a second time.
        h.answered.push_back({window, GetTickCount(), 0});
        answer(window);
    }
    closeStuck();
}

}  // namespace

Reply ok()
{
    return Reply{Reply::Ok, {}, {}};
}

Reply press(int id)
{
    return custom([id](HWND window) { postButton(window, id); });
}

namespace {

std::deque<std::function<void()>> laterCalls;

LRESULT CALLBACK laterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP && !laterCalls.empty()) {
        // Removed from the queue before it runs, so that the function may itself call postLater()
        // or run a message loop.
        std::function<void()> then = laterCalls.front();
        laterCalls.pop_front();
        then();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND laterWindow()
{
    static HWND window = [] {
        WNDCLASSA type = {};
        type.lpfnWndProc = laterProc;
        type.hInstance = GetModuleHandleA(nullptr);
        type.lpszClassName = "QuillfenTestLater";
        RegisterClassA(&type);
        // A message-only window is never shown, yet any message loop of this thread dispatches to
        // it, modal ones included.
        return CreateWindowA("QuillfenTestLater", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, type.hInstance, nullptr);
    }();
    return window;
}

}  // namespace

void postLater(std::function<void()> then)
{
    // Queued before the message is posted; calls and messages pair up in the order they were made.
    laterCalls.push_back(std::move(then));
    PostMessageA(laterWindow(), WM_APP, 0, 0);
}

Reply cancel()
{
    return Reply{Reply::Cancel, {}, {}};
}

Reply chooseFile(const std::string& path)
{
    return Reply{Reply::ChooseFile, path, {}};
}

void expectError(const SeenWindow& box, HWND owner, const std::string& text)
{
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.icon, Icon::Warning);
    EXPECT_EQ(box.owner, owner);
    EXPECT_EQ(box.text, text);
}

Reply custom(std::function<void(HWND)> action)
{
    return Reply{Reply::Custom, {}, std::move(action)};
}

void expect(const Reply& reply)
{
    state().script.push_back(reply);
}

const std::vector<SeenWindow>& seen()
{
    return state().seen;
}

void checkScriptDone()
{
    Harness& h = state();
    EXPECT_TRUE(h.script.empty()) << h.script.size() << " expected window(s) never came up";
    for (const std::string& u : h.unexpected)
        ADD_FAILURE() << "unexpected window " << u;
    // Cleared after reporting, so that one test's leftovers do not fail the next.
    h.script.clear();
    h.unexpected.clear();
}

void begin()
{
    Harness& h = state();
    recordOpenRequests();
    h.script.clear();
    h.seen.clear();
    h.unexpected.clear();
    h.answered.clear();
    forgetOpenRequest();
    // With no window given, the ticks arrive through whatever message loop this thread runs,
    // including those inside DialogBoxParamA and message boxes. Without a running loop no window
    // is answered and no time limit is checked.
    h.timer = SetTimer(nullptr, 0, kTickMs, tick);
    ASSERT_NE(h.timer, 0u);
    resetGameState();
    resetEditorContext();
}

void end()
{
    Harness& h = state();
    // Modeless dialogs are ended with DestroyWindow; EndDialog is for modal ones.
    for (HWND window : h.modeless)
        DestroyWindow(window);
    h.modeless.clear();
    if (h.timer)
        KillTimer(nullptr, h.timer);
    h.timer = 0;
    checkScriptDone();
}

HWND createMainDialog()
{
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_MAIN), nullptr,
                                     mainDialogProc, 0);
    if (dialog) {
        // Listed so that the tick does not treat the dialog as an unexpected window and cancel it.
        state().modeless.push_back(dialog);
        ShowWindow(dialog, SW_SHOW);
    }
    return dialog;
}

INT_PTR runMainDialog(const std::function<void(HWND)>& drive, int seconds)
{
    Harness& h = state();
    // Everything the tick reads is set up first, because DialogBoxParamA returns only after the
    // dialog has closed. The tick must already be running from begin(), or `drive` is not called
    // and the limit has no effect.
    h.drive = drive;
    h.mainPending = true;
    h.mainModal = nullptr;
    h.mainEnded = false;
    h.mainStart = GetTickCount();
    h.mainLimit = static_cast<DWORD>(seconds) * 1000;
    INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_MAIN), nullptr,
                                     mainDialogProc, 0);
    bool ended = h.mainEnded;
    // Reset even when the dialog was never recognised, so that later ticks stop looking for it.
    h.mainPending = false;
    h.mainModal = nullptr;
    h.drive = nullptr;
    return ended ? -1 : result;
}

}  // namespace harness
