// The edited game state: everything read from a save state, and what the
// editor knows about the editing itself. Both records are program-wide.
#ifndef QUILLFEN_GAME_STATE_H
#define QUILLFEN_GAME_STATE_H

#include "file_snapshot.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr int kPartySize = 8;
constexpr int kInventorySlots = 8;
constexpr int kSpellBytes = 3;
constexpr int kReturnFlagBytes = 5;
constexpr int kStockFlagCount = 3;
constexpr int kShopListBytes = 121;
constexpr int kShopSlots = 120;
constexpr int kHeroNameCodes = 8;
constexpr int kCasinoValues = 13;
constexpr int kMaxPathChars = 255;
// A character of the process code page takes up to 3 bytes (UTF-8: a letter
// beyond the Basic Multilingual Plane is 4 bytes for 2 UTF-16 characters).
constexpr int kMaxPathBytes = kMaxPathChars * 3;

// Item number 0-127 into the item name table; an inventory byte adds
// kEquippedBit when the item is equipped.
using ItemCode = std::uint8_t;
constexpr ItemCode kEmptyItem = 0x7F;
constexpr std::uint8_t kEquippedBit = 0x80;

constexpr std::uint8_t kNoMember = 255;
constexpr std::uint8_t kNoSlot = 255;

struct PartyMember {
    std::uint8_t recordByte0;
    std::uint32_t hp1;
    std::uint32_t mp1;
    std::uint8_t level;
    std::uint8_t strength;
    std::uint8_t agility;
    std::uint8_t vitality;
    std::uint8_t intelligence;
    std::uint8_t luck;
    std::uint8_t recordByte11;
    std::uint32_t hp2;
    std::uint32_t mp2;
    std::uint32_t experience;
    std::uint8_t items[kInventorySlots];
    std::uint8_t spellBits[kSpellBytes];
};

struct GameState {
    PartyMember party[kPartySize];
    std::uint32_t gold;
    std::uint32_t coins;
    std::uint8_t returnFlags[kReturnFlagBytes];
    std::uint32_t wages;
    std::uint8_t stockFlags[kStockFlagCount];
    std::uint8_t shopStock[kShopListBytes];
    std::uint32_t profits;
    std::uint8_t heroSex;
    std::uint8_t heroName[kHeroNameCodes];
    std::uint32_t casino[kCasinoValues];
};

enum EmulatorKind : std::uint8_t {
    kKindNone = 0,
    kKindNesticle = 1,
    kKindNNNesterJ = 2,
    kKindFCEUltra = 3,
    kKindNestopia = 4,
    kKindNewer = 5,  // any of the newer formats, told apart by their first bytes
};

struct EditorContext {
    EmulatorKind kind;
    char filePath[kMaxPathBytes + 1];  // empty: no file loaded
    std::uint8_t currentMember;  // 0-7, or kNoMember
    std::uint8_t spellMember;    // 0-4
    std::uint8_t shopSlot;       // 0-119, or kNoSlot
};

extern GameState gameState;
extern EditorContext editorContext;

// Puts both records back to their start-up values.
void resetGameState();
void resetEditorContext();

// Whether two game states hold the same values, field by field.
bool sameGameState(const GameState& a, const GameState& b);

// ---- bytes in memory ----------------------------------------------------

using Bytes = std::vector<std::uint8_t>;

// Bytes that someone else owns.
struct ByteSpan {
    const std::uint8_t* data;
    std::size_t size;
};

inline ByteSpan spanOf(const Bytes& bytes) { return {bytes.data(), bytes.size()}; }

// ---- layouts ------------------------------------------------------------

// The nine blocks, in the order of a layout's offsets; one bit each in
// SaveReport::changed.
enum class StateBlock : std::uint8_t {
    Party,
    ReturnFlags,
    Coins,
    Gold,
    Wages,
    StockFlags,
    Shop,
    Hero,
    Casino,
};

constexpr int kBlockCount = 9;

constexpr std::uint16_t blockBit(StateBlock block)
{
    return static_cast<std::uint16_t>(1u << static_cast<unsigned>(block));
}

// File offsets of the nine blocks, by block; a negative offset means the
// block is absent.
struct StateLayout {
    std::int32_t offsets[kBlockCount];
    std::int32_t at(StateBlock block) const { return offsets[static_cast<int>(block)]; }
};

StateLayout layoutFor(int kind);

