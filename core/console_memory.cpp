/*
 * Moves the nine blocks between the console's memory images and the game state. Each direction
 * walks its block order, looks up the codec and runs it directly on the block's bytes.
 */
#include "console_memory.h"

#include "block_codecs.h"

#include <cstring>

namespace {

const std::uint8_t* at(const ConsoleMemory& memory, const BlockCodec& block)
{
    // Gold, at 0x157 of Wram, is console address $6157; the wages, at 0x7C6 of Ram, are $07C6.
    return (block.area == ConsoleArea::Ram ? memory.ram : memory.wram) + block.areaOffset;
}

std::uint8_t* at(ConsoleMemory& memory, const BlockCodec& block)
{
    return (block.area == ConsoleArea::Ram ? memory.ram : memory.wram) + block.areaOffset;
}

}  // namespace

bool operator==(const ConsoleMemory& a, const ConsoleMemory& b)
{
    return std::memcmp(a.ram, b.ram, sizeof a.ram) == 0 && std::memcmp(a.wram, b.wram, sizeof a.wram) == 0;
}

void decodeGameMemory(const ConsoleMemory& memory, GameState& state)
{
    for (StateBlock id : kBlockLoadOrder) {
        const BlockCodec& block = blockCodec(id);
        block.decode(at(memory, block), state);
    }
}

void encodeGameMemory(const GameState& state, ConsoleMemory& memory)
{
    for (StateBlock id : kBlockSaveOrder) {
        const BlockCodec& block = blockCodec(id);
        block.encode(state, at(memory, block));
    }
}
