// Files that go wrong, through the main dialog and the platform's open-file
// dialog: locked, read-only, missing, a folder, a name too long, too short,
// deleted or cut between Open and Save. Each failure is told in a message box,
// changes no byte of any file and nothing in memory, and the program goes on
// working with the file it had.
#include "harness.h"
#include "main_dialog_test.h"

#include "file_lock.h"
#include "system_dialogs.h"

#include "format_fixtures.h"
#include "game_state.h"
#include "resource.h"
#include "state_fixture.h"
#include "state_model.h"
#include "state_io_seam.h"
#include "ui.h"

#include <commctrl.h>
#include <dlgs.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace harness;

namespace {

const int kKind = kKindFCEUltra;
const int kMember = 2;       // "Nara"
const char kTypedLevel[] = "77";

bool exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool isEmptyDirectory(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
    bool empty = true;
    if (search != INVALID_HANDLE_VALUE) {
        do {
            empty = empty && (!std::strcmp(found.cFileName, ".") || !std::strcmp(found.cFileName, ".."));
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    return empty;
}

// A path of exactly `length` characters in a folder of its own in tempDir().
// The folder is made here; the file is not.
std::string pathOfLength(std::size_t length, std::string& folder)
{
    folder = tempDir() + "\\" + std::string(100, 'd');
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string path = folder + "\\";
    path += std::string(length - path.size(), 'f');
    return path;
}

// A file in trouble. What was done to it is undone when the object goes,
// or by restore().
class BadFile {
public:
    explicit BadFile(const std::string& path) : path_(path) {}
    ~BadFile()
    {
        release();
        if (isEmptyDirectory(path_))
            RemoveDirectoryA(path_.c_str());
        if (!folder_.empty()) {
            DeleteFileA(path_.c_str());
            RemoveDirectoryA(folder_.c_str());
        }
    }
    BadFile(const BadFile&) = delete;
    BadFile& operator=(const BadFile&) = delete;

    const std::string& path() const { return path_; }
    void setPath(const std::string& path, const std::string& folder)
    {
        path_ = path;
        folder_ = folder;
    }

    // Held open by another program with no sharing at all.
    void lock()
    {
        lock_ = std::make_unique<FileLock>(path_);
        EXPECT_TRUE(lock_->held()) << "cannot lock " << path_;
    }
    // Read by another program that lets others read it too, but not write.
    void holdForReading()
    {
        reader_ = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(reader_, INVALID_HANDLE_VALUE) << "cannot open " << path_;
    }
    // The read-only attribute, and nothing else: whoever may write such a
    // file anyway (the superuser under Wine, an administrator) must find it
    // refused all the same.
    void makeReadOnly()
    {
        ASSERT_TRUE(SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_READONLY));
        readOnly_ = true;
    }
    void remove() { ASSERT_TRUE(DeleteFileA(path_.c_str())); }
    void replaceByFolder()
    {
        remove();
        ASSERT_TRUE(CreateDirectoryA(path_.c_str(), nullptr));
    }
    void cut(std::size_t length)
    {
        Bytes bytes = readFile(path_);
        ASSERT_GT(bytes.size(), length);
        bytes.resize(length);
        ASSERT_TRUE(writeFile(path_, bytes));
    }

    // Makes it a plain file again, holding `bytes`.
    void restore(const Bytes& bytes)
    {
        release();
        if (isEmptyDirectory(path_)) {
            ASSERT_TRUE(RemoveDirectoryA(path_.c_str()));
        }
        ASSERT_TRUE(writeFile(path_, bytes));
    }

    // What is at the path now: the bytes, or that there is no file or an
    // empty folder.
    std::string snapshot() const
    {
        if (!exists(path_))
            return "nothing";
        if (isEmptyDirectory(path_))
            return "an empty folder";
        Bytes bytes = readFile(path_);
        return std::to_string(bytes.size()) + " bytes: " + std::string(bytes.begin(), bytes.end());
    }

private:
    void release()
    {
        lock_.reset();
        if (reader_ != INVALID_HANDLE_VALUE)
            CloseHandle(reader_);
        reader_ = INVALID_HANDLE_VALUE;
        if (readOnly_)
            SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
        readOnly_ = false;
    }

    std::string path_;
    std::string folder_;
    std::unique_ptr<FileLock> lock_;
    HANDLE reader_ = INVALID_HANDLE_VALUE;
    bool readOnly_ = false;
};

// What the open-file dialog did with a name it would not return.
struct Refusal {
    bool stayedOpen = false;
    std::string folder;  // the folder it shows afterwards
};

// Types `name` into the open-file dialog and presses Open there; notes
// whether the dialog stays open and where; then cancels it.
Reply typeAndCancel(const std::string& name, Refusal& refusal)
{
    return custom([name, &refusal](HWND picker) {
        HWND box = fileNameBox(picker);
        ASSERT_NE(box, nullptr);
        SetWindowTextA(box, name.c_str());
        SendMessageA(picker, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(picker, IDOK)));
        refusal.stayedOpen = IsWindow(picker) && IsWindowVisible(picker);
        char folder[MAX_PATH] = {};
        if (refusal.stayedOpen && SendMessageA(picker, CDM_GETFOLDERPATH, sizeof folder, reinterpret_cast<LPARAM>(folder)) > 0)
            refusal.folder = folder;
        PostMessageA(picker, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(picker, IDCANCEL)));
    });
}

