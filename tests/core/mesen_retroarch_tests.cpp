// Mesen 2 / MesenCE, Mesen 0.9 and RetroArch states through loadNewerState /
// saveNewerState: every form each writes, edited in all nine blocks and
// written back in the same form; what `rest` sees; and one table of the
// files each unit refuses.
#include "core_test_support.h"
#include "fixture_bytes.h"
#include "format_fixtures.h"
#include "newer_state_io.h"
#include "newer_test_support.h"
#include "state_fixture.h"
#include "state_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Position of the first run of `text`.
std::size_t find(const Bytes& file, const std::string& text)
{
    // Callers edit at the position returned, so the text must be present, and its first run must
    // be the one meant. A missing text is recorded as a failure by EXPECT_NE, which doesn't stop
    // the test.
    auto at = std::search(file.begin(), file.end(), text.begin(), text.end());
    EXPECT_NE(at, file.end()) << text;
    return static_cast<std::size_t>(at - file.begin());
}

// Position of the first run of little-endian u32 `values`.
std::size_t find(const Bytes& file, std::initializer_list<std::uint32_t> values)
{
    // The values become the bytes they have in the file, so {0x804, 0x804, 0x800} is sought as 04
    // 08 00 00 04 08 00 00 00 08 00 00. The string carries its own length, so the zero bytes count
    // as text.
    std::string text;
    for (std::uint32_t v : values)
        for (int i = 0; i < 4; ++i)
            text.push_back(static_cast<char>(v >> (8 * i)));
    return find(file, text);
}

// Overwrites in place and never moves what follows, so `to` has to be as long as `from`. Otherwise
// the sizes and positions stored around it would no longer describe the bytes.
void replace(Bytes& file, const std::string& from, const std::string& to)
{
    std::memcpy(file.data() + find(file, from), to.data(), to.size());
}

// A .mss whose battery RAM is the work RAM: the two keys' names swapped.
Bytes withWramInWorkRam(Bytes file)
{
    // Both positions are taken before either name is written. After the first write the file holds
    // "mapper.workRam" twice, and a later search could find the wrong one. Both names are 14
    // bytes, so no size changes.
    const std::size_t save = find(file, "mapper.saveRam");
    const std::size_t work = find(file, "mapper.workRam");
    std::memcpy(file.data() + save, "mapper.workRam", 14);
    std::memcpy(file.data() + work, "mapper.saveRam", 14);
    return file;
}

// A .mss of format version 3: the 40-byte hash before the console type.
Bytes asFormatVersion3(Bytes file)
{
    // The version is the u32 at 7, so the hash goes in at 11, right behind it, and everything
    // after moves up by 40 bytes.
    put32(file, 7, 3);
    const std::string hash(40, '0');
    file.insert(file.begin() + 11, hash.begin(), hash.end());
    return file;
}

// A .mst of format version 12, from before the screenshot field.
Bytes asFormatVersion12(Bytes coreForm)
{
    // Only the number changes. The caller therefore passes the core form and not the stand-alone
    // one, which has a screenshot length at 54.
    put32(coreForm, 7, 12);
    return coreForm;
}

// A stand-alone .mst whose screenshot is a PNG, as earlier 0.9 versions
// wrote it, in place of the zlib stream.
Bytes withPngScreenshot(Bytes file)
{
    // The u32 at 54 is the screenshot's length and its bytes begin at 58. The old length is read
    // first, because it says how many bytes to erase.
    const std::size_t lengthAt = 54;
    const std::size_t length = get32(file, lengthAt);
    // Only the eight signature bytes are a PNG's. The other 293 of the 301 are filler, so the form
    // opens only if the picture is carried along without being decoded.
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png.resize(301, 0x42);
    file.erase(file.begin() + lengthAt + 4, file.begin() + static_cast<long>(lengthAt + 4 + length));
    file.insert(file.begin() + lengthAt + 4, png.begin(), png.end());
    put32(file, lengthAt, static_cast<std::uint32_t>(png.size()));
    return file;
}

