// Nestopia UE states as Machine::SaveState writes them for an MMC1
// cartridge with battery WRAM and CHR RAM: a tree of chunks, the data
// chunks (RAM, WRM, VRM) with their compression flag, filler elsewhere.
#include "format_fixtures.h"

#include <zlib.h>

#include <random>
#include <vector>

namespace {

// A chunk: either data bytes or children.
struct Node {
    // Shorter ids are padded with zero bytes by putNode, so "CPU" goes out as 43 50 55 00.
    const char* id;  // up to four characters
    // putNode writes these bytes before the children; each node built below fills only one of the
    // two.
    Bytes data;
    std::vector<Node> children;
};

void put32(Bytes& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Writes the node and everything under it depth first. The length counts all that follows the
// length field, the children's own 8-byte headers included. For the CPU chunk with plain RAM that
// is 15 (REG) + 2057 (RAM with its flag byte) + 13 (FRM) + 12 (CLK) = 2097.
void putNode(Bytes& out, const Node& node)
{
    std::uint8_t id[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && node.id[i] != '\0'; ++i)
        id[i] = static_cast<std::uint8_t>(node.id[i]);
    out.insert(out.end(), id, id + 4);
    // Kept as an offset, not a pointer, because the vector may move its storage while the children
    // are appended.
    std::size_t lengthAt = out.size();
    put32(out, 0);
    std::size_t start = out.size();
    out.insert(out.end(), node.data.begin(), node.data.end());
    for (const Node& child : node.children)
        putNode(out, child);
    std::uint32_t length = static_cast<std::uint32_t>(out.size() - start);
    for (int i = 0; i < 4; ++i)
        out[lengthAt + i] = static_cast<std::uint8_t>(length >> (8 * i));
}

// Each byte takes one draw from the shared generator, so adding, removing or reordering calls
// changes all the filler that comes after.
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
    Bytes out(1, zlib ? 1 : 0);
    if (!zlib) {
        out.insert(out.end(), data, data + size);
        return out;
    }
    // compressBound gives the largest size the stream can have. compress2 then replaces length
    // with the real one, and the last resize cuts the spare room away while keeping the flag byte
    // in front.
    uLongf length = compressBound(static_cast<uLong>(size));
    out.resize(1 + length);
    compress2(out.data() + 1, &length, data, static_cast<uLong>(size), Z_BEST_COMPRESSION);
    out.resize(1 + length);
    return out;
}

}  // namespace

Bytes makeNestopiaState(const ConsoleMemory& memory, bool zlibChunks, bool retroarchTrailer)
{
    // The seed is fixed, so equal arguments give equal files. Braced lists are evaluated from left
    // to right, which keeps the order of the draws below defined.
    std::mt19937 random(0x4E57);
    // Only every third byte is random (offsets 0, 3, ... 8190) and the rest stay zero, so the zlib
    // form has something to compress.
    Bytes vram(0x2000, 0);
    for (std::size_t i = 0; i < vram.size(); i += 3)
        vram[i] = static_cast<std::uint8_t>(random());

    Node cpu = {"CPU",
                {},
                {{"REG", filler(7, random), {}},
                 {"RAM", stored(memory.ram, kRamBytes, zlibChunks), {}},
                 {"FRM", filler(5, random), {}},
                 {"CLK", filler(4, random), {}}}};
    Node apu = {"APU",
                {},
                {{"FRM", filler(4, random), {}},
                 {"EXT", filler(1, random), {}},
                 {"SQ0", {}, {{"REG", filler(4, random), {}}, {"LEN", filler(2, random), {}}}},
                 {"SQ1", {}, {{"REG", filler(4, random), {}}, {"LEN", filler(2, random), {}}}},
                 {"TRI", {}, {{"REG", filler(4, random), {}}, {"LEN", filler(2, random), {}}}},
                 {"NOI", {}, {{"REG", filler(3, random), {}}, {"LEN", filler(2, random), {}}}},
                 {"DMC", {}, {{"REG", filler(12, random), {}}}}}};
    // The filler temporaries live until the whole initializer has been evaluated, so the pointers
    // handed to stored() are still good while it copies from them.
    Node ppu = {"PPU",
                {},
                {{"REG", filler(11, random), {}},
                 {"PAL", stored(filler(32, random).data(), 32, false), {}},
                 {"OAM", stored(filler(256, random).data(), 256, false), {}},
                 {"NMT", stored(filler(0x800, random).data(), 0x800, false), {}},
                 {"FRM", filler(1, random), {}},
                 {"POW", filler(1, random), {}}}};
    Node mapper = {"MPR",
                   {},
                   {{"WRM", stored(memory.wram, kWramBytes, zlibChunks), {}},
                    {"VRM", stored(vram.data(), vram.size(), zlibChunks), {}},
                    {"PRG", filler(9, random), {}},
                    {"CHR", filler(17, random), {}},
                    {"NMT", filler(9, random), {}},
                    {"WRK", filler(5, random), {}},
                    {"MM1", {}, {{"REG", filler(6, random), {}}}}}};
    Node image = {"IMG", {}, {mapper}};
    Node ports = {"PRT", {}, {{"0PD", {}, {{"REG", filler(2, random), {}}}}, {"1PD", {}, {{"REG", filler(2, random), {}}}}}};
    Node info = {"NFO", filler(8, random), {}};
    // This id uses all four characters; the loop in putNode stops at the fourth and needs no
    // terminator.
    Node top = {"NST\x1A", {}, {info, cpu, apu, ppu, image, ports}};

    Bytes file;
    putNode(file, top);
    // Appended after putNode has set the root's length, so these 8 bytes lie outside the tree.
    // They are also the last draws, so the tree is the same with or without them.
    if (retroarchTrailer)
        for (std::uint8_t b : filler(8, random))
            file.push_back(b);
    return file;
}