enum class Told { FileNamed, NoFileForYou, NameTooLong };

const char kNameTooLong[] =
    "The name of this file is longer than the 255 characters the editor can keep. "
    "Nothing was loaded. Move the file to a shorter folder or give it a shorter name.";

// The message box of a failure: "Error" with a warning that names the file
// and says why, or the open-file dialog's "No file for you!!".
void expectTold(const SeenWindow& box, HWND owner, Told told, const std::string& path)
{
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.owner, owner);
    if (told == Told::NoFileForYou) {
        EXPECT_EQ(box.text, "No file for you!!");
        EXPECT_EQ(box.icon, Icon::None);
        return;
    }
    if (told == Told::NameTooLong) {
        EXPECT_EQ(box.text, kNameTooLong);
        EXPECT_EQ(box.icon, Icon::Warning);
        return;
    }
    EXPECT_EQ(box.icon, Icon::Warning);
    EXPECT_NE(box.text.find(path), std::string::npos) << box.text;
    EXPECT_GT(box.text.size(), path.size() + 20) << "no reason given: " << box.text;
}

class Faults : public MainDialogTest {
protected:
    void SetUp() override
    {
        MainDialogTest::SetUp();
        if (HasFatalFailure())
            return;
        goodBytes = makeSampleStateBytes(kKind);
        goodPath = tempPath("good");
        ASSERT_TRUE(writeFile(goodPath, goodBytes));
        expect(chooseFile(goodPath));
        command(dialog, openCommand(kKind));
        ASSERT_EQ(std::string(editorContext.filePath), goodPath);
        choose(dialog, IDC_MEMBER_LIST, kMember);
        setItemText(dialog, IDC_LEVEL, kTypedLevel);  // typed, not stored yet
    }

    // The good file as a Save with the typed level writes it.
    Bytes goodBytesSaved() const
    {
        Bytes bytes = goodBytes;
        model::writeField(bytes, kKind, model::memberField(kMember, "level"), 77);
        return bytes;
    }

    Bytes goodBytes;
    std::string goodPath;
};

// ---- Open ------------------------------------------------------------------

struct OpenFault {
    const char* name;
    void (*make)(BadFile& file);  // gets a state file of another kind at file.path()
    bool refused;                 // the dialog keeps the name: cancelled after Open is pressed
    Told told;
    const char* words = nullptr;  // for FileNamed: what follows the path and an empty line
};

const char kHeld[] =
    "Another program is holding this file (an emulator that has it loaded may), so the editor cannot open it for "
    "saving.\n\nNothing was loaded, and the file was not changed. Close it in the other program and open it "
    "again, or tick \"Open as read-only\" in the open-file dialog to look at it without saving.";

const OpenFault kOpenFaults[] = {
    {"Locked", [](BadFile& f) { f.lock(); }, false, Told::FileNamed, kHeld},
    {"ReadByAnotherProgram", [](BadFile& f) { f.holdForReading(); }, false, Told::FileNamed, kHeld},
    {"ReadOnly", [](BadFile& f) { f.makeReadOnly(); }, false, Told::FileNamed},
    {"Missing", [](BadFile& f) { f.remove(); }, false, Told::FileNamed,
     "There is no file of this name: it may have been moved, renamed or deleted.\n\nNothing was loaded."},
    {"ShorterThanTheLayout", [](BadFile& f) { f.cut(static_cast<std::size_t>(model::layoutLength(kKindNesticle) - 1)); },
     false, Told::FileNamed},
    {"Empty", [](BadFile& f) { f.cut(0); }, false, Told::FileNamed},
    // The dialog goes into a folder whose name is typed; it never returns it.
    {"Folder", [](BadFile& f) { f.replaceByFolder(); }, true, Told::NoFileForYou},
    // One character more than the program keeps: refused with its own
    // message, never cut (longer names: LongNameBeyondAscii,
    // LongNameInItsFolder).
    {"PathOf256Characters",
     [](BadFile& f) {
         std::string folder;
         std::string path = pathOfLength(256, folder);
         ASSERT_TRUE(writeFile(path, readFile(f.path())));
         f.setPath(path, folder);
     },
     false, Told::NameTooLong},
};

class BadFileAtOpen : public Faults, public testing::WithParamInterface<OpenFault> {};

