/*
 * Runs the editor's dialogs inside the test's own thread and answers the windows they open. A
 * thread timer fires whenever a message loop runs, modal ones included; each tick looks for new
 * dialogs, records what they show and gives them the next scripted reply. One shared state holds
 * the script, the record and the windows being watched, so replies must be queued before the
 * action that opens a window. begin() starts the timer and resets everything, and end() stops it
 * and reports replies left over and windows nobody expected. Drive functions and custom replies
 * run inside a tick and may pump messages, so ticks nest.
 */
#include "harness.h"

#include "game_state.h"
#include "resource.h"
#include "ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>

namespace harness {

namespace {

const char kMainCaption[] = "Quillfen Savestate Editor";

// How long a window that got its reply may stay open before it is closed
// and the test fails.
const DWORD kStuckMs = 5000;
const UINT kTickMs = 10;

// Controls of the platform's open-file dialog.
const int kFileNameBox = 1148;  // cmb13, or edt1 in the old dialog
const int kFileTypeList = 1136; // cmb1

// A window that already got its reply. It stays listed until it is gone, so later ticks do not
// answer it twice; since is the tick count at the time of the reply.
struct Answered {
    HWND window;
    DWORD since;
    int stage;  // 0 answered, 1 cancelled, 2 ended, 3 destroyed
};

struct Harness {
    std::deque<Reply> script;
    std::vector<SeenWindow> seen;
    std::vector<std::string> unexpected;
    std::vector<Answered> answered;
    // Main dialogs made by createMainDialog(); ticks leave them alone and end() destroys them.
    std::vector<HWND> modeless;
    UINT_PTR timer = 0;

    // True from the start of runMainDialog() until a tick recognises the dialog and stores it in
    // mainModal.
    bool mainPending = false;
    HWND mainModal = nullptr;
    std::function<void(HWND)> drive;
    DWORD mainStart = 0;
    DWORD mainLimit = 0;
    // Set once the time limit has struck, so the failure is reported once and runMainDialog()
    // returns -1.
    bool mainEnded = false;

