// The fuzz targets' checks over their seed inputs and over every input kept
// in fuzz/regressions (state_fuzz) and fuzz/regressions/formats
// (format_fuzz), so that they run with the ordinary tests too.
#include "core_test_support.h"
#include "format_fuzz_case.h"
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

}  // namespace

TEST(FuzzInputs, SeedInputsPass)
{
    ScratchPath path("fuzz-seed.state");
    for (const auto& input : stateSeedInputs())
        EXPECT_EQ(checkStateInput(input.data(), input.size(), path.str()), "") << input.size() << " bytes";
}

TEST(FuzzInputs, KeptRegressionInputsPass)
{
    ScratchPath path("fuzz-regression.state");
    std::vector<fs::path> files = keptInputs(QUILLFEN_FUZZ_REGRESSIONS);
    for (const fs::path& file : files) {
        Bytes input = readFile(file.string());
        EXPECT_EQ(checkStateInput(input.data(), input.size(), path.str()), "") << file.filename().string();
    }
    std::printf("%zu kept inputs\n", files.size());
}

TEST(FuzzInputs, FormatSeedInputsPass)
{
    for (const auto& input : formatSeedInputs())
        EXPECT_EQ(checkFormatInput(input.data(), input.size()), "") << input.size() << " bytes";
}

TEST(FuzzInputs, KeptFormatRegressionInputsPass)
{
    std::vector<fs::path> files = keptInputs(QUILLFEN_FORMAT_FUZZ_REGRESSIONS);
    for (const fs::path& file : files) {
        Bytes input = readFile(file.string());
        EXPECT_EQ(checkFormatInput(input.data(), input.size()), "") << file.filename().string();
    }
    std::printf("%zu kept format inputs\n", files.size());
}