TEST_P(BadFileAtOpen, ChangesNothingAndSaveStillGoesToTheLoadedFile)
{
    const OpenFault& fault = GetParam();
    BadFile bad(tempPath("bad"));
    ASSERT_TRUE(writeFile(bad.path(), makeStateBytes(kKindNesticle, 7)));
    fault.make(bad);
    if (HasFatalFailure())
        return;
    const std::string badBefore = bad.snapshot();
    const GameState stateBefore = gameState;
    const EditorContext contextBefore = editorContext;
    const std::size_t windowsBefore = seen().size();

    Refusal refusal;
    expect(fault.refused ? typeAndCancel(bad.path(), refusal) : chooseFile(bad.path()));
    expect(ok());
    command(dialog, IDM_OPEN_NESTICLE);

    ASSERT_EQ(seen().size(), windowsBefore + 2);
    EXPECT_EQ(seen()[windowsBefore].caption, "Open a File");
    expectTold(seen()[windowsBefore + 1], dialog, fault.told, bad.path());
    if (fault.words) {
        EXPECT_EQ(seen()[windowsBefore + 1].text, bad.path() + "\n\n" + fault.words);
    }
    if (fault.refused) {
        EXPECT_TRUE(refusal.stayedOpen) << "the dialog took the name";
        if (isEmptyDirectory(bad.path())) {
            EXPECT_EQ(refusal.folder, bad.path()) << "the dialog did not go into the folder";
        }
    }
    EXPECT_TRUE(sameGameState(gameState, stateBefore));
    expectSameContext(contextBefore);
    EXPECT_EQ(selection(dialog, IDC_MEMBER_LIST), kMember);
    EXPECT_EQ(itemText(dialog, IDC_LEVEL), kTypedLevel);
    EXPECT_TRUE(bad.snapshot() == badBefore) << "the file that failed was changed";

    // Save still goes to the file loaded before, with what was typed.
    expect(ok());
    command(dialog, IDM_SAVE);
    ASSERT_EQ(seen().size(), windowsBefore + 3);
    EXPECT_EQ(seen().back().text, "Save Complete");
    EXPECT_EQ(readFile(goodPath), goodBytesSaved());
    EXPECT_TRUE(bad.snapshot() == badBefore) << "the file that failed was changed";
}

INSTANTIATE_TEST_SUITE_P(Faults, BadFileAtOpen, testing::ValuesIn(kOpenFaults),
                         [](const testing::TestParamInfo<OpenFault>& info) { return info.param.name; });

// The longest path the program keeps, 255 characters, is loaded, saved and
// offered again whole by the next Open.
TEST_F(Faults, PathOf255CharactersIsKeptWhole)
{
    std::string folder;
    BadFile file(pathOfLength(255, folder));
    file.setPath(file.path(), folder);
    const Bytes bytes = makeStateBytes(kKindNNNesterJ, 9);
    ASSERT_TRUE(writeFile(file.path(), bytes));

    expect(chooseFile(file.path()));
    command(dialog, IDM_OPEN_NNNESTERJ);
    EXPECT_EQ(std::string(editorContext.filePath), file.path());
    EXPECT_EQ(editorContext.kind, kKindNNNesterJ);
    expect(ok());
    command(dialog, IDM_SAVE);
    EXPECT_EQ(seen().back().text, "Save Complete");
    EXPECT_EQ(readFile(file.path()), bytes);

    expect(cancel());
    expect(ok());
    command(dialog, IDM_OPEN_NNNESTERJ);
    EXPECT_EQ(lastOpenRequest().prefilled, file.path());
    EXPECT_EQ(std::string(editorContext.filePath), file.path());
}

