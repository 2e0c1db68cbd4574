// BizHawk's .State files: the zip around the core's state, and the three
// cores' states inside it, built from BizHawk's and quickerNES's source.
#include "core_test_support.h"
#include "fixture_bytes.h"
#include "formats/bizhawk_cores.h"
#include "formats/zip_archive.h"
#include "formats/zstd_frame.h"
#include "newer_test_support.h"
#include "result_names.h"
#include "state_fixture.h"
#include "state_model.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace {

std::size_t findText(const Bytes& file, const std::string& text, std::size_t from = 0)
{
    auto at = std::search(file.begin() + static_cast<long>(from), file.end(), text.begin(), text.end());
    EXPECT_NE(at, file.end()) << text;
    return static_cast<std::size_t>(at - file.begin());
}

Form bizHawkForm(const char* name, BizHawkForm form)
{
    return {name, StateFormat::BizHawk, [form](const ConsoleMemory& m) { return makeBizHawkState(m, form); }};
}

// Every form a .State comes in: the three cores, the container's versions
// before and after zstd, .NET Framework's and .NET's stored entries, with
// and without a movie's entries.
const std::vector<Form>& forms()
{
    static const std::vector<Form> all = {
        bizHawkForm("QuickNes (quickerNES), zstd", {BizHawkCore::QuickNes}),
        bizHawkForm("QuickNes, stored entry of .NET", {BizHawkCore::QuickNes, 2, false}),
        bizHawkForm("QuickNes, container 1.0.1: no zstd", {BizHawkCore::QuickNes, 1}),
        bizHawkForm("QuickNes, empty version entry: no zstd", {BizHawkCore::QuickNes, 0}),
        bizHawkForm("QuickNes of older releases (NESS)", {BizHawkCore::QuickNesNess}),
        bizHawkForm("NesHawk with a movie", {BizHawkCore::NesHawk, 2, true, true}),
        bizHawkForm("SubNesHawk", {BizHawkCore::SubNesHawk, 2, false}),
        bizHawkForm("NesHawk text", {BizHawkCore::NesHawkText}),
        bizHawkForm("QuickNes with data descriptors", {BizHawkCore::QuickNes, 2, true, true, true}),
        bizHawkForm("NesHawk text with extra fields and a comment", {BizHawkCore::NesHawkText, 2, true, false, false, true}),
    };
    return all;
}

}  // namespace

TEST(BizHawk, EditAllNineBlocksAndSaveInTheSameForm)
{
    for (const Form& form : forms())
        expectEditAndSaveInTheSameForm(form);
}

// The places the source gives, counted field by field: quickerNES's LRAM
// and SRAM blocks after BizHawk's length; NesHawk's `ram` after the version,
// the counters and the 44 bytes of the CPU, its `_wram` after CIRAM, the
// NES's own fields and the 8 KiB of CHR RAM.
TEST(BizHawk, MemoriesLieWhereTheSourcePutsThem)
{
    const ConsoleMemory memory = makeMemory(3);
    struct Case {
        BizHawkCore core;
        std::size_t ramAt, wramAt, size;
    };
    const Case cases[] = {
        {BizHawkCore::QuickNes, 4 + 162, 4 + 14754, 4 + 22946 + 9},
        {BizHawkCore::NesHawk, 61, 12430, 0},
        {BizHawkCore::SubNesHawk, 61, 12430, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.core));
        const Bytes core = makeBizHawkCoreState(memory, c.core);
        if (c.size) {
            EXPECT_EQ(core.size(), c.size);
        }
        CorePlaces places;
        ASSERT_EQ(placeCoreState(spanOf(core), places), FormatError::None);
        EXPECT_EQ(places.ramAt, c.ramAt);
        EXPECT_EQ(places.wramAt, c.wramAt);
        EXPECT_EQ(std::memcmp(core.data() + c.ramAt, memory.ram, kRamBytes), 0);
        EXPECT_EQ(std::memcmp(core.data() + c.wramAt, memory.wram, kWramBytes), 0);
    }
}