    OpenRequest openRequest;
};

Harness& state()
{
    static Harness h;
    return h;
}

BOOL CALLBACK collectDialog(HWND window, LPARAM list)
{
    // #32770 is the system's dialog class, shared by message boxes, file dialogs and dialogs made
    // from templates without a class of their own.
    if (className(window) == "#32770")
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

std::vector<HWND> threadDialogs()
{
    // The handles are gathered first and acted on later, so closing a window cannot disturb the
    // enumeration.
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

struct ChildSearch {
    const char* className;
    HWND found;
};

BOOL CALLBACK findChildOfClass(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<ChildSearch*>(param);
    if (className(window) == search->className) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The box of the open-file dialog that takes the file name: under Wine an
// Edit inside the ComboBoxEx 1148.
HWND fileNameBox(HWND dialog)
{
    HWND box = GetDlgItem(dialog, kFileNameBox);
    if (!box)
        return nullptr;
    if (className(box) == "Edit")
        return box;
    ChildSearch search = {"Edit", nullptr};
    // EnumChildWindows also visits children of children, which GetDlgItem does not.
    EnumChildWindows(box, findChildOfClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct IconSearch {
    Icon icon;
};

BOOL CALLBACK findIcon(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<IconSearch*>(param);
    LONG style = GetWindowLongA(window, GWL_STYLE);
    // The low style bits hold one number, not flags: SS_ICON is 3, the same bits as SS_CENTER (1)
    // and SS_RIGHT (2) together, so the masked value has to be compared whole.
    if (className(window) != "Static" || (style & SS_TYPEMASK) != SS_ICON || !IsWindowVisible(window))
        return TRUE;
    auto icon = reinterpret_cast<HICON>(SendMessageA(window, STM_GETICON, 0, 0));
    if (!icon)
        return TRUE;
    // LoadIconA with a null instance returns a shared system icon, so comparing handles is enough
    // to recognise the warning sign.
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
    // A message box gives its text control the id 0xFFFF; for windows without such a control the
    // text stays empty.
    if (HWND text = GetDlgItem(window, 0xFFFF))
        seen.text = windowText(text);
    seen.icon = messageIcon(window);
    HWND types = GetDlgItem(window, kFileTypeList);
    // Only a window with both the type list and a file-name box is read as an open-file dialog.
    if (types && fileNameBox(window)) {
        LRESULT count = SendMessageA(types, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            char entry[256] = {};
            // The length excludes the terminator, so 255 characters just fit. A longer entry is
            // recorded as an empty string, which keeps the indexes in step with the list.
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
    // Posted, not sent, so the tick returns before the dialog handles the click and perhaps
    // closes.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void answer(HWND window)
{
    Harness& h = state();
    // Recorded before replying, while the window still has its contents; unexpected windows are
    // recorded too.
    h.seen.push_back(describe(window));
    // With no reply left, the window is cancelled so its modal loop can end; checkScriptDone()
    // reports it later.
    if (h.script.empty()) {
        const SeenWindow& s = h.seen.back();
        h.unexpected.push_back("\"" + s.caption + "\" " + s.text);
        postButton(window, IDCANCEL);
        return;
    }
    // Copied and popped before acting, so that a window opened during a custom action takes the
    // next reply, not this one again.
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
    // Runs inside the tick. The action must get the window closed itself, or closeStuck() will
    // step in.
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
        // Closed windows are dropped here, which also lets a later window with a reused handle be
        // answered.
        if (!IsWindow(a.window))
            continue;
        // Unsigned subtraction survives the wrap of the tick count: since 0xFFFFFFF0 and now 0x10
        // give 32 ms.
        DWORD age = now - a.since;
        // The steps come after 5, 6 and 7 seconds: a failure with a Cancel click, then EndDialog,
        // then DestroyWindow. The stage lets each happen once, and at most one per tick.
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
                // Cleared before driving, because nested ticks would otherwise start the drive
                // function again.
                h.mainPending = false;
                h.mainModal = window;
                // The copy keeps the running function alive even if the stored one is replaced
                // meanwhile.
                std::function<void(HWND)> drive = h.drive;
                drive(window);  // ticks go on inside it
                // The list of windows may be stale once the drive function has returned, so the
                // search stops here.
                break;
            }
        }
    }
    // Checked only when a tick arrives, so a drive function that blocks without pumping messages
    // is not cut short.
    if ((h.mainPending || h.mainModal) && !h.mainEnded && GetTickCount() - h.mainStart > h.mainLimit) {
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
        // A dialog is disabled while a modal window it owns is open, so only the innermost one
        // gets answered. Hidden ones wait for a later tick, when they are shown.
        if (isMainDialog(window) || !IsWindowVisible(window) || !IsWindowEnabled(window))
            continue;
        bool known = std::any_of(h.answered.begin(), h.answered.end(),
                                 [window](const Answered& a) { return a.window == window; });
        if (known)
            continue;
        // The main dialog may have become visible since the search above; the next tick drives it,
        // and it must not use up a scripted reply.
        if (h.mainPending && windowText(window) == kMainCaption)
            continue;
        // Listed before answering, since a custom action may pump messages and a nested tick would
        // answer the same window again.
        h.answered.push_back({window, GetTickCount(), 0});
        answer(window);
    }
    closeStuck();
}

// ---- GetOpenFileNameA, recorded on its way to the platform ----------------

using OpenFileNameFn = BOOL(WINAPI*)(LPOPENFILENAMEA);
OpenFileNameFn realGetOpenFileName = nullptr;

BOOL WINAPI recordOpenRequest(LPOPENFILENAMEA request)
{
    // The request is copied before the real call, which writes its results into the same
    // structure.
    OpenRequest r;
    r.called = true;
    r.structSize = request->lStructSize;
    r.owner = request->hwndOwner;
    // The filter is a run of terminated strings closed by an empty one: "A", "*.a", "" gives the
    // two entries "A" and "*.a".
    for (const char* p = request->lpstrFilter; p && *p; p += std::strlen(p) + 1)
        r.filter.push_back(p);
    r.filterIndex = request->nFilterIndex;
    // The buffer size bounds the scan, so a buffer without a terminator is not overrun.
    if (request->lpstrFile)
        r.prefilled.assign(request->lpstrFile, strnlen(request->lpstrFile, request->nMaxFile));
    r.maxFile = request->nMaxFile;
    r.title = request->lpstrTitle ? request->lpstrTitle : "";
    r.flags = request->Flags;
    r.initialDir = request->lpstrInitialDir != nullptr;
    r.defaultExt = request->lpstrDefExt != nullptr;
    r.customFilter = request->lpstrCustomFilter != nullptr;
    state().openRequest = r;
    return realGetOpenFileName(request);
}

// Points this module's import of `function` from `dll` at `replacement`.
void* patchImport(const char* dll, const char* function, void* replacement)
{
    // A module handle is the address of its image, and the offsets in the headers count from
    // there. With null it is the executable, so only calls made through its own import table are
    // redirected.
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress)
        return nullptr;
    // A descriptor with a zero name ends the table.
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
        if (_stricmp(reinterpret_cast<char*>(base + d->Name), dll) != 0)
            continue;
        // The loader overwrites FirstThunk with addresses, while OriginalFirstThunk keeps the
        // names. Both arrays run in parallel, so the matching name leads to the slot to patch.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
            base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // Imports by ordinal carry no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<char*>(byName->Name), function) != 0)
                continue;
            DWORD old = 0;
            // The slot may lie in read-only memory, so it is made writable for the change and then
            // given its old protection back.
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old);
            void* original = reinterpret_cast<void*>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
            return original;
        }
    }
    return nullptr;
}

void recordOpenRequests()
{
    // Patching twice would take recordOpenRequest itself for the original, and it would then call
    // itself without end.
    if (realGetOpenFileName)
        return;
    realGetOpenFileName = reinterpret_cast<OpenFileNameFn>(
        patchImport("comdlg32.dll", "GetOpenFileNameA", reinterpret_cast<void*>(recordOpenRequest)));
    if (!realGetOpenFileName) {
        // The fallback also makes the pointer non-null, so later calls neither retry nor report
        // again.
        realGetOpenFileName = GetOpenFileNameA;
        ADD_FAILURE() << "GetOpenFileNameA is not imported; open requests are not recorded";
    }
}

}  // namespace

std::string windowText(HWND window)
{
    // Longer text is cut to 1023 characters.
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string className(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

Reply ok()
{
    return Reply{Reply::Ok, {}, {}};
}

Reply cancel()
{
    return Reply{Reply::Cancel, {}, {}};
}

Reply chooseFile(const std::string& path)
{
    return Reply{Reply::ChooseFile, path, {}};
}

Reply custom(std::function<void(HWND)> action)
{
    return Reply{Reply::Custom, {}, std::move(action)};
}

// Replies are used in the order they were queued, one for each window.
void expect(const Reply& reply)
{
    state().script.push_back(reply);
}

// The list lasts until the next begin(). It grows as windows appear, so do not hold references to
// its elements across an action.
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
    // Cleared after reporting, so a test may call this midway and end() will not repeat the same
    // failures.
    h.script.clear();
    h.unexpected.clear();
}

const OpenRequest& lastOpenRequest()
{
    return state().openRequest;
}

void begin()
{
    Harness& h = state();
    recordOpenRequests();
    h.script.clear();
    h.seen.clear();
    h.unexpected.clear();
    h.answered.clear();
    h.openRequest = OpenRequest();
    // Without a window, the system picks the timer id, which end() needs to stop it. Any message
    // loop on this thread dispatches the ticks.
    h.timer = SetTimer(nullptr, 0, kTickMs, tick);
    // On failure this returns at once, and the game state and editor context are not reset.
    ASSERT_NE(h.timer, 0u);
    resetGameState();
    resetEditorContext();
}

void end()
{
    Harness& h = state();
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
        // Registered so that ticks do not take it for an unexpected window and cancel it.
        state().modeless.push_back(dialog);
        ShowWindow(dialog, SW_SHOW);
    }
    return dialog;
}

// Blocks in the dialog's own loop, where a tick finds the window and calls drive with it. Drive
// has to bring about the end of the dialog; otherwise the limit ends it and the result is -1.
INT_PTR runMainDialog(const std::function<void(HWND)>& drive, int seconds)
{
    Harness& h = state();
    h.drive = drive;
    h.mainPending = true;
    h.mainModal = nullptr;
    h.mainEnded = false;
    h.mainStart = GetTickCount();
    h.mainLimit = static_cast<DWORD>(seconds) * 1000;
    INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_MAIN), nullptr,
                                     mainDialogProc, 0);
    bool ended = h.mainEnded;
    // If the dialog never came up, this would still be set and a later tick would drive the wrong
    // window.
    h.mainPending = false;
    h.mainModal = nullptr;
    h.drive = nullptr;
    return ended ? -1 : result;
}