bool writeWide(const std::wstring& path, const Bytes& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

std::string readWide(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "nothing";
    std::string bytes(64 * 1024, '\0');
    DWORD read = 0;
    ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

std::string asString(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Types `path` into the open-file dialog's name box as wide text and
// presses Open.
Reply typeWideName(const std::wstring& path)
{
    return custom([path](HWND picker) {
        HWND box = fileNameBox(picker);
        ASSERT_NE(box, nullptr);
        SetWindowTextW(box, path.c_str());
        PostMessageA(picker, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(picker, IDOK)));
    });
}

// A name with letters beyond the old Windows code pages ("ā", "ж") reaches
// the program whole: the file chosen is the one loaded and saved, never a
// look-alike ("save" for "sāve") that a lossy conversion of the name finds.
TEST_F(Faults, NameWithLettersBeyondTheOldCodePagesIsTheFileChosen)
{
    const std::string dir = tempDir();
    const std::wstring folder(dir.begin(), dir.end());
    const std::wstring names[] = {L"s\u0101ve.fc0", L"\u0436.fc0"};
    const std::wstring lookAlikes[] = {L"save.fc0", L"?.fc0"};  // the second cannot exist
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const std::wstring chosen = folder + L"\\" + names[i];
        const std::wstring lookAlike = folder + L"\\" + lookAlikes[i];
        const Bytes chosenBytes = makeStateBytes(kKind, 80 + i);
        const Bytes lookAlikeBytes = makeStateBytes(kKind, 90 + i);
        writeWide(chosen, chosenBytes);
        const bool lookAlikeExists = writeWide(lookAlike, lookAlikeBytes);  // "?" is no name for a file

        expect(typeWideName(chosen));
        command(dialog, openCommand(kKind));
        wchar_t loaded[kMaxPathChars + 1] = {};
        MultiByteToWideChar(CP_ACP, 0, editorContext.filePath, -1, loaded, kMaxPathChars + 1);
        EXPECT_TRUE(chosen == loaded) << "loaded " << editorContext.filePath;

        choose(dialog, IDC_MEMBER_LIST, kMember);
        setItemText(dialog, IDC_LEVEL, kTypedLevel);
        expect(ok());
        command(dialog, IDM_SAVE);
        EXPECT_EQ(seen().back().text, "Save Complete");

        Bytes expected = chosenBytes;
        model::writeField(expected, kKind, model::memberField(kMember, "level"), 77);
        EXPECT_TRUE(readWide(chosen) == asString(expected)) << "the chosen file was not saved";
        if (lookAlikeExists) {
            EXPECT_TRUE(readWide(lookAlike) == asString(lookAlikeBytes)) << "the look-alike was written";
        }
        DeleteFileW(chosen.c_str());
        DeleteFileW(lookAlike.c_str());
    }
}

// Long names in letters that take several bytes each in the program's code
// page (UTF-8): up to 255 characters the very file chosen is loaded and
// saved, and the next Open offers it whole; one character more is refused
// with its own message, nothing is loaded, and neither the file nor one
// whose name is the chosen one cut short is touched.
struct LongName {
    const char* name;
    wchar_t firstLetter;  // of 32 letters used in turn
    std::size_t length;   // in UTF-16 characters, the whole path
};

const LongName kLongNames[] = {
    {"CyrillicOf140", 0x0430, 140}, {"CyrillicOf254", 0x0430, 254}, {"CyrillicOf255", 0x0430, 255},
    {"CyrillicOf256", 0x0430, 256}, {"CjkOf140", 0x4E00, 140},      {"CjkOf254", 0x4E00, 254},
    {"CjkOf255", 0x4E00, 255},      {"CjkOf256", 0x4E00, 256},
    {"CyrillicOf259", 0x0430, 259}, {"CyrillicOf260", 0x0430, 260}, {"CyrillicOf261", 0x0430, 261},
    {"CyrillicOf400", 0x0430, 400}, {"CyrillicOf1000", 0x0430, 1000}, {"CjkOf260", 0x4E00, 260},
};

void PrintTo(const LongName& n, std::ostream* os)
{
    *os << n.name;
}

// Folders of 60 letters each under tempDir() (a name in the host's file
// system holds at most 255 bytes), then a file name of letters and ".fc0"
// to make up `length` characters. The folders are made here.
std::wstring longPath(const LongName& n, std::vector<std::wstring>& folders)
{
    const std::string dir = tempDir();
    std::wstring path(dir.begin(), dir.end());
    int next = 0;
    auto letters = [&](std::size_t count) {
        std::wstring part;
        for (std::size_t i = 0; i < count; ++i)
            part += static_cast<wchar_t>(n.firstLetter + (next++ % 32));
        return part;
    };
    const std::wstring ending = L".fc0";
    while (n.length - path.size() > 1 + 60 + 1 + 20 + ending.size()) {
        path += L"\\" + letters(60);
        CreateDirectoryW(path.c_str(), nullptr);
        folders.push_back(path);
    }
    path += L"\\";
    path += letters(n.length - path.size() - ending.size()) + ending;
    return path;
}

class LongNameBeyondAscii : public Faults, public testing::WithParamInterface<LongName> {};

TEST_P(LongNameBeyondAscii, IsTheFileChosenUpTo255CharactersAndRefusedBeyond)
{
    const LongName& n = GetParam();
    std::vector<std::wstring> folders;
    const std::wstring chosen = longPath(n, folders);
    ASSERT_EQ(chosen.size(), n.length);
    const std::wstring cut = chosen.substr(0, chosen.size() - 1);
    const Bytes chosenBytes = makeStateBytes(kKind, 70);
    const Bytes cutBytes = makeStateBytes(kKind, 71);
    ASSERT_TRUE(writeWide(chosen, chosenBytes));
    ASSERT_TRUE(writeWide(cut, cutBytes));
    const GameState stateBefore = gameState;
    const EditorContext contextBefore = editorContext;

    expect(typeWideName(chosen));
    const bool fits = n.length <= static_cast<std::size_t>(kMaxPathChars);
    if (!fits)
        expect(ok());
    command(dialog, openCommand(kKind));

    if (!fits) {
        ASSERT_FALSE(seen().empty());
        expectTold(seen().back(), dialog, Told::NameTooLong, "");
        EXPECT_TRUE(sameGameState(gameState, stateBefore));
        expectSameContext(contextBefore);
        expect(ok());
        command(dialog, IDM_SAVE);
        EXPECT_EQ(seen().back().text, "Save Complete");
        EXPECT_EQ(readFile(goodPath), goodBytesSaved());
        EXPECT_TRUE(readWide(chosen) == asString(chosenBytes)) << "the chosen file was changed";
    } else {
        wchar_t loaded[kMaxPathChars + 2] = {};
        MultiByteToWideChar(CP_ACP, 0, editorContext.filePath, -1, loaded, kMaxPathChars + 2);
        EXPECT_TRUE(chosen == loaded) << "loaded " << editorContext.filePath;
        choose(dialog, IDC_MEMBER_LIST, kMember);
        setItemText(dialog, IDC_LEVEL, kTypedLevel);
        expect(ok());
        command(dialog, IDM_SAVE);
        EXPECT_EQ(seen().back().text, "Save Complete");
        Bytes expected = chosenBytes;
        model::writeField(expected, kKind, model::memberField(kMember, "level"), 77);
        EXPECT_TRUE(readWide(chosen) == asString(expected)) << "the chosen file was not saved";

        expect(cancel());
        expect(ok());
        command(dialog, openCommand(kKind));
        EXPECT_EQ(lastOpenRequest().prefilled, std::string(editorContext.filePath));
    }
    EXPECT_TRUE(readWide(cut) == asString(cutBytes)) << "the file of the cut name was written";

    DeleteFileW(chosen.c_str());
    DeleteFileW(cut.c_str());
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
        RemoveDirectoryW(folder->c_str());
}

INSTANTIATE_TEST_SUITE_P(Faults, LongNameBeyondAscii, testing::ValuesIn(kLongNames),
                         [](const testing::TestParamInfo<LongName>& info) { return info.param.name; });

// A name whose whole path is longer than the editor keeps, reached in the
// dialog's own folder: typed there as a name alone, or double-clicked in the
// dialog's list. The dialog is closed and the editor's own message says why,
// before the dialog builds the whole path (Wine's builds it in a buffer of
// MAX_PATH characters and ended the program beyond it). The double-click
// of a name that fits loads it, which shows that the click reached the list.
enum class Reach { TypedInItsFolder, DoubleClicked };

struct DeepName {
    const char* name;
    Reach reach;
    std::size_t length;  // of the whole path; its folder has 200 characters
};

const DeepName kDeepNames[] = {
    {"TypedOf300", Reach::TypedInItsFolder, 300},    {"TypedOf450", Reach::TypedInItsFolder, 450},
    {"DoubleClickedOf230", Reach::DoubleClicked, 230}, {"DoubleClickedOf300", Reach::DoubleClicked, 300},
    {"DoubleClickedOf450", Reach::DoubleClicked, 450},
};

void PrintTo(const DeepName& n, std::ostream* os)
{
    *os << n.name;
}

BOOL CALLBACK findListView(HWND window, LPARAM found)
{
    if (className(window) != "SysListView32")
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// Goes into `folder` as a player does by typing its name, then reaches its
// one file as `reach` says.
Reply reachInFolder(const std::string& folder, const std::string& name, Reach reach)
{
    return custom([folder, name, reach](HWND picker) {
        HWND box = fileNameBox(picker);
        ASSERT_NE(box, nullptr);
        SetWindowTextA(box, folder.c_str());
        SendMessageA(picker, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(picker, IDOK)));
        if (reach == Reach::TypedInItsFolder) {
            SetWindowTextA(box, name.c_str());
            PostMessageA(picker, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(picker, IDOK)));
            return;
        }
        HWND list = nullptr;
        EnumChildWindows(picker, findListView, reinterpret_cast<LPARAM>(&list));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 1) << "the dialog is not in " << folder;
        LVITEMA item = {};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&item));
        NMITEMACTIVATE click = {};
        click.hdr.hwndFrom = list;
        click.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list));
        click.hdr.code = NM_DBLCLK;
        click.iItem = 0;
        SendMessageA(GetParent(list), WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click));
    });
}

