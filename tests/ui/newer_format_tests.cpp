// The entry that tells a file by its bytes, for the newer formats,
// driven through the program's own template and procedures and the
// platform's open-file dialog: a state opened, edited on the page and in an
// editing dialog, saved and decoded again; the saves that fail and leave
// the file as it was; the files it refuses; and the fixed entries refusing a
// file of another emulator.
#include "harness.h"
#include "main_dialog_test.h"

#include "console_memory.h"
#include "fixture_bytes.h"
#include "format_fixtures.h"
#include "formats/zip_archive.h"
#include "formats/zstd_frame.h"
#include "formats/format.h"
#include "game_state.h"
#include "resource.h"
#include "state_fixture.h"
#include "state_model.h"
#include "ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <vector>

using namespace harness;

namespace {

const char kNothingLoaded[] = "Nothing was loaded, and the file was not changed.";
const char kOriginalKept[] =
    "The original file is unchanged, and no other file was left beside it. Your edits are still in the editor.";
const char kNothingWritten[] = "Nothing was written: the file is as it was. Your edits are still in the editor.";
const char kGone[] =
    "Nothing was written, and no file was made in its place: the file is gone. Your edits are still in the editor.";
const char kOtherEmulatorKept[] = "Nothing was written: the file holds that emulator's state. To edit the state it "
                                  "holds now, open it again. Your edits are still in the editor.";


// The first byte where two memories differ, or "" when they are the same.
std::string firstDifference(const ConsoleMemory& got, const ConsoleMemory& want)
{
    char where[96] = "";
    for (int i = 0; i < kRamBytes && !where[0]; ++i)
        if (got.ram[i] != want.ram[i])
            std::snprintf(where, sizeof where, "RAM 0x%03X holds 0x%02X, not 0x%02X", i, got.ram[i], want.ram[i]);
    for (int i = 0; i < kWramBytes && !where[0]; ++i)
        if (got.wram[i] != want.wram[i])
            std::snprintf(where, sizeof where, "WRAM 0x%04X holds 0x%02X, not 0x%02X", i, got.wram[i],
                          want.wram[i]);
    return where;
}

// Holds a file open from another process (hold_open.exe, built beside the
// tests) that shares reading and writing but not deleting: the file can be
// read, but no other file can take its place.
class HeldByAnotherProcess {
public:
    // A Wine process's start is slow only while the machine is busy: room
    // to spare over the longest seen with every core busy. Its end, once
    // told, is a step.
    static const DWORD kHolderStartMs = 60000;
    static const DWORD kHolderEndMs = 10000;

    explicit HeldByAnotherProcess(const std::string& path)
    {
        static int counter = 0;
        const std::string stem = "quillfen-hold-" + std::to_string(GetCurrentProcessId()) + "-" +
                                 std::to_string(++counter);
        ready_ = CreateEventA(nullptr, TRUE, FALSE, (stem + "-ready").c_str());
        release_ = CreateEventA(nullptr, TRUE, FALSE, (stem + "-release").c_str());
        char self[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, self, sizeof self);
        std::string exe = self;
        exe = exe.substr(0, exe.find_last_of('\\') + 1) + "hold_open.exe";
        std::string line = "\"" + exe + "\" \"" + path + "\" " + stem + "-ready " + stem + "-release";
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        if (!ready_ || !release_ ||
            !CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_)) {
            ADD_FAILURE() << "cannot start " << exe;
            return;
        }
        HANDLE waits[2] = {ready_, process_.hProcess};
        held_ = WaitForMultipleObjects(2, waits, FALSE, kHolderStartMs) == WAIT_OBJECT_0;
    }
    ~HeldByAnotherProcess() { release(); }
    HeldByAnotherProcess(const HeldByAnotherProcess&) = delete;
    HeldByAnotherProcess& operator=(const HeldByAnotherProcess&) = delete;

    bool held() const { return held_; }

    // Lets the file go and waits for the process to end; ends it by its
    // handle when it does not.
    void release()
    {
        if (process_.hProcess) {
            SetEvent(release_);
            if (WaitForSingleObject(process_.hProcess, kHolderEndMs) != WAIT_OBJECT_0) {
                ADD_FAILURE() << "hold_open did not end within " << kHolderEndMs << " ms of its release";
                TerminateProcess(process_.hProcess, 1);
                WaitForSingleObject(process_.hProcess, 10000);
            }
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
            process_ = {};
        }
        for (HANDLE* event : {&ready_, &release_}) {
            if (*event)
                CloseHandle(*event);
            *event = nullptr;
        }
        held_ = false;
    }

private:
    HANDLE ready_ = nullptr;
    HANDLE release_ = nullptr;
    PROCESS_INFORMATION process_ = {};
    bool held_ = false;
};

void expectSameContext(const EditorContext& before)
{
    EXPECT_EQ(editorContext.kind, before.kind);
    EXPECT_STREQ(editorContext.filePath, before.filePath);
    EXPECT_EQ(editorContext.currentMember, before.currentMember);
}

class NewerFormats : public MainDialogTest {
protected:

    // Opens `path` with `kind`'s entry, answering the open-file dialog and
    // then `messages` message boxes with OK.
    void open(int kind, const std::string& path, int messages = 0)
    {
        expect(chooseFile(path));
        for (int i = 0; i < messages; ++i)
            expect(ok());
        command(dialog, kind == kKindNewer ? IDM_OPEN_NEWER : openCommand(kind));
    }
    // "&Save", answering its message box; gives what that box said.
    std::string save()
    {
        const std::size_t before = seen().size();
        expect(ok());
        command(dialog, IDM_SAVE);
        return seen().size() == before + 1 ? seen().back().text : std::string("(no message)");
    }
};

// ---- the fixed entries refuse a file another emulator wrote -----------------