// What a save writes is a zip any reader takes: each entry's local header
// and directory record agree, its CRC-32 (zlib's) matches its data, the
// core's entry unpacks (zlib, zstd) to the state with the new memories, and
// every other entry's bytes are those of the file before.
TEST(BizHawk, SavedArchiveIsConsistentForAnIndependentReader)
{
    for (const BizHawkCore core : {BizHawkCore::QuickNes, BizHawkCore::NesHawkText}) {
        SCOPED_TRACE(static_cast<int>(core));
        ScratchPath path("consistent.State");
        const Bytes before = makeBizHawkState(makeMemory(1), {core, 2, true, true});
        ASSERT_TRUE(writeFile(path.str(), before));
        ASSERT_EQ(loadNewerState(path.str().c_str()).step, NewerStep::Ok);
        gameState = decoded(makeMemory(2));
        ASSERT_EQ(saveNewerState(path.str().c_str()).step, NewerStep::Ok);
        const Bytes after = readFile(path.str());

        ZipArchive was, now;
        ASSERT_EQ(readZip(spanOf(before), was), FormatError::None);
        ASSERT_EQ(readZip(spanOf(after), now), FormatError::None);
        ASSERT_EQ(now.entries.size(), was.entries.size());
        for (std::size_t i = 0; i < now.entries.size(); ++i) {
            const ZipEntry& e = now.entries[i];
            const std::string name(e.name, e.nameLength);
            SCOPED_TRACE(name);
            EXPECT_EQ(name, std::string(was.entries[i].name, was.entries[i].nameLength));
            // The local header repeats the record's CRC and sizes.
            EXPECT_EQ(get32(after, e.localAt + 14), e.crc);
            EXPECT_EQ(get32(after, e.localAt + 18), e.dataSize);
            EXPECT_EQ(get32(after, e.localAt + 22), e.size);
            Bytes content(e.size);
            if (e.method == kZipDeflated) {
                z_stream z = {};
                inflateInit2(&z, -MAX_WBITS);
                z.next_in = const_cast<Bytef*>(after.data() + e.dataAt);
                z.avail_in = static_cast<uInt>(e.dataSize);
                z.next_out = content.data();
                z.avail_out = static_cast<uInt>(content.size());
                EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
                EXPECT_EQ(z.total_out, e.size);
                inflateEnd(&z);
            } else {
                std::memcpy(content.data(), after.data() + e.dataAt, e.size);
            }
            EXPECT_EQ(crc32(0, content.data(), static_cast<uInt>(content.size())), e.crc);
            const ZipEntry& old = was.entries[i];
            const bool isCore = name == "Core.bin" || name == "CoreText.txt";
            if (!isCore) {
                EXPECT_TRUE(std::equal(after.begin() + e.localAt, after.begin() + e.dataAt + e.dataSize,
                                       before.begin() + old.localAt, before.begin() + old.dataAt + old.dataSize));
            } else if (name == "Core.bin") {
                Bytes state;
                ASSERT_EQ(unzstdFrame(spanOf(content), 1 << 20, state), FormatError::None);
                ConsoleMemory expected = makeMemory(1);
                encodeGameMemory(gameState, expected);
                CorePlaces places;
                ASSERT_EQ(placeCoreState(spanOf(state), places), FormatError::None);
                EXPECT_EQ(std::memcmp(state.data() + places.wramAt, expected.wram, kWramBytes), 0);
            }
        }
    }
}

