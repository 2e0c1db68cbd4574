// The fuzz targets' checks over their seed inputs, over the file lengths
// that matter for every layout, and over every input kept in fuzz/regressions
// (state_fuzz) and fuzz/regressions/formats (format_fuzz), so that they run
// with the ordinary tests too.
#include "core_test_support.h"
#include "format_fuzz_case.h"
#include "game_state.h"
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

}  // namespace