// Each row pairs the format that must be reported with a function that builds the file from any
// memory. The format is that of the outermost layer: a Mesen 0.9 state inside RASTATE counts as
// RetroArch, and any of them inside rzip as RetroArchRzip.
const std::vector<Form>& forms()
{
    using M = const ConsoleMemory&;
    // Built on the first call and kept, so the reference returned stays valid. The lambdas capture
    // nothing and take all they need from the memory passed in.
    static const std::vector<Form> all = {
        {"Mesen 2 raw", StateFormat::Mesen2, [](M m) { return makeMesen2State(m, false); }},
        {"Mesen 2 zlib", StateFormat::Mesen2, [](M m) { return makeMesen2State(m, true); }},
        {"Mesen 2 format 3 with hash", StateFormat::Mesen2,
         [](M m) { return asFormatVersion3(makeMesen2State(m, true)); }},
        {"Mesen 2 WRAM in work RAM", StateFormat::Mesen2,
         [](M m) { return withWramInWorkRam(makeMesen2State(m, false)); }},
        {"Mesen 0.9 stand-alone", StateFormat::Mesen09, [](M m) { return makeMesen09State(m, true); }},
        {"Mesen 0.9 RetroArch core", StateFormat::Mesen09, [](M m) { return makeMesen09State(m, false); }},
        {"Mesen 0.9 format 12", StateFormat::Mesen09,
         [](M m) { return asFormatVersion12(makeMesen09State(m, false)); }},
        {"Mesen 0.9 stand-alone, PNG screenshot", StateFormat::Mesen09,
         [](M m) { return withPngScreenshot(makeMesen09State(m, true)); }},
        {"RASTATE, Mesen 0.9", StateFormat::RetroArch,
         [](M m) { return wrapRastate(makeMesen09State(m, false), false); }},
        {"RASTATE with RPLY and ACHV, Mesen 0.9", StateFormat::RetroArch,
         [](M m) { return wrapRastate(makeMesen09State(m, false), true); }},
        {"RASTATE, FCEUmm", StateFormat::RetroArch, [](M m) { return wrapRastate(makeFceummState(m), false); }},
        {"RASTATE with RPLY and ACHV, Nestopia", StateFormat::RetroArch,
         [](M m) { return wrapRastate(makeNestopiaState(m, false, true), true); }},
        // zlib data chunks are stored anew: the core's state changes size.
        {"RASTATE with RPLY and ACHV, Nestopia zlib chunks", StateFormat::RetroArch,
         [](M m) { return wrapRastate(makeNestopiaState(m, true, true), true); }},
        {"rzip, RASTATE, Mesen 0.9, one chunk", StateFormat::RetroArchRzip,
         [](M m) { return wrapRzip(wrapRastate(makeMesen09State(m, false), true), 131072); }},
        {"rzip, RASTATE, Mesen 0.9, 4 KiB chunks", StateFormat::RetroArchRzip,
         [](M m) { return wrapRzip(wrapRastate(makeMesen09State(m, false), true), 4096); }},
        {"rzip, RASTATE, Nestopia zlib chunks, 1000-byte chunks", StateFormat::RetroArchRzip,
         [](M m) { return wrapRzip(wrapRastate(makeNestopiaState(m, true, true), false), 1000); }},
        {"rzip, FCEUmm without RASTATE", StateFormat::RetroArchRzip,
         [](M m) { return wrapRzip(makeFceummState(m), 8192); }},
        // The QuickNES core's state, as the other cores' states.
        {"RASTATE, QuickNES", StateFormat::RetroArch, [](M m) { return wrapRastate(makeQuickNesState(m), false); }},
        {"rzip, RASTATE with RPLY and ACHV, QuickNES", StateFormat::RetroArchRzip,
         [](M m) { return wrapRzip(wrapRastate(makeQuickNesState(m), true), 131072); }},
        {"QuickNES without RASTATE", StateFormat::QuickNES, [](M m) { return makeQuickNesState(m); }},
    };
    return all;
}

}  // namespace

TEST(MesenRetroArch, EditAllNineBlocksAndSaveInTheSameForm)
{
    for (const Form& form : forms())
        expectEditAndSaveInTheSameForm(form);
}

