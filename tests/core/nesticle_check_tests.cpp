// The check before a file without a mark is read as a Nesticle state:
// every state the tests and the samples make fits, what a player may have
// set at worst raises the question, and random bytes, pictures, other
// emulators' states and files that are plainly none are caught.
#include "nesticle_check.h"
#include "sample_files.h"
#include "state_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

// The standard fixes what mt19937 yields for a seed, so a file that fails is the same one on every
// run and machine.
Bytes randomBytes(std::size_t size, std::uint32_t seed)
{
    Bytes bytes(size);
    std::mt19937 random(seed);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

// The length is passed because a mark may contain zero bytes, as the ROM header does. The file
// must be at least that long and keeps its size.
Bytes startingWith(Bytes bytes, const char* mark, std::size_t length)
{
    std::memcpy(bytes.data(), mark, length);
    return bytes;
}

// Each call makes a fresh sample, so changes never add up between cases. A plain function pointer
// is enough since the lambdas capture nothing.
Bytes sampleWith(void (*change)(Bytes&))
{
    Bytes bytes = makeSampleStateBytes(kKindNesticle);
    change(bytes);
    return bytes;
}

// For files held whole. The size is a separate argument because a file's length can be given
// without its bytes, as the sixty-megabyte case does.
NesticleLook check(const Bytes& bytes)
{
    return checkNesticle(spanOf(bytes), bytes.size());
}

// Long enough that the length alone refuses nothing: zeros of this size are Doubtful, while a
// hundred bytes are ShorterThanLayout.
constexpr std::size_t kLength = 22992;

}  // namespace

TEST(NesticleCheck, StatesOfTheGameFitAndWhatAPlayerSetsAtWorstAsks)
{
    struct Case {
        const char* name;
        Bytes bytes;
        NesticleFit fit;
    };
    // A single odd value must not raise the question. The PNG signature even puts 0x1A, a level of
    // 26, into the byte at 0x6, and the rest of the state still outweighs the mark.
    std::vector<Case> cases = {
        {"the sample", makeSampleStateBytes(kKindNesticle), NesticleFit::Fits},
        {"a level of 255", sampleWith([](Bytes& b) { b[0x1 + 5] = 255; }), NesticleFit::Fits},
        {"a stock list the game has not filled", sampleWith([](Bytes& b) { std::memset(&b[0x1DB], 0, 121); }),
         NesticleFit::Fits},
        {"the battery RAM begins as a PNG does",
         sampleWith([](Bytes& b) { std::memcpy(b.data(), "\x89PNG\r\n\x1A\n", 8); }), NesticleFit::Fits},
        {"every level 255 and the name's codes off",
         sampleWith([](Bytes& b) {
             // The eight records are 30 bytes each from 0x1, with the level at byte 5, so the last
             // level is at 1 + 210 + 5 = 216. It takes all eight, together with the name's byte,
             // to reach Doubtful.
             for (int m = 0; m < 8; ++m)
                 b[0x1 + 30 * m + 5] = 255;
             b[0x15D] = 200;
         }),
         NesticleFit::Doubtful},
    };
    for (const SampleFile& sample : sampleFiles())
        if (std::string(sample.name) == "nesticle.sta")
            cases.push_back({"nesticle.sta", sample.make(), NesticleFit::Fits});
    for (std::uint32_t seed = 0; seed < 64; ++seed)
        cases.push_back({"a state the tests make", makeStateBytes(kKindNesticle, seed), NesticleFit::Fits});
    for (const Case& c : cases) {
        NesticleLook look = check(c.bytes);
        EXPECT_EQ(look.fit, c.fit) << c.name << ", doubts " << look.doubts;
    }
    // Beyond the verdict, the look must carry what it read: the name padded with spaces to eight
    // characters, and the levels in the order of the records.
    NesticleLook sample = check(makeSampleStateBytes(kKindNesticle));
    EXPECT_STREQ(sample.hero.chars, "Solo    ");
    EXPECT_EQ(sample.levels[0], 12);
    EXPECT_EQ(sample.levels[7], 33);
}

