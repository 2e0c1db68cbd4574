// The newer formats through loadNewerState / saveNewerState: files built by
// the fixtures in every form each emulator writes, edited in all nine
// blocks and read back; detection; the fixed entries' wrong-emulator
// check; malformed files; and saves whose new file cannot take the old
// one's place.
#include "core_test_support.h"
#include "fixture_bytes.h"
#include "format_fixtures.h"
#include "newer_state_io.h"
#include "newer_test_support.h"
#include "sample_files.h"
#include "state_fixture.h"
#include "state_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

Bytes gzipOf(const Bytes& data)
{
    return gzipMember(data, 6);
}

// A gzip member whose trailer gives another size.
Bytes withGzipSize(Bytes member, std::uint32_t size)
{
    put32(member, member.size() - 4, size);
    return member;
}

std::size_t findText(const Bytes& file, const std::string& text)
{
    auto at = std::search(file.begin(), file.end(), text.begin(), text.end());
    EXPECT_NE(at, file.end()) << text;
    return static_cast<std::size_t>(at - file.begin());
}

Bytes withTail(Bytes file)
{
    file.insert(file.end(), {0, 0, 0x5A, 0, 7});
    return file;
}

const std::vector<Form>& forms()
{
    static const std::vector<Form> all = {
        {"FCEUX compressed", StateFormat::FCEUX, [](const ConsoleMemory& m) { return makeFceuxState(m, true); }},
        {"FCEUX uncompressed", StateFormat::FCEUX, [](const ConsoleMemory& m) { return makeFceuxState(m, false); }},
        {"FCEUmm", StateFormat::FCEUmm, [](const ConsoleMemory& m) { return makeFceummState(m); }},
        {"Nestopia raw", StateFormat::Nestopia,
         [](const ConsoleMemory& m) { return makeNestopiaState(m, false, false); }},
        {"Nestopia RetroArch core", StateFormat::Nestopia,
         [](const ConsoleMemory& m) { return makeNestopiaState(m, false, true); }},
        {"Nestopia zlib chunks", StateFormat::Nestopia,
         [](const ConsoleMemory& m) { return makeNestopiaState(m, true, false); }},
        // QuickNES: the core's state as BizHawk keeps it.
        {"QuickNES bare", StateFormat::QuickNES, [](const ConsoleMemory& m) { return makeQuickNesState(m); }},
        // Mednafen: gzip at its default level and at the others zlib marks
        // in the header, stored as it is, from a big-endian machine.
        {"Mednafen gzip", StateFormat::MednafenGzip, [](const ConsoleMemory& m) { return makeMednafenState(m, {}); }},
        {"Mednafen gzip level 9", StateFormat::MednafenGzip,
         [](const ConsoleMemory& m) { return makeMednafenState(m, {9}); }},
        {"Mednafen gzip level 1", StateFormat::MednafenGzip,
         [](const ConsoleMemory& m) { return makeMednafenState(m, {1}); }},
        {"Mednafen raw", StateFormat::Mednafen, [](const ConsoleMemory& m) { return makeMednafenState(m, {-1}); }},
        {"Mednafen raw, big-endian flag", StateFormat::Mednafen,
         [](const ConsoleMemory& m) { return makeMednafenState(m, {-1, 256, 224, true}); }},
        // What the emulators' loaders never read is kept: the rest of a
        // front end's buffer after "gend", bytes after the total length.
        {"QuickNES with bytes after gend", StateFormat::QuickNES,
         [](const ConsoleMemory& m) { return withTail(makeQuickNesState(m)); }},
        {"Mednafen raw with bytes after the total length", StateFormat::Mednafen,
         [](const ConsoleMemory& m) { return withTail(makeMednafenState(m, {-1})); }},
        // ares and puNES
        // A core's state as one gzip member: Lemuroid's FCEUmm states, and
        // any other the units read.
        {"Lemuroid (FCEUmm, gzip)", StateFormat::GzipState, [](const ConsoleMemory& m) { return makeLemuroidState(m); }},
        {"gzip around a Nestopia UE tree", StateFormat::GzipState,
         [](const ConsoleMemory& m) { return gzipAroundState(makeNestopiaState(m, false, true)); }},
        {"gzip around a puNES 0.112 state", StateFormat::GzipState,
         [](const ConsoleMemory& m) { return gzipAroundState(makePunesState(m, 102)); }},
        {"ares 126", StateFormat::Ares, [](const ConsoleMemory& m) { return makeAresState(m); }},
        {"ares v134 (no cartridge thread, a gamepad)", StateFormat::Ares,
         [](const ConsoleMemory& m) { return makeAresState(m, "v132", 1); }},
        {"ares of the newest source, two gamepads", StateFormat::Ares,
         [](const ConsoleMemory& m) { return makeAresState(m, "v154", 2); }},
        {"puNES version 29", StateFormat::PuNES, [](const ConsoleMemory& m) { return makePunesState(m, 29); }},
        {"puNES version 23", StateFormat::PuNES, [](const ConsoleMemory& m) { return makePunesState(m, 23); }},
        {"puNES version 26", StateFormat::PuNES, [](const ConsoleMemory& m) { return makePunesState(m, 26); }},
        {"puNES version 100 (0.111)", StateFormat::PuNES, [](const ConsoleMemory& m) { return makePunesState(m, 100); }},
        {"puNES version 101", StateFormat::PuNES, [](const ConsoleMemory& m) { return makePunesState(m, 101); }},
        {"puNES version 102 (0.112)", StateFormat::PuNES, [](const ConsoleMemory& m) { return makePunesState(m, 102); }},
    };
    return all;
}

}  // namespace

TEST(NewerFormats, EditAllNineBlocksAndSaveInTheSameForm)
{
    for (const Form& form : forms())
        expectEditAndSaveInTheSameForm(form);
}

// The snapshot kept from an open to a save and on: what it holds is used
// again only for the very bytes it was found in. A stale one would give the
// values of an older file, or build the new file around it.
TEST(NewerFormats, SnapshotIsUsedOnlyForItsOwnBytes)
{
    const ConsoleMemory opened = makeMemory(11), other = makeMemory(7);
    const GameState edit = decoded(makeMemory(23));
    for (const Form& form : forms()) {
        SCOPED_TRACE(form.name);
        ScratchPath path("snapshot.state");
        ASSERT_TRUE(writeFile(path.str(), form.build(opened)));
        FileSnapshot snapshot;
        ASSERT_EQ(loadNewerState(path.str().c_str(), &snapshot).step, NewerStep::Ok);

        gameState = edit;
        ConsoleMemory saved = opened;
        encodeGameMemory(edit, saved);
        ASSERT_EQ(saveNewerState(path.str().c_str(), &snapshot).step, NewerStep::Ok);
        EXPECT_EQ(model::firstByteDifference(readFile(path.str()), savedForm(form, saved)), "");

        // The file as saved: the snapshot's own bytes.
        gameState = decoded(makeMemory(5));
        ASSERT_EQ(loadNewerState(path.str().c_str(), &snapshot).step, NewerStep::Ok);
        EXPECT_EQ(model::firstDifference(gameState, decoded(saved)), "");

        // Another file in its place is read for itself, and a save after it
        // builds on it.
        ASSERT_TRUE(writeFile(path.str(), form.build(other)));
        ASSERT_EQ(loadNewerState(path.str().c_str(), &snapshot).step, NewerStep::Ok);
        EXPECT_EQ(model::firstDifference(gameState, decoded(other)), "");
        gameState = edit;
        ConsoleMemory savedOther = other;
        encodeGameMemory(edit, savedOther);
        ASSERT_EQ(saveNewerState(path.str().c_str(), &snapshot).step, NewerStep::Ok);
        EXPECT_EQ(model::firstByteDifference(readFile(path.str()), savedForm(form, savedOther)), "");
    }
}

