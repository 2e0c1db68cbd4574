// The fuzz targets' checks over their seed inputs, over the file lengths
// that matter for every layout, and over every input kept in fuzz/regressions
// (state_fuzz) and fuzz/regressions/formats (format_fuzz), so that they run
// with the ordinary tests too.
#include "core_test_support.h"
#include "format_fixtures.h"
#include "format_fuzz_case.h"
#include "formats/zip_archive.h"
#include "formats/zlib_stream.h"
#include "game_state.h"
#include "layer_mutator.h"
#include "state_fixture.h"
#include "state_fuzz_case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The kept inputs of a folder, in name order.
std::vector<fs::path> keptInputs(const char* folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file() && it->path().extension() != ".md")
            files.push_back(it->path());
    EXPECT_FALSE(error) << folder << ": " << error.message();
    std::sort(files.begin(), files.end());
    return files;
}

// The seed inputs, and the inputs that once made the fuzz target fail, kept
// by tools/fuzz.
TEST(FuzzInputs, SeedAndKeptInputsPass)
{
    ScratchPath path("fuzz-seed.state");
    for (const auto& input : stateSeedInputs())
        EXPECT_EQ(checkStateInput(input.data(), input.size(), path.str()), "") << input.size() << " bytes";
    for (const fs::path& file : keptInputs(QUILLFEN_FUZZ_REGRESSIONS)) {
        Bytes input = readFile(file.string());
        EXPECT_EQ(checkStateInput(input.data(), input.size(), path.str()), "") << file.filename().string();
    }
}

// Every seed reaches its fuzz target whole: libFuzzer cuts an input to the
// target's longest, and a seed cut short is never the state it was made as.
TEST(FuzzInputs, EverySeedFitsItsTargetsLongestInput)
{
    for (const auto& input : stateSeedInputs())
        EXPECT_LE(input.size(), kStateFuzzMaxLen);
    for (const auto& input : formatSeedInputs())
        EXPECT_LE(input.size(), kFormatFuzzMaxLen);
}

// A state file cut to a length measured from the layout's end: empty, one
// byte short of the furthest block's end, exactly that long.
enum class Cut { Empty, OneShort, Exact };

struct EdgeInput {
    int kind;
    Cut cut;
};

const EdgeInput kEdgeInputs[] = {
    {kKindNesticle, Cut::Empty},  {kKindNesticle, Cut::OneShort},  {kKindNesticle, Cut::Exact},
    {kKindNNNesterJ, Cut::Empty}, {kKindNNNesterJ, Cut::OneShort}, {kKindNNNesterJ, Cut::Exact},
    {kKindFCEUltra, Cut::Empty},  {kKindFCEUltra, Cut::OneShort},  {kKindFCEUltra, Cut::Exact},
    {kKindNestopia, Cut::Empty},  {kKindNestopia, Cut::OneShort},  {kKindNestopia, Cut::Exact},
};

// The input that hands the file to the checks as it is: byte 0 the kind
// (choices 1-4 are kinds 1-4), byte 1 with bit 0 clear, two seed bytes.
Bytes edgeInput(const EdgeInput& e)
{
    const std::int64_t end = layoutEnd(layoutFor(e.kind));
    Bytes file = makeStateBytes(e.kind, 300u + static_cast<unsigned>(e.kind));
    file.resize(e.cut == Cut::Empty ? 0 : static_cast<std::size_t>(e.cut == Cut::OneShort ? end - 1 : end));
    Bytes input = {static_cast<std::uint8_t>(e.kind), 0, static_cast<std::uint8_t>(e.kind), 0x5A};
    input.insert(input.end(), file.begin(), file.end());
    return input;
}

TEST(FuzzInputs, LayoutEdgeLengthsPass)
{
    ScratchPath path("fuzz-edge.state");
    for (const EdgeInput& e : kEdgeInputs) {
        const Bytes input = edgeInput(e);
        EXPECT_EQ(checkStateInput(input.data(), input.size(), path.str()), "")
            << kindName(e.kind) << ", " << input.size() - 4 << " bytes";
    }
}

// The format fuzz target's seeds and kept inputs.
TEST(FuzzInputs, FormatSeedAndKeptInputsPass)
{
    for (const auto& input : formatSeedInputs())
        EXPECT_EQ(checkFormatInput(input.data(), input.size()), "") << input.size() << " bytes";
    for (const fs::path& file : keptInputs(QUILLFEN_FORMAT_FUZZ_REGRESSIONS)) {
        Bytes input = readFile(file.string());
        EXPECT_EQ(checkFormatInput(input.data(), input.size()), "") << file.filename().string();
    }
}

// Files of every compressed layer the format fuzz target's mutator opens,
// nested as deep as the files of today's emulators and front ends nest them
// (a file nested deeper is refused before any memory is read).
struct LayeredFile {
    const char* name;
    Bytes file;
};