TEST(NesticleCheck, OtherBytesAreCaughtAndPlainlyNoStateIsRefused)
{
    struct Case {
        const char* name;
        Bytes bytes;
        // Lets a case claim a length its bytes don't have. The sixty-megabyte case passes a sample
        // that would fit, so only the size can refuse it, and nothing that large is allocated.
        std::size_t size;  // 0: the bytes' own
        NesticleFit fit;
        FormatError reason;
        const char* kind;
    };
    // Doubtful by themselves, these zeros become a plain refusal once a ROM header is put in
    // front, so the mark alone makes the difference.
    const Bytes zeros(kLength, 0);
    std::vector<Case> cases = {
        {"zeros", zeros, 0, NesticleFit::Doubtful, FormatError::None, nullptr},
        {"0xFF throughout", Bytes(kLength, 0xFF), 0, NesticleFit::Doubtful, FormatError::None, nullptr},
        {"empty", {}, 0, NesticleFit::NoState, FormatError::Empty, nullptr},
        {"a hundred bytes", Bytes(100, 1), 0, NesticleFit::NoState, FormatError::ShorterThanLayout, nullptr},
        {"a short PNG", startingWith(randomBytes(900, 3), "\x89PNG\r\n\x1A\n", 8), 0, NesticleFit::NoState,
         FormatError::OtherKindOfFile, "a PNG picture"},
        {"a PNG", startingWith(randomBytes(kLength, 4), "\x89PNG\r\n\x1A\n", 8), 0, NesticleFit::NoState,
         FormatError::OtherKindOfFile, "a PNG picture"},
        {"a JPEG", startingWith(randomBytes(kLength, 5), "\xFF\xD8\xFF\xE0", 4), 0, NesticleFit::NoState,
         FormatError::OtherKindOfFile, "a JPEG picture"},
        {"a zip archive", startingWith(randomBytes(kLength, 6), "PK\x03\x04", 4), 0, NesticleFit::NoState,
         FormatError::OtherKindOfFile, "a zip archive"},
        {"a game ROM", startingWith(zeros, "NES\x1A\x08\x00\x12", 7), 0, NesticleFit::NoState,
         FormatError::OtherKindOfFile, "a NES game (a ROM image)"},
        {"sixty megabytes", makeSampleStateBytes(kKindNesticle), 60u << 20, NesticleFit::NoState,
         FormatError::TooLarge, nullptr},
    };
    // Without a known mark nothing says what the bytes are, so they raise the question and aren't
    // refused outright.
    for (std::uint32_t seed = 0; seed < 256; ++seed)
        cases.push_back({"random bytes", randomBytes(kLength, seed), 0, NesticleFit::Doubtful, FormatError::None,
                         nullptr});
    for (const Case& c : cases) {
        NesticleLook look = checkNesticle(spanOf(c.bytes), c.size ? c.size : c.bytes.size());
        EXPECT_EQ(look.fit, c.fit) << c.name;
        EXPECT_EQ(look.reason, c.reason) << c.name;
        // The kind is compared only where the case names one.
        if (c.kind)
            EXPECT_STREQ(look.fileKind, c.kind) << c.name;
    }
    // The other emulators' states, whatever their layout, read as no state
    // of the game at Nesticle's places.
    for (int kind : {kKindNNNesterJ, kKindFCEUltra, kKindNestopia})
        for (std::uint32_t seed = 0; seed < 16; ++seed)
            EXPECT_NE(check(makeStateBytes(kind, seed)).fit, NesticleFit::Fits) << kindName(kind) << " " << seed;
    // Either Doubtful or NoState will do here, as long as the file isn't taken for a Nesticle
    // state. The one left out is the sample that the test above expects to fit.
    for (const SampleFile& sample : sampleFiles())
        if (std::string(sample.name) != "nesticle.sta")
            EXPECT_NE(check(sample.make()).fit, NesticleFit::Fits) << sample.name;
}
