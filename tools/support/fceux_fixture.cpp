// FCEUX and FCEUmm states as the emulators write them: the sections and
// chunks of FCEUSS_SaveMS / FCEUSS_Save_Mem for an MMC1 cartridge with
// battery WRAM and CHR RAM, filler bytes in every chunk but the two memories.
#include "fixture_bytes.h"
#include "format_fixtures.h"

#include <random>
#include <string>
#include <vector>

namespace {

// `size` is both the length written in front of the chunk and the number of bytes that follow it.
struct ChunkEntry {
    const char* tag;  // four bytes, zero padded
    std::uint32_t size;
};

// Takes one draw per byte, so changing the size of any filler chunk changes all the filler that
// comes after it in the state.
void putFiller(Bytes& out, std::size_t size, std::mt19937& random)
{
    for (std::size_t i = 0; i < size; ++i)
        out.push_back(static_cast<std::uint8_t>(random()));
}

// One section of chunks; "RAM\0" and "WRAM" carry the memories.
void putSection(Bytes& out, std::uint8_t id, const std::vector<ChunkEntry>& chunks, const ConsoleMemory& memory,
                std::mt19937& random)
{
    // The body is built first because its length goes in front of it: an id byte, a u32 size, then
    // the chunks, each with an eight-byte head. kCpuCycles has six chunks with 22 bytes of data,
    // so its size field holds 6 * 8 + 22 = 70.
    Bytes body;
    for (const ChunkEntry& chunk : chunks) {
        body.insert(body.end(), chunk.tag, chunk.tag + 4);
        put32(body, chunk.size);
        // The explicit length of 4 keeps the zero byte in the comparison; a string made from the
        // bare literal would end after "RAM" and never match.
        if (std::string(chunk.tag, 4) == std::string("RAM\0", 4) && chunk.size == kRamBytes)
            body.insert(body.end(), memory.ram, memory.ram + kRamBytes);
        else if (std::string(chunk.tag, 4) == "WRAM" && chunk.size == kWramBytes)
            body.insert(body.end(), memory.wram, memory.wram + kWramBytes);
        else
            putFiller(body, chunk.size, random);
    }
    out.push_back(id);
    put32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

// The chunk lists of FCEUX 2.6.5, as it saves an MMC1 cartridge.
const std::vector<ChunkEntry> kCpu = {{"PC\0\0", 2}, {"A\0\0\0", 1}, {"X\0\0\0", 1}, {"Y\0\0\0", 1},
                                     {"S\0\0\0", 1}, {"P\0\0\0", 1}, {"DB\0\0", 1}, {"RAM\0", kRamBytes}};
const std::vector<ChunkEntry> kCpuCycles = {{"JAMM", 1}, {"IQLB", 4}, {"ICoa", 4},
                                           {"ICou", 4}, {"TSBS", 8}, {"MooP", 1}};
const std::vector<ChunkEntry> kPpu = {{"NTAR", 0x800}, {"PRAM", 32}, {"SPRA", 256}, {"PPUR", 4}, {"KOOK", 1},
                                     {"DEAD", 1},     {"PSPL", 1},  {"XOFF", 1},   {"VTGL", 1}, {"RADD", 2},
                                     {"TADD", 2},     {"VBUF", 1},  {"PGEN", 1}};
const std::vector<ChunkEntry> kNewPpu = {{"IDLS", 1}, {"SR_0", 4}, {"SR_1", 4}, {"SRx0", 4},
                                        {"PFVx", 4}, {"P_HT", 4}, {"PST0", 4}};
const std::vector<ChunkEntry> kControllers = {{"JYRB", 2}, {"JOYS", 4}, {"LSTS", 1}, {"ZBG0", 1},
                                             {"ZBG1", 1}, {"LAGF", 1}, {"LAGC", 4}, {"FRAM", 4}};
const std::vector<ChunkEntry> kSound = {{"FHCN", 4}, {"FCNT", 1}, {"PSG\0", 16}, {"ENCH", 1}, {"IQFM", 1},
                                       {"NREG", 2}, {"LEN0", 4}, {"SWEE", 2},   {"5ACC", 4}, {"RWDA", 1}};
// The WRAM entry has to keep the size kWramBytes: with any other, putSection writes filler there
// and the state no longer carries the battery memory.
const std::vector<ChunkEntry> kCartridge = {{"CHRR", 0x2000}, {"WRAM", kWramBytes}, {"DREG", 4},
                                           {"LRST", 8},      {"BFFR", 1},          {"BFRS", 1}};

// Major * 10000 + minor * 100 + patch: 2 * 10000 + 6 * 100 + 5.
constexpr std::uint32_t kFceuxVersion = 20605;   // 2.6.5
constexpr std::uint32_t kFceummVersion = 9813;  // FCEU_VERSION_NUMERIC of the core

// Sixteen bytes of header, then `body`. The first number is the length of the unpacked payload
// even when `body` is the compressed stream; `last` is what tells the variants apart.
Bytes withHeader(const char* magic, const Bytes& payload, std::uint32_t version, std::uint32_t last,
                 const Bytes& body)
{
    Bytes file(magic, magic + 4);
    put32(file, static_cast<std::uint32_t>(payload.size()));
    put32(file, version);
    put32(file, last);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

}  // namespace

// The same seed gives the same memories on every platform, as the standard fixes the sequence of
// std::mt19937. RAM is drawn before WRAM, and swapping the loops would change both.
ConsoleMemory makeMemory(std::uint32_t seed)
{
    std::mt19937 random(seed);
    ConsoleMemory memory;
    for (std::uint8_t& b : memory.ram)
        b = static_cast<std::uint8_t>(random());
    for (std::uint8_t& b : memory.wram)
        b = static_cast<std::uint8_t>(random());
    return memory;
}

// The payload is the same with and without compression, because the seed is fixed and `compressed`
// is looked at only after it is complete.
Bytes makeFceuxState(const ConsoleMemory& memory, bool compressed)
{
    std::mt19937 random(0xFC5);
    Bytes payload;
    putSection(payload, 1, kCpu, memory, random);
    putSection(payload, 2, kCpuCycles, memory, random);
    putSection(payload, 3, kPpu, memory, random);
    putSection(payload, 31, kNewPpu, memory, random);
    putSection(payload, 4, kControllers, memory, random);
    putSection(payload, 5, kSound, memory, random);
    // The picture: 256x256 palette indices, no chunks; mostly one colour.
    payload.push_back(8);
    // The section has the usual id and size, but a reader that looked for chunks inside would take
    // pixels for tags. The cartridge section with the WRAM comes after it, so it is reached only
    // by skipping these 65536 bytes.
    put32(payload, 256 * 256);
    // Every 97th pixel, 676 in all, gets a random value from 0 to 0x3F; the rest are 0x0F.
    for (int i = 0; i < 256 * 256; ++i)
        payload.push_back(static_cast<std::uint8_t>(i % 97 == 0 ? random() & 0x3F : 0x0F));
    putSection(payload, 0x10, kCartridge, memory, random);

    if (!compressed)
        return withHeader("FCSX", payload, kFceuxVersion, 0xFFFFFFFF, payload);
    // The last header field is now the length of the packed stream, in place of the 0xFFFFFFFF
    // that marks a plain body.
    const Bytes stream = zlibStream(payload, Z_DEFAULT_COMPRESSION);
    return withHeader("FCSX", payload, kFceuxVersion, static_cast<std::uint32_t>(stream.size()), stream);
}

// Differs from the FCEUX state in having no section 31 and no picture, and the payload always
// follows the header uncompressed, with 0 in the last header field.
Bytes makeFceummState(const ConsoleMemory& memory)
{
    std::mt19937 random(0xF3);
    Bytes payload;
    putSection(payload, 1, kCpu, memory, random);
    putSection(payload, 2, kCpuCycles, memory, random);
    putSection(payload, 3, kPpu, memory, random);
    putSection(payload, 4, kControllers, memory, random);
    putSection(payload, 5, kSound, memory, random);
    putSection(payload, 0x10, kCartridge, memory, random);
    return withHeader("FCS\xFF", payload, kFceummVersion, 0, payload);
}