struct ForeignCase {
    const char* name;
    const char* magic;
    std::size_t magicLength;
    int kind;          // the fixed entry chosen
    const char* told;  // what the message says after the path
    Bytes (*make)() = nullptr;  // the whole file instead, when given
};

const char kUseNewer[] = "Open it with File > Open > \"Any Emulator (Detect from File)\".";

const ForeignCase kForeignCases[] = {
    {"FcsxThroughFCEUltra", "FCSX", 4, kKindFCEUltra,
     "This file looks like an FCEUX save state, not a state of FCEUltra."},
    {"SnssThroughFCEUltra", "SNSS", 4, kKindFCEUltra,
     "This file looks like an NNNesterJ save state, not a state of FCEUltra. "
     "Open it with File > Open > \"NNNesterJ\"."},
    {"FcsThroughNestopia", "FCS\x05", 4, kKindNestopia,
     "This file looks like an FCEUltra save state, not a state of Nestopia. "
     "Open it with File > Open > \"FCEUltra\"."},
    {"FceummThroughFCEUltra", "FCS\xFF", 4, kKindFCEUltra,
     "This file looks like an FCEUmm (RetroArch) save state, not a state of FCEUltra."},
    {"NstThroughFCEUltra", "NST\x1A", 4, kKindFCEUltra,
     "This file looks like a state of the original Nestopia, not a state of FCEUltra. "
     "Open it with File > Open > \"Nestopia\"."},
    // Told apart from the original Nestopia's by its tree.
    {"NestopiaUeThroughNestopia", "", 0, kKindNestopia,
     "This file looks like a Nestopia UE save state, not a state of Nestopia.", [] {
         return makeNestopiaState(makeMemory(12), false, false);
     }},
    {"NestopiaUeZlibThroughNesticle", "", 0, kKindNesticle,
     "This file looks like a Nestopia UE save state, not a state of Nesticle.", [] {
         return makeNestopiaState(makeMemory(13), true, false);
     }},
    {"MssThroughNesticle", "MSS", 3, kKindNesticle,
     "This file looks like a Mesen 2 or MesenCE save state, not a state of Nesticle."},
    {"MstThroughNNNesterJ", "MST", 3, kKindNNNesterJ,
     "This file looks like a Mesen 0.9 save state, not a state of NNNesterJ."},
    {"RzipThroughNestopia", "#RZIPv\x01#", 8, kKindNestopia,
     "This file looks like a compressed RetroArch save state, not a state of Nestopia."},
    {"RastateThroughNNNesterJ", "RASTATE\x01", 8, kKindNNNesterJ,
     "This file looks like a RetroArch save state, not a state of NNNesterJ."},
    {"AresThroughNestopia", "BST1", 4, kKindNestopia, "This file looks like an ares save state, not a state of Nestopia."},
};

void PrintTo(const ForeignCase& c, std::ostream* os)
{
    *os << c.name;
}

class ForeignFile : public NewerFormats, public testing::WithParamInterface<ForeignCase> {};

// The file is long enough for the chosen layout, so that only its first
// bytes tell that it is not the chosen emulator's.
TEST_P(ForeignFile, IsRefusedWithTheEntryToUseAndNothingIsLoaded)
{
    const ForeignCase& c = GetParam();
    const Bytes loadedBytes = makeStateBytes(kKindFCEUltra, 7);
    open(kKindFCEUltra, writeState(loadedBytes, "loaded"));
    const GameState loaded = gameState;
    const EditorContext context = editorContext;

    Bytes foreign = c.make ? c.make() : makeStateBytes(c.kind, 8);
    std::memcpy(foreign.data(), c.magic, c.magicLength);
    const std::string path = writeState(foreign, "foreign");
    open(c.kind, path, 1);

    ASSERT_EQ(seen().size(), 3u);
    std::string told = c.told;
    if (told.find("Open it with") == std::string::npos)
        told += std::string(" ") + kUseNewer;
    expectError(seen()[2], dialog, path + "\n\n" + told + "\n\n" + kNothingLoaded);
    EXPECT_TRUE(sameGameState(gameState, loaded));
    expectSameContext(context);
    EXPECT_EQ(readFile(path), foreign);
}

INSTANTIATE_TEST_SUITE_P(Formats, ForeignFile, testing::ValuesIn(kForeignCases),
                         [](const testing::TestParamInfo<ForeignCase>& info) { return info.param.name; });

// ---- files the newer entry refuses ----------------------------------------------

// The reasons in a player's words, each with its exact cause as the line
// below.
#define AGAIN " Save the state again in the emulator, or open a copy you kept."
const char kGzipDamaged[] = "This file looks like a compressed file. It does not unpack to a save state: it may be a "
                            "Mednafen state that is damaged or cut short." AGAIN "\nIts gzip member does not inflate.";
const char kGzipOfAnotherFile[] =
    "This file looks like a compressed file. It holds some other kind of file, not a save state the editor reads.\n"
    "It is a gzip member that inflates to something that is no save state.";
const char kCutShort[] = "The file is cut short: the emulator may not have finished saving it, or only part of it "
                         "was copied." AGAIN "\nIt ends in the middle of a header, section or value.";
const char kBadHeader[] = "The file is damaged: a number at its start that says what follows makes no sense." AGAIN
                          "\nIts header holds a value that makes no sense.";
const char kPastParent[] = "The file is damaged: one of its parts claims to be longer than what holds it." AGAIN
                           "\nOne of its sections, chunks or blocks claims to run past the part that holds it.";
const char kBadName[] = "The file is damaged: one of the names in it holds characters that no name has." AGAIN
                        "\nOne of its record or section names holds characters no name has.";
const char kTwice[] = "The file is damaged: one of its parts is in it twice, which the emulator itself refuses." AGAIN
                      "\nTwo of its sections have the same name.";
const char kBadChecksum[] = "The file is damaged: what it holds does not match the checksum it carries." AGAIN
                            "\nIts data does not match the CRC-32 checksum the file gives.";