// rest: blind to the two memories and to whether the payload is
// compressed, but not to anything else.
TEST(NewerFormats, RestIsTheSameAcrossFormsAndMemories)
{
    struct Pair {
        const char* name;
        const FormatUnit* unit;
        Bytes a, b;
    };
    const ConsoleMemory one = makeMemory(1), two = makeMemory(2);
    const Pair pairs[] = {
        {"FCEUX compressed and not", &kFceuxUnit, makeFceuxState(one, true), makeFceuxState(two, false)},
        {"Nestopia zlib chunks", &kNestopiaUnit, makeNestopiaState(one, true, true),
         makeNestopiaState(two, true, true)},
        {"Nestopia raw chunks", &kNestopiaUnit, makeNestopiaState(one, false, false),
         makeNestopiaState(two, false, false)},
        {"QuickNES", &kQuickNesUnit, makeQuickNesState(one), makeQuickNesState(two)},
        {"Mednafen gzip and raw", &kMednafenUnit, makeMednafenState(one, {}), makeMednafenState(two, {-1})},
        {"Mednafen gzip at two levels", &kMednafenUnit, makeMednafenState(one, {9}), makeMednafenState(two, {1})},
        {"Mednafen gzip made by zlib and raw", &kMednafenUnit, gzipOf(makeMednafenState(one, {-1})),
         makeMednafenState(two, {-1})},
        {"ares", &kAresUnit, makeAresState(one), makeAresState(two)},
        {"puNES", &kPunesUnit, makePunesState(one, 29), makePunesState(two, 29)},
        {"puNES 0.112", &kPunesUnit, makePunesState(one, 102), makePunesState(two, 102)},
        {"Lemuroid and gzip at another level", &kGzipStateUnit, makeLemuroidState(one),
         gzipMember(makeFceummState(two), 9)},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.name);
        Located a, b;
        ASSERT_EQ(pair.unit->locate(spanOf(pair.a), a), FormatError::None);
        ASSERT_EQ(pair.unit->locate(spanOf(pair.b), b), FormatError::None);
        EXPECT_TRUE(a.memory == one);
        EXPECT_TRUE(b.memory == two);
        EXPECT_EQ(a.rest, b.rest);
    }
    // But a change anywhere else is seen.
    Bytes file = makeFceuxState(one, false);
    Located before, after;
    ASSERT_EQ(kFceuxUnit.locate(spanOf(file), before), FormatError::None);
    file[file.size() - 1] ^= 1;
    ASSERT_EQ(kFceuxUnit.locate(spanOf(file), after), FormatError::None);
    EXPECT_NE(before.rest, after.rest);
}

// Where a memory's block or variable appears twice, the emulator's loader
// takes the last one: that is the one read and edited, and the first is
// kept as it is.
TEST(NewerFormats, TheLastOfTwoMemoriesCounts)
{
    const ConsoleMemory first = makeMemory(1), last = makeMemory(2), edited = makeMemory(3);
    Bytes second(last.ram, last.ram + kRamBytes);

    Bytes ness = makeQuickNesState(first);
    Bytes block = {'L', 'R', 'A', 'M'};
    put32(block, static_cast<std::uint32_t>(kRamBytes));
    block.insert(block.end(), second.begin(), second.end());
    ness.insert(ness.end() - 8, block.begin(), block.end());

    Bytes mdfn = makeMednafenState(first, {-1});
    Bytes variable = {3, 'R', 'A', 'M'};
    put32(variable, static_cast<std::uint32_t>(kRamBytes));
    variable.insert(variable.end(), second.begin(), second.end());
    const std::size_t cpuSizeAt = findText(mdfn, std::string("CPU\0", 4)) + 32;
    const std::size_t after = findText(mdfn, "\x03RAM") + 8 + kRamBytes;
    mdfn.insert(mdfn.begin() + static_cast<long>(after), variable.begin(), variable.end());
    put32(mdfn, cpuSizeAt, get32(mdfn, cpuSizeAt) + static_cast<std::uint32_t>(variable.size()));
    put32(mdfn, 20, get32(mdfn, 20) + static_cast<std::uint32_t>(variable.size()));

    const struct {
        const char* name;
        const FormatUnit* unit;
        Bytes file;
        std::size_t lastAt;  // the last RAM's data
    } cases[] = {
        {"QuickNES", &kQuickNesUnit, ness, ness.size() - 8 - kRamBytes},
        {"Mednafen", &kMednafenUnit, mdfn, after + 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Located found;
        ASSERT_EQ(c.unit->locate(spanOf(c.file), found), FormatError::None);
        EXPECT_TRUE(std::equal(found.memory.ram, found.memory.ram + kRamBytes, last.ram));
        Bytes out;
        ASSERT_EQ(c.unit->rebuild(spanOf(c.file), found, edited, out), FormatError::None);
        Bytes want = c.file;
        std::copy(edited.ram, edited.ram + kRamBytes, want.begin() + static_cast<long>(c.lastAt));
        std::copy(edited.wram, edited.wram + kWramBytes,
                  want.begin() + static_cast<long>(found.places[1].at));
        EXPECT_EQ(model::firstByteDifference(out, want), "");
    }
}

TEST(NewerFormats, DetectionByFirstBytes)
{
    struct Case {
        std::string bytes;
        StateFormat format;
    };
    const Case cases[] = {
        {"FCSX\x10\0\0\0", StateFormat::FCEUX},
        {std::string("FCS\xFF\0\0", 6), StateFormat::FCEUmm},
        {"FCS\x02", StateFormat::FCEUltra},
        {"FCS", StateFormat::FCEUltra},
        {std::string("NST\x1A\0\0", 6), StateFormat::Nestopia},
        {"NST\x1B", StateFormat::Unknown},
        {"NST", StateFormat::Unknown},
        {"MSS\x01", StateFormat::Mesen2},
        {"MST\x01", StateFormat::Mesen09},
        {"#RZIPv\x01#\0", StateFormat::RetroArchRzip},
        {"#RZIPv\x02#", StateFormat::Unknown},
        {"RASTATE\x01", StateFormat::RetroArch},
        {"RASTATE", StateFormat::Unknown},
        {"SNSS", StateFormat::SNSS},
        {"FC", StateFormat::Unknown},
        {"", StateFormat::Unknown},
        {"fcsx", StateFormat::Unknown},
        {std::string("NESS\xFF\xFF\xFF\xFF", 8), StateFormat::QuickNES},
        {"NES\x1A", StateFormat::Unknown},  // a ROM, not a state
        {"MDFNSVST", StateFormat::Mednafen},
        {"MDFNSVS", StateFormat::Unknown},
        {"mdfnsvst", StateFormat::Unknown},
        {"BST1", StateFormat::Ares},
        {"BST", StateFormat::Unknown},
    };
    for (const Case& c : cases) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        EXPECT_EQ(detectStateFormat({data, c.bytes.size()}), c.format) << c.bytes;
    }

    // A gzip member is Mednafen's by what it inflates to; any other is named
    // for what it is, and refused as one that does not inflate or as
    // another kind of file.
    const Bytes mednafen = makeMednafenState(makeMemory(1), {});
    Bytes damaged = mednafen;
    damaged[damaged.size() / 2] ^= 0x55;
    Bytes noise = {0x1F, 0x8B, 0x08, 0};
    std::mt19937 random(7);
    while (noise.size() < 600)
        noise.push_back(static_cast<std::uint8_t>(random()));
    const Bytes zeros(64, 0);
    const struct {
        const char* name;
        Bytes file;
        StateFormat format;
        FormatError reason;  // what the newer entry says of it
    } members[] = {
        {"Mednafen's state", mednafen, StateFormat::MednafenGzip, FormatError::None},
        {"the FCEUmm core's state (Lemuroid)", makeLemuroidState(makeMemory(1)), StateFormat::GzipState,
         FormatError::None},
        {"a QuickNES state", gzipOf(makeQuickNesState(makeMemory(1))), StateFormat::GzipState, FormatError::None},
        {"a member inside a member", gzipOf(makeLemuroidState(makeMemory(1))), StateFormat::Gzip,
         FormatError::NestedWrapper},
        {"RetroArch's blocks, which no front end packs so", gzipOf(wrapRastate(makeFceummState(makeMemory(1)), false)),
         StateFormat::Gzip, FormatError::NestedWrapper},
        {"a BizHawk state", gzipOf(makeBizHawkState(makeMemory(1), BizHawkForm())), StateFormat::Gzip,
         FormatError::NestedWrapper},
        {"an FCEUltra state, which the last entry does not read", gzipOf(makeSampleStateBytes(kKindFCEUltra)),
         StateFormat::Gzip, FormatError::NotRecognised},
        {"Mednafen's state, compressed by zlib", gzipOf(makeMednafenState(makeMemory(1), {-1})),
         StateFormat::MednafenGzip, FormatError::None},
        {"another file", gzipOf(zeros), StateFormat::Gzip, FormatError::NotRecognised},
        {"nothing inside", gzipOf({}), StateFormat::Gzip, FormatError::NotRecognised},
        {"more inside than any state", gzipOf(Bytes(16u * 1024 * 1024 + 1, 0)), StateFormat::Gzip,
         FormatError::TooLarge},
        {"random bytes after a gzip header", noise, StateFormat::Gzip, FormatError::InflateFailed},
        {"a damaged member", damaged, StateFormat::Gzip, FormatError::InflateFailed},
        {"a member cut short", Bytes(mednafen.begin(), mednafen.begin() + 40), StateFormat::Gzip,
         FormatError::InflateFailed},
        {"a member cut short by one byte", Bytes(mednafen.begin(), mednafen.end() - 1), StateFormat::Gzip,
         FormatError::InflateFailed},
        {"a trailer claiming more than any state", withGzipSize(mednafen, 0x7FFFFFFF), StateFormat::Gzip,
         FormatError::InflateFailed},
    };
    for (const auto& member : members) {
        EXPECT_EQ(detectStateFormat(spanOf(member.file)), member.format) << member.name;
        Located found;
        const NewerResult result = locateNewerState(spanOf(member.file), found);
        EXPECT_EQ(result.format, member.format) << member.name;
        EXPECT_EQ(result.reason, member.reason) << member.name;
    }
}

