// The nine blocks of game data, each with its size and its codec. The fixed
// layouts place them at file offsets, the newer formats at places in the
// console's memory; both go through these codecs.
#ifndef QUILLFEN_BLOCK_CODECS_H
#define QUILLFEN_BLOCK_CODECS_H

#include "game_state.h"

#include <cstdint>

struct BlockCodec {
    std::int32_t StateLayout::*offset;  // the block's place in a fixed layout
    int size;
    void (*decode)(const std::uint8_t* block, GameState& state);
    void (*encode)(const GameState& state, std::uint8_t* block);
};

constexpr int kBlockCount = 9;

extern const BlockCodec kPartyBlock;
extern const BlockCodec kReturnFlagsBlock;
extern const BlockCodec kCoinsBlock;
extern const BlockCodec kGoldBlock;
extern const BlockCodec kWagesBlock;
extern const BlockCodec kStockFlagsBlock;
extern const BlockCodec kShopBlock;
extern const BlockCodec kHeroBlock;
extern const BlockCodec kCasinoBlock;

extern const BlockCodec* const kBlockLoadOrder[kBlockCount];
// Where two blocks share a byte (the hero name's last code and the first
// return flag, for FCEUltra and Nestopia), the block written last wins.
extern const BlockCodec* const kBlockSaveOrder[kBlockCount];

#endif
