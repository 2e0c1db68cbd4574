/*
 * Builds the round trip and refusal checks on seeded console memories, a scratch file and the
 * global gameState that load and save work on. Each check first fills gameState from a seed of its
 * own, so a load that skips a field, or a refusal that touches one, shows as a difference. The
 * disk file is then compared byte for byte with one built in memory.
 */
#include "newer_test_support.h"

#include "core_test_support.h"
#include "fixture_bytes.h"
#include "result_names.h"
#include "state_fixture.h"
#include "state_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

GameState decoded(const ConsoleMemory& memory)
{
    GameState state = {};
    decodeGameMemory(memory, state);
    return state;
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so sorting is what makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::uint32_t get32(const Bytes& file, std::size_t at)
{
    // at + 3 must lie inside the file. The top byte is made unsigned first, since 0x80 or more
    // shifted by 24 as an int would reach the sign bit. Bytes 78 56 34 12 give 0x12345678.
    return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | static_cast<std::uint32_t>(file[at + 3]) << 24;
}

void put32(Bytes& file, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

Bytes savedForm(const Form& form, const ConsoleMemory& memory)
{
    // Not used by name: it has to be alive while build runs.
    EditorStreams editorStreams;
    return form.build(memory);
}

void expectEditAndSaveInTheSameForm(const Form& form)
{
    SCOPED_TRACE(form.name);
    ScratchPath path("round-trip.state");
    const ConsoleMemory original = makeMemory(11);
    ASSERT_TRUE(writeFile(path.str(), form.build(original)));

    gameState = decoded(makeMemory(99));
    NewerResult loaded = loadNewerState(path.str().c_str());
    ASSERT_EQ(loaded.step, NewerStep::Ok) << formatErrorName(loaded.reason);
    EXPECT_EQ(loaded.format, form.format);
    EXPECT_EQ(model::firstDifference(gameState, decoded(original)), "");

    // New values for every block, from other memories.
    gameState = decoded(makeMemory(23));
    const GameState edited = gameState;
    // Starts from the original so that whatever encodeGameMemory leaves alone keeps its old value.
    ConsoleMemory expected = original;
    encodeGameMemory(edited, expected);
    // Without a real change, a save that wrote nothing would pass.
    ASSERT_NE(expected, original);

    NewerResult saved = saveNewerState(path.str().c_str());
    ASSERT_EQ(saved.step, NewerStep::Ok) << formatErrorName(saved.reason);
    EXPECT_EQ(saved.format, form.format);
    EXPECT_EQ(model::firstDifference(gameState, edited), "");
    EXPECT_EQ(model::firstByteDifference(readFile(path.str()), savedForm(form, expected)), "");

    gameState = decoded(makeMemory(5));
    ASSERT_EQ(loadNewerState(path.str().c_str()).step, NewerStep::Ok);
    EXPECT_EQ(model::firstDifference(gameState, decoded(expected)), "");
}

void expectRefusedWithTheirReasons(const std::vector<Refusal>& refusals, const std::string& folderName)
{
    ScratchPath folder(folderName);
    fs::create_directories(folder.str());
    const std::string path = folder.str() + "/bad.state";
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.name);
        // A failed write ends the whole function, leaving later rows unchecked, while a failed
        // EXPECT lets them run.
        ASSERT_TRUE(writeFile(path, c.file));
        gameState = decoded(makeMemory(42));
        const GameState before = gameState;

        NewerResult loaded = loadNewerState(path.c_str());
        EXPECT_EQ(loaded.step, NewerStep::Refused);
        EXPECT_EQ(loaded.reason, c.reason);
        EXPECT_EQ(model::firstDifference(gameState, before), "");

        NewerResult saved = saveNewerState(path.c_str());
        EXPECT_EQ(saved.step, NewerStep::Refused);
        EXPECT_EQ(saved.reason, c.reason);
        EXPECT_EQ(model::firstByteDifference(readFile(path), c.file), "");
        EXPECT_EQ(namesIn(folder.str()), std::vector<std::string>{"bad.state"});
    }
}