// puNES files carry no mark: a known-looking version and the program ROM's
// SHA-1 given twice, as bytes and as hex digits, tell them; nothing else
// is ever taken for one.
TEST(NewerFormats, PunesIsToldByItsHeaderAlone)
{
    const Bytes punes = makePunesState(makeMemory(4), 29);
    const std::size_t text = 4 + 20;  // the SHA-1's hex digits
    struct Case {
        const char* name;
        Bytes file;
        StateFormat format;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, StateFormat format, auto edit) {
        Bytes file = punes;
        edit(file);
        cases.push_back({name, std::move(file), format});
    };
    add("a whole slot file", StateFormat::PuNES, [](Bytes&) {});
    add("its header alone", StateFormat::PuNES, [](Bytes& f) { f.resize(126); });
    add("upper-case digits", StateFormat::PuNES, [&](Bytes& f) {
        for (std::size_t i = text; i < text + 40; ++i)
            f[i] = static_cast<std::uint8_t>(std::toupper(f[i]));
    });
    add("a version the unit does not read", StateFormat::PuNES, [](Bytes& f) { put32(f, 0, 12); });
    // The program ROM's SHA-1 in hex digits is puNES's alone: a file that
    // has it is a puNES state, damaged when the rest does not agree (and
    // refused for that, never taken for a state with no mark).
    add("one byte short of the header", StateFormat::PuNES, [](Bytes& f) { f.resize(125); });
    add("cut to 100 bytes", StateFormat::PuNES, [](Bytes& f) { f.resize(100); });
    add("cut before the digits end", StateFormat::Unknown, [](Bytes& f) { f.resize(64); });
    add("version 0", StateFormat::PuNES, [](Bytes& f) { put32(f, 0, 0); });
    add("version 256", StateFormat::PuNES, [](Bytes& f) { put32(f, 0, 256); });
    add("a SHA-1 byte the digits do not give", StateFormat::PuNES, [](Bytes& f) { f[4 + 19] ^= 1; });
    add("a digit that is no hex digit", StateFormat::Unknown, [&](Bytes& f) { f[text + 7] = 'g'; });
    add("no zero after the digits", StateFormat::Unknown, [&](Bytes& f) { f[text + 40] = '0'; });
    // Since 0.111: a version of 100 or more, the ROM's CRC-32 and the size
    // of what comes before the PNG preview, which must be where it says;
    // cut before it, RAM where the version puts it.
    const Bytes sized = makePunesState(makeMemory(4), 102);
    const std::uint32_t sizeField = get32(sized, 8);
    auto addSized = [&](const char* name, StateFormat format, auto edit) {
        Bytes file = sized;
        edit(file);
        cases.push_back({name, std::move(file), format});
    };
    addSized("a 0.112 slot file", StateFormat::PuNES, [](Bytes&) {});
    addSized("a 0.112 slot file cut before its preview", StateFormat::PuNES, [&](Bytes& f) { f.resize(sizeField); });
    addSized("a 0.112 slot file cut after its RAM's size", StateFormat::PuNES, [](Bytes& f) { f.resize(472); });
    addSized("a version newer than 0.112's", StateFormat::PuNES, [](Bytes& f) { put32(f, 0, 103); });
    addSized("a newer version cut before its preview", StateFormat::Unknown, [&](Bytes& f) {
        put32(f, 0, 103);
        f.resize(sizeField);
    });
    addSized("a size that points at no preview", StateFormat::Unknown, [&](Bytes& f) {
        put32(f, 0, 103);
        put32(f, 8, sizeField - 1);
    });
    addSized("version 99", StateFormat::Unknown, [](Bytes& f) { put32(f, 0, 99); });
    addSized("version 256", StateFormat::Unknown, [](Bytes& f) { put32(f, 0, 256); });
    for (int kind : kAllKinds)
        cases.push_back({kindName(kind), makeSampleStateBytes(kind), StateFormat::Unknown});
    for (const Case& c : cases) {
        StateFormat format = detectStateFormat(spanOf(c.file));
        if (c.format == StateFormat::Unknown)
            EXPECT_NE(format, StateFormat::PuNES) << c.name;
        else
            EXPECT_EQ(format, c.format) << c.name;
    }
}

// Every ares release from 126 on: its version string gives the layout
// (cartridge thread or not, the CPU's 14, 17 or 16 bytes) and the one size
// of its state for the board, with 11 bytes for each gamepad from v134;
// one byte less or more is another board or a cut file.
TEST(NewerFormats, AresEveryReleaseIsPlacedByItsVersion)
{
    const struct {
        const char* version;
        std::size_t wramAt, ramAt;
        bool gamepads;
    } releases[] = {
        {"125", 557, 16990, false},  {"127", 557, 16990, false},  {"128", 557, 16990, false},
        {"129", 557, 16990, false},  {"130", 557, 16990, false},  {"131", 533, 16966, false},
        {"v131", 533, 16966, false}, {"v132", 533, 16966, true},  {"v140", 557, 16993, true},
        {"v146", 557, 16993, true},  {"v148", 557, 16993, true},  {"v151", 557, 16993, true},
        {"v153", 557, 16992, true},  {"v154", 557, 16992, true},
    };
    ASSERT_EQ(sizeof releases / sizeof releases[0], sizeof kAresVersions / sizeof kAresVersions[0]);
    const ConsoleMemory memory = makeMemory(12);
    for (const auto& release : releases) {
        for (int gamepads = 0; gamepads <= (release.gamepads ? 2 : 0); ++gamepads) {
            SCOPED_TRACE(std::string(release.version) + " with gamepads: " + std::to_string(gamepads));
            const Bytes file = makeAresState(memory, release.version, gamepads);
            Located found;
            ASSERT_EQ(kAresUnit.locate(spanOf(file), found), FormatError::None);
            EXPECT_TRUE(found.memory == memory);
            EXPECT_EQ(found.places[0].at, release.ramAt);
            EXPECT_EQ(found.places[1].at, release.wramAt);
            Located other;
            EXPECT_EQ(kAresUnit.locate(spanOf(Bytes(file.begin(), file.end() - 1)), other), FormatError::UnknownBoard);
            Bytes longer = file;
            longer.push_back(0);
            EXPECT_EQ(kAresUnit.locate(spanOf(longer), other), FormatError::UnknownBoard);
        }
    }
    // The newest source's state as seen: 21,719 bytes with both gamepads.
    EXPECT_EQ(makeAresState(memory, "v154", 2).size(), 21719u);
    // A release's state under another release's version string.
    Bytes renamed = makeAresState(memory, "v132");
    std::memcpy(renamed.data() + 5, "v140", 4);
    Located found;
    EXPECT_EQ(kAresUnit.locate(spanOf(renamed), found), FormatError::UnknownBoard);
}

