#include "game_state.h"

#include "block_codecs.h"

namespace {

const StateLayout kAbsentLayout = {{-1, -1, -1, -1, -1, -1, -1, -1, -1}};

// Rows by emulator kind 1-4, offsets by StateBlock. Every offset is as the
// emulator stores the game's memory; no row is derived from another.
const StateLayout kLayouts[4] = {
    // party   returnFlags coins   gold    wages   stockFlags shop    hero    casino
    {{0x0001, 0x0165, 0x02AD, 0x0157, 0x27C6, 0x02E7, 0x01DB, 0x015C, 0x02B0}},  // Nesticle
    {{0x395F, 0x3AC3, 0x3C0B, 0x3AB5, 0x07E3, 0x3C45, 0x3B39, 0x3BC9, 0x3C0E}},  // NNNesterJ
    {{0x12F6, 0x145A, 0x15A2, 0x144C, 0x081A, 0x15DC, 0x14D0, 0x1452, 0x15A5}},  // FCEUltra
    {{0x3A00, 0x3B64, 0x3CAC, 0x3B56, 0x07E2, 0x3CE6, 0x3BDA, 0x3B5C, 0x3CAF}},  // Nestopia
};

}  // namespace

const int kCasinoWidths[kCasinoValues] = {1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3};

StateLayout layoutFor(int kind)
{
    if (kind < kKindNesticle || kind > kKindNestopia)
        return kAbsentLayout;
    return kLayouts[kind - 1];
}

std::int64_t layoutEnd(const StateLayout& layout)
{
    std::int64_t end = 0;
    for (const BlockCodec& block : kBlocks) {
        std::int32_t offset = layout.at(block.id);
        if (offset >= 0 && static_cast<std::int64_t>(offset) + block.size > end)
            end = static_cast<std::int64_t>(offset) + block.size;
    }
    return end;
}