// The MEM block's size and padding and the rzip header's total follow a
// core state that changes size: zlib chunks of memories that compress
// better.
TEST(MesenRetroArch, ChangedCoreStateSizeIsCountedInRzip)
{
    // The second memory is all zeros, which zlib packs far smaller than the filled one, so the
    // core state changes its size.
    const ConsoleMemory one = makeMemory(1), two = {};
    const Bytes oldInner = makeNestopiaState(one, true, true);
    Bytes newInner;
    {
        // This object lives just for the expected inner state. The input file below is wrapped
        // without one, and the expected outer file is again built with one alive.
        EditorStreams editorStreams;
        newInner = makeNestopiaState(two, true, true);
    }
    // With equal sizes the test would pass even if no size field were ever updated, so it stops
    // here.
    ASSERT_NE(oldInner.size(), newInner.size());

    Bytes written;
    const Bytes file = wrapRzip(wrapRastate(oldInner, true), 4096);
    Located found;
    ASSERT_EQ(kRetroArchUnit.locate(spanOf(file), found), FormatError::None);
    // The rebuild gets the zero memory in place of the one it located, and has to arrive at the
    // same bytes as a file built from that memory directly.
    ASSERT_EQ(kRetroArchUnit.rebuild(spanOf(file), found, two, written), FormatError::None);
    const Bytes content = wrapRastate(newInner, true);
    EditorStreams editorStreams;
    // Guards the three reads below, the last of which covers bytes 16 to 19.
    ASSERT_GE(written.size(), 20u);
    // The chunk size stays as the file had it, while the total at 12 must be that of the new
    // content. The u32 at 16 is the total's upper half, zero for anything below 4 GiB.
    EXPECT_EQ(get32(written, 8), 4096u);
    EXPECT_EQ(get32(written, 12), content.size());
    EXPECT_EQ(get32(written, 16), 0u);
    EXPECT_EQ(model::firstByteDifference(written, wrapRzip(content, 4096)), "");
}

// rest: blind to the two memories and to compression (zlib body, rzip and
// its chunk size), but not to anything else.
TEST(MesenRetroArch, RestIsBlindToMemoriesAndCompressionOnly)
{
    const ConsoleMemory one = makeMemory(1), two = makeMemory(2);
    // Built from the second memory, so the pairs that use it also differ in both memories. An
    // equal `rest` then shows that the memories are left out of it.
    const Bytes rastate = wrapRastate(makeMesen09State(two, false), true);
    struct Pair {
        const char* name;
        const FormatUnit* unit;
        Bytes a, b;
        bool same;
    };
    Bytes replayChanged = rastate;
    // Skips the block's four-byte name and four-byte size, which lands on the first byte of the
    // replay data.
    replayChanged[find(replayChanged, "RPLY") + 8] ^= 1;
    Bytes nameChanged = makeMesen2State(one, true);
    // The name lies in front of the compressed body, so it can be found and changed even in the
    // zlib form.
    replace(nameChanged, "Test Cartridge", "Test Cartridgf");
    const Pair pairs[] = {
        {"Mesen 2 raw and zlib", &kMesen2Unit, makeMesen2State(one, false), makeMesen2State(two, true), true},
        {"Mesen 0.9", &kMesen09Unit, makeMesen09State(one, true), makeMesen09State(two, true), true},
        {"rzip of two chunk sizes and none", &kRetroArchUnit,
         wrapRzip(wrapRastate(makeMesen09State(one, false), true), 4096), rastate, true},
        {"a replay byte", &kRetroArchUnit, wrapRastate(makeMesen09State(one, false), true), replayChanged, false},
        {"a header byte", &kMesen2Unit, makeMesen2State(one, true), nameChanged, false},
    };
    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.name);
        Located a, b;
        ASSERT_EQ(pair.unit->locate(spanOf(pair.a), a), FormatError::None);
        ASSERT_EQ(pair.unit->locate(spanOf(pair.b), b), FormatError::None);
        // The first file of every pair is built from memory one, so this also shows that locate
        // read the right memory and not just a consistent one.
        EXPECT_TRUE(a.memory == one);
        EXPECT_EQ(a.rest == b.rest, pair.same);
    }
}