// Where the walk of each version's variables puts the memories: for
// version 102 the places seen in states that puNES 0.112 wrote of an MMC1
// cartridge (RAM at 472, WRAM at 2,532, 23,436 bytes before the preview);
// version 100 writes one byte fewer before RAM.
TEST(NewerFormats, PunesMemoriesLieWhereTheVersionPutsThem)
{
    const struct {
        std::uint32_t version;
        std::size_t ramAt, wramAt, sizeField;
    } versions[] = {
        {102, 472, 2532, 23436},
        {101, 472, 2532, 23436},
        {100, 471, 2531, 23435},
        {29, 570, 10814, 0},
    };
    const ConsoleMemory memory = makeMemory(6);
    for (const auto& v : versions) {
        SCOPED_TRACE(v.version);
        const Bytes file = makePunesState(memory, v.version);
        Located found;
        ASSERT_EQ(kPunesUnit.locate(spanOf(file), found), FormatError::None);
        ASSERT_EQ(found.places.size(), 2u);
        EXPECT_EQ(found.places[0].at, v.ramAt);
        EXPECT_EQ(found.places[1].at, v.wramAt);
        if (v.sizeField != 0)
            EXPECT_EQ(get32(file, 8), v.sizeField);
    }
}

// A fixed entry may open only a file that carries its own kind's bytes or
// none at all; any other format of the table is named.
TEST(NewerFormats, ForeignFormatForTheFixedEntries)
{
    const ConsoleMemory memory = makeMemory(3);
    const Bytes mednafenGzip = makeMednafenState(memory, {});
    struct Case {
        const char* name;
        int kind;
        Bytes file;
        StateFormat foreign;
    };
    const Case cases[] = {
        {"FCEUX through FCEUltra", kKindFCEUltra, makeFceuxState(memory, true), StateFormat::FCEUX},
        {"FCEUmm through FCEUltra", kKindFCEUltra, makeFceummState(memory), StateFormat::FCEUmm},
        {"SNSS through FCEUltra", kKindFCEUltra, makeSampleStateBytes(kKindNNNesterJ), StateFormat::SNSS},
        {"FCEUltra through NNNesterJ", kKindNNNesterJ, makeSampleStateBytes(kKindFCEUltra), StateFormat::FCEUltra},
        {"RetroArch through Nestopia", kKindNestopia, {'#', 'R', 'Z', 'I', 'P', 'v', 1, '#', 0, 0},
         StateFormat::RetroArchRzip},
        {"FCEUX through Nesticle", kKindNesticle, makeFceuxState(memory, false), StateFormat::FCEUX},
        {"Nestopia tree through Nestopia", kKindNestopia, makeNestopiaState(memory, false, true),
         StateFormat::Nestopia},
        {"Nestopia zlib tree through Nestopia", kKindNestopia, makeNestopiaState(memory, true, false),
         StateFormat::Nestopia},
        {"NST with no tree through Nestopia", kKindNestopia, {'N', 'S', 'T', 0x1A, 0, 0, 0, 0, 9},
         StateFormat::Unknown},
        {"QuickNES through NNNesterJ", kKindNNNesterJ, makeQuickNesState(memory), StateFormat::QuickNES},
        {"Mednafen gzip through FCEUltra", kKindFCEUltra, makeMednafenState(memory, {}), StateFormat::MednafenGzip},
        {"Mednafen raw through Nesticle", kKindNesticle, makeMednafenState(memory, {-1}), StateFormat::Mednafen},
        {"no known bytes through Nesticle", kKindNesticle, {1, 2, 3, 4, 5, 6, 7, 8, 9}, StateFormat::Unknown},
        // A gzip member that is no Mednafen state names no entry that reads it.
        {"a damaged gzip member through Nesticle", kKindNesticle,
         Bytes(mednafenGzip.begin(), mednafenGzip.end() - 1), StateFormat::Unknown},
        {"a gzip member of another file through FCEUltra", kKindFCEUltra, gzipMember(Bytes(64, 0), 6),
         StateFormat::Unknown},
        {"Lemuroid through Nesticle", kKindNesticle, makeLemuroidState(memory), StateFormat::GzipState},
        {"ares through FCEUltra", kKindFCEUltra, makeAresState(memory), StateFormat::Ares},
        {"puNES through Nesticle", kKindNesticle, makePunesState(memory, 29), StateFormat::PuNES},
        {"a short file", kKindFCEUltra, {'F', 'C'}, StateFormat::Unknown},
        {"an empty file", kKindNNNesterJ, {}, StateFormat::Unknown},
    };
    for (const Case& c : cases) {
        ScratchPath path("foreign.state");
        ASSERT_TRUE(writeFile(path.str(), c.file));
        EXPECT_EQ(foreignFormatFor(path.str().c_str(), c.kind).format, c.foreign) << c.name;
    }
    // Each fixed kind's own files open as before.
    for (int kind : kAllKinds) {
        ScratchPath path("own.state");
        ASSERT_TRUE(writeFile(path.str(), makeSampleStateBytes(kind)));
        EXPECT_EQ(foreignFormatFor(path.str().c_str(), kind).format, StateFormat::Unknown) << kindName(kind);
    }
    ScratchPath missing("missing.state");
    EXPECT_EQ(foreignFormatFor(missing.str().c_str(), kKindFCEUltra).format, StateFormat::Unknown);
}

