// Random files and random edits against the independent model of the
// layouts, and many load-edit-save cycles on one file.
#include "core_test_support.h"
#include "game_state.h"
#include "state_fixture.h"
#include "state_model.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>

// AddressSanitizer holds freed memory back for a while, so resident memory
// says nothing there; its leak check at exit stands in for the bound.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentMemoryMeansSomething = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kResidentMemoryMeansSomething = false;
#else
constexpr bool kResidentMemoryMeansSomething = true;
#endif
#else
constexpr bool kResidentMemoryMeansSomething = true;
#endif

namespace {

Bytes randomBytes(std::size_t length, std::mt19937& random)
{
    Bytes bytes(length);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

}  // namespace

// For random files of each kind, at least the layout's length, and random
// edits of the fields, a save leaves exactly the bytes the model gives: the
// edited values cut to their stored widths at the layout's offsets (the
// return flags written after the hero name), and every other byte as it was.
TEST(StateProperty, SaveChangesExactlyTheEditedStoredBytes)
{
    ScratchPath path("property.state");
    std::mt19937 random(20240601);
    const std::vector<model::Field>& fields = model::fields();
    for (int kind : kAllKinds) {
        SCOPED_TRACE(kindName(kind));
        const std::size_t end = static_cast<std::size_t>(model::layoutLength(kind));
        for (int round = 0; round < 150; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            std::size_t extra = round % 3 == 0 ? 0 : round % 3 == 1 ? random() % 16 : random() % 8192;
            const Bytes before = randomBytes(end + extra, random);
            ASSERT_TRUE(writeFile(path.str(), before));

            model::randomize(gameState, random);
            ASSERT_EQ(loadState(path.str(), kind), StateResult::Ok);
            GameState expected = GameState();
            model::decode(before, kind, expected);
            ASSERT_EQ(model::firstDifference(gameState, expected), "");

            // Every field now and then, else each one with even odds.
            bool all = round % 5 == 0;
            for (const model::Field& f : fields)
                if (all || random() % 2 == 0)
                    f.set(gameState, f.index, model::edgyValue(random));
            const GameState edited = gameState;
            ASSERT_EQ(saveState(path.str(), kind), StateResult::Ok);
            ASSERT_EQ(model::firstDifference(gameState, edited), "") << "the save changed gameState";

            Bytes image = before;
            model::encode(edited, kind, image);
            Bytes after = readFile(path.str());
            ASSERT_EQ(model::firstByteDifference(after, image), "");

            // The same on bytes in memory.
            Bytes rebuilt;
            ASSERT_EQ(rebuildFixedState(spanOf(before), kind, edited, rebuilt), StateResult::Ok);
            ASSERT_EQ(model::firstByteDifference(rebuilt, image), "");
            GameState fromMemory = GameState();
            ASSERT_EQ(decodeFixedState(spanOf(before), kind, fromMemory), StateResult::Ok);
            ASSERT_EQ(model::firstDifference(fromMemory, expected), "");

            GameState reread = GameState();
            model::decode(image, kind, reread);
            ASSERT_EQ(loadState(path.str(), kind), StateResult::Ok);
            ASSERT_EQ(model::firstDifference(gameState, reread), "");
        }
    }
}

constexpr int kStressCycles = 10000;  // about 3 s natively, 16 s under Wine

// Many load-edit-save cycles through the core on one file of each kind end
// with exactly the bytes the model gives, the same length, and no growth in
// open handles or memory.
TEST(StateProperty, ManyCyclesKeepTheFileExactAndLeakNothing)
{
    ScratchPath path("stress.state");
    const std::vector<model::Field>& fields = model::fields();
    auto started = std::chrono::steady_clock::now();
    long handlesBefore = -1;
    long long residentBefore = -1;
    for (int kind : kAllKinds) {
        SCOPED_TRACE(kindName(kind));
        Bytes image = makeSampleStateBytes(kind);
        ASSERT_TRUE(writeFile(path.str(), image));
        std::mt19937 random(static_cast<std::uint32_t>(kind));
        GameState modelState = GameState();
        model::decode(image, kind, modelState);
        for (int cycle = 0; cycle < kStressCycles; ++cycle) {
            ASSERT_EQ(loadState(path.str(), kind), StateResult::Ok) << "cycle " << cycle;
            if (cycle % 1000 == 0) {
                ASSERT_EQ(model::firstDifference(gameState, modelState), "") << "cycle " << cycle;
            }
            for (int e = 0; e < 4; ++e) {
                const model::Field& f = fields[random() % fields.size()];
                std::uint32_t value = model::edgyValue(random);
                f.set(gameState, f.index, value);
                f.set(modelState, f.index, value);
            }
            ASSERT_EQ(saveState(path.str(), kind), StateResult::Ok) << "cycle " << cycle;
            model::encode(modelState, kind, image);
            model::decode(image, kind, modelState);  // what the next load gives
            if (handlesBefore < 0 && cycle == 100) {  // after the first opens settled
                handlesBefore = openHandleCount();
                residentBefore = residentBytes();
            }
        }
        EXPECT_EQ(model::firstByteDifference(readFile(path.str()), image), "");
    }
    long handlesAfter = openHandleCount();
    long long residentAfter = residentBytes();
    if (handlesBefore >= 0 && handlesAfter >= 0) {
        EXPECT_LE(handlesAfter, handlesBefore + 2) << "open handles grew over the cycles";
    }
    if (kResidentMemoryMeansSomething && residentBefore >= 0 && residentAfter >= 0) {
        EXPECT_LT(residentAfter - residentBefore, 16LL << 20) << "resident memory grew over the cycles";
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%d cycles per kind in %.1f s; handles %ld -> %ld; resident %lld KiB -> %lld KiB\n",
                kStressCycles, seconds, handlesBefore, handlesAfter, residentBefore / 1024, residentAfter / 1024);
}