namespace {

// Flips a field of the first local header or directory record of `name`.
std::size_t localOf(const Bytes& zip, const std::string& name)
{
    return findText(zip, name) - 30;
}

std::size_t recordOf(const Bytes& zip, const std::string& name)
{
    return findText(zip, name, findText(zip, name) + 1) - 46;
}

Bytes zipWithout(const Bytes& zip, const std::string& name)
{
    // Renamed past BizHawk's lookup, in its header and record alike.
    Bytes file = zip;
    file[findText(file, name)] = 'X';
    file[findText(file, name)] = 'X';
    return file;
}

// A .NET state (Core.bin stored as it is) with Core.bin's bytes edited,
// its sizes and CRC-32 made right again, so that only the edit is at fault.
Bytes withCoreData(const Bytes& zip, const std::function<void(Bytes&)>& edit)
{
    ZipArchive archive;
    EXPECT_EQ(readZip(spanOf(zip), archive), FormatError::None);
    const ZipEntry* core = findZipEntry(archive, "Core");
    Bytes data(zip.begin() + static_cast<long>(core->dataAt), zip.begin() + static_cast<long>(core->dataAt + core->dataSize));
    edit(data);
    Bytes out;
    EXPECT_EQ(replaceZipEntry(spanOf(zip), archive, *core, spanOf(data), data.size(),
                              static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size()))), out),
              FormatError::None);
    return out;
}

