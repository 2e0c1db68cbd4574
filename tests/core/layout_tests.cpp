// The layout table, checked row by row against the offsets in decimal.
#include "game_state.h"
#include "state_fixture.h"
#include "state_model.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The order must be that of model::Block, since the tests use one index for this list, the model's
// decimal table and the model's block names and sizes.
std::vector<std::int32_t> offsetsOf(const StateLayout& l)
{
    return {l.at(StateBlock::Party), l.at(StateBlock::ReturnFlags), l.at(StateBlock::Coins),
            l.at(StateBlock::Gold),  l.at(StateBlock::Wages),       l.at(StateBlock::StockFlags),
            l.at(StateBlock::Shop),  l.at(StateBlock::Hero),        l.at(StateBlock::Casino)};
}

}  // namespace

TEST(Layouts, RowsMatchTheOffsetsInDecimal)
{
    for (int kind : kAllKinds) {
        SCOPED_TRACE(kindName(kind));
        std::vector<std::int32_t> got = offsetsOf(layoutFor(kind));
        // Kinds count from 1 and table rows from 0, so kind 1 is compared with row 0.
        for (int b = 0; b < model::kBlockCount; ++b)
            EXPECT_EQ(got[b], model::kDecimalOffsets[kind - 1][b]) << model::blockName(model::Block(b));
    }
}

TEST(Layouts, KindsWithoutARowHaveEveryBlockAbsent)
{
    // The neighbours of the valid kinds 1 to 4, the values around the edge of a byte, and the
    // extremes of int. None of them may reach a row of the table.
    for (int kind : {0, 5, 6, -1, 255, 256, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(kind);
        for (std::int32_t offset : offsetsOf(layoutFor(kind)))
            EXPECT_EQ(offset, -1);
        // With every block absent there is nothing to measure, so the end is 0 and not something
        // worked out from the -1 offsets.
        EXPECT_EQ(layoutEnd(layoutFor(kind)), 0);
    }
}

TEST(Layouts, BlockSizesAndCasinoWidths)
{
    // In the same order as offsetsOf, because model::blockBytes is asked by index.
    const int sizes[] = {kPartyBlockBytes, kReturnFlagsBlockBytes, kCoinsBlockBytes, kGoldBlockBytes,
                         kWagesBlockBytes, kStockFlagsBlockBytes, kShopBlockBytes, kHeroBlockBytes,
                         kCasinoBlockBytes};
    for (int b = 0; b < model::kBlockCount; ++b)
        EXPECT_EQ(sizes[b], model::blockBytes(model::Block(b))) << model::blockName(model::Block(b));
    // The thirteen values are stored in one, two or three bytes each: 2 + 14 + 12 = 28 bytes in
    // all.
    const int widths[kCasinoValues] = {1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3};
    for (int i = 0; i < kCasinoValues; ++i)
        EXPECT_EQ(kCasinoWidths[i], widths[i]) << "casino " << i;
}

// layoutEnd decides which files are refused as too short.
TEST(Layouts, LayoutEndIsTheEndOfTheFurthestBlock)
{
    const std::int64_t ends[4] = {10184, 15432, 5599, 15593};  // wages; stock flags for the others
    for (int kind : kAllKinds) {
        SCOPED_TRACE(kindName(kind));
        EXPECT_EQ(layoutEnd(layoutFor(kind)), ends[kind - 1]);
        EXPECT_EQ(model::layoutLength(kind), ends[kind - 1]);
        // The fixture files must reach at least to the layout's end, or they would count as too
        // short.
        EXPECT_GE(static_cast<std::int64_t>(fixtureLength(kind)), ends[kind - 1]);
    }
}

// The only byte two blocks of one layout share is the hero name's last code,
// which is the first return flag for FCEUltra and Nestopia.
TEST(Layouts, OnlyTheHeroNameAndReturnFlagsOverlap)
{
    for (int kind : kAllKinds) {
        SCOPED_TRACE(kindName(kind));
        std::vector<std::int32_t> at = offsetsOf(layoutFor(kind));
        std::vector<std::string> overlaps;
        for (int a = 0; a < model::kBlockCount; ++a)
            for (int b = a + 1; b < model::kBlockCount; ++b) {
                // The shared bytes run from the later start up to the earlier end. When the blocks
                // do not touch, `to` is not above `from` and the loop adds nothing.
                std::int32_t from = std::max(at[a], at[b]);
                std::int32_t to = std::min(at[a] + model::blockBytes(model::Block(a)),
                                           at[b] + model::blockBytes(model::Block(b)));
                // Each shared byte is named by its place in both blocks, lower block index first.
                // Return flags that begin eight bytes into the hero block give "returnFlags+0 =
                // hero+8".
                for (std::int32_t i = from; i < to; ++i)
                    overlaps.push_back(std::string(model::blockName(model::Block(a))) + "+" +
                                       std::to_string(i - at[a]) + " = " + model::blockName(model::Block(b)) +
                                       "+" + std::to_string(i - at[b]));
            }
        if (kind == kKindFCEUltra || kind == kKindNestopia)
            EXPECT_EQ(overlaps, std::vector<std::string>{"returnFlags+0 = hero+8"});
        else
            EXPECT_EQ(overlaps, std::vector<std::string>{});
    }
}
