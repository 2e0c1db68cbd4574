// The files built to hurt (hostile_files): each opens and saves, or is
// refused with its reason, through loadNewerState and saveNewerState as the
// program opens and saves a file, within a bound of memory counted here by
// the allocator (every buffer the core makes is a C++ allocation); and the
// files whose refusal once named the wrong thing are told as what they are.
// The time bound (1 s of CPU each on this machine) is tools/bench's, not a
// test's.
#include "core_test_support.h"
#include "hostile_files.h"
#include "newer_state_io.h"
#include "result_names.h"
#include "state_fixture.h"
#include "state_words.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

// ---- the counting allocator ------------------------------------------------------
//
// Each block carries its size before it, so that its release is counted too.

namespace {

std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};
constexpr std::size_t kHeader = 16;  // keeps the block aligned as operator new's

void* counted(std::size_t size)
{
    void* block = std::malloc(size + kHeader);
    if (!block)
        return nullptr;
    *static_cast<std::size_t*>(block) = size;
    const long long now = liveBytes += static_cast<long long>(size);
    long long peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(block) + kHeader;
}

void uncounted(void* p)
{
    if (!p)
        return;
    void* block = static_cast<char*>(p) - kHeader;
    liveBytes -= static_cast<long long>(*static_cast<std::size_t*>(block));
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size)
{
    if (void* p = counted(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void operator delete(void* p) noexcept { uncounted(p); }
void operator delete[](void* p) noexcept { uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { uncounted(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { uncounted(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { uncounted(p); }

namespace {

// What a file of up to 64 MiB may cost at most while it is opened and
// saved: three times the largest state.
constexpr long long kMemoryBound = 3ll * 64 * 1024 * 1024;

struct Outcome {
    NewerResult result;
    long long peak;  // the most the core held at once beyond what was there before
};

// Opens the file as the program does and, when it opens, saves it.
Outcome openAndSave(const std::string& path)
{
    FileSnapshot opened;
    const long long before = liveBytes.load();
    peakBytes = before;
    NewerResult result = loadNewerState(path.c_str(), &opened);
    if (result.step == NewerStep::Ok)
        result = saveNewerState(path.c_str(), &opened);
    return {result, peakBytes.load() - before};
}

const EntryClause kMenu = {"open it with File > Open > \"", "\""};

TEST(HostileFiles, EachOpensOrIsRefusedWithinTheMemoryBound)
{
    ScratchPath scratch("hostile.state");
    for (const HostileFile& file : hostileFiles()) {
        SCOPED_TRACE(std::string(file.name) + ": " + file.what);
        ASSERT_TRUE(writeFile(scratch.str(), file.build()));
        const Outcome outcome = openAndSave(scratch.str());
        if (file.opens) {
            EXPECT_EQ(outcome.result.step, NewerStep::Ok) << formatErrorName(outcome.result.reason);
        } else {
            EXPECT_EQ(outcome.result.step, NewerStep::Refused);
            EXPECT_EQ(outcome.result.reason, file.reason);
        }
        EXPECT_LE(outcome.peak, kMemoryBound) << "bytes held at once";
    }
}

// Each is refused for what it is, in the words both front ends show.
TEST(HostileFiles, RefusalsNameWhatTheFileIs)
{
    const struct {
        const char* name;
        StateFormat format;   // what the file looks like
        const char* words;    // in the reason the player reads
    } expected[] = {
        {"gzip-over-4gib", StateFormat::Gzip, "far more than any save state"},
        {"mednafen-gzip-1gib", StateFormat::Gzip, "far more than any save state"},
        {"bizhawk-zero-core", StateFormat::BizHawk, "NesHawk state is damaged or cut short"},
        {"bizhawk-zip64", StateFormat::BizHawk, "a kind of zip the editor does not read"},
    };
    ASSERT_EQ(std::size(expected), mislabelledFiles().size());
    for (std::size_t i = 0; i < mislabelledFiles().size(); ++i) {
        const HostileFile& file = mislabelledFiles()[i];
        SCOPED_TRACE(std::string(file.name) + ": " + file.what);
        ASSERT_STREQ(file.name, expected[i].name);
        const Bytes bytes = file.build();
        Located found;
        const NewerResult result = locateNewerState(spanOf(bytes), found);
        EXPECT_EQ(result.step, NewerStep::Refused);
        EXPECT_EQ(result.format, expected[i].format);
        EXPECT_EQ(result.reason, file.reason);
        char words[1024];
        describeRefusal(result.format, result.reason, kMenu, words, sizeof words);
        EXPECT_NE(std::strstr(words, expected[i].words), nullptr) << words;
    }
}

}  // namespace
