// The compression unit on its own: zlib streams and gzip members it makes
// are read back by zlib itself, members and streams zlib makes are read by
// the unit, and every damaged or misfitting input is refused with its
// reason.
#include "fixture_bytes.h"
#include "format_fixtures.h"
#include "formats/zlib_stream.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Some kilobytes that compress, but not to nothing: text-like runs with noise.
Bytes payload(std::size_t size = 20000)
{
    // The fixed seed gives the same bytes on every run, so a failing case can be repeated.
    std::mt19937 random(17);
    Bytes out(size);
    // Every third stretch of 64 bytes is noise of 16 values. The others follow a slow ramp that
    // steps once every 97 bytes: byte 100 lies in stretch 1 and becomes 100 / 97 = 1.
    for (std::size_t i = 0; i < size; ++i)
        out[i] = (i / 64) % 3 == 0 ? static_cast<std::uint8_t>(random() % 16) : static_cast<std::uint8_t>(i / 97);
    return out;
}

// A gzip header as zlib's gzip writer makes it (and so Mednafen's states):
// no flags, mtime 0, the system byte 3.
const std::uint8_t kHeader[10] = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3};

// What zlib makes of a whole gzip member or zlib stream (windowBits 16+ or
// 0+); false unless it ends exactly at the end of `in`.
bool zlibInflate(const Bytes& in, int windowBits, Bytes& out)
{
    z_stream z = {};
    inflateInit2(&z, windowBits);
    // The output room is fixed at 1 MiB. A stream that inflates to more does not reach
    // Z_STREAM_END, and the result is false.
    out.assign(1 << 20, 0);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // Z_STREAM_END also means that zlib found the checksum right. The avail_in test adds that no
    // input is left over after the end.
    bool whole = inflate(&z, Z_FINISH) == Z_STREAM_END && z.avail_in == 0;
    out.resize(z.total_out);
    inflateEnd(&z);
    return whole;
}

// Writes the value lowest byte first, the order of the numbers in a gzip trailer: 4999 is 0x1387
// and becomes 87 13 00 00. The four bytes must already exist.
void putU32At(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// One way to spoil a good member: `change` edits a fresh copy in place, and `expected` is the
// reason the unit must then give.
struct Damage {
    std::string name;
    FormatError expected;
    std::function<void(Bytes&)> change;
};

}  // namespace

TEST(Compression, GzipMembersRoundTripBothWays)
{
    const Bytes data = payload();
    for (int level : {0, 1, 6, 9}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Bytes member;
        ASSERT_EQ(deflateGzip(spanOf(data), level, kHeader, member), FormatError::None);
        EXPECT_TRUE(std::equal(kHeader, kHeader + 10, member.begin())) << "the file's header is not kept";
        Bytes back;
        ASSERT_TRUE(zlibInflate(member, 16 + MAX_WBITS, back)) << "zlib does not read the member";
        EXPECT_EQ(back, data);

        Bytes mine;
        ASSERT_EQ(inflateGzip(spanOf(gzipMember(data, level)), data.size(), mine), FormatError::None);
        EXPECT_EQ(mine, data);
    }
    // The empty member, both ways.
    Bytes member, back;
    ASSERT_EQ(deflateGzip({nullptr, 0}, 6, kHeader, member), FormatError::None);
    EXPECT_EQ(inflateGzip(spanOf(member), 0, back), FormatError::None);
    EXPECT_TRUE(back.empty());
}

TEST(Compression, GzipMembersThatDoNotFitAreRefused)
{
    const Bytes data = payload(5000);
    const Bytes good = gzipMember(data, 6);
    const std::size_t trailer = good.size() - 8;
    const std::vector<Damage> cases = {
        {"cut short", FormatError::InflateFailed, [](Bytes& m) { m.pop_back(); }},
        {"a byte after the member", FormatError::InflateFailed, [](Bytes& m) { m.push_back(0); }},
        {"a second member after it", FormatError::InflateFailed, [&](Bytes& m) { m.insert(m.end(), good.begin(), good.end()); }},
        {"CRC wrong", FormatError::InflateFailed, [&](Bytes& m) { m[trailer] ^= 1; }},
        {"size smaller than the data", FormatError::InflateFailed, [&](Bytes& m) { putU32At(m, trailer + 4, 4999); }},
        {"size larger than the data", FormatError::InflateFailed, [&](Bytes& m) { putU32At(m, trailer + 4, 5001); }},
        {"size past the limit, data within it", FormatError::InflateFailed, [&](Bytes& m) { putU32At(m, trailer + 4, 1u << 30); }},
        {"data damaged", FormatError::InflateFailed, [&](Bytes& m) { m[m.size() / 2] ^= 0x55; }},
        {"not gzip: a zlib stream", FormatError::InflateFailed, [&](Bytes& m) { m = zlibStream(data, 6); }},
        {"only a header", FormatError::InflateFailed, [](Bytes& m) { m.resize(10); }},
        {"nothing", FormatError::InflateFailed, [](Bytes& m) { m.clear(); }},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes member = good, out{1, 2, 3};
        c.change(member);
        EXPECT_EQ(inflateGzip(spanOf(member), 8192, out), c.expected);
        EXPECT_TRUE(out.empty()) << "a refused member left bytes behind";
    }
    Bytes out;
    EXPECT_EQ(inflateGzip(spanOf(good), data.size() - 1, out), FormatError::TooLarge) << "one byte past the limit";
    // gzip keeps the size modulo 2^32: a member of 4 GiB and 100 bytes says
    // 100. Its data going past the limit makes it too large, not damaged.
    Bytes wrapped = good;
    putU32At(wrapped, trailer + 4, 100);
    EXPECT_EQ(inflateGzip(spanOf(wrapped), data.size() - 1, out), FormatError::TooLarge) << "a size field wrapped";

}