const char kNoBoard[] = "It is cut short or damaged, or a state of another game's cartridge: its size or contents fit "
                        "no cartridge whose state the editor can read." AGAIN
                        "\nIt reads the states of MMC1 boards with 8 KiB of battery RAM and 8 KiB of CHR RAM.";
#undef AGAIN

std::string looksLike(const char* format, const char* reason)
{
    return std::string("This file looks like ") + format + ". " + reason;
}

// A Mednafen state, stored as it is, edited.
Bytes mednafenEdited(void (*edit)(Bytes& file))
{
    MednafenForm raw;
    raw.gzipLevel = -1;
    Bytes bytes = makeMednafenState(makeMemory(4), raw);
    edit(bytes);
    return bytes;
}

// A puNES slot file of version 29, edited.
Bytes punesEdited(void (*edit)(Bytes& file))
{
    Bytes bytes = makePunesState(makeMemory(4), 29);
    edit(bytes);
    return bytes;
}

std::size_t textAt(const Bytes& file, const std::string& text)
{
    return static_cast<std::size_t>(std::search(file.begin(), file.end(), text.begin(), text.end()) - file.begin());
}

struct RefusedCase {
    const char* name;
    Bytes (*make)();
    std::string told;  // what the message says between the path and the last line
};

const RefusedCase kRefusedCases[] = {
    // A file with no mark is read as Nesticle's only after the check.
    {"NoKnownFormatAndTooShortForNesticle", [] { return Bytes(4096, 0x5A); },
     "This file is too short to be a Nesticle save state, and it begins with no other emulator's mark."},
    {"Empty", [] { return Bytes(); },
     "The file is empty: it holds no state at all. Save the state again in the emulator, or open a copy you kept."},
    // A state of an older layout is read as its own entry reads it: this
    // one ends before that layout's last block.
    {"FCEUltraCutShort",
     [] {
         Bytes bytes = makeStateBytes(kKindFCEUltra, 3);
         bytes.resize(100);
         return bytes;
     },
     "This file looks like an FCEUltra save state, but it is too short to be one: it ends before the last of "
     "that layout's blocks."},
    {"PngPicture",
     [] {
         Bytes bytes = makeStateBytes(kKindFCEUltra, 9);
         std::memcpy(bytes.data(), "\x89PNG\r\n\x1A\n", 8);
         return bytes;
     },
     "This is a PNG picture, not a save state."},
    {"FarTooLargeForNesticle", [] { return Bytes(2u << 20, 0); },
     "This file is far too large to be a Nesticle save state (those are some 23 KB), and it begins with no "
     "other emulator's mark."},
    {"NestopiaUeCutShort",
     [] {
         Bytes bytes = makeNestopiaState(makeMemory(4), false, false);
         bytes.resize(bytes.size() - 100);
         return bytes;
     },
     looksLike("a Nestopia UE save state", kCutShort)},
    {"FceuxCutShort",
     [] {
         Bytes bytes = makeFceuxState(makeMemory(4), false);
         bytes.resize(bytes.size() / 2);
         return bytes;
     },
     looksLike("an FCEUX save state", kCutShort)},
    {"AresOfAnotherVersion",
     [] {
         Bytes bytes = makeAresState(makeMemory(4));
         std::memcpy(bytes.data() + 5, "v145", 4);
         return bytes;
     },
     "This file looks like an ares save state. It was written by a version of ares whose states the editor "
     "cannot read: it reads those of ares 126 to 148 and after (state versions 125, 127 to 131, v131, v132, v140, "
     "v146, v148, v151, v153 and v154)."},
    {"AresCutShort",
     [] {
         Bytes bytes = makeAresState(makeMemory(4));
         bytes.pop_back();
         return bytes;
     },
     looksLike("an ares save state", kNoBoard)},
    {"PunesOfAnotherVersion", [] { return makePunesState(makeMemory(4), 30); },
     "This file looks like a puNES save state. "
     "Its state version is one the editor cannot read: it reads puNES states of versions 23 to 29 and 100 to 102 "
     "(puNES 0.111 and 0.112)."},
    // gzip members that are no Mednafen state: no Nesticle hint.
    {"GzipOfRandomBytes",
     [] {
         Bytes bytes = {0x1F, 0x8B, 0x08, 0};
         for (std::uint32_t x = 1; bytes.size() < 600; x = x * 1103515245u + 12345u)
             bytes.push_back(static_cast<std::uint8_t>(x >> 16));
         return bytes;
     },
     kGzipDamaged},
    {"MednafenGzipCutShort",
     [] {
         Bytes bytes = makeMednafenState(makeMemory(4), {});
         bytes.resize(bytes.size() / 2);
         return bytes;
     },
     kGzipDamaged},
    {"GzipOfAnotherFile", [] { return gzipMember(Bytes(4096, 0x5A), 6); },
     kGzipOfAnotherFile},
    // BizHawk: a .State cut short, and a zip that is none.
    {"BizHawkCutShort",
     [] {
         Bytes bytes = makeBizHawkState(makeMemory(4), {});
         bytes.resize(bytes.size() - 40);
         return bytes;
     },
     "This file looks like a BizHawk save state. "
     "Its zip directory, headers and sizes do not agree: the file is damaged or cut short."},
    {"BizHawkOfAnotherCore",
     [] {
         Bytes core = makeBizHawkCoreState(makeMemory(4), BizHawkCore::QuickNes);
         core.resize(core.size() - 0x2000);  // a board without battery RAM
         core[0] = static_cast<std::uint8_t>(core.size() - 13);
         core[1] = static_cast<std::uint8_t>((core.size() - 13) >> 8);
         return makeBizHawkStateAround(core, {});
     },
     looksLike("a BizHawk save state", kNoBoard)},
    // Damage told for what it is.
    {"MednafenSectionTwice",
     [] {
         return mednafenEdited([](Bytes& f) { std::memcpy(f.data() + 32 + 256 * 224 * 3, "CPUC\0", 5); });
     },
     looksLike("a Mednafen save state", kTwice)},
    {"MednafenNameWithAControlByte",
     [] { return mednafenEdited([](Bytes& f) { f[textAt(f, std::string("MAPR\0", 5)) + 1] = 0x01; }); },
     looksLike("a Mednafen save state", kBadName)},
    {"MednafenPreviewWidth0", [] { return mednafenEdited([](Bytes& f) { f[24] = f[25] = 0; }); },
     looksLike("a Mednafen save state", kBadHeader)},
    {"MednafenPreviewWidth257",
     [] {
         return mednafenEdited([](Bytes& f) {
             f[24] = 1;
             f[25] = 1;
         });
     },
     looksLike("a Mednafen save state", kBadHeader)},
    {"QuickNesBlockOfSizeFFFFFFFF",
     [] {
         Bytes bytes = makeQuickNesState(makeMemory(4));
         const std::size_t time = textAt(bytes, "TIME");
         for (int i = 4; i < 8; ++i)
             bytes[time + i] = 0xFF;
         return bytes;
     },
     looksLike("a QuickNES save state", kPastParent)},
    // A damaged puNES state is told as one, never sent to Nesticle.
    {"PunesOfVersion0", [] { return punesEdited([](Bytes& f) { f[0] = f[1] = f[2] = f[3] = 0; }); },
     looksLike("a puNES save state", kBadHeader)},
    {"PunesWithAWrongChecksum", [] { return punesEdited([](Bytes& f) { f[4] ^= 1; }); },
     looksLike("a puNES save state", kBadChecksum)},
    {"PunesCutTo100Bytes", [] { return punesEdited([](Bytes& f) { f.resize(100); }); },
     looksLike("a puNES save state", kCutShort)},
    {"PunesCutShortByAByte", [] { return punesEdited([](Bytes& f) { f.pop_back(); }); },
     looksLike("a puNES save state", kCutShort)},
    {"PunesCutShortBy1000Bytes", [] { return punesEdited([](Bytes& f) { f.resize(f.size() - 1000); }); },
     looksLike("a puNES save state", kCutShort)},
    {"PunesLengthenedByAByte", [] { return punesEdited([](Bytes& f) { f.push_back(0); }); },
     looksLike("a puNES save state", kNoBoard)},
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedFile : public NewerFormats, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFile, TellsWhatItLooksLikeAndWhyAndLoadsNothing)
{
    const Bytes bytes = GetParam().make();
    const std::string path = writeState(bytes, "refused");
    const GameState before = gameState;
    open(kKindNewer, path, 1);

    const OpenRequest& request = lastOpenRequest();
    ASSERT_TRUE(request.called);
    // RetroArch's state names, not its thumbnails (.state.png); a label
    // short enough for the "Files of type" box.
    const std::vector<std::string> filter = {
        "Save states of any emulator (FCEUX, Mesen, Nestopia, QuickNES, Mednafen, ares, puNES, RetroArch, ...)",
        "*.fc0;*.fc1;*.fc2;*.fc3;*.fc4;*.fc5;*.fc6;*.fc7;*.fc8;*.fc9;*.fcs;*.nst;*.mss;*.mst;"
        "*.state;*.state1;*.state2;*.state3;*.state4;*.state5;*.state6;*.state7;*.state8;*.state9;*.state.auto"
        ";*.mc0;*.mc1;*.mc2;*.mc3;*.mc4;*.mc5;*.mc6;*.mc7;*.mc8;*.mc9"
        ";*.bs1;*.bs2;*.bs3;*.bs4;*.bs5;*.bs6;*.bs7;*.bs8;*.bs9"
        ";*.p00;*.p01;*.p02;*.p03;*.p04;*.p05;*.p06;*.p07;*.p08;*.p09;*.p0A;*.p0B;*.State"
        ";*.sta;*.st1;*.st2;*.st3;*.st4;*.st5;*.st6;*.st7;*.st8;*.st9;*.ns;*.ns1;*.ns2;*.ns3;*.ns4;*.ns5;*.ns6;*.ns7;*.ns8;*.ns9"
        ";*.svs;*.slot1;*.slot2;*.slot3;*.slot4;State",
        "All files", "*.*"};
    EXPECT_EQ(request.filter, filter);
    EXPECT_EQ(request.title, "Open a File");
    EXPECT_EQ(request.owner, dialog);
    // The same room for a name as the fixed entries: the system's longest
    // path in the code page and one byte to tell a cut name.
    EXPECT_EQ(request.maxFile, 32767u * 3 + 2);

    ASSERT_EQ(seen().size(), 2u);
    expectError(seen()[1], dialog, path + "\n\n" + GetParam().told + "\n\n" + kNothingLoaded);
    EXPECT_TRUE(sameGameState(gameState, before));
    EXPECT_EQ(editorContext.kind, kKindNone);
    EXPECT_STREQ(editorContext.filePath, "");
    EXPECT_EQ(readFile(path), bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedFile, testing::ValuesIn(kRefusedCases),
                         [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// ---- open, edit, save, decode ---------------------------------------------------

const int kEditedMember = 6;  // "Ragnar"

// Memories from `seed` whose shop list and stock flags hold what the game
// keeps there, so that the Act 3 dialog's OK stores them as they were.
ConsoleMemory playableMemory(std::uint32_t seed)
{
    ConsoleMemory memory = makeMemory(seed);
    const std::uint8_t list[] = {0x0B, 0x04, 0x23, 0xFF};
    for (int i = 0; i < kShopListBytes; ++i)
        model::writeMemoryField(memory, "shopStock[" + std::to_string(i) + "]", i < 4 ? list[i] : 0);
    const std::uint8_t stock[kStockFlagCount] = {1, 0, 1};
    for (int i = 0; i < kStockFlagCount; ++i)
        model::writeMemoryField(memory, "stockFlags[" + std::to_string(i) + "]", stock[i]);
    return memory;
}

// A u32 of a file's header, little-endian.
std::uint32_t headerU32(const Bytes& file, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | file.at(at + i);
    return value;
}

std::uint32_t fceuxZlibLength(const Bytes& file)
{
    return headerU32(file, 12);
}

// The body's flag byte of a Mesen 2 state: after the header, the picture
// and the ROM name (0 raw, 1 zlib).
int mesen2BodyFlag(const Bytes& file)
{
    const std::size_t pictureAt = 31;  // "MSS", three u32, then four u32 of the picture
    if (file.size() < pictureAt + 4)
        return -1;
    const std::size_t nameAt = pictureAt + 4 + headerU32(file, pictureAt);
    if (file.size() < nameAt + 4)
        return -1;
    const std::size_t flagAt = nameAt + 4 + headerU32(file, nameAt);
    return flagAt < file.size() ? file[flagAt] : -1;
}

// How a BizHawk state keeps its core's state: "zstd" or "text" (or
// "raw"), then the entry's method.
std::string coreEntryForm(const Bytes& file)
{
    ZipArchive zip;
    if (readZip(spanOf(file), zip) != FormatError::None)
        return "no zip";
    const ZipEntry* core = findZipEntry(zip, "Core");
    const bool text = !core;
    if (!core)
        core = findZipEntry(zip, "CoreText");
    if (!core)
        return "no core entry";
    Bytes content;
    if (zipEntryData(spanOf(file), *core, 1 << 24, content) != FormatError::None)
        return "unreadable";
    const std::string kind = text ? "text" : isZstdFrame(spanOf(content)) ? "zstd" : "raw";
    return kind + (core->method == kZipDeflated ? ", deflate" : ", stored");
}

struct RoundTripCase {
    const char* name;
    Bytes (*make)(const ConsoleMemory& memory);
    const FormatUnit* unit;
    StateFormat format;
    // Whether `after` is stored the way `before` was (compressed or not).
    bool (*sameForm)(const Bytes& before, const Bytes& after);
};

const RoundTripCase kRoundTrips[] = {
    {"FceuxCompressed", [](const ConsoleMemory& m) { return makeFceuxState(m, true); }, &kFceuxUnit,
     StateFormat::FCEUX,
     [](const Bytes&, const Bytes& after) { return fceuxZlibLength(after) != 0xFFFFFFFFu; }},
    {"FceuxUncompressed", [](const ConsoleMemory& m) { return makeFceuxState(m, false); }, &kFceuxUnit,
     StateFormat::FCEUX,
     [](const Bytes& before, const Bytes& after) {
         return fceuxZlibLength(after) == 0xFFFFFFFFu && after.size() == before.size();
     }},
    // As the Windows front end writes them (zlib data chunks), with the
    // RetroArch core's 8 bytes after the tree.
    {"NestopiaZlibChunks", [](const ConsoleMemory& m) { return makeNestopiaState(m, true, true); },
     &kNestopiaUnit, StateFormat::Nestopia,
     [](const Bytes& before, const Bytes& after) {
         return after.size() >= 8 && std::equal(before.end() - 8, before.end(), after.end() - 8);
     }},
    {"Mesen2Zlib", [](const ConsoleMemory& m) { return makeMesen2State(m, true); }, &kMesen2Unit,
     StateFormat::Mesen2, [](const Bytes&, const Bytes& after) { return mesen2BodyFlag(after) == 1; }},
    // RetroArch's default: rzip around RASTATE (with a replay and
    // achievements) around the Nestopia core's state, in several chunks.
    {"RetroArchRzip",
     [](const ConsoleMemory& m) { return wrapRzip(wrapRastate(makeNestopiaState(m, false, true), true), 4096); },
     &kRetroArchUnit, StateFormat::RetroArchRzip,
     [](const Bytes&, const Bytes& after) { return after.size() > 16 && headerU32(after, 8) == 4096; }},
    // The QuickNES core's state as RetroArch keeps it by default.
    {"QuickNesRetroArchRzip",
     [](const ConsoleMemory& m) { return wrapRzip(wrapRastate(makeQuickNesState(m), false), 131072); },
     &kRetroArchUnit, StateFormat::RetroArchRzip,
     [](const Bytes&, const Bytes& after) { return after.size() > 16 && headerU32(after, 8) == 131072; }},
    // Mednafen's default: one gzip member, with the file's own gzip header.
    {"MednafenGzip", [](const ConsoleMemory& m) { return makeMednafenState(m, {}); }, &kMednafenUnit,
     StateFormat::MednafenGzip,
     [](const Bytes& before, const Bytes& after) {
         return after.size() > 10 && std::equal(before.begin(), before.begin() + 10, after.begin());
     }},
    // Fixed-order states: the size is the layout's, not one byte more or less.
    {"Ares", [](const ConsoleMemory& m) { return makeAresState(m); }, &kAresUnit, StateFormat::Ares,
     [](const Bytes& before, const Bytes& after) { return after.size() == before.size(); }},
    // BizHawk: Core.bin stays a zstd frame in a stored entry; CoreText.txt
    // stays deflated text; every other entry keeps its bytes (`rest`).
    {"BizHawkQuickNes", [](const ConsoleMemory& m) { return makeBizHawkState(m, {BizHawkCore::QuickNes, 2, false}); },
     &kBizHawkUnit, StateFormat::BizHawk, [](const Bytes&, const Bytes& after) { return coreEntryForm(after) == "zstd, stored"; }},
    {"BizHawkNesHawk", [](const ConsoleMemory& m) { return makeBizHawkState(m, {BizHawkCore::NesHawk}); },
     &kBizHawkUnit, StateFormat::BizHawk, [](const Bytes&, const Bytes& after) { return coreEntryForm(after) == "zstd, deflate"; }},
    {"BizHawkNesHawkText", [](const ConsoleMemory& m) { return makeBizHawkState(m, {BizHawkCore::NesHawkText}); },
     &kBizHawkUnit, StateFormat::BizHawk, [](const Bytes&, const Bytes& after) { return coreEntryForm(after) == "text, deflate"; }},
    // The version and the ROM's checksums at the start stay as they were.
    {"Punes", [](const ConsoleMemory& m) { return makePunesState(m, 29); }, &kPunesUnit, StateFormat::PuNES,
     [](const Bytes& before, const Bytes& after) {
         return after.size() == before.size() && std::equal(before.begin(), before.begin() + 126, after.begin());
     }},    // puNES 0.112: the version, the ROM's CRC-32, the size field and the
    // preview stay as they were.
    {"Punes0112", [](const ConsoleMemory& m) { return makePunesState(m, 102); }, &kPunesUnit, StateFormat::PuNES,
     [](const Bytes& before, const Bytes& after) {
         return after.size() == before.size() && std::equal(before.begin(), before.begin() + 12, after.begin()) &&
                std::equal(before.end() - 200, before.end(), after.end() - 200);
     }},
    // The newest ares, with the gamepads its desktop connects to both ports.
    {"AresNewest", [](const ConsoleMemory& m) { return makeAresState(m, "v154", 2); }, &kAresUnit, StateFormat::Ares,
     [](const Bytes& before, const Bytes& after) { return after.size() == before.size(); }},
    // Lemuroid: gzip again, with the file's own header.
    {"Lemuroid", [](const ConsoleMemory& m) { return makeLemuroidState(m); }, &kGzipStateUnit, StateFormat::GzipState,
     [](const Bytes& before, const Bytes& after) {
         return after.size() > 10 && std::equal(before.begin(), before.begin() + 10, after.begin());
     }},
};

void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

class RoundTrip : public NewerFormats, public testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTrip, EditsOnThePageAndInADialogAreSavedAndEverythingElseKept)
{
    const RoundTripCase& c = GetParam();
    const ConsoleMemory original = playableMemory(77);
    const Bytes before = c.make(original);
    const std::string path = writeState(before, "newer");
    open(kKindNewer, path);

    ASSERT_EQ(seen().size(), 1u) << seen().back().text;
    EXPECT_EQ(editorContext.kind, kKindNewer);
    EXPECT_EQ(editorContext.filePath, path);
    EXPECT_EQ(selection(dialog, IDC_MEMBER_LIST), 0);
    EXPECT_EQ(itemText(dialog, IDC_LEVEL),
              std::to_string(model::readMemoryField(original, model::memberField(0, "level"))));
    EXPECT_EQ(itemText(dialog, IDC_GOLD), std::to_string(model::readMemoryField(original, "gold")));

    choose(dialog, IDC_MEMBER_LIST, kEditedMember);
    setItemText(dialog, IDC_LEVEL, "42");
    setItemText(dialog, IDC_GOLD, "654321");
    expect(custom([](HWND act3) {
        setItemText(act3, IDC_WAGES, "4660");
        command(act3, IDOK);
    }));
    command(dialog, IDM_ACT3);
    const std::set<std::string> names = folderNames();
    EXPECT_EQ(save(), "Save Complete");

    ConsoleMemory want = original;
    model::writeMemoryField(want, model::memberField(kEditedMember, "level"), 42);
    model::writeMemoryField(want, "gold", 654321);
    model::writeMemoryField(want, "wages", 4660);

    const Bytes after = readFile(path);
    Located got, was;
    ASSERT_EQ(detectStateFormat(spanOf(after)), c.format);
    ASSERT_EQ(c.unit->locate(spanOf(after), got), FormatError::None);
    ASSERT_EQ(c.unit->locate(spanOf(before), was), FormatError::None);
    EXPECT_EQ(firstDifference(got.memory, want), "");
    EXPECT_TRUE(got.rest == was.rest) << "something besides the two memories changed";
    EXPECT_TRUE(c.sameForm(before, after)) << "stored in another form";
    EXPECT_EQ(folderNames(), names) << "a file was left beside the state";
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip, testing::ValuesIn(kRoundTrips),
                         [](const testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

// ---- saves that fail -------------------------------------------------------------

// A state opened through the newer entry, with member 0's level typed.
class FailedNewerSave : public NewerFormats {
protected:
    void SetUp() override
    {
        NewerFormats::SetUp();
        before = makeFceuxState(playableMemory(91), true);
        path = writeState(before, "held");
        open(kKindNewer, path);
        ASSERT_EQ(editorContext.kind, kKindNewer);
        setItemText(dialog, IDC_LEVEL, "42");
        names = folderNames();
    }

    void expectNotSaved(const std::string& step, const char* outcome = kOriginalKept)
    {
        expectError(seen().back(), dialog, path + "\n\nThe file was not saved. " + step + "\n\n" + outcome);
        EXPECT_EQ(gameState.party[0].level, 42) << "the edit is no longer held";
        EXPECT_EQ(folderNames(), names) << "a file was left beside the state";
    }

    // The next Save, with nothing in the way, writes the edit.
    void expectNextSaveWrites()
    {
        EXPECT_EQ(save(), "Save Complete");
        Located got;
        ASSERT_EQ(kFceuxUnit.locate(spanOf(readFile(path)), got), FormatError::None);
        EXPECT_EQ(model::readMemoryField(got.memory, model::memberField(0, "level")), 42u);
    }

    Bytes before;
    std::string path;
    std::set<std::string> names;
};

// Another program holds the file open, sharing reading and writing but not
// deleting: the file reads, the new file is written beside it, and putting
// it in the old one's place fails (under Wine 8 too: MoveFileExW gives
// ERROR_ACCESS_DENIED).
TEST_F(FailedNewerSave, FileHeldByAnotherProgramStaysAsItWasWithNothingBesideIt)
{
    {
        HeldByAnotherProcess holder(path);
        ASSERT_TRUE(holder.held()) << "hold_open did not hold the file within " << HeldByAnotherProcess::kHolderStartMs
                                   << " ms of its start";
        save();
    }
    ASSERT_EQ(seen().size(), 2u);
    // Wine 8 gives ERROR_ACCESS_DENIED here, Windows a sharing violation.
    const std::string told = seen().back().text;
    if (told.find("Access was denied") != std::string::npos)
        expectNotSaved("Access was denied: your account may not change the file, or its folder may be read-only.");
    else
        expectNotSaved("Another program is holding the file (an emulator that has it loaded may).",
                       "Nothing was written: the file is as it was. Close it in the other program and save again. "
                       "Your edits are still in the editor.");
    EXPECT_EQ(readFile(path), before);
    expectNextSaveWrites();
}

struct SaveFault {
    const char* name;
    void (*make)(const std::string& path);
    std::string step;  // what the message says of the step that failed
    const char* outcome = kOriginalKept;
};

const SaveFault kSaveFaults[] = {
    {"Deleted", [](const std::string& p) { ASSERT_TRUE(DeleteFileA(p.c_str())); },
     "The file is no longer there: it was moved, renamed or deleted after it was opened.", kGone},
    {"ReplacedByAFolder",
     [](const std::string& p) {
         ASSERT_TRUE(DeleteFileA(p.c_str()));
         ASSERT_TRUE(CreateDirectoryA(p.c_str(), nullptr));
     },
     "There is a folder of this name now, where the file was.",
     "Nothing was written, and the folder was left alone: the file is gone. Your edits are still in the editor."},
    {"ReplacedByAnotherFile", [](const std::string& p) { ASSERT_TRUE(writeFile(p, Bytes(4096, 0x5A))); },
     "The file, read again before saving, was refused. This file is not a save state the editor knows. "
     "Its first bytes are those of no FCEUX, FCEUmm, Nestopia UE, Mesen, RetroArch, QuickNES, Mednafen, "
     "ares, puNES or BizHawk state. A Nesticle state has no such bytes: if it is one, open it with File > Open > \"Nesticle\".", kNothingWritten},
    {"DamagedToAGzipMemberCutShort",
     [](const std::string& p) {
         const Bytes mednafen = makeMednafenState(makeMemory(5), {});
         ASSERT_TRUE(writeFile(p, Bytes(mednafen.begin(), mednafen.end() - 1)));
     },
     std::string("The file, read again before saving, was refused. ") + kGzipDamaged, kNothingWritten},
    {"ReplacedByAnFCEUltraState", [](const std::string& p) { ASSERT_TRUE(writeFile(p, makeStateBytes(kKindFCEUltra, 5))); },
     "The file, read again before saving, was refused. This file looks like an FCEUltra save state. "
     "It has one of the older layouts: open it with File > Open > \"FCEUltra\".", kNothingWritten},
    {"MadeReadOnly", [](const std::string& p) { ASSERT_TRUE(SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_READONLY)); },
     "The file is read-only. Clear its read-only attribute and save again."},
    // Another emulator's state in the place of the FCEUX one opened: named,
    // and no question whether to write over it.
    {"ReplacedByAMesenState", [](const std::string& p) { ASSERT_TRUE(writeFile(p, makeMesen2State(makeMemory(5), true))); },
     "This file is now a Mesen 2 or MesenCE save state: another emulator has saved its own state in its place "
     "since it was opened, and the editor writes nothing into another emulator's state.", kOtherEmulatorKept},
    {"ReplacedByAnAresState", [](const std::string& p) { ASSERT_TRUE(writeFile(p, makeAresState(makeMemory(5)))); },
     "This file is now an ares save state: another emulator has saved its own state in its place since it was "
     "opened, and the editor writes nothing into another emulator's state.", kOtherEmulatorKept},
    {"ReplacedByAPunesState", [](const std::string& p) { ASSERT_TRUE(writeFile(p, makePunesState(makeMemory(5), 29))); },
     "This file is now a puNES save state: another emulator has saved its own state in its place since it was "
     "opened, and the editor writes nothing into another emulator's state.", kOtherEmulatorKept},
    {"ReplacedByAQuickNesState", [](const std::string& p) { ASSERT_TRUE(writeFile(p, makeQuickNesState(makeMemory(5)))); },
     "This file is now a QuickNES save state: another emulator has saved its own state in its place since it was "
     "opened, and the editor writes nothing into another emulator's state.", kOtherEmulatorKept},
};

void PrintTo(const SaveFault& c, std::ostream* os)
{
    *os << c.name;
}

class ChangedBeforeSave : public FailedNewerSave, public testing::WithParamInterface<SaveFault> {};

TEST_P(ChangedBeforeSave, IsToldAndLeftAsItIs)
{
    GetParam().make(path);
    if (HasFatalFailure())
        return;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    const bool existed = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    const Bytes changed = existed ? readFile(path) : Bytes();
    names = folderNames();
    save();
    ASSERT_EQ(seen().size(), 2u);
    expectNotSaved(GetParam().step, GetParam().outcome);
    EXPECT_EQ(GetFileAttributesA(path.c_str()), attributes);
    if (existed) {
        EXPECT_EQ(readFile(path), changed);
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ASSERT_TRUE(RemoveDirectoryA(path.c_str()));
    }
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(writeFile(path, before));
    expectNextSaveWrites();
}

INSTANTIATE_TEST_SUITE_P(Faults, ChangedBeforeSave, testing::ValuesIn(kSaveFaults),
                         [](const testing::TestParamInfo<SaveFault>& info) { return info.param.name; });

// ---- a file that changed since it was opened ------------------------------------

struct ChangedCase {
    const char* name;
    int kind;
    Bytes (*make)(std::uint32_t seed);
};

const ChangedCase kChangedCases[] = {
    {"FCEUltra", kKindFCEUltra, [](std::uint32_t seed) { return makeStateBytes(kKindFCEUltra, seed); }},
    {"FCEUX", kKindNewer, [](std::uint32_t seed) { return makeFceuxState(playableMemory(seed), true); }},
};

void PrintTo(const ChangedCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChangedSinceOpen : public NewerFormats, public testing::WithParamInterface<ChangedCase> {};

// Opened, gold edited, then the emulator saves into the same file: Save
// asks, No the default; No writes nothing and keeps the edit; Yes writes
// the editor's values over the newer ones.
TEST_P(ChangedSinceOpen, SaveAsksAndNoKeepsTheNewerFile)
{
    const ChangedCase& c = GetParam();
    const std::string path = writeState(c.make(1), "changed");
    open(c.kind, path);
    ASSERT_EQ(seen().size(), 1u) << seen().back().text;
    setItemText(dialog, IDC_GOLD, "50000");
    const Bytes newer = c.make(2);
    ASSERT_TRUE(writeFile(path, newer));

    // The button drawn as the default, the one Enter presses.
    int defaultButton = 0;
    auto answer = [&defaultButton](int button) {
        return custom([&defaultButton, button](HWND box) {
            for (int id : {IDYES, IDNO})
                if ((GetWindowLongA(GetDlgItem(box, id), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON)
                    defaultButton = id;
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
        });
    };
    expect(answer(IDNO));
    command(dialog, IDM_SAVE);
    ASSERT_EQ(seen().size(), 2u);
    EXPECT_EQ(seen()[1].caption, "Confirmation");
    EXPECT_EQ(seen()[1].icon, Icon::Warning);
    EXPECT_EQ(seen()[1].owner, dialog);
    EXPECT_EQ(seen()[1].text, path + "\n\nThis file has changed since it was opened: an emulator may have saved "
                                     "into it. Save anyway?\n\nYes writes the editor's values over the newer ones. "
                                     "No writes nothing, and your edits stay in the editor.");
    EXPECT_EQ(defaultButton, IDNO);
    EXPECT_EQ(readFile(path), newer);
    EXPECT_EQ(gameState.gold, 50000u);

    expect(answer(IDYES));
    expect(ok());
    command(dialog, IDM_SAVE);
    ASSERT_EQ(seen().size(), 4u);
    EXPECT_EQ(seen()[3].text, "Save Complete");
    const GameState edited = gameState;
    open(c.kind, path);
    EXPECT_EQ(gameState.gold, 50000u);
    EXPECT_TRUE(sameGameState(gameState, edited));
    // What was saved is the new "as opened": the next Save asks nothing.
    EXPECT_EQ(save(), "Save Complete");
}

INSTANTIATE_TEST_SUITE_P(Entries, ChangedSinceOpen, testing::ValuesIn(kChangedCases),
                         [](const testing::TestParamInfo<ChangedCase>& info) { return info.param.name; });

// A fixed entry's file that another emulator has written since it was
// opened no longer takes the blocks: refused, without the question.
// OpenEmu keeps a state as the file State, with no extension, inside a
// .oesavestate folder: it opens and saves where it is.
TEST_F(NewerFormats, OpenEmuStateInsideItsFolderOpensAndSaves)
{
    const std::string bundle = tempPath("game") + ".oesavestate";
    ASSERT_TRUE(CreateDirectoryA(bundle.c_str(), nullptr));
    const std::string path = bundle + "\\State";
    const ConsoleMemory original = playableMemory(78);
    ASSERT_TRUE(writeFile(path, makeNestopiaState(original, false, false)));
    open(kKindNewer, path);
    ASSERT_EQ(seen().size(), 1u) << seen().back().text;
    EXPECT_EQ(editorContext.filePath, path);
    setItemText(dialog, IDC_GOLD, "654321");
    EXPECT_EQ(save(), "Save Complete");
    Located got;
    ASSERT_EQ(kNestopiaUnit.locate(spanOf(readFile(path)), got), FormatError::None);
    EXPECT_EQ(model::readMemoryField(got.memory, "gold"), 654321u);
    DeleteFileA(path.c_str());
    RemoveDirectoryA(bundle.c_str());
}

TEST_F(NewerFormats, FixedEntryFileReplacedByAnotherEmulatorsIsNotWritten)
{
    const std::string path = writeState(makeStateBytes(kKindFCEUltra, 3), "fixed");
    open(kKindFCEUltra, path);
    const Bytes fceux = makeFceuxState(makeMemory(4), false);
    ASSERT_TRUE(writeFile(path, fceux));
    save();
    ASSERT_EQ(seen().size(), 2u);
    expectError(seen()[1], dialog,
                path + "\n\nThe file was not saved. This file looks like an FCEUX save state, not a state of "
                       "FCEUltra. Open it with File > Open > \"Any Emulator (Detect from File)\".\n\n" +
                    kNothingWritten);
    EXPECT_EQ(readFile(path), fceux);
}

// A file of 200 MB that begins as an FCEUX state is too large, and is
// called so.
TEST_F(NewerFormats, FileFarTooLargeIsCalledSo)
{
    Bytes head = makeFceuxState(makeMemory(6), false);
    head.resize(4096);
    const std::string path = writeState(head, "huge");
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    size.QuadPart = 200LL * 1024 * 1024;
    EXPECT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file));
    CloseHandle(file);
    open(kKindNewer, path, 1);
    ASSERT_EQ(seen().size(), 2u);
    expectError(seen()[1], dialog,
                path + "\n\nThis file is far too large to be a state: no save state of this console comes near "
                       "64 MB.\n\n" + kNothingLoaded);
    EXPECT_EQ(editorContext.kind, kKindNone);
    DeleteFileA(path.c_str());
}

}  // namespace
