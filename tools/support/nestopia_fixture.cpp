// Nestopia UE states as Machine::SaveState writes them for an MMC1
// cartridge with battery WRAM and CHR RAM: a tree of chunks, the data
// chunks (RAM, WRM, VRM) with their compression flag, filler elsewhere.
#include "fixture_bytes.h"
#include "format_fixtures.h"

#include <random>
#include <vector>

namespace {

// A chunk: either data bytes or children.
struct Node {
    // putNode reads this pointer without a null check. A shorter id is padded with zero bytes and
    // a longer one is cut to four.
    const char* id;  // up to four characters
    Bytes data;
    std::vector<Node> children;
};

// Writes the id, a 32-bit little-endian length, the data and then the children, each child by the
// same function. The length is known only once the children are out, so a zero holds its place and
// is overwritten at the end.
void putNode(Bytes& out, const Node& node)
{
    std::uint8_t id[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && node.id[i] != '\0'; ++i)
        id[i] = static_cast<std::uint8_t>(node.id[i]);
    out.insert(out.end(), id, id + 4);
    // An index, not a pointer, because the inserts below may reallocate the vector.
    std::size_t lengthAt = out.size();
    put32(out, 0);
    std::size_t start = out.size();
    out.insert(out.end(), node.data.begin(), node.data.end());
    for (const Node& child : node.children)
        putNode(out, child);
    // Counts the data and the children with their headers, but not this chunk's own eight header
    // bytes: a LEN chunk with 2 data bytes stores 2 and adds 10 to its parent's length.
    std::uint32_t length = static_cast<std::uint32_t>(out.size() - start);
    for (int i = 0; i < 4; ++i)
        out[lengthAt + i] = static_cast<std::uint8_t>(length >> (8 * i));
}

// Takes one draw per byte from the shared generator, so changing a size or the order of calls
// changes all bytes drawn afterwards.
Bytes filler(std::size_t size, std::mt19937& random)
{
    Bytes bytes(size);
    for (std::uint8_t& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

// State::Saver::Compress: flag 1 and a zlib stream at level 9, or flag 0
// and the bytes.
Bytes stored(const std::uint8_t* data, std::size_t size, bool zlib)
{
    Bytes out = zlib ? zlibStream(data, size, Z_BEST_COMPRESSION) : Bytes(data, data + size);
    // The flag counts towards the chunk's length: the 32 palette bytes stored plain make a chunk
    // of 33.
    out.insert(out.begin(), zlib ? 1 : 0);
    return out;
}

}  // namespace

Bytes makeNestopiaState(const ConsoleMemory& memory, bool zlibChunks, bool retroarchTrailer)
{
    std::mt19937 random(0x4E57);
    // Only each third byte is drawn and the others stay zero, which leaves zlib something to
    // compress.
    Bytes vram(0x2000, 0);
    for (std::size_t i = 0; i < vram.size(); i += 3)
        vram[i] = static_cast<std::uint8_t>(random());

    // The tree and the chunk sizes that Debian's libretro-nestopia
    // (1.52.0+20230102) writes for an MMC1 cartridge.
    Node cpu = {"CPU",
                {},
                {{"REG", filler(7, random), {}},
                 {"RAM", stored(memory.ram, kRamBytes, zlibChunks), {}},
                 {"FRM", filler(5, random), {}},
                 {"CLK", filler(8, random), {}}}};
    Node apu = {"APU",
                {},
                {{"FRM", filler(4, random), {}},
                 {"IRQ", filler(3, random), {}},
                 {"SQ0", {}, {{"REG", filler(4, random), {}}, {"LEN", filler(2, random), {}}, {"ENV", filler(3, random), {}}}},
                 {"SQ1", {}, {{"REG", filler(4, random), {}}, {"LEN", filler(2, random), {}}, {"ENV", filler(3, random), {}}}},
                 {"TRI", {}, {{"REG", filler(4, random), {}}, {"LEN", filler(2, random), {}}}},
                 {"NOI", {}, {{"REG", filler(3, random), {}}, {"LEN", filler(2, random), {}}, {"ENV", filler(3, random), {}}}},
                 {"DMC", {}, {{"REG", filler(12, random), {}}}},
                 {"DCB", filler(20, random), {}},
                 {"S00", filler(4, random), {}}}};
    // Named variables because stored() takes a pointer and a size. They are drawn before the PPU
    // chunk's own REG bytes.
    const Bytes palette = filler(32, random), objects = filler(256, random), names = filler(0x800, random);
    Node ppu = {"PPU",
                {},
                {{"REG", filler(11, random), {}},
                 {"PAL", stored(palette.data(), palette.size(), zlibChunks), {}},
                 {"OAM", stored(objects.data(), objects.size(), zlibChunks), {}},
                 {"NMT", stored(names.data(), names.size(), zlibChunks), {}},
                 {"FRM", filler(1, random), {}}}};
    Node mapper = {"MPR",
                   {},
                   {{"WRM", stored(memory.wram, kWramBytes, zlibChunks), {}},
                    {"VRM", stored(vram.data(), vram.size(), zlibChunks), {}},
                    {"PRG", {}, {{"BNK", filler(14, random), {}}}},
                    {"CHR", {}, {{"BNK", filler(26, random), {}}}},
                    {"NMT", {}, {{"BNK", filler(14, random), {}}}},
                    {"WRK", {}, {{"BNK", filler(5, random), {}}}},
                    {"MM1", {}, {{"REG", filler(6, random), {}}}}}};
    Node image = {"IMG", {}, {mapper}};
    Node ports = {"PRT", {}, {}};
    Node info = {"NFO", filler(8, random), {}};
    // The root's four characters fill the id, so no padding follows.
    Node top = {"NST\x1A", {}, {info, cpu, apu, ppu, image, ports}};

    Bytes file;
    putNode(file, top);
    // Appended after the root's length is fixed, so the trailer lies outside the tree. It is drawn
    // last, so the bytes before it are the same with or without it.
    if (retroarchTrailer)
        for (std::uint8_t b : filler(8, random))
            file.push_back(b);
    return file;
}
