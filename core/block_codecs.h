// The nine blocks of game data, in one table: each block's size, its place
// in the console's memory, its codec and the name the messages give it. The
// fixed layouts place the blocks at file offsets (layouts.cpp), the newer
// formats at their places in the console's memory; both go through these
// codecs.
//
// To add a block: its StateBlock value (game_state.h), its fields in
// GameState, its row here and in every layout, and its codec.
#ifndef QUILLFEN_BLOCK_CODECS_H
#define QUILLFEN_BLOCK_CODECS_H

#include "game_state.h"

#include <cstdint>

enum class ConsoleArea : std::uint8_t { Ram, Wram };

struct BlockCodec {
    StateBlock id;
    int size;
    ConsoleArea area;  // where the block lies in the console's memory
    int areaOffset;
    const char* name;  // as the user knows it from the menus and the page
    void (*decode)(const std::uint8_t* block, GameState& state);
    void (*encode)(const GameState& state, std::uint8_t* block);
};

// The blocks, indexed by StateBlock.
extern const BlockCodec kBlocks[kBlockCount];

inline const BlockCodec& blockCodec(StateBlock block) { return kBlocks[static_cast<int>(block)]; }

extern const StateBlock kBlockLoadOrder[kBlockCount];
// Where two blocks share a byte (the hero name's last code and the first
// return flag, for FCEUltra and Nestopia), the block written last wins.
extern const StateBlock kBlockSaveOrder[kBlockCount];

#endif