TEST(Compression, OnlyAPlainGzipHeaderIsWritten)
{
    const Bytes data = payload(100);
    Bytes out;
    std::uint8_t named[10];
    std::copy(kHeader, kHeader + 10, named);
    // Byte 3 of the header holds the flags. With FNAME set, a reader would take the start of the
    // compressed data for a file name.
    named[3] = 0x08;  // FNAME: a name would have to follow
    EXPECT_EQ(deflateGzip(spanOf(data), 6, named, out), FormatError::DeflateFailed);
    EXPECT_EQ(deflateGzip(spanOf(data), 6, nullptr, out), FormatError::DeflateFailed);
}

TEST(Compression, ZlibStreamsRoundTripAtExactlyTheirSize)
{
    const Bytes data = payload();
    // Level -1 is zlib's Z_DEFAULT_COMPRESSION, which deflateStream must accept along with the
    // plain levels.
    for (int level : {-1, 0, 1, 6, 9}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Bytes stream, back;
        ASSERT_EQ(deflateStream(spanOf(data), level, stream), FormatError::None);
        ASSERT_TRUE(zlibInflate(stream, MAX_WBITS, back)) << "zlib does not read the stream";
        EXPECT_EQ(back, data);

        const Bytes theirs = zlibStream(data, level);
        ASSERT_EQ(inflateExact(spanOf(theirs), data.size(), back), FormatError::None);
        EXPECT_EQ(back, data);
        // The caller states the size here, so a difference of one byte either way is a broken
        // stream: InflateFailed, where inflateStream answers TooLarge for data past its limit.
        EXPECT_EQ(inflateExact(spanOf(theirs), data.size() - 1, back), FormatError::InflateFailed);
        EXPECT_EQ(inflateExact(spanOf(theirs), data.size() + 1, back), FormatError::InflateFailed);
        // `back` held the whole data after the successful call above, so this shows that a refusal
        // empties it.
        EXPECT_TRUE(back.empty());
    }
}

// A stream of unknown size: how much input it took, when bytes follow it.
TEST(Compression, StreamOfUnknownSizeReportsTheBytesItTook)
{
    const Bytes data = payload();
    const Bytes stream = zlibStream(data, 6);
    Bytes input = stream;
    // Four bytes that do not belong to the stream. `used` must stop short of them, so that a
    // caller can go on reading from there.
    input.insert(input.end(), {0xDE, 0xAD, 0xBE, 0xEF});
    Bytes out;
    std::size_t used = 0;
    ASSERT_EQ(inflateStream(spanOf(input), data.size(), out, &used), FormatError::None);
    EXPECT_EQ(out, data);
    EXPECT_EQ(used, stream.size());

    EXPECT_EQ(inflateStream(spanOf(stream), data.size() - 1, out, &used), FormatError::TooLarge);
    EXPECT_TRUE(out.empty());
    // The last four bytes are the Adler-32, so cutting five also takes the final byte of the
    // compressed data.
    Bytes cut(stream.begin(), stream.end() - 5);
    EXPECT_EQ(inflateStream(spanOf(cut), data.size(), out, &used), FormatError::InflateFailed);
    Bytes damaged = stream;
    damaged[damaged.size() - 1] ^= 1;  // the Adler-32
    EXPECT_EQ(inflateStream(spanOf(damaged), data.size(), out, &used), FormatError::InflateFailed);
    EXPECT_EQ(inflateStream({nullptr, 0}, data.size(), out, &used), FormatError::InflateFailed);
}

// The emulators' levels (Mesen 2's bodies 1, FCEUX's and rzip's 6,
// Nestopia's chunks 9) on payloads of their states: the editor's streams
// and members no larger than zlib's at the same level, so that a saved
// file does not grow past what the emulator would write.
TEST(Compression, NoLargerThanZlibAtTheSameLevel)
{
    const ConsoleMemory memory = makeMemory(3);
    const Bytes fceux = makeFceuxState(memory, false);
    const struct {
        const char* name;
        Bytes data;
    } payloads[] = {
        {"FCEUX payload", Bytes(fceux.begin() + 16, fceux.end())},
        {"RASTATE of Mesen 0.9", wrapRastate(makeMesen09State(memory, false), true)},
        {"Nestopia state", makeNestopiaState(memory, false, false)},
        {"WRAM", Bytes(memory.wram, memory.wram + sizeof memory.wram)},
        {"zeros", Bytes(122880, 0)},
    };
    for (const auto& p : payloads) {
        for (int level : {1, 6, 9}) {
            SCOPED_TRACE(std::string(p.name) + " at " + std::to_string(level));
            Bytes stream, member;
            ASSERT_EQ(deflateStream(spanOf(p.data), level, stream), FormatError::None);
            EXPECT_LE(stream.size(), zlibStream(p.data, level).size());
            ASSERT_EQ(deflateGzip(spanOf(p.data), level, kHeader, member), FormatError::None);
            EXPECT_LE(member.size(), gzipMember(p.data, level).size());
        }
    }
}