std::vector<Refusal> malformedFiles()
{
    const ConsoleMemory memory = makeMemory(7);
    const Bytes quick = makeBizHawkState(memory, {BizHawkCore::QuickNes, 2, false});
    const Bytes raw = makeBizHawkState(memory, {BizHawkCore::QuickNes, 1, false});
    const Bytes neshawkCore = makeBizHawkCoreState(memory, BizHawkCore::NesHawk);
    std::vector<Refusal> cases;
    auto add = [&](const char* name, Bytes file, FormatError reason) { cases.push_back({name, std::move(file), reason}); };
    auto edited = [](Bytes file, auto edit) {
        edit(file);
        return file;
    };
    auto neshawk = [&](auto edit) {
        Bytes core = neshawkCore;
        edit(core);
        return makeBizHawkStateAround(core, {BizHawkCore::NesHawk, 1, false});
    };

    // The zip
    add("archive cut short", Bytes(quick.begin(), quick.end() - 30), FormatError::BadArchive);
    add("directory pointing past itself", edited(quick, [](Bytes& f) { put32(f, f.size() - 6, get32(f, f.size() - 6) + 1); }),
        FormatError::BadArchive);
    add("local header's size not the record's",
        edited(raw, [&](Bytes& f) { put32(f, localOf(f, "Core.bin") + 22, 5); }), FormatError::BadArchive);
    add("encrypted entry", edited(quick, [&](Bytes& f) { f[recordOf(f, "Framebuffer.bmp") + 8] |= 1; }),
        FormatError::UnreadableArchive);
    add("entry of another method", edited(quick, [&](Bytes& f) { f[recordOf(f, "Framebuffer.bmp") + 10] = 12; }),
        FormatError::UnreadableArchive);
    add("core's data not matching its CRC",
        edited(raw, [&](Bytes& f) { f[localOf(f, "Core.bin") + 30 + 8 + 200] ^= 1; }), FormatError::BadChecksum);
    add("zip of another kind", zipWithout(quick, "BizState"), FormatError::NotRecognised);
    add("no core state", zipWithout(quick, "Core.bin"), FormatError::MissingCoreState);
    add("two entries BizHawk finds as one (Core.bin, Core.bitmap1234)", edited(quick, [&](Bytes& f) {
            // Framebuffer.bmp renamed, in its header and its record, to a name
            // of the same length that BizHawk looks up as "Core".
            for (int i = 0; i < 2; ++i)
                std::memcpy(f.data() + findText(f, "Framebuffer.bmp"), "Core.bitmap1234", 15);
        }), FormatError::BadArchive);
    add("local header's method not the record's",
        edited(raw, [&](Bytes& f) { f[localOf(f, "BizState 1.0") + 8] = 0; }), FormatError::BadArchive);

    // zstd: a 1.0.2 container's Core.bin is a zstd frame.
    add("Core.bin no zstd frame", withCoreData(quick, [](Bytes& d) { d[0] ^= 0xFF; }), FormatError::InflateFailed);
    add("Core.bin's zstd frame cut short", withCoreData(quick, [](Bytes& d) { d.resize(d.size() - 3); }),
        FormatError::InflateFailed);

    // QuickNes
    add("QuickNes state of another board's size", [&] {
        Bytes core = makeBizHawkCoreState(memory, BizHawkCore::QuickNes);
        core.erase(core.begin() + 4 + 22946 - 0x2000, core.begin() + 4 + 22946);  // no SRAM block
        put32(core, 0, 22946 - 0x2000);
        return makeBizHawkStateAround(core, {BizHawkCore::QuickNes, 1, false});
    }(), FormatError::UnknownBoard);
    add("QuickNes state cut short", [&] {
        Bytes core = makeBizHawkCoreState(memory, BizHawkCore::QuickNes);
        core.resize(core.size() - 100);
        return makeBizHawkStateAround(core, {BizHawkCore::QuickNes, 1, false});
    }(), FormatError::Truncated);

    // NesHawk: 13 + 44 bytes before `ram`'s length; VS at 4209; `_wram`'s
    // length at 12426; the MMC1's `mirror` after the board's 29 bytes and
    // eight of its fields.
    add("NesHawk state version 5", neshawk([](Bytes& c) { put32(c, 0, 5); }), FormatError::UnknownVersion);
    add("NesHawk RAM of another size", neshawk([](Bytes& c) { put32(c, 57, 0x400); }), FormatError::WrongRamSize);
    add("NesHawk VS System board", neshawk([](Bytes& c) { c[4209] = 1; }), FormatError::UnknownBoard);
    add("NesHawk board without CHR RAM", neshawk([](Bytes& c) { put32(c, 4230, 0); }), FormatError::UnknownBoard);
    add("NesHawk board without WRAM", neshawk([](Bytes& c) {
            put32(c, 12426, 0);
            c.erase(c.begin() + 12430, c.begin() + 12430 + 0x2000);
        }), FormatError::MissingWram);
    add("NesHawk MMC1 register out of its range", neshawk([](Bytes& c) { put32(c, 12430 + 0x2000 + 17 + 32, 9); }),
        FormatError::UnknownBoard);
    add("NesHawk state cut inside the board", neshawk([](Bytes& c) { c.resize(9000); }), FormatError::Truncated);

    // NesHawk text
    auto textCase = [&](auto edit) {
        Bytes core = makeBizHawkCoreState(memory, BizHawkCore::NesHawkText);
        edit(core);
        return makeBizHawkStateAround(core, {BizHawkCore::NesHawkText});
    };
    add("text RAM one byte short", textCase([&](Bytes& c) {
            const std::size_t at = findText(c, "\r\nram ") + 6;
            c.erase(c.begin() + static_cast<long>(at), c.begin() + static_cast<long>(at) + 2);
        }), FormatError::WrongRamSize);
    add("text RAM with a digit that is none", textCase([&](Bytes& c) { c[findText(c, "\r\nram ") + 9] = 'G'; }),
        FormatError::BadKey);
    add("text without WRAM", textCase([&](Bytes& c) { c[findText(c, "_wram ")] = 'x'; }), FormatError::MissingWram);
    add("text of another board", textCase([&](Bytes& c) { c[findText(c, "shift_count")] = 'x'; }),
        FormatError::UnknownBoard);
    add("text RAM twice", textCase([&](Bytes& c) {
            const std::size_t at = findText(c, "\r\nram ") + 2;
            const std::size_t end = findText(c, "\r\n", at) + 2;
            Bytes line(c.begin() + static_cast<long>(at), c.begin() + static_cast<long>(end));
            c.insert(c.begin() + static_cast<long>(end), line.begin(), line.end());
        }), FormatError::BadKey);
    add("text of another core", textCase([&](Bytes& c) {
            std::memcpy(c.data() + 1, "GBA", 3);
            std::memcpy(c.data() + findText(c, "[/NES]") + 2, "GBA", 3);
        }),
        FormatError::UnknownCoreState);
    return cases;
}

}  // namespace

