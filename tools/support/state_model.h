// A second, independent description of where each GameState field lies in a
// save state. The tests build from it the bytes a load must read and a save
// must leave, without going through the reader and writer.
#ifndef QUILLFEN_STATE_MODEL_H
#define QUILLFEN_STATE_MODEL_H

#include "console_memory.h"
#include "game_state.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace model {

using Bytes = std::vector<std::uint8_t>;

enum Block { Party, ReturnFlags, Coins, Gold, Wages, StockFlags, Shop, Hero, Casino, kBlockCount };

// The offsets in decimal, in StateLayout order, one row per kind 1-4.
extern const std::int32_t kDecimalOffsets[4][kBlockCount];

// File offset of a block for `kind`; -1 when the kind has no layout.
std::int32_t blockOffset(int kind, Block block);
int blockBytes(Block block);
const char* blockName(Block block);

// One past the last byte any block of `kind` covers; 0 for no layout.
std::int64_t layoutLength(int kind);

// true for every file byte inside a block of `kind`.
std::vector<bool> blockMask(int kind, std::size_t fileLength);

// One field of GameState with its place in the file.
struct Field {
    std::string name;
    Block block;
    int at;           // byte offset inside the block
    int width;        // stored bytes
    int memoryBytes;  // 1 or 4
    std::uint32_t (*get)(const GameState&, int index);
    void (*set)(GameState&, int index, std::uint32_t value);  // cut to memoryBytes
    int index;        // passed to get and set
};

// Every field of GameState, each once.
const std::vector<Field>& fields();

// ---- fields by name --------------------------------------------------------
// Names as GameState spells them: "gold", "profits", "heroSex",
// "heroName[7]", "returnFlags[3]", "shopStock[120]", "casino[12]",
// "party[2].level", "party[2].items[7]", "party[2].spellBits[0]". A name that
// is no field throws std::invalid_argument (the test fails with the name).

const Field& field(const std::string& name);
// "party[member]." + part: a field of a member's record ("hp2", "items[3]").
std::string memberField(int member, const std::string& part);
// File offset of the field's first stored byte in a state of `kind`; -1
// when the kind has no layout.
std::int32_t fieldOffset(int kind, const std::string& name);
// The field as stored in `image`: its stored bytes, little-endian.
std::uint32_t readField(const Bytes& image, int kind, const std::string& name);
// Stores `value` into the field's bytes of `image`, cut to its stored width.
void writeField(Bytes& image, int kind, const std::string& name, std::uint32_t value);
// writeField of values[i] into "array[i]" for i below `count`.
void writeArray(Bytes& image, int kind, const std::string& array, const std::uint8_t* values, int count);

// ---- the newer formats: fields in the console's memories --------------------
// Every newer format keeps the blocks at the same places of the console's
// 2 KiB RAM and 8 KiB battery WRAM. A memory image is RAM then WRAM, as
// ConsoleMemory holds them.

enum class Memory { Ram, Wram };

struct MemoryPlace {
    Memory memory;
    int offset;  // from the start of that memory
};

MemoryPlace memoryPlace(Block block);
// The field as stored in `memory` (a ConsoleMemory), little-endian.
std::uint32_t readMemoryField(const ConsoleMemory& memory, const std::string& name);
// Stores `value` into the field's bytes of `memory`, cut to its stored width.
void writeMemoryField(ConsoleMemory& memory, const std::string& name, std::uint32_t value);

// Writes every field of `state` into `image` the way a save must: block by
// block in the writer's order, so that of two blocks sharing a byte the
// later one wins. `image` must hold the layout.
void encode(const GameState& state, int kind, Bytes& image);

// Reads every field of `kind` from `image` into `state`; fields of blocks the
// kind lacks keep their values.
void decode(const Bytes& image, int kind, GameState& state);

// "" when every field is equal, else the first field that differs.
std::string firstDifference(const GameState& got, const GameState& expected);

// "" when equal, else the first differing offset (or the lengths).
std::string firstByteDifference(const Bytes& got, const Bytes& expected);

// A value for a field: mostly random over 32 bits, often one at the edge
// of a stored width.
std::uint32_t edgyValue(std::mt19937& random);

// Every field set to a random value.
void randomize(GameState& state, std::mt19937& random);

}  // namespace model

#endif
