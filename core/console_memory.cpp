#include "console_memory.h"

#include "block_codecs.h"

#include <cstring>

namespace {

enum class Memory { Ram, Wram };

struct MemoryPlace {
    const BlockCodec* block;
    Memory memory;
    int offset;
};

// The blocks' places, the same in every emulator's memory.
const MemoryPlace kGameMap[kBlockCount] = {
    {&kPartyBlock, Memory::Wram, 0x001},
    {&kGoldBlock, Memory::Wram, 0x157},
    {&kHeroBlock, Memory::Wram, 0x15C},
    {&kReturnFlagsBlock, Memory::Wram, 0x165},
    {&kShopBlock, Memory::Wram, 0x1DB},
    {&kCoinsBlock, Memory::Wram, 0x2AD},
    {&kCasinoBlock, Memory::Wram, 0x2B0},
    {&kStockFlagsBlock, Memory::Wram, 0x2E7},
    {&kWagesBlock, Memory::Ram, 0x7C6},
};

const MemoryPlace& placeOf(const BlockCodec* block)
{
    for (const MemoryPlace& place : kGameMap)
        if (place.block == block)
            return place;
    return kGameMap[0];  // every codec has a place
}

const std::uint8_t* at(const ConsoleMemory& memory, const MemoryPlace& place)
{
    return (place.memory == Memory::Ram ? memory.ram : memory.wram) + place.offset;
}

std::uint8_t* at(ConsoleMemory& memory, const MemoryPlace& place)
{
    return (place.memory == Memory::Ram ? memory.ram : memory.wram) + place.offset;
}

}  // namespace

bool operator==(const ConsoleMemory& a, const ConsoleMemory& b)
{
    return std::memcmp(a.ram, b.ram, sizeof a.ram) == 0 && std::memcmp(a.wram, b.wram, sizeof a.wram) == 0;
}

void decodeGameMemory(const ConsoleMemory& memory, GameState& state)
{
    for (const BlockCodec* block : kBlockLoadOrder)
        block->decode(at(memory, placeOf(block)), state);
}

void encodeGameMemory(const GameState& state, ConsoleMemory& memory)
{
    for (const BlockCodec* block : kBlockSaveOrder)
        block->encode(state, at(memory, placeOf(block)));
}