class LongNameInItsFolder : public Faults, public testing::WithParamInterface<DeepName> {};

TEST_P(LongNameInItsFolder, IsRefusedWithTheEditorsOwnMessage)
{
    const DeepName& n = GetParam();
    const std::string folder = tempDir() + "\\" + n.name + std::string(200 - tempDir().size() - 1 - std::strlen(n.name), 'd');
    ASSERT_EQ(folder.size(), 200u);
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    BadFile file(folder + "\\" + std::string(n.length - 200 - 1 - 4, 'f') + ".fc0");
    file.setPath(file.path(), folder);
    ASSERT_EQ(file.path().size(), n.length);
    const Bytes bytes = makeStateBytes(kKind, 60);
    ASSERT_TRUE(writeFile(file.path(), bytes));
    const GameState stateBefore = gameState;
    const EditorContext contextBefore = editorContext;

    const bool fits = n.length <= static_cast<std::size_t>(kMaxPathChars);
    expect(reachInFolder(folder, file.path().substr(201), n.reach));
    if (!fits)
        expect(ok());
    command(dialog, openCommand(kKind));

    if (fits) {
        EXPECT_EQ(std::string(editorContext.filePath), file.path());
    } else {
        ASSERT_FALSE(seen().empty());
        expectTold(seen().back(), dialog, Told::NameTooLong, "");
        EXPECT_TRUE(sameGameState(gameState, stateBefore));
        expectSameContext(contextBefore);
    }
    EXPECT_EQ(readFile(file.path()), bytes);
}

