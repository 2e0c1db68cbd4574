#include "format_fuzz_case.h"

#include "fixture_bytes.h"
#include "format_fixtures.h"
#include "formats/format.h"
#include "formats/zip_archive.h"
#include "formats/zlib_stream.h"
#include "formats/zstd_frame.h"
#include "nesticle_check.h"
#include "result_names.h"
#include "seed_files.h"
#include "state_words.h"

#include <algorithm>
#include <cstring>
#include <random>

namespace {

// Far beyond any state of the console, compressed or not.
constexpr std::size_t kMaxGzipBytes = 4u * 1024 * 1024;

// Rebuilds `file` around `memory` and checks the new file.
std::string checkWrite(const FormatUnit& unit, StateFormat format, const Bytes& file, const Located& found,
                       const ConsoleMemory& memory, const char* what)
{
    Bytes out;
    FormatError e = unit.rebuild(spanOf(file), found, memory, out);
    if (e != FormatError::None)
        return std::string("rebuild refused an accepted file with ") + what + ": " + formatErrorName(e);
    if (detectStateFormat(spanOf(out)) != format)
        return std::string("the new file with ") + what + " is of another format";
    Bytes exact(out);  // exactly the new file's size, for the sanitizer
    Located back;
    e = unit.locate(spanOf(exact), back);
    if (e != FormatError::None)
        return std::string("the new file with ") + what + " does not read back: " + formatErrorName(e);
    if (back.memory != memory)
        return std::string("the new file with ") + what + " reads back other memories";
    if (back.rest != found.rest)
        return std::string("the new file with ") + what + " reads back another rest";
    return "";
}

// A gzip member (the whole of a compressed Mednafen state): one that
// inflates is written again behind its own header, and that member inflates
// to the same bytes.
std::string checkGzip(const Bytes& file, int level)
{
    Bytes inflated;
    if (inflateGzip(spanOf(file), kMaxGzipBytes, inflated) != FormatError::None)
        return "";
    if (file[3] != 0)
        return "";  // a header with fields of its own is not written back
    Bytes member;
    FormatError e = deflateGzip(spanOf(inflated), level, file.data(), member);
    if (e != FormatError::None)
        return std::string("a gzip member that inflates does not deflate again: ") + formatErrorName(e);
    if (!std::equal(file.begin(), file.begin() + 10, member.begin()))
        return "the new gzip member has another header";
    Bytes exact(member), back;
    e = inflateGzip(spanOf(exact), inflated.size(), back);
    if (e != FormatError::None)
        return std::string("the new gzip member does not inflate: ") + formatErrorName(e);
    if (back != inflated)
        return "the new gzip member inflates to other bytes";
    return "";
}

// A zstd frame (BizHawk's Core.bin): one that decodes is written again as
// the editor writes frames, and that frame decodes to the same bytes.
std::string checkZstd(const Bytes& file)
{
    Bytes content;
    if (unzstdFrame(spanOf(file), kMaxGzipBytes, content) != FormatError::None)
        return "";
    Bytes frame, back;
    zstdFrame(spanOf(content), frame);
    const Bytes exact(frame);
    FormatError e = unzstdFrame(spanOf(exact), content.size(), back);
    if (e != FormatError::None)
        return std::string("the editor's zstd frame does not decode: ") + formatErrorName(e);
    if (back != content)
        return "the editor's zstd frame decodes to other bytes";
    return "";
}

// Entries of an archive put back one by one, at most: the first and the
// last of an archive of thousands (each is a whole archive written anew).
constexpr std::size_t kZipEntriesPutBack = 16;

// A zip: every entry of an archive that reads is unpacked (or refused with
// a reason); each entry put back with its own data, stored as it was, gives
// an archive that reads to the same entries and the same data.
std::string checkZip(const Bytes& file)
{
    ZipArchive zip;
    if (readZip(spanOf(file), zip) != FormatError::None)
        return "";
    const std::size_t count = zip.entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        const ZipEntry& entry = zip.entries[i];
        Bytes content;
        if (zipEntryData(spanOf(file), entry, kMaxGzipBytes, content) != FormatError::None)
            continue;
        if (i >= kZipEntriesPutBack / 2 && count - i > kZipEntriesPutBack / 2)
            continue;
        const ByteSpan stored = {file.data() + entry.dataAt, entry.dataSize};
        Bytes out;
        FormatError e = replaceZipEntry(spanOf(file), zip, entry, stored, entry.size, entry.crc, out);
        if (e != FormatError::None)
            return std::string("an entry put back as it was is refused: ") + formatErrorName(e);
        if (out != file)
            return "an entry put back as it was changes the archive";
        // The same content stored anew, in the other size: the archive reads.
        Bytes longer = content;
        longer.push_back(0x5A);
        const Bytes exactLonger = longer;
        e = replaceZipEntry(spanOf(file), zip, entry, spanOf(exactLonger), exactLonger.size(),
                            crc32Of(spanOf(exactLonger)), out);
        if (e != FormatError::None || entry.method != kZipStored)
            continue;
        const Bytes exact(out);
        ZipArchive again;
        e = readZip(spanOf(exact), again);
        if (e != FormatError::None)
            return std::string("an archive with a longer entry does not read: ") + formatErrorName(e);
        if (again.entries.size() != zip.entries.size())
            return "an archive with a longer entry has other entries";
        const ZipEntry& changed = again.entries[static_cast<std::size_t>(&entry - zip.entries.data())];
        Bytes back;
        if (zipEntryData(spanOf(exact), changed, kMaxGzipBytes, back) != FormatError::None || back != longer)
            return "the longer entry does not read back";
    }
    return "";
}