// Block sizes in the file.
constexpr int kMemberRecordBytes = 30;
constexpr int kPartyBlockBytes = kPartySize * kMemberRecordBytes;
constexpr int kReturnFlagsBlockBytes = kReturnFlagBytes;
constexpr int kCoinsBlockBytes = 3;
constexpr int kGoldBlockBytes = 3;
constexpr int kWagesBlockBytes = 2;
constexpr int kStockFlagsBlockBytes = kStockFlagCount;
constexpr int kShopBlockBytes = kShopListBytes + 3;
constexpr int kHeroBlockBytes = 1 + kHeroNameCodes;
constexpr int kCasinoBlockBytes = 28;

// Stored width in bytes of each casino value, in casino order.
extern const int kCasinoWidths[kCasinoValues];

// One past the last file byte any present block of the layout covers
// (0 when every block is absent).
std::int64_t layoutEnd(const StateLayout& layout);

// ---- reading and writing ------------------------------------------------

enum class StateResult {
    Ok,
    CannotOpen,     // missing, a directory or locked
    TooShort,       // ends before the layout's furthest block
    ReadFailed,     // the file could not be read to its end; nothing written
    WriteFailed,    // a write failed; what had been written was put back
                    // and read again: the file is as it was
    PartlyWritten,  // a write failed and putting the old bytes back failed
                    // too, or closing failed after the writes: the file may
                    // be partly changed (SaveReport says where)
    ChangedSinceOpen,  // the file no longer holds what it held when it was
                       // opened or last saved; nothing written
    ReadOnly,          // marked read-only (isReadOnlyFile); nothing read or
                       // written
};

struct SaveReport {
    // After PartlyWritten: the blocks whose bytes in the file may differ
    // from what was there before the save. 0 after any other result.
    std::uint16_t changed;
};

// On a file's bytes in memory, from its first byte: decodes the blocks of
// the layout of `kind` into `state`. TooShort, with `state` untouched, when
// the bytes end before the layout's furthest block.
StateResult decodeFixedState(ByteSpan file, int kind, GameState& state);

// On bytes in memory: the new file, `file` with the blocks of the layout of
// `kind` encoded from `state` in their places (in kBlockSaveOrder, so that
// a byte two blocks share holds the later one's). TooShort as above.
StateResult rebuildFixedState(ByteSpan file, int kind, const GameState& state, Bytes& out);

// Fills gameState from the file with the layout of `kind`. On any failure
// gameState is left exactly as it was. `opened`, when given, receives the
// whole file as it was read (only on success).
StateResult loadState(const char* path, int kind, FileSnapshot* opened = nullptr);

// Fills gameState from the file as loadState does, but only reads it: a
// file marked read-only is read too. For a file opened to be looked at,
// never saved.
StateResult loadStateForReading(const char* path, int kind, FileSnapshot* opened = nullptr);

// Writes gameState into the existing file in place. Never creates or
// lengthens a file; gameState is not changed. Before the first write the
// file's bytes of the blocks are read; when a write fails, every block
// written so far, the failed one included, gets its old bytes back in the
// reverse order, and the blocks are read again to tell which, if any, still
// differ. `report`, when given, receives them.
//
// With `opened` (from loadState or the last save), a file whose bytes are no
// longer those is ChangedSinceOpen and left alone, unless `ifChanged` is
// Overwrite; after a save that succeeds `opened` holds the file as written.
StateResult saveState(const char* path, int kind, SaveReport* report = nullptr, FileSnapshot* opened = nullptr,
                      IfChanged ifChanged = IfChanged::Stop);

// Puts the nine blocks of `original`, the file's bytes as they were opened,
// back into the file in place, with every step, check and putting back of
// saveState; a file that holds what the last save wrote then holds
// `original` again, byte for byte (a save changes nothing but the blocks).
// Only on success: gameState holds the blocks' values, and `opened` the
// file as written.
StateResult putBackState(const char* path, int kind, ByteSpan original, SaveReport* report = nullptr,
                         FileSnapshot* opened = nullptr, IfChanged ifChanged = IfChanged::Stop);

// ---- hero name codes ----------------------------------------------------

struct HeroNameText {
    char chars[kHeroNameCodes + 1];  // always 8 characters and a zero
};

HeroNameText decodeHeroName(const std::uint8_t codes[kHeroNameCodes]);
void encodeHeroName(const char* text, std::uint8_t codes[kHeroNameCodes]);

// ---- shop list forms ----------------------------------------------------

struct ShopList {
    std::uint8_t bytes[kShopListBytes];
};

constexpr std::uint8_t kShopTerminator = 0xFF;

ShopList openShopList(const std::uint8_t stored[kShopListBytes]);
ShopList closeShopList(const std::uint8_t editor[kShopListBytes]);

#endif