INSTANTIATE_TEST_SUITE_P(Faults, LongNameInItsFolder, testing::ValuesIn(kDeepNames),
                         [](const testing::TestParamInfo<DeepName>& info) { return info.param.name; });

// The entry for today's emulators keeps names the same way: one character
// too many is refused with the same words, and nothing is loaded.
TEST_F(Faults, NewerEntryRefusesANameBeyond255Characters)
{
    const LongName n = {"CyrillicOf256", 0x0430, 256};
    std::vector<std::wstring> folders;
    const std::wstring chosen = longPath(n, folders);
    ASSERT_EQ(chosen.size(), n.length);
    const Bytes chosenBytes = makeFceuxState(makeMemory(72), true);
    ASSERT_TRUE(writeWide(chosen, chosenBytes));
    const GameState stateBefore = gameState;
    const EditorContext contextBefore = editorContext;

    expect(typeWideName(chosen));
    expect(ok());
    command(dialog, IDM_OPEN_NEWER);

    ASSERT_FALSE(seen().empty());
    expectTold(seen().back(), dialog, Told::NameTooLong, "");
    EXPECT_TRUE(sameGameState(gameState, stateBefore));
    expectSameContext(contextBefore);
    EXPECT_TRUE(readWide(chosen) == asString(chosenBytes)) << "the chosen file was changed";

    DeleteFileW(chosen.c_str());
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
        RemoveDirectoryW(folder->c_str());
}

// ---- Save --------------------------------------------------------------------

struct SaveFault {
    const char* name;
    void (*make)(BadFile& file);  // gets the loaded file
    const char* words;            // what follows the path and an empty line
};

// Every failed Save of a fixed layout says that nothing was saved, what
// happened, and that the edits are still there.
#define NOT_SAVED "The file was not saved. "
#define KEPT "\n\nNothing was written: the file is as it was. Your edits are still in the editor."
#define HELD "Another program is holding the file (an emulator that has it loaded may).\n\nNothing was written: " \
    "the file is as it was. Close it in the other program and save again. Your edits are still in the editor."
const char kCutSinceOpen[] = NOT_SAVED
    "This file has become too short to be a save state of the chosen emulator: it was cut short or replaced since "
    "it was opened." KEPT;
const SaveFault kSaveFaults[] = {
    {"Locked", [](BadFile& f) { f.lock(); }, NOT_SAVED HELD},
    {"ReadByAnotherProgram", [](BadFile& f) { f.holdForReading(); }, NOT_SAVED HELD},
    {"ReadOnly", [](BadFile& f) { f.makeReadOnly(); }, NOT_SAVED
     "The file is read-only. Clear its read-only attribute and save again.\n\n"
     "The original file is unchanged, and no other file was left beside it. Your edits are still in the editor."},
    {"Deleted", [](BadFile& f) { f.remove(); }, NOT_SAVED
     "The file is no longer there: it was moved, renamed or deleted after it was opened.\n\nNothing was written, "
     "and no file was made in its place: the file is gone. Your edits are still in the editor."},
    {"CutShorterThanTheLayout", [](BadFile& f) { f.cut(static_cast<std::size_t>(model::layoutLength(kKind) - 1)); },
     kCutSinceOpen},
    {"CutToNothing", [](BadFile& f) { f.cut(0); }, kCutSinceOpen},
    {"ReplacedByAFolder", [](BadFile& f) { f.replaceByFolder(); }, NOT_SAVED
     "There is a folder of this name now, where the file was.\n\nNothing was written, and the folder was left "
     "alone: the file is gone. Your edits are still in the editor."},
};
#undef NOT_SAVED
#undef KEPT
#undef HELD

class BadFileAtSave : public Faults, public testing::WithParamInterface<SaveFault> {};

TEST_P(BadFileAtSave, WritesNothingAndTheNextSaveWritesEverythingTyped)
{
    setItemText(dialog, IDC_GOLD, "123456");
    BadFile bad(goodPath);
    GetParam().make(bad);
    if (HasFatalFailure())
        return;
    const std::string badBefore = bad.snapshot();
    const EditorContext contextBefore = editorContext;
    const std::size_t windowsBefore = seen().size();

    expect(ok());
    command(dialog, IDM_SAVE);

    ASSERT_EQ(seen().size(), windowsBefore + 1) << "more than one message";
    expectTold(seen().back(), dialog, Told::FileNamed, goodPath);
    EXPECT_EQ(seen().back().text, goodPath + "\n\n" + GetParam().words);
    EXPECT_TRUE(bad.snapshot() == badBefore) << "the file was changed, made or removed";
    // What was typed is held in memory, ready for the next Save.
    EXPECT_EQ(gameState.party[kMember].level, 77);
    EXPECT_EQ(gameState.gold, 123456u);
    expectSameContext(contextBefore);

    bad.restore(goodBytes);
    const GameState held = gameState;
    expect(ok());
    command(dialog, IDM_SAVE);
    ASSERT_EQ(seen().size(), windowsBefore + 2);
    EXPECT_EQ(seen().back().text, "Save Complete");
    Bytes expected = goodBytesSaved();
    model::writeField(expected, kKind, "gold", 123456);
    EXPECT_EQ(readFile(goodPath), expected);
    EXPECT_TRUE(sameGameState(gameState, held));
}

