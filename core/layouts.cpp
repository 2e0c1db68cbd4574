#include "game_state.h"

#include <algorithm>

namespace {

const StateLayout kAbsentLayout = {-1, -1, -1, -1, -1, -1, -1, -1, -1};

// Rows by emulator kind 1-4. Every offset is as the emulator stores the
// game's memory; no row is derived from another.
const StateLayout kLayouts[4] = {
    // party   returnFlags coins   gold    wages   stockFlags shop    hero    casino
    {0x0001, 0x0165, 0x02AD, 0x0157, 0x27C6, 0x02E7, 0x01DB, 0x015C, 0x02B0},  // Nesticle
    {0x395F, 0x3AC3, 0x3C0B, 0x3AB5, 0x07E3, 0x3C45, 0x3B39, 0x3BC9, 0x3C0E},  // NNNesterJ
    {0x12F6, 0x145A, 0x15A2, 0x144C, 0x081A, 0x15DC, 0x14D0, 0x1452, 0x15A5},  // FCEUltra
    {0x3A00, 0x3B64, 0x3CAC, 0x3B56, 0x07E2, 0x3CE6, 0x3BDA, 0x3B5C, 0x3CAF},  // Nestopia
};

std::int64_t blockEnd(std::int32_t offset, int size)
{
    return offset < 0 ? 0 : static_cast<std::int64_t>(offset) + size;
}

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
    return std::max({blockEnd(layout.party, kPartyBlockBytes),
                     blockEnd(layout.returnFlags, kReturnFlagsBlockBytes),
                     blockEnd(layout.coins, kCoinsBlockBytes),
                     blockEnd(layout.gold, kGoldBlockBytes),
                     blockEnd(layout.wages, kWagesBlockBytes),
                     blockEnd(layout.stockFlags, kStockFlagsBlockBytes),
                     blockEnd(layout.shop, kShopBlockBytes),
                     blockEnd(layout.hero, kHeroBlockBytes),
                     blockEnd(layout.casino, kCasinoBlockBytes)});
}