TEST(BizHawk, MalformedFilesAreRefusedWithTheirReason)
{
    expectRefusedWithTheirReasons(malformedFiles(), "bizhawk-malformed");
}

// zstd frames: BizHawk's, streamed with no content size, and the editor's
// raw blocks, across the 128 KiB block size; one damaged, cut short, or
// followed by more is refused; one past the limit is too large.
TEST(BizHawk, ZstdFramesReadAndWritten)
{
    Bytes data(300 * 1024);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7 / 5);
    for (const Bytes& sample : {Bytes(), Bytes(data.begin(), data.begin() + 1000), data}) {
        Bytes frame, back;
        zstdFrame(spanOf(sample), frame);
        ASSERT_EQ(unzstdFrame(spanOf(frame), sample.size(), back), FormatError::None);
        EXPECT_EQ(back, sample);
        if (sample.empty())
            continue;
        Bytes cut(frame.begin(), frame.end() - 1), longer = frame;
        longer.push_back(0);
        EXPECT_EQ(unzstdFrame(spanOf(cut), sample.size(), back), FormatError::InflateFailed);
        EXPECT_EQ(unzstdFrame(spanOf(longer), sample.size(), back), FormatError::InflateFailed);
        EXPECT_EQ(unzstdFrame(spanOf(frame), sample.size() - 1, back), FormatError::TooLarge);
    }
    // BizHawk's own frame, compressed and without a content size.
    const Bytes state = makeBizHawkState(makeMemory(4), {BizHawkCore::QuickNes, 2, false});
    ZipArchive zip;
    ASSERT_EQ(readZip(spanOf(state), zip), FormatError::None);
    const ZipEntry* core = findZipEntry(zip, "Core");
    ASSERT_NE(core, nullptr);
    Bytes frame(state.begin() + static_cast<long>(core->dataAt),
                state.begin() + static_cast<long>(core->dataAt + core->dataSize)), back;
    ASSERT_EQ(unzstdFrame(spanOf(frame), 1 << 20, back), FormatError::None);
    EXPECT_EQ(back, makeBizHawkCoreState(makeMemory(4), BizHawkCore::QuickNes));
    frame[4] |= 0x08;  // a reserved bit of the frame header
    EXPECT_NE(unzstdFrame(spanOf(frame), 1 << 20, back), FormatError::None);
}

// A zip is BizHawk's when it holds `BizState 1.0`, or, damaged, when its
// first entry is that (as BizHawk writes it first): so a cut state is called
// a BizHawk state, and any other zip a zip.
TEST(BizHawk, ZipsAreToldByTheirVersionEntry)
{
    const Bytes state = makeBizHawkState(makeMemory(8), {});
    Bytes renamed = state;
    for (int i = 0; i < 2; ++i)
        renamed[findText(renamed, "BizState 1.0")] = 'X';
    const struct {
        const char* name;
        Bytes file;
        StateFormat format;
    } cases[] = {
        {"whole", state, StateFormat::BizHawk},
        {"cut short", Bytes(state.begin(), state.begin() + 500), StateFormat::BizHawk},
        {"first local header alone", Bytes(state.begin(), state.begin() + 42), StateFormat::BizHawk},
        {"without the version entry", renamed, StateFormat::Zip},
        {"cut without it", Bytes(renamed.begin(), renamed.begin() + 500), StateFormat::Zip},
        {"just the magic", Bytes{'P', 'K', 3, 4}, StateFormat::Zip},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detectStateFormat(spanOf(c.file)), c.format) << c.name;
}