INSTANTIATE_TEST_SUITE_P(Faults, BadFileAtSave, testing::ValuesIn(kSaveFaults),
                         [](const testing::TestParamInfo<SaveFault>& info) { return info.param.name; });

// ---- read-only -------------------------------------------------------------

const char kReadOnlyAtOpen[] =
    "This file is read-only, so the editor cannot save into it.\n\nNothing was loaded, and the file was not "
    "changed. Clear its read-only attribute and open it again, or tick \"Open as read-only\" in the open-file "
    "dialog to look at it without saving.";
const char kReadOnlyAtSave[] =
    "The file was not saved. The file is read-only. Clear its read-only attribute and save again.\n\n"
    "The original file is unchanged, and no other file was left beside it. Your edits are still in the editor.";
const char kOpenedForReading[] =
    "The file was not saved. It was opened with \"Open as read-only\" ticked, and the editor writes nothing "
    "into a file opened so.\n\nNothing was written. To save edits into it, open it again with that box clear "
    "and make them there (a new Open reads the file afresh).";

// Ticks "Open as read-only" in the open-file dialog, types `path` and
// presses Open.
Reply chooseFileToLookAt(const std::string& path)
{
    return custom([path](HWND picker) {
        HWND box = fileNameBox(picker);
        ASSERT_NE(box, nullptr);
        ASSERT_NE(GetDlgItem(picker, chx1), nullptr) << "no read-only box";
        CheckDlgButton(picker, chx1, BST_CHECKED);
        SetWindowTextA(box, path.c_str());
        PostMessageA(picker, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(picker, IDOK)));
    });
}

// A state marked read-only, or opened with "Open as read-only" ticked, is
// never written, whoever runs the program (these tests run as the
// superuser under Wine too, for whom the mark does not stop a write): one
// marked at Open is refused with the way to look at it; one opened ticked
// opens and its Save says why nothing is written; one marked after Open is
// refused at Save, and saved once the mark is gone.
struct ReadOnlyCase {
    const char* name;
    bool newer;           // a state of today's formats, else the fixed layout's
    bool markedAtOpen;    // the read-only attribute before Open
    bool ticked;          // "Open as read-only"
    const char* atOpen;   // the refusal at Open, or nullptr: it opens
    const char* atSave;   // the refusal at Save
};

const ReadOnlyCase kReadOnlyCases[] = {
    {"MarkedAtOpen", false, true, false, kReadOnlyAtOpen, nullptr},
    {"MarkedAtSave", false, false, false, nullptr, kReadOnlyAtSave},
    {"Ticked", false, false, true, nullptr, kOpenedForReading},
    {"MarkedAndTicked", false, true, true, nullptr, kOpenedForReading},
    {"NewerTicked", true, false, true, nullptr, kOpenedForReading},
    {"NewerMarkedAndTicked", true, true, true, nullptr, kOpenedForReading},
};