// Every entry of File > Open against every sample state: a fixed entry
// opens its own kind's file and one with no mark (Nesticle's) and names
// every other format, the original Nestopia's apart from Nestopia UE's by
// the tree; the newer entry reads today's formats and refuses every older
// one as the fixed layout its entry reads, or as no known format.
TEST(NewerFormats, EveryEntryAgainstEverySample)
{
    using F = StateFormat;
    struct Row {
        const char* sample;
        // What foreignFormatFor gives through Nesticle, NNNesterJ, FCEUltra
        // and Nestopia (Unknown: the entry opens it).
        F through[4];
        bool nestopiaUe;  // for F::Nestopia above
        // loadNewerState.
        NewerStep step;
        F format;
        FormatError reason;
    };
    const F none = F::Unknown;
    const Row rows[] = {
        {"nesticle.sta", {none, none, none, none}, false, NewerStep::Refused, F::Unknown,
         FormatError::NotRecognised},
        {"nnnesterj.ss0", {F::SNSS, none, F::SNSS, F::SNSS}, false, NewerStep::Refused, F::SNSS,
         FormatError::FixedLayout},
        {"fceultra.fc0", {F::FCEUltra, F::FCEUltra, none, F::FCEUltra}, false, NewerStep::Refused, F::FCEUltra,
         FormatError::FixedLayout},
        {"nestopia.ns1", {F::Nestopia, F::Nestopia, F::Nestopia, none}, false, NewerStep::Refused, F::Nestopia,
         FormatError::FixedLayout},
        {"fceux.fc1", {F::FCEUX, F::FCEUX, F::FCEUX, F::FCEUX}, false, NewerStep::Ok, F::FCEUX, FormatError::None},
        {"nestopia-ue.nst", {F::Nestopia, F::Nestopia, F::Nestopia, F::Nestopia}, true, NewerStep::Ok, F::Nestopia,
         FormatError::None},
        {"mesen.mss", {F::Mesen2, F::Mesen2, F::Mesen2, F::Mesen2}, false, NewerStep::Ok, F::Mesen2,
         FormatError::None},
        {"retroarch.state", {F::RetroArchRzip, F::RetroArchRzip, F::RetroArchRzip, F::RetroArchRzip}, false,
         NewerStep::Ok, F::RetroArchRzip, FormatError::None},
        {"quicknes.state", {F::RetroArchRzip, F::RetroArchRzip, F::RetroArchRzip, F::RetroArchRzip}, false,
         NewerStep::Ok, F::RetroArchRzip, FormatError::None},
        {"mednafen.mc0", {F::MednafenGzip, F::MednafenGzip, F::MednafenGzip, F::MednafenGzip}, false, NewerStep::Ok,
         F::MednafenGzip, FormatError::None},
        {"ares.bs1", {F::Ares, F::Ares, F::Ares, F::Ares}, false, NewerStep::Ok, F::Ares, FormatError::None},
        // No mark: the fixed entries tell it by its header all the same.
        {"punes.p00", {F::PuNES, F::PuNES, F::PuNES, F::PuNES}, false, NewerStep::Ok, F::PuNES, FormatError::None},
        // A zip is told by its directory at its end, which the fixed entries read too.
        {"bizhawk.QuickNes.QuickSave1.State", {F::BizHawk, F::BizHawk, F::BizHawk, F::BizHawk}, false, NewerStep::Ok,
         F::BizHawk, FormatError::None},
        {"bizhawk.NesHawk.QuickSave2.State", {F::BizHawk, F::BizHawk, F::BizHawk, F::BizHawk}, false, NewerStep::Ok,
         F::BizHawk, FormatError::None},
        {"punes-0.112.p00", {F::PuNES, F::PuNES, F::PuNES, F::PuNES}, false, NewerStep::Ok, F::PuNES,
         FormatError::None},
        {"ares-v154.bs1", {F::Ares, F::Ares, F::Ares, F::Ares}, false, NewerStep::Ok, F::Ares, FormatError::None},
        // A gzip member is read whole by the fixed entries too.
        {"lemuroid.slot1", {F::GzipState, F::GzipState, F::GzipState, F::GzipState}, false, NewerStep::Ok,
         F::GzipState, FormatError::None},
        {"openemu.oesavestate/State", {F::Nestopia, F::Nestopia, F::Nestopia, F::Nestopia}, true, NewerStep::Ok,
         F::Nestopia, FormatError::None},
    };
    ASSERT_EQ(sampleFiles().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        const SampleFile& sample = sampleFiles()[i];
        ASSERT_STREQ(sample.name, row.sample);
        // OpenEmu's State in its folder: the folder's name joined to the rest.
        std::string flat = row.sample;
        std::replace(flat.begin(), flat.end(), '/', '-');
        ScratchPath path(flat);
        ASSERT_TRUE(writeFile(path.str(), sample.make()));
        for (int kind : kAllKinds) {
            const ForeignFormat foreign = foreignFormatFor(path.str().c_str(), kind);
            EXPECT_EQ(foreign.format, row.through[kind - 1]) << row.sample << " through " << kindName(kind);
            if (foreign.format == F::Nestopia) {
                EXPECT_EQ(foreign.nestopiaUe, row.nestopiaUe) << row.sample << " through " << kindName(kind);
            }
        }
        const NewerResult loaded = loadNewerState(path.str().c_str());
        EXPECT_EQ(loaded.step, row.step) << row.sample;
        EXPECT_EQ(loaded.format, row.format) << row.sample;
        EXPECT_EQ(loaded.reason, row.reason) << row.sample;
    }
}