namespace {

std::vector<Refusal> refusedFiles()
{
    // The files below all come from this one memory, and each case damages its own copy of one of
    // them, mostly in a single place, so that the reason expected has one cause.
    const ConsoleMemory memory = makeMemory(9);
    const Bytes mss = makeMesen2State(memory, false);
    const Bytes mssZlib = makeMesen2State(memory, true);
    const Bytes mst = makeMesen09State(memory, true);
    const Bytes mstCore = makeMesen09State(memory, false);
    const Bytes rastate = wrapRastate(mstCore, true);
    const Bytes rzip = wrapRzip(rastate, 4096);
    const std::size_t mssPicture = 35;  // the compressed picture's first byte
    std::vector<Refusal> cases;
    // The file is taken by value, so an edit never reaches the base file that later cases start
    // from. Cases whose damage is already in the file passed use `none`.
    auto add = [&](const char* name, Bytes file, FormatError reason, auto edit) {
        edit(file);
        cases.push_back({name, std::move(file), reason});
    };
    auto none = [](Bytes&) {};
    // Gives the position of the body flag, the byte right after the 18 characters of the ROM name.
    // From there the name's length is 22 bytes back (18 + 4), and a zlib body's inflated size is
    // the u32 one byte on.
    auto zlibBodyAt = [](const Bytes& f) { return find(f, "Test Cartridge.nes") + 18; };

    // Mesen 2
    add("Mesen 2 header cut short", Bytes(mss.begin(), mss.begin() + 9), FormatError::Truncated, none);
    add("Mesen 2 format older than its loader reads", asFormatVersion3(mss), FormatError::BadHeader,
        [](Bytes& f) { put32(f, 7, 2); });
    add("Mesen 2 picture not inflating", mss, FormatError::InflateFailed,
        [&](Bytes& f) { f[mssPicture + 40] ^= 0x55; });
    // The u32 at 31 is the size of the picture that begins at 35. The reason is BadHeader and not
    // Truncated, so the limit has to be checked before the end of the file.
    add("Mesen 2 picture beyond the loader's limit", mss, FormatError::BadHeader,
        [](Bytes& f) { put32(f, 31, 3 * 1024 * 1024); });
    add("Mesen 2 ROM name past the end", mss, FormatError::Truncated,
        [&](Bytes& f) { put32(f, zlibBodyAt(f) - 22, 0x7FFFFFF0); });
    add("Mesen 2 body flag neither 0 nor 1", mss, FormatError::BadChunkFlag, [&](Bytes& f) { f[zlibBodyAt(f)] = 2; });
    add("Mesen 2 zlib body not inflating", mssZlib, FormatError::InflateFailed,
        [&](Bytes& f) { f[zlibBodyAt(f) + 200] ^= 0x55; });
    // The stream is left intact and the stated size is one less, so inflating yields one byte more
    // than there is room for.
    add("Mesen 2 zlib body larger than stated", mssZlib, FormatError::InflateFailed,
        [&](Bytes& f) { put32(f, zlibBodyAt(f) + 1, get32(f, zlibBodyAt(f) + 1) - 1); });
    add("Mesen 2 zlib body size beyond the loader's limit", mssZlib, FormatError::TooLarge,
        [&](Bytes& f) { put32(f, zlibBodyAt(f) + 1, 10 * 1024 * 1024); });
    // The compressed size still counts the lost byte, so this must be reported as a cut file
    // before the stream is tried.
    add("Mesen 2 zlib body cut short", mssZlib, FormatError::Truncated, [](Bytes& f) { f.pop_back(); });
    add("Mesen 2 bytes after the zlib body", mssZlib, FormatError::BadHeader, [](Bytes& f) { f.push_back(0); });
    add("Mesen 2 key with a space", mss, FormatError::BadKey,
        [](Bytes& f) { replace(f, "cpu.state.pc", "cpu state.pc"); });
    // 0x7F is the first byte past '~' (0x7E), so this tests the limit exactly. It stands in for
    // the 'c' and the key keeps its length.
    add("Mesen 2 key with a byte past '~'", mss, FormatError::BadKey,
        [](Bytes& f) { replace(f, "ppu.frameCount", "ppu.frame\x7F" "ount"); });
    // Keys end at a zero byte, so a zero in place of the first letter leaves a key of no length.
    add("Mesen 2 empty key", mss, FormatError::BadKey, [](Bytes& f) { f[find(f, "cpu.state.pc")] = 0; });
    add("Mesen 2 value past the end", mss, FormatError::Truncated, [](Bytes& f) {
        // The key is 26 characters and its ending zero one more, so the value's size is at +27.
        // Five is more than the bytes left behind it.
        std::size_t last = find(f, "controlManager.pollCounter") + 27;
        put32(f, last, 5);
    });
    // In a raw body an extra byte starts another key that never reaches its zero, hence Truncated,
    // where the same byte after a zlib body is a BadHeader.
    add("Mesen 2 body ending inside a key", mss, FormatError::Truncated, [](Bytes& f) { f.push_back('a'); });
    add("Mesen 2 without RAM", mss, FormatError::MissingRam,
        [](Bytes& f) { replace(f, "memoryManager.internalRam", "memoryManager.internalRom"); });
    // The real RAM key is renamed first, then a small value gets its name. Without the first step
    // there would be two keys of that name, which is the BadKey case below.
    add("Mesen 2 RAM of the wrong size", mss, FormatError::WrongRamSize, [](Bytes& f) {
        replace(f, "memoryManager.internalRam", "memoryManager.internalRom");
        replace(f, "apu.frameCounter.stepMode", "memoryManager.internalRam");
    });
    add("Mesen 2 RAM key twice", mss, FormatError::BadKey,
        [](Bytes& f) { replace(f, "apu.frameCounter.stepMode", "memoryManager.internalRam"); });
    add("Mesen 2 without save or work RAM", mss, FormatError::MissingWram, [](Bytes& f) {
        replace(f, "mapper.saveRam", "mapper.saveRom");
        replace(f, "mapper.workRam", "mapper.workRom");
    });
    // Only the save RAM is renamed here. The work RAM is still found but has another size, so the
    // reason differs from the case above, where both are gone.
    add("Mesen 2 neither save nor work RAM of 8 KiB", mss, FormatError::WrongWramSize,
        [](Bytes& f) { replace(f, "mapper.saveRam", "mapper.saveRom"); });

    // Mesen 0.9
    add("Mesen 0.9 header cut short", Bytes(mst.begin(), mst.begin() + 40), FormatError::Truncated, none);
    add("Mesen 0.9 format older than its loader reads", mst, FormatError::BadHeader, [](Bytes& f) { put32(f, 7, 11); });
    add("Mesen 0.9 file ending inside the mapper", mst, FormatError::LengthPastParent,
        [](Bytes& f) { f.resize(f.size() - 100); });
    // The three values head the RAM block: its size twice, then the count of its array. 0x804 is
    // the 4 bytes of the count plus 0x800 bytes of RAM. The two sizes must agree, and 0x805 breaks
    // that.
    add("Mesen 0.9 block size and count differing", mst, FormatError::BadHeader,
        [](Bytes& f) { put32(f, find(f, {0x804, 0x804, 0x800}), 0x805); });
    // Both sizes are raised together so that they still agree, and only the component's own length
    // can refuse the block.
    add("Mesen 0.9 block past its component", mst, FormatError::LengthPastParent, [](Bytes& f) {
        std::size_t block = find(f, {0x804, 0x804, 0x800});
        put32(f, block, 0x900);
        put32(f, block + 4, 0x900);
    });
    // A count of 0x7FF no longer matches the block's size of 0x804, so the block isn't taken for
    // the RAM at all.
    add("Mesen 0.9 without RAM", mst, FormatError::MissingRam,
        [](Bytes& f) { put32(f, find(f, {0x804, 0x804, 0x800}) + 8, 0x7FF); });
    // Here the block stays consistent and is merely four bytes short: component size less 4, block
    // size 0x800, count 0x7FC (0x7FC + 4 = 0x800), and the first four RAM bytes erased. It is
    // therefore recognised, and refused for its size.
    add("Mesen 0.9 RAM of the wrong size", mst, FormatError::WrongRamSize, [](Bytes& f) {
        std::size_t block = find(f, {0x804, 0x804, 0x800});
        put32(f, block - 4, get32(f, block - 4) - 4);
        put32(f, block, 0x800);
        put32(f, block + 4, 0x800);
        put32(f, block + 8, 0x7FC);
        f.erase(f.begin() + static_cast<long>(block) + 12, f.begin() + static_cast<long>(block) + 16);
    });
    // The pair found is a zero followed by the save RAM's count, 0x2000 for 8 KiB. A count past
    // the block means no array is found, while 0x1000 in the next case fits the block and is
    // refused as the wrong size.
    add("Mesen 0.9 save RAM array past its block", mstCore, FormatError::MissingWram,
        [](Bytes& f) { put32(f, find(f, {0, 0x2000}) + 4, 0xFFFFFF); });
    add("Mesen 0.9 save RAM not of 8 KiB", mstCore, FormatError::WrongWramSize,
        [](Bytes& f) { put32(f, find(f, {0, 0x2000}) + 4, 0x1000); });

    // RetroArch
    add("RASTATE ending inside a block header", Bytes(rastate.begin(), rastate.begin() + 12), FormatError::Truncated,
        none);
    add("RASTATE block past the content", rastate, FormatError::LengthPastParent,
        [](Bytes& f) { put32(f, find(f, "MEM ") + 4, 0x7FFFFFF0); });
    add("RASTATE without MEM", rastate, FormatError::MissingCoreState, [](Bytes& f) { replace(f, "MEM ", "MEMX"); });
    add("RASTATE with an empty MEM", wrapRastate(Bytes(), false), FormatError::MissingCoreState, none);
    // The replay block takes the name of the core state's block, so it would be unclear which of
    // the two to edit.
    add("RASTATE with two MEM blocks", rastate, FormatError::BadHeader, [](Bytes& f) { replace(f, "RPLY", "MEM "); });
    add("RASTATE around a state no unit reads", wrapRastate(makeSampleStateBytes(kKindFCEUltra), true),
        FormatError::UnknownCoreState, none);
    add("RASTATE around RASTATE", wrapRastate(rastate, false), FormatError::UnknownCoreState, none);
    // The wrapper is sound, so the reason must come through unchanged from the unit that reads the
    // core state.
    add("RASTATE around a broken core state", rastate, FormatError::MissingRam,
        [](Bytes& f) { put32(f, find(f, {0x804, 0x804, 0x800}) + 8, 0x7FF); });
    add("rzip header cut short", Bytes(rzip.begin(), rzip.begin() + 15), FormatError::Truncated, none);
    add("rzip chunk size 0", rzip, FormatError::BadHeader, [](Bytes& f) { put32(f, 8, 0); });
    add("rzip total size 0", rzip, FormatError::BadHeader, [](Bytes& f) { put32(f, 12, 0); });
    // Sets the upper half of the 64-bit total, which makes it more than 4 GiB. Reading the lower
    // half alone would miss it.
    add("rzip total size beyond any state", rzip, FormatError::TooLarge, [](Bytes& f) { put32(f, 16, 1); });
    // The first chunk's compressed size is at 20 and its stream at 24, so byte 40 is inside the
    // stream.
    add("rzip chunk not inflating", rzip, FormatError::InflateFailed, [](Bytes& f) { f[40] ^= 0x55; });
    // The chunks were made with 4096 bytes each, so the first inflates to twice what the header
    // now allows.
    add("rzip chunk larger than its chunk size", rzip, FormatError::ChunkTooLarge, [](Bytes& f) { put32(f, 8, 2048); });
    add("rzip compressed chunk size 0", rzip, FormatError::BadHeader, [](Bytes& f) { put32(f, 20, 0); });
    add("rzip file ending inside a chunk", rzip, FormatError::Truncated, [](Bytes& f) { f.pop_back(); });
    // With the total one short, the last chunk holds a byte too many. One too large, as in the
    // next case, leaves a byte still wanted when the file ends.
    add("rzip total smaller than the chunks", rzip, FormatError::InflateFailed,
        [](Bytes& f) { put32(f, 12, get32(f, 12) - 1); });
    add("rzip total larger than the chunks", rzip, FormatError::Truncated,
        [](Bytes& f) { put32(f, 12, get32(f, 12) + 1); });
    add("rzip bytes after the last chunk", rzip, FormatError::BadHeader, [](Bytes& f) { f.push_back(0); });
    add("rzip around rzip", wrapRzip(rzip, 4096), FormatError::UnknownCoreState, none);
    // A core's state is never packed or wrapped again inside RetroArch's.
    add("RASTATE around a gzip member", wrapRastate(makeLemuroidState(memory), false), FormatError::NestedWrapper,
        none);
    add("rzip around a gzip member", wrapRzip(makeLemuroidState(memory), 4096), FormatError::NestedWrapper, none);
    add("RASTATE around a BizHawk state", wrapRastate(makeBizHawkState(memory, BizHawkForm()), false),
        FormatError::NestedWrapper, none);
    // Only the block's size is lowered, by 8, so the core state ends early while the file keeps
    // its length. The reason is the core state's own.
    add("RASTATE around a QuickNES state cut short", wrapRastate(makeQuickNesState(memory), false),
        FormatError::Truncated, [](Bytes& f) { put32(f, find(f, "MEM ") + 4, get32(f, find(f, "MEM ") + 4) - 8); });
    return cases;
}

}  // namespace

// Each refusal once: refused at load and at save with its reason, gameState
// and the file as they were, no other file left.
TEST(MesenRetroArch, RefusedFilesWithTheirReasons)
{
    expectRefusedWithTheirReasons(refusedFiles(), "mesen-retroarch-refused");
}