void PrintTo(const ReadOnlyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReadOnlyState : public Faults, public testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(ReadOnlyState, IsNeverWritten)
{
    const ReadOnlyCase& c = GetParam();
    const Bytes bytes = c.newer ? makeFceuxState(makeMemory(61), true) : makeStateBytes(kKind, 61);
    BadFile file(writeState(bytes, "read-only"));
    if (c.markedAtOpen)
        file.makeReadOnly();
    const GameState stateBefore = gameState;
    const EditorContext contextBefore = editorContext;

    expect(c.ticked ? chooseFileToLookAt(file.path()) : chooseFile(file.path()));
    if (c.atOpen)
        expect(ok());
    command(dialog, c.newer ? IDM_OPEN_NEWER : openCommand(kKind));
    if (c.atOpen) {
        ASSERT_FALSE(seen().empty());
        expectError(seen().back(), dialog, file.path() + "\n\n" + c.atOpen);
        EXPECT_TRUE(sameGameState(gameState, stateBefore));
        expectSameContext(contextBefore);
        EXPECT_EQ(readFile(file.path()), bytes);
        // Save still goes to the file loaded before.
        expect(ok());
        command(dialog, IDM_SAVE);
        EXPECT_EQ(seen().back().text, "Save Complete");
        EXPECT_EQ(readFile(goodPath), goodBytesSaved());
        return;
    }
    ASSERT_EQ(std::string(editorContext.filePath), file.path());
    if (!c.markedAtOpen && !c.ticked)
        file.makeReadOnly();

    choose(dialog, IDC_MEMBER_LIST, kMember);
    setItemText(dialog, IDC_LEVEL, kTypedLevel);
    expect(ok());
    command(dialog, IDM_SAVE);
    ASSERT_FALSE(seen().empty());
    expectError(seen().back(), dialog, file.path() + "\n\n" + c.atSave);
    EXPECT_EQ(readFile(file.path()), bytes) << "the file was written";
    EXPECT_EQ(gameState.party[kMember].level, 77);

    // With the mark gone, a file opened ticked is still not written; one
    // opened for saving is.
    file.restore(bytes);
    expect(ok());
    command(dialog, IDM_SAVE);
    if (c.ticked) {
        expectError(seen().back(), dialog, file.path() + "\n\n" + c.atSave);
        EXPECT_EQ(readFile(file.path()), bytes) << "the file was written";
        // Nor does a put back write it, whatever it holds by then.
        Bytes damaged = bytes;
        damaged.resize(100);
        ASSERT_TRUE(writeFile(file.path(), damaged));
        expect(ok());
        command(dialog, IDM_PUT_BACK);
        expectError(seen().back(), dialog,
                    file.path() + "\n\nThe file was not put back. It was opened with \"Open as read-only\" ticked, "
                                  "and the editor writes nothing into a file opened so.\n\nNothing was written: "
                                  "the file is as it was before.");
        EXPECT_EQ(readFile(file.path()), damaged) << "the file was put back";
    } else {
        EXPECT_EQ(seen().back().text, "Save Complete");
        Bytes expected = bytes;
        model::writeField(expected, kKind, model::memberField(kMember, "level"), 77);
        EXPECT_EQ(readFile(file.path()), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, ReadOnlyState, testing::ValuesIn(kReadOnlyCases),
                         [](const testing::TestParamInfo<ReadOnlyCase>& info) { return info.param.name; });

// A save whose writes fail partway, made to fail through the save's file
// calls: the message says what became of the file, and the next save, once
// writing works, writes everything typed.
struct PartwayFault {
    const char* name;
    int failAt;         // the write call (from 1) that changes half its bytes and fails
    bool putBackFails;  // every later write fails too
    const char* why;    // after the path and an empty line
};

const PartwayFault kPartwayFaults[] = {
    {"PutBack", 3, false,
     "The file was not saved. This file could not be written completely.\n\nWhat had been written was put back: "
     "the file is as it was before the save. Your edits are still in the editor."},
    // The coins were written too, but as they were: only the party (the
    // typed level) and the gold differ.
    {"PuttingBackFails", 3, true,
     "The file was not saved. This file could not be written completely, and putting back what was there failed "
     "too.\n\nThe file may be partly changed. These parts may hold new values: the party and the gold. Your "
     "edits are still in the editor: save again once the file can be written."},
};

void PrintTo(const PartwayFault& f, std::ostream* os)
{
    *os << f.name;
}

PartwayFault partway;
int writeCalls = 0;

bool failingWrite(InPlaceFile file, std::int64_t offset, const std::uint8_t* bytes, std::size_t size)
{
    ++writeCalls;
    if (writeCalls == partway.failAt) {
        writeAt(file, offset, bytes, size / 2);
        return false;
    }
    if (partway.putBackFails && writeCalls > partway.failAt)
        return false;
    return writeAt(file, offset, bytes, size);
}

class SaveFailsPartway : public Faults, public testing::WithParamInterface<PartwayFault> {};

TEST_P(SaveFailsPartway, SaysWhatBecameOfTheFile)
{
    const PartwayFault& fault = GetParam();
    setItemText(dialog, IDC_GOLD, "123456");
    const EditorContext contextBefore = editorContext;
    const std::size_t windowsBefore = seen().size();

    const SaveFileCalls real = saveFileCalls;
    partway = fault;
    writeCalls = 0;
    saveFileCalls.writeAt = failingWrite;
    expect(ok());
    command(dialog, IDM_SAVE);
    saveFileCalls = real;

    ASSERT_EQ(seen().size(), windowsBefore + 1) << "more than one message";
    EXPECT_EQ(seen().back().caption, "Error");
    EXPECT_EQ(seen().back().icon, Icon::Warning);
    EXPECT_EQ(seen().back().text, goodPath + "\n\n" + fault.why);
    if (fault.putBackFails)
        EXPECT_NE(readFile(goodPath), goodBytes) << "the file is as it was, yet the message says it may not be";
    else
        EXPECT_EQ(readFile(goodPath), goodBytes);
    EXPECT_EQ(gameState.gold, 123456u);
    expectSameContext(contextBefore);

    expect(ok());
    command(dialog, IDM_SAVE);
    EXPECT_EQ(seen().back().text, "Save Complete");
    Bytes expected = goodBytesSaved();
    model::writeField(expected, kKind, "gold", 123456);
    EXPECT_EQ(readFile(goodPath), expected);
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveFailsPartway, testing::ValuesIn(kPartwayFaults),
                         [](const testing::TestParamInfo<PartwayFault>& info) { return info.param.name; });

}  // namespace