Bytes withSeed(std::uint8_t seed, const Bytes& file)
{
    Bytes input(1, seed);
    input.insert(input.end(), file.begin(), file.end());
    return input;
}

// Any file may be offered as a Nesticle state, which has no mark: the
// check reads only inside it, refuses it or reads the name and levels at
// the layout's places, and its words fit any room they are given.
std::string checkNesticleWords(const Bytes& file)
{
    const Bytes exact(file);
    const NesticleLook look = checkNesticle(spanOf(exact), exact.size());
    const bool longEnough = static_cast<std::int64_t>(exact.size()) >= layoutEnd(layoutFor(kKindNesticle));
    if (look.fit != NesticleFit::NoState && !longEnough)
        return "the Nesticle check read a file shorter than the layout";
    if (look.fit == NesticleFit::NoState && look.reason == FormatError::None)
        return "the Nesticle check refused a file without a reason";
    for (bool byItsBytes : {false, true}) {
        char words[1024];
        describeNesticle(look, byItsBytes, words, sizeof words);
        if (!std::memchr(words, '\0', sizeof words) || words[0] == '\0')
            return "the Nesticle check's words are empty or not ended";
        char small[9];
        describeNesticle(look, byItsBytes, small, sizeof small);
        if (std::strlen(small) != 8)
            return "the Nesticle check's words do not fill a small room";
    }
    return "";
}

}  // namespace

std::string checkFormatInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return "";
    const Bytes file(data + 1, data + size);
    if (file.size() >= 2 && file[0] == 0x1F && file[1] == 0x8B) {
        std::string fault = checkGzip(file, data[0] % 10);
        if (!fault.empty())
            return fault;
    }
    if (isZstdFrame(spanOf(file))) {
        std::string fault = checkZstd(file);
        if (!fault.empty())
            return fault;
    }
    if (file.size() >= 4 && std::memcmp(file.data(), "PK\x03\x04", 4) == 0) {
        std::string fault = checkZip(file);
        if (!fault.empty())
            return fault;
    }
    if (std::string fault = checkNesticleWords(file); !fault.empty())
        return fault;
    const StateFormat format = detectStateFormat(spanOf(file));
    const FormatUnit* unit = unitFor(format);
    if (!unit)
        return "";

    Located found;
    FormatError e = unit->locate(spanOf(file), found);
    // A second time, into a record that held another file, the same answer:
    // nothing is kept from one call to the next.
    Located again;
    again.memory.ram[0] = 1;
    again.rest.assign(3, 7);
    again.places.assign(2, Place{5, 5});
    FormatError second = unit->locate(spanOf(file), again);
    if (second != e)
        return std::string("locate gave ") + formatErrorName(e) + " and then " + formatErrorName(second);
    if (e != FormatError::None)
        return "";
    if (again.memory != found.memory || again.rest != found.rest)
        return "locate gave other memories or another rest the second time";
    const ConsoleMemory& memory = found.memory;

    std::string fault = checkWrite(*unit, format, file, found, memory, "its own memories");
    if (!fault.empty())
        return fault;

    // Edited memories: a few bytes here and there, now and then all of them.
    static ConsoleMemory edited;
    edited = memory;
    std::mt19937 random(data[0]);
    if (data[0] % 4 == 0) {
        for (std::uint8_t& b : edited.ram)
            b = static_cast<std::uint8_t>(random());
        for (std::uint8_t& b : edited.wram)
            b = static_cast<std::uint8_t>(random());
    } else {
        for (int i = 0; i < 16; ++i) {
            edited.ram[random() % kRamBytes] ^= static_cast<std::uint8_t>(1 + random() % 255);
            edited.wram[random() % kWramBytes] ^= static_cast<std::uint8_t>(1 + random() % 255);
        }
    }
    return checkWrite(*unit, format, file, found, edited, "edited memories");
}