std::vector<LayeredFile> layeredFiles()
{
    const ConsoleMemory memory = makeMemory(7);
    return {
        {"gzip, FCEUmm", gzipAroundState(makeFceummState(memory))},
        {"rzip, RASTATE, QuickNES", wrapRzip(wrapRastate(makeQuickNesState(memory), true), 4096)},
        {"BizHawk zip, Core.bin in zstd", makeBizHawkState(memory, {BizHawkCore::QuickNes})},
        {"BizHawk zip, entries deflated", makeBizHawkState(memory, {BizHawkCore::NesHawk, 2, false})},
        {"FCEUX, zlib payload", makeFceuxState(memory, true)},
        {"Mesen 2, zlib body", makeMesen2State(memory, true)},
        {"Nestopia UE, zlib chunks", makeNestopiaState(memory, true, false)},
        {"Mednafen, gzip", makeMednafenState(memory, {})},
    };
}

std::uint32_t u32Of(const Bytes& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24);
}

FormatError locateAny(const Bytes& file, Located& found)
{
    const FormatUnit* unit = unitFor(detectStateFormat(spanOf(file)));
    return unit ? unit->locate(spanOf(file), found) : FormatError::NotRecognised;
}

std::size_t leaveAsIs(std::uint8_t*, std::size_t size, std::size_t)
{
    return size;
}

std::size_t flipMiddleByte(std::uint8_t* data, std::size_t size, std::size_t)
{
    if (size > 0)
        data[size / 2] ^= 0x01;
    return size;
}

std::size_t appendOneByte(std::uint8_t* data, std::size_t size, std::size_t maxSize)
{
    if (size >= maxSize)
        return size;
    data[size] = 0x5A;
    return size + 1;
}

// Unpacked and packed again with nothing changed inside, through whichever
// layers the choices reach, every file reads to the same memories: its
// sizes, CRCs and the fields around its streams are made anew to match.
TEST(LayerMutator, PacksEveryLayerAgainWhole)
{
    LayerMutation how;
    how.mutate = leaveAsIs;
    how.ownMutations = false;
    for (const LayeredFile& layered : layeredFiles()) {
        Located original;
        ASSERT_EQ(locateAny(layered.file, original), FormatError::None) << layered.name;
        for (unsigned seed = 1; seed <= 40; ++seed) {
            Bytes file = layered.file;
            mutateThroughLayers(file, kFormatFuzzMaxLen, seed, how);
            Located again;
            ASSERT_EQ(locateAny(file, again), FormatError::None) << layered.name << ", choices " << seed;
            EXPECT_TRUE(again.memory == original.memory) << layered.name << ", choices " << seed;
        }
    }
}

// A mutation lands inside the layers: a gzip member still inflates, and a
// zip's every entry passes its CRC, while what they hold has changed; a
// zlib stream that grew is behind fields that give its new sizes.
TEST(LayerMutator, MutationsLandInsideTheLayers)
{
    LayerMutation how;
    how.mutate = flipMiddleByte;
    how.ownMutations = false;
    const ConsoleMemory memory = makeMemory(8);
    const Bytes gzip = gzipAroundState(wrapRastate(gzipAroundState(makeFceummState(memory)), false));
    const Bytes zip = makeBizHawkState(memory, {BizHawkCore::NesHawk, 2, false});
    Bytes gzipContent;
    ASSERT_EQ(inflateGzip(spanOf(gzip), kFormatFuzzMaxLen * 8, gzipContent), FormatError::None);
    int gzipInside = 0;
    int zipInside = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        Bytes file = gzip;
        mutateThroughLayers(file, kFormatFuzzMaxLen, seed, how);
        Bytes content;
        gzipInside += inflateGzip(spanOf(file), kFormatFuzzMaxLen * 8, content) == FormatError::None &&
                      content.size() == gzipContent.size() && content != gzipContent;

        file = zip;
        mutateThroughLayers(file, kFormatFuzzMaxLen, seed, how);
        ZipArchive archive;
        if (readZip(spanOf(file), archive) != FormatError::None || archive.entries.size() < 2)
            continue;
        bool whole = true;
        for (const ZipEntry& entry : archive.entries) {
            Bytes data;
            whole = whole && zipEntryData(spanOf(file), entry, kFormatFuzzMaxLen * 8, data) == FormatError::None;
        }
        zipInside += whole && file != zip;
    }
    EXPECT_GE(gzipInside, 20);
    EXPECT_GE(zipInside, 20);

    // FCEUX: the inflated payload's length at 4, the stream's at 12.
    how.mutate = appendOneByte;
    const Bytes fceux = makeFceuxState(memory, true);
    int grown = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        Bytes file = fceux;
        mutateThroughLayers(file, kFormatFuzzMaxLen, seed, how);
        Bytes payload;
        std::size_t used = 0;
        if (file.size() <= 16 ||
            inflateStream({file.data() + 16, file.size() - 16}, kFormatFuzzMaxLen * 8, payload, &used) !=
                FormatError::None)
            continue;
        if (payload.size() == u32Of(fceux, 4))
            continue;  // the byte went after the stream, into the file's own bytes
        EXPECT_EQ(used, file.size() - 16) << "choices " << seed;
        EXPECT_EQ(u32Of(file, 12), file.size() - 16) << "choices " << seed;
        EXPECT_EQ(u32Of(file, 4), payload.size()) << "choices " << seed;
        ++grown;
    }
    EXPECT_GE(grown, 10);
}

}  // namespace