namespace {

// Position of the first `tag`, followed by the little-endian `size` when
// one is given.
std::size_t find(const Bytes& file, const char* tag, long long size = -1)
{
    std::uint8_t pattern[8];
    std::memcpy(pattern, tag, 4);
    for (int i = 0; i < 4; ++i)
        pattern[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    auto at = std::search(file.begin(), file.end(), pattern, pattern + (size < 0 ? 4 : 8));
    EXPECT_NE(at, file.end()) << tag;
    return static_cast<std::size_t>(at - file.begin());
}

void rename(Bytes& file, std::size_t at, const char* tag) { std::memcpy(file.data() + at, tag, 4); }

void overwrite(Bytes& file, const std::string& from, const std::string& to)
{
    std::memcpy(file.data() + findText(file, from), to.data(), to.size());
}

// A raw Mednafen state with one byte less in a variable (its name with its
// length byte before it), its section and the total length counting it.
void shrinkVariable(Bytes& file, const std::string& section, const std::string& variable)
{
    const std::size_t sectionSizeAt = findText(file, section) + 32;
    const std::size_t sizeAt = findText(file, variable) + variable.size();
    put32(file, sizeAt, get32(file, sizeAt) - 1);
    file.erase(file.begin() + static_cast<long>(sizeAt) + 4);
    put32(file, sectionSizeAt, get32(file, sectionSizeAt) - 1);
    put32(file, 20, get32(file, 20) - 1);
}

std::vector<Refusal> malformedFiles()
{
    const ConsoleMemory memory = makeMemory(7);
    const Bytes fceux = makeFceuxState(memory, false);
    const Bytes packed = makeFceuxState(memory, true);
    const Bytes fceumm = makeFceummState(memory);
    const Bytes nst = makeNestopiaState(memory, false, false);
    const Bytes nstZlib = makeNestopiaState(memory, true, false);
    std::vector<Refusal> cases;
    auto add = [&](const char* name, Bytes file, FormatError reason, auto edit) {
        edit(file);
        cases.push_back({name, std::move(file), reason});
    };
    auto none = [](Bytes&) {};

    // FCEUX and FCEUmm
    add("FCEUX header cut short", Bytes(fceux.begin(), fceux.begin() + 10), FormatError::Truncated, none);
    add("FCEUX file ending inside the payload", fceux, FormatError::Truncated, [](Bytes& f) { f.resize(f.size() - 100); });
    add("FCEUX zlib stream cut short", packed, FormatError::Truncated, [](Bytes& f) { f.pop_back(); });
    add("FCEUX bytes after the payload", fceux, FormatError::BadHeader, [](Bytes& f) { f.push_back(0); });
    add("FCEUX payload length beyond any state", fceux, FormatError::TooLarge,
        [](Bytes& f) { put32(f, 4, 0x7FFFFFFF); });
    add("FCEUX zlib inflating to more than stated", packed, FormatError::InflateFailed,
        [](Bytes& f) { put32(f, 4, get32(f, 4) - 1); });
    add("FCEUX zlib inflating to less than stated", packed, FormatError::InflateFailed,
        [](Bytes& f) { put32(f, 4, get32(f, 4) + 1); });
    add("FCEUX zlib stream damaged", packed, FormatError::InflateFailed, [](Bytes& f) { f[f.size() / 2] ^= 0x55; });
    add("FCEUX without RAM", fceux, FormatError::MissingRam,
        [](Bytes& f) { rename(f, find(f, "RAM\0", 0x800), "RAX\0"); });
    add("FCEUX RAM of the wrong size", fceux, FormatError::WrongRamSize, [](Bytes& f) {
        rename(f, find(f, "RAM\0", 0x800), "RAX\0");
        rename(f, find(f, "PC\0\0", 2), "RAM\0");
    });
    add("FCEUX without WRAM", fceux, FormatError::MissingWram,
        [](Bytes& f) { rename(f, find(f, "WRAM", 0x2000), "WRAX"); });
    add("FCEUX WRAM of the wrong size", fceux, FormatError::WrongWramSize, [](Bytes& f) {
        rename(f, find(f, "WRAM", 0x2000), "WRAX");
        rename(f, find(f, "LRST", 8), "WRAM");
    });
    add("FCEUX chunk past its section", fceux, FormatError::LengthPastParent,
        [](Bytes& f) { put32(f, find(f, "RAM\0", 0x800) + 4, 0x801); });
    add("FCEUX section past the payload", fceux, FormatError::LengthPastParent, [](Bytes& f) {
        std::size_t section = find(f, "CHRR", 0x2000) - 5;  // the last section's first chunk
        put32(f, section + 1, static_cast<std::uint32_t>(f.size() - section - 5 + 1));
    });
    add("FCEUX payload ending inside a section header", fceux, FormatError::LengthPastParent, [](Bytes& f) {
        f.insert(f.end(), {0x10, 0, 0});
        put32(f, 4, static_cast<std::uint32_t>(f.size() - 16));
    });
    add("FCEUmm with a compressed length", fceumm, FormatError::BadHeader, [](Bytes& f) { put32(f, 12, 100); });
    add("FCEUmm without WRAM", fceumm, FormatError::MissingWram,
        [](Bytes& f) { rename(f, find(f, "WRAM", 0x2000), "WRAX"); });

    // Nestopia
    add("Nestopia header cut short", Bytes(nst.begin(), nst.begin() + 6), FormatError::Truncated, none);
    add("Nestopia file ending inside the tree", nst, FormatError::Truncated, [](Bytes& f) { f.resize(f.size() - 10); });
    add("Nestopia without CPU/RAM", nst, FormatError::MissingRam,
        [](Bytes& f) { rename(f, find(f, "RAM\0", 0x801), "RAX\0"); });
    add("Nestopia RAM of the wrong size", nst, FormatError::WrongRamSize, [](Bytes& f) {
        rename(f, find(f, "RAM\0", 0x801), "RAX\0");
        std::size_t reg = find(f, "REG\0", 7);
        rename(f, reg, "RAM\0");
        f[reg + 8] = 0;  // a raw flag
    });
    add("Nestopia without IMG/MPR/WRM", nst, FormatError::MissingWram,
        [](Bytes& f) { rename(f, find(f, "WRM\0", 0x2001), "WRX\0"); });
    add("Nestopia WRM of the wrong size", nst, FormatError::WrongWramSize, [](Bytes& f) {
        rename(f, find(f, "WRM\0", 0x2001), "WRX\0");
        std::size_t prg = find(f, "PRG\0", 22);  // the bank registers, 22 bytes in all
        rename(f, prg, "WRM\0");
        f[prg + 8] = 0;  // a raw flag
    });
    add("Nestopia chunk past its parent", nst, FormatError::LengthPastParent,
        [](Bytes& f) { put32(f, find(f, "CLK\0", 8) + 4, 9); });
    add("Nestopia bad compression flag", nst, FormatError::BadChunkFlag,
        [](Bytes& f) { f[find(f, "RAM\0", 0x801) + 8] = 2; });
    add("Nestopia zlib not inflating", nstZlib, FormatError::InflateFailed,
        [](Bytes& f) { f[find(f, "RAM\0") + 12] ^= 0x55; });

    // QuickNES
    const Bytes ness = makeQuickNesState(memory);
    const std::size_t gend = ness.size() - 8;
    add("QuickNES header cut short", Bytes(ness.begin(), ness.begin() + 6), FormatError::Truncated, none);
    add("QuickNES group size not that of a group", ness, FormatError::BadHeader, [](Bytes& f) { put32(f, 4, 0); });
    add("QuickNES file ending before gend", Bytes(ness.begin(), ness.begin() + static_cast<long>(gend)),
        FormatError::Truncated, none);
    add("QuickNES file ending inside a block header", Bytes(ness.begin(), ness.begin() + static_cast<long>(gend) + 4),
        FormatError::Truncated, none);
    add("QuickNES block past the end", ness, FormatError::Truncated,
        [](Bytes& f) { put32(f, find(f, "SRAM", 0x2000) + 4, 0x2009); });
    add("QuickNES gend with a size", ness, FormatError::BadHeader, [&](Bytes& f) { put32(f, gend + 4, 1); });
    // A block size of 0xFFFFFFFF opens a group, which no QuickNES writes:
    // the file is damaged.
    add("QuickNES group inside the state", ness, FormatError::LengthPastParent,
        [](Bytes& f) { put32(f, find(f, "TIME", 8) + 4, 0xFFFFFFFF); });
    add("QuickNES without LRAM", ness, FormatError::MissingRam,
        [](Bytes& f) { rename(f, find(f, "LRAM", 0x800), "LRAX"); });
    add("QuickNES LRAM of the wrong size", ness, FormatError::WrongRamSize, [](Bytes& f) {
        rename(f, find(f, "LRAM", 0x800), "LRAX");
        rename(f, find(f, "SPRT", 0x100), "LRAM");
    });
    // The loader reads every LRAM block into RAM, one over the other.
    add("QuickNES last LRAM of the wrong size", ness, FormatError::WrongRamSize, [&](Bytes& f) {
        Bytes block = {'L', 'R', 'A', 'M', 0x10, 0, 0, 0};
        block.resize(block.size() + 0x10, 0xA5);
        f.insert(f.begin() + static_cast<long>(gend), block.begin(), block.end());
    });
    // A build other than the libretro core leaves SRAM out while the
    // battery RAM holds nothing but 0xFF.
    add("QuickNES without SRAM", ness, FormatError::MissingWram,
        [](Bytes& f) { rename(f, find(f, "SRAM", 0x2000), "SRAX"); });
    add("QuickNES SRAM of the wrong size", ness, FormatError::WrongWramSize, [](Bytes& f) {
        rename(f, find(f, "SRAM", 0x2000), "SRAX");
        rename(f, find(f, "NTAB", 0x800), "SRAM");
    });

    // Mednafen, stored as it is unless the edit is made inside the gzip
    // member.
    const Bytes mdfn = makeMednafenState(memory, {-1});
    const std::size_t firstSection = 32 + 256 * 224 * 3;
    auto inGzip = [](auto edit) {
        return [edit](Bytes& f) {
            edit(f);
            f = gzipOf(f);
        };
    };
    add("Mednafen header cut short", Bytes(mdfn.begin(), mdfn.begin() + 30), FormatError::Truncated, none);
    add("Mednafen version older than its loader reads", mdfn, FormatError::BadHeader,
        [](Bytes& f) { put32(f, 16, 0x8FF); });
    add("Mednafen version the loader takes as negative", mdfn, FormatError::BadHeader,
        [](Bytes& f) { put32(f, 16, 0x80000000); });
    add("Mednafen total length past the end", mdfn, FormatError::Truncated, [](Bytes& f) { f.pop_back(); });
    add("Mednafen gzip member inflating short of the total length", mdfn, FormatError::Truncated,
        inGzip([](Bytes& f) { f.pop_back(); }));
    add("Mednafen total length inside the header", mdfn, FormatError::BadHeader, [](Bytes& f) { put32(f, 20, 31); });
    add("Mednafen preview past the total length", mdfn, FormatError::BadHeader,
        [](Bytes& f) { put32(f, 28, 0x10000); });
    add("Mednafen section past the total length", mdfn, FormatError::LengthPastParent,
        [](Bytes& f) { put32(f, 20, get32(f, 20) - 1); });
    add("Mednafen section header cut by the total length", mdfn, FormatError::LengthPastParent,
        [](Bytes& f) { f.resize(f.size() + 10); put32(f, 20, static_cast<std::uint32_t>(f.size())); });
    add("Mednafen variable past its section", mdfn, FormatError::LengthPastParent,
        [](Bytes& f) { put32(f, findText(f, "\x03RAM") + 4, 0x900); });
    add("Mednafen section twice", mdfn, FormatError::RepeatedName, [&](Bytes& f) {
        std::memcpy(f.data() + firstSection, "CPUC\0", 5);  // the first section, MDFNRINP, renamed
    });
    add("Mednafen section name with a control byte", mdfn, FormatError::BadKey,
        [](Bytes& f) { f[findText(f, std::string("MAPR\0", 5)) + 1] = 0x01; });
    add("Mednafen variable name with a control byte", mdfn, FormatError::BadKey,
        [](Bytes& f) { f[findText(f, "\x04WRAM") + 2] = 0x07; });
    // A preview size that the file's sections do not follow: the header's
    // value is wrong.
    add("Mednafen preview width 0", mdfn, FormatError::BadHeader, [](Bytes& f) { put32(f, 24, 0); });
    add("Mednafen preview width 257", mdfn, FormatError::BadHeader, [](Bytes& f) { put32(f, 24, 257); });
    add("Mednafen without CPU/RAM", mdfn, FormatError::MissingRam,
        [](Bytes& f) { overwrite(f, "\x03RAM", "\x03RAX"); });
    add("Mednafen RAM only in another section", mdfn, FormatError::MissingRam,
        [](Bytes& f) { overwrite(f, std::string("CPU\0", 4), "CPX"); });
    add("Mednafen RAM of the wrong size", mdfn, FormatError::WrongRamSize,
        [](Bytes& f) { shrinkVariable(f, std::string("CPU\0", 4), "\x03RAM"); });
    add("Mednafen without MAPR/WRAM", mdfn, FormatError::MissingWram,
        [](Bytes& f) { overwrite(f, "\x04WRAM", "\x04WRAX"); });
    add("Mednafen WRAM of the wrong size", mdfn, FormatError::WrongWramSize,
        [](Bytes& f) { shrinkVariable(f, "MAPR", "\x04WRAM"); });
    // Lemuroid: what the state inside says, and a member of a plain header.
    const Bytes lemuroid = makeLemuroidState(memory);
    add("Lemuroid member with a file name", lemuroid, FormatError::NotSupported, [](Bytes& f) {
        const std::string name("game.state", 11);
        f.insert(f.begin() + 10, name.begin(), name.end());
        f[3] = 0x08;  // FNAME
    });
    Bytes fceummWithoutWram = makeFceummState(memory);
    overwrite(fceummWithoutWram, "WRAM", "WRAX");
    add("Lemuroid state without WRAM inside", gzipAroundState(fceummWithoutWram), FormatError::MissingWram, none);
    add("Mednafen gzip member with a file name", makeMednafenState(memory, {}), FormatError::NotSupported,
        [](Bytes& f) {
            const std::string name("slot.mc0", 9);
            f.insert(f.begin() + 10, name.begin(), name.end());
            f[3] = 0x08;  // FNAME
        });
    // ares: a cut file or one byte more hangs or misleads the emulator,
    // so any size but the layout's is refused.
    const Bytes ares = makeAresState(memory);
    const std::size_t aresCartridgeThread = 533, aresCpuThread = 16966;
    auto aresVersion = [](const char* version) {
        return [version](Bytes& f) {
            std::fill(f.begin() + 5, f.begin() + 21, 0);
            std::memcpy(f.data() + 5, version, std::strlen(version));
        };
    };
    add("ares header cut short", Bytes(ares.begin(), ares.begin() + 532), FormatError::Truncated, none);
    add("ares file cut short by a byte", ares, FormatError::UnknownBoard, [](Bytes& f) { f.pop_back(); });
    add("ares file a byte longer", ares, FormatError::UnknownBoard, [](Bytes& f) { f.push_back(0); });
    add("ares state of another board's size", ares, FormatError::UnknownBoard,
        [](Bytes& f) { f.resize(f.size() - 0x2000); });
    add("ares cartridge thread of no system's frequency", ares, FormatError::UnknownBoard,
        [&](Bytes& f) { f[aresCartridgeThread] ^= 1; });
    add("ares CPU thread's scalar off", ares, FormatError::UnknownBoard, [&](Bytes& f) { f[aresCpuThread + 8] ^= 1; });
    add("ares without the synchronize flag", ares, FormatError::BadHeader, [](Bytes& f) { f[4] = 0; });
    add("ares of a newer version", ares, FormatError::UnknownVersion, aresVersion("v145"));
    add("ares of a version that only begins as a known one", ares, FormatError::UnknownVersion, aresVersion("1250"));
    add("ares of no version", ares, FormatError::UnknownVersion, aresVersion(""));

    // puNES: the places follow from the version; the flags and bank
    // offsets after the cartridge's RAM say whether it is the 8 KiB.
    const Bytes punes = makePunesState(memory, 29);
    const std::size_t punesRamFlag = 10810, punesMappedBank = 19006, punesBatteryFlag = 19010;
    add("puNES version older than the unit reads", punes, FormatError::UnknownVersion, [](Bytes& f) { put32(f, 0, 22); });
    add("puNES version newer than the unit reads", punes, FormatError::UnknownVersion, [](Bytes& f) { put32(f, 0, 30); });
    add("puNES SHA-1 not agreeing with its digits", punes, FormatError::BadChecksum, [](Bytes& f) { f[4] ^= 1; });
    add("puNES of version 0", punes, FormatError::BadHeader, [](Bytes& f) { put32(f, 0, 0); });
    add("puNES cut to 100 bytes", Bytes(punes.begin(), punes.begin() + 100), FormatError::Truncated, none);
    add("puNES cut inside the variables", Bytes(punes.begin(), punes.begin() + 1000), FormatError::Truncated, none);
    add("puNES cut before the screen", punes, FormatError::Truncated, [](Bytes& f) { f.resize(f.size() - 256 * 240 * 2); });
    add("puNES without cartridge RAM", punes, FormatError::MissingWram, [&](Bytes& f) { put32(f, punesRamFlag, 0); });
    add("puNES cartridge RAM flag neither 0 nor 1", punes, FormatError::BadHeader,
        [&](Bytes& f) { put32(f, punesRamFlag, 2); });
    add("puNES cartridge RAM banked beyond 8 KiB", punes, FormatError::WrongWramSize,
        [&](Bytes& f) { put32(f, punesMappedBank, 0x2000); });
    add("puNES battery flag neither 0 nor 1", punes, FormatError::BadHeader,
        [&](Bytes& f) { put32(f, punesBatteryFlag, 7); });
    add("puNES battery part beyond 8 KiB", punes, FormatError::WrongWramSize,
        [&](Bytes& f) { put32(f, punesBatteryFlag + 4, 0x2000); });
    // The screen ends the file, so an MMC1 cartridge's file has one length.
    add("puNES cut short by a byte", punes, FormatError::Truncated, [](Bytes& f) { f.pop_back(); });
    add("puNES of version 23 cut short by a byte", makePunesState(memory, 23), FormatError::Truncated,
        [](Bytes& f) { f.pop_back(); });
    add("puNES a byte longer", punes, FormatError::UnknownBoard, [](Bytes& f) { f.push_back(0); });
    add("puNES CHR RAM flag neither 0 nor 1", punes, FormatError::UnknownBoard,
        [&](Bytes& f) { put32(f, punesBatteryFlag + 8 + 16, 2); });

    // puNES 0.112 (version 102): each memory's flag and size, walked from
    // the version's variables; the size field counts what comes before
    // the PNG preview, which ends the file.
    const Bytes sized = makePunesState(memory, 102);
    const std::uint32_t sizeField = get32(sized, 8);
    const std::size_t sizedRam = 460, sizedWram = 2520;
    add("puNES version newer than 0.112's", sized, FormatError::UnknownVersion, [](Bytes& f) { put32(f, 0, 103); });
    add("puNES 0.112 read as version 100, a byte short", sized, FormatError::BadHeader,
        [](Bytes& f) { put32(f, 0, 100); });
    add("puNES 0.112 cut inside its preview", sized, FormatError::Truncated, [](Bytes& f) { f.pop_back(); });
    add("puNES 0.112 cut before its preview", sized, FormatError::Truncated, [&](Bytes& f) { f.resize(sizeField); });
    add("puNES 0.112 cut inside WRAM", sized, FormatError::Truncated, [](Bytes& f) { f.resize(3000); });
    add("puNES 0.112 with bytes after its preview", sized, FormatError::BadHeader, [](Bytes& f) { f.push_back(0); });
    add("puNES 0.112 size field a byte more", sized, FormatError::BadHeader,
        [&](Bytes& f) { put32(f, 8, sizeField + 1); });
    add("puNES 0.112 without RAM", sized, FormatError::MissingRam, [&](Bytes& f) { put32(f, sizedRam, 0); });
    add("puNES 0.112 RAM flag neither 0 nor 1", sized, FormatError::BadHeader, [&](Bytes& f) { put32(f, sizedRam, 2); });
    add("puNES 0.112 RAM of 4 KiB", sized, FormatError::WrongRamSize, [&](Bytes& f) { put32(f, sizedRam + 4, 0x1000); });
    add("puNES 0.112 without WRAM", sized, FormatError::MissingWram, [&](Bytes& f) { put32(f, sizedWram, 0); });
    add("puNES 0.112 WRAM of 16 KiB", sized, FormatError::WrongWramSize,
        [&](Bytes& f) { put32(f, sizedWram + 4, 0x4000); });
    add("puNES 0.112 CHR RAM past the end", sized, FormatError::Truncated,
        [&](Bytes& f) { put32(f, sizedWram + 12 + 0x2000 + 8, 1); });
    add("puNES 0.112 of a board with more mapper variables", sized, FormatError::UnknownBoard, [&](Bytes& f) {
        f.insert(f.begin() + sizeField, 4, 0);
        put32(f, 8, sizeField + 4);
    });
    return cases;
}

}  // namespace

// Every reason a unit gives, once: refused at load and at save, with that
// reason, and the file and the editor's state as they were.
TEST(NewerFormats, MalformedFilesAreRefusedWithTheirReason)
{
    expectRefusedWithTheirReasons(malformedFiles(), "malformed");
}

namespace {

// A folder with one FCEUX state in it, loaded and edited, ready to save.
struct LoadedState {
    ScratchPath folder{"replace"};
    std::string path;
    Bytes original;
    LoadedState()
    {
        fs::create_directories(folder.str());
        path = folder.str() + "/game.fc0";
        original = makeFceuxState(makeMemory(8), true);
        EXPECT_TRUE(writeFile(path, original));
        EXPECT_EQ(loadNewerState(path.c_str()).step, NewerStep::Ok);
        gameState = decoded(makeMemory(9));
    }
};

}  // namespace

// A save that cannot put its new file in place: the original stays byte
// for byte, and nothing else is left in the folder.
// A format whose whole length is fixed (by a field, by the sizes of what it
// holds, or by the one size a version has) refuses a state cut at its end by
// 1 to 1,000 bytes and one lengthened by a byte. Left out on purpose: what
// follows a Nestopia UE tree (the RetroArch core's builds append 0, 8 or 12
// bytes), what follows QuickNES's "gend" and RetroArch's END block, what
// follows a Mednafen state's total length (the emulator reads exactly that
// and ignores the rest) and Mesen 0.9's zero padding (its last component
// may be an empty one, four zero bytes, as the padding is).
TEST(NewerFormats, AStateCutOrLengthenedAtItsEndIsRefused)
{
    const ConsoleMemory memory = makeMemory(23);
    MednafenForm raw;
    raw.gzipLevel = -1;
    const struct {
        const char* name;
        Bytes file;
        bool lengthened;  // a byte more is refused too
        std::size_t fromCut = 1;
    } states[] = {
        {"FCEUX", makeFceuxState(memory, true), true},
        {"FCEUX raw", makeFceuxState(memory, false), true},
        {"FCEUmm", makeFceummState(memory), true},
        {"Nestopia UE", makeNestopiaState(memory, false, false), false},
        {"Mesen 2", makeMesen2State(memory, true), true},
        {"Mesen 0.9", makeMesen09State(memory, true), false, 10},
        {"QuickNES", makeQuickNesState(memory), false},
        {"Mednafen gzip", makeMednafenState(memory, {}), true},
        {"Mednafen raw", makeMednafenState(memory, raw), false},
        {"RetroArch", wrapRastate(makeFceummState(memory), false), false},
        {"RetroArch rzip", wrapRzip(wrapRastate(makeFceummState(memory), false), 4096), true},
        {"ares", makeAresState(memory), true},
        {"puNES 29", makePunesState(memory, 29), true},
        {"puNES 102", makePunesState(memory, 102), true},
    };
    for (const auto& state : states) {
        for (std::size_t cut : {1, 10, 100, 1000}) {
            if (cut < state.fromCut)
                continue;
            SCOPED_TRACE(std::string(state.name) + " cut by " + std::to_string(cut));
            Bytes file(state.file.begin(), state.file.end() - static_cast<long>(cut));
            Located found;
            EXPECT_EQ(stepName(locateNewerState(spanOf(file), found).step), "Refused");
        }
        if (state.lengthened) {
            SCOPED_TRACE(std::string(state.name) + " lengthened");
            Bytes file = state.file;
            file.push_back(0x5A);
            Located found;
            EXPECT_EQ(stepName(locateNewerState(spanOf(file), found).step), "Refused");
        }
    }
}

TEST(NewerFormats, FailedReplacementLeavesTheOriginalAndNoStrayFile)
{
    {
        LoadedState state;
#ifdef _WIN32
        // Another program holding the file open without letting it be
        // deleted: it can still be read, but not replaced.
        HANDLE held = CreateFileA(state.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        NewerResult saved = saveNewerState(state.path.c_str());
        CloseHandle(held);
        EXPECT_EQ(saved.step, NewerStep::Replace);
#else
        // Writes beyond 64 bytes fail: the new file cannot be written.
        NewerResult saved = {NewerStep::Ok, StateFormat::Unknown, FormatError::None};
        {
            FailingWrites failing(state.path, 64);
            ASSERT_TRUE(failing.armed());
            saved = saveNewerState(state.path.c_str());
        }
        EXPECT_EQ(saved.step, NewerStep::WriteTemp);
#endif
        EXPECT_EQ(model::firstByteDifference(readFile(state.path), state.original), "");
        EXPECT_EQ(namesIn(state.folder.str()), std::vector<std::string>{"game.fc0"});
    }
    {
        // The file replaced by a folder (with a file in it) between Open
        // and Save: nothing is read, nothing written, the folder kept.
        LoadedState state;
        fs::remove(state.path);
        fs::create_directories(state.path);
        const Bytes inside = {1, 2, 3};
        ASSERT_TRUE(writeFile(state.path + "/inside", inside));
        EXPECT_EQ(saveNewerState(state.path.c_str()).step, NewerStep::CannotRead);
        EXPECT_TRUE(fs::is_directory(state.path));
        EXPECT_EQ(readFile(state.path + "/inside"), inside);
        EXPECT_EQ(namesIn(state.folder.str()), std::vector<std::string>{"game.fc0"});
    }
}

// Saving through a symbolic link replaces the file it names and keeps the
// link; the file keeps its permissions (under Wine too, where they are the
// Unix mode) and, on Windows, its hidden attribute.
TEST(NewerFormats, SaveKeepsLinksAndPermissions)
{
    LoadedState state;
    ASSERT_TRUE(setUnixMode(state.path, 0640));
    const std::string link = state.folder.str() + "/link.fc0";
    // Removed by name before the folder goes: the folder's own removal
    // does not end on a link under Wine.
    struct RemovedFirst {
        std::string path;
        ~RemovedFirst()
        {
            std::error_code ignored;
            fs::remove(path, ignored);
        }
    } removed{link};
    ASSERT_TRUE(makeSymlink("game.fc0", link));
#ifdef _WIN32
    ASSERT_TRUE(SetFileAttributesA(state.path.c_str(), FILE_ATTRIBUTE_HIDDEN));
#endif
    ASSERT_EQ(saveNewerState(link.c_str()).step, NewerStep::Ok);

    EXPECT_NE(readFile(state.path), state.original) << "the file the link names was not saved";
    EXPECT_EQ(readFile(link), readFile(state.path)) << "the link was replaced by a file of its own";
#ifndef _WIN32
    EXPECT_TRUE(fs::is_symlink(link));
#else
    EXPECT_TRUE(GetFileAttributesA(state.path.c_str()) & FILE_ATTRIBUTE_HIDDEN);
#endif
    EXPECT_EQ(unixModeOf(state.path), 0640);
    EXPECT_EQ(namesIn(state.folder.str()), (std::vector<std::string>{"game.fc0", "link.fc0"}));
}