std::vector<std::vector<std::uint8_t>> formatSeedInputs()
{
    // Memories that compress well, so that compressed seeds stay small.
    ConsoleMemory memory = {};
    for (int i = 0; i < kRamBytes; i += 7)
        memory.ram[i] = static_cast<std::uint8_t>(i);
    for (int i = 0; i < kWramBytes; i += 5)
        memory.wram[i] = static_cast<std::uint8_t>(i >> 3);

    const Bytes files[] = {
        makeFceuxState(memory, true),
        makeFceuxState(memory, false),
        makeFceummState(memory),
        makeNestopiaState(memory, false, false),
        makeNestopiaState(memory, false, true),
        makeNestopiaState(memory, true, false),
        makeMesen2State(memory, false),
        makeMesen2State(memory, true),
        makeMesen09State(memory, true),
        makeMesen09State(memory, false),
        wrapRastate(makeMesen09State(memory, false), true),
        wrapRastate(makeFceummState(memory), false),
        wrapRzip(wrapRastate(makeNestopiaState(memory, true, true), true), 1000),
        wrapRzip(makeFceummState(memory), 4096),
        gzipMember(makeFceuxState(memory, false), 6),
        makeQuickNesState(memory),
        wrapRzip(wrapRastate(makeQuickNesState(memory), true), 4096),
        makeMednafenState(memory, {}),
        makeMednafenState(memory, {-1, 16, 14}),  // a small preview keeps the raw state short
        makeMednafenState(memory, {9, 16, 14, true}),
        makeAresState(memory),
        makePunesState(memory, 29),
        makePunesState(memory, 23),
        makePunesState(memory, 102),
        makePunesState(memory, 100),
        makeAresState(memory, "v154", 2),
        makeAresState(memory, "v132"),
        makeLemuroidState(memory),
        makeBizHawkState(memory, {BizHawkCore::QuickNes}),
        makeBizHawkState(memory, {BizHawkCore::QuickNes, 1, false}),
        makeBizHawkState(memory, {BizHawkCore::QuickNesNess, 2, false}),
        makeBizHawkState(memory, {BizHawkCore::NesHawk, 2, true, true}),
        makeBizHawkState(memory, {BizHawkCore::SubNesHawk, 0, false}),
        makeBizHawkState(memory, {BizHawkCore::NesHawkText}),
        makeBizHawkState(memory, {BizHawkCore::QuickNes, 2, true, false, true, true}),
    };
    std::vector<std::vector<std::uint8_t>> seeds;
    std::uint8_t seed = 0;
    for (const Bytes& file : layeredSeedFiles(memory))
        seeds.push_back(withSeed(seed++, file));
    for (const Bytes& file : files) {
        seeds.push_back(withSeed(seed++, file));
        seeds.push_back(withSeed(seed++, Bytes(file.begin(), file.begin() + file.size() / 2)));
        seeds.push_back(withSeed(seed++, Bytes(file.begin(), file.begin() + 20)));
    }
    // The zstd frame of a BizHawk state on its own, as BizHawk writes it.
    const Bytes bizhawk = makeBizHawkState(memory, {BizHawkCore::QuickNes, 2, false});
    ZipArchive zip;
    if (readZip(spanOf(bizhawk), zip) == FormatError::None)
        if (const ZipEntry* core = findZipEntry(zip, "Core"))
            seeds.push_back(withSeed(seed++, Bytes(bizhawk.begin() + static_cast<long>(core->dataAt),
                                                   bizhawk.begin() + static_cast<long>(core->dataAt + core->dataSize))));
    seeds.push_back({});
    seeds.push_back({0});
    return seeds;
}
