// The fuzz target's checks over its seed inputs and over every input kept
// in fuzz/regressions, so that they run with the ordinary tests too.
#include "core_test_support.h"
#include "state_fixture.h"
#include "state_fuzz_case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

TEST(FuzzInputs, SeedInputsPass)
{
    ScratchPath path("fuzz-seed.state");
    for (const auto& input : stateSeedInputs())
        EXPECT_EQ(checkStateInput(input.data(), input.size(), path.str()), "") << input.size() << " bytes";
}

TEST(FuzzInputs, KeptRegressionInputsPass)
{
    namespace fs = std::filesystem;
    ScratchPath path("fuzz-regression.state");
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(QUILLFEN_FUZZ_REGRESSIONS, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file() && it->path().extension() != ".md")
            files.push_back(it->path());
    ASSERT_FALSE(error) << QUILLFEN_FUZZ_REGRESSIONS << ": " << error.message();
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        Bytes input = readFile(file.string());
        EXPECT_EQ(checkStateInput(input.data(), input.size(), path.str()), "") << file.filename().string();
    }
    std::printf("%zu kept inputs\n", files.size());
}