// Sent, so the handler has finished on return, including any message boxes it opened. Their
// replies must be queued beforehand.
void command(HWND dialog, int id, int notification)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, notification), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void choose(HWND dialog, int id, int index)
{
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // CB_SETCURSEL does not notify the dialog, so the message a user's choice would cause is sent
    // by hand.
    command(dialog, id, CBN_SELCHANGE);
}

std::string itemText(HWND dialog, int id)
{
    return windowText(GetDlgItem(dialog, id));
}

void setItemText(HWND dialog, int id, const std::string& text)
{
    SetDlgItemTextA(dialog, id, text.c_str());
}

// Gives -1 when nothing is selected.
int selection(HWND dialog, int id)
{
    return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0));
}

bool checked(HWND dialog, int id)
{
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

// Changes the mark only; no click reaches the dialog, so call command() if its handler should run.
void setChecked(HWND dialog, int id, bool on)
{
    CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

std::vector<std::string> listEntries(HWND dialog, int id)
{
    std::vector<std::string> entries;
    LRESULT count = SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT length = SendDlgItemMessageA(dialog, id, CB_GETLBTEXTLEN, i, 0);
        // One more for the terminator, and an error length counts as 0. A three-character entry
        // gets a buffer of four and is trimmed back to three below.
        std::string entry(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
        SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&entry[0]));
        entry.resize(std::strlen(entry.c_str()));
        entries.push_back(entry);
    }
    return entries;
}

namespace {

// Created on first use and removed at program exit, together with the files listed in it.
struct TempDirectory {
    std::string path;
    std::vector<std::string> files;
    TempDirectory()
    {
        char base[MAX_PATH] = {};
        GetTempPathA(sizeof base, base);
        // The process id keeps test runs going on at the same time apart.
        path = std::string(base) + "quillfen-ui-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(path.c_str(), nullptr);
    }
    ~TempDirectory()
    {
        for (const std::string& file : files) {
            // A read-only file could not be deleted.
            SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(file.c_str());
        }
        // Works only on an empty directory, so files must get their names from tempPath() to be
        // cleaned up.
        RemoveDirectoryA(path.c_str());
    }
};

TempDirectory& temp()
{
    static TempDirectory directory;
    return directory;
}

}  // namespace

std::string tempDir()
{
    return temp().path;
}

// Names a file without creating it. The counter is shared by all stems, so "a" then "b" end in a-1
// and b-2.
std::string tempPath(const std::string& stem)
{
    static int counter = 0;
    std::string path = temp().path + "\\" + stem + "-" + std::to_string(++counter);
    temp().files.push_back(path);
    return path;
}

std::string writeState(const Bytes& bytes, const char* stem)
{
    std::string path = tempPath(stem);
    // A failed write fails the test, but the path is still returned.
    EXPECT_TRUE(writeFile(path, bytes));
    return path;
}

bool sameGameState(const GameState& a, const GameState& b)
{
    // Compares raw bytes, so any padding counts as well.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Share mode 0 makes other attempts to open the file fail while the handle is open, even within
// this process. The file must already exist.
FileLock::FileLock(const std::string& path)
    : handle_(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr))
{
}

FileLock::~FileLock()
{
    if (held())
        CloseHandle(handle_);
}

int openCommand(int kind)
{
    switch (kind) {
    case kKindNesticle: return IDM_OPEN_NESTICLE;
    case kKindNNNesterJ: return IDM_OPEN_NNNESTERJ;
    case kKindFCEUltra: return IDM_OPEN_FCEULTRA;
    case kKindNestopia: return IDM_OPEN_NESTOPIA;
    // An unknown kind has no menu command and gives 0.
    default: return 0;
    }
}

}  // namespace harness
