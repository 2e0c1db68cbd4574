// The nine blocks of game data: how each is decoded into the game state and
// encoded from it. Shared by the fixed layouts and the console memory map.
#include "block_codecs.h"
#include "le_bytes.h"

#include <cstddef>
#include <cstring>

namespace {

// Member record, 30 bytes: one description of its fields drives both
// directions.
enum class FieldKind : std::uint8_t {
    Number,  // a little-endian number of `width` bytes into a std::uint32_t (or, of 1 byte, a std::uint8_t)
    Bytes,   // `width` bytes as they are
};

// Ties a place in the 30-byte record to a place in PartyMember. For a Number, memberSize picks the
// copy: one byte, or else always four, so a Number member must be one of these two sizes.
struct MemberField {
    int at;                  // in the record
    int width;               // bytes in the record
    FieldKind kind;
    std::size_t memberAt;    // offsetof the PartyMember field
    std::size_t memberSize;  // sizeof it
};

// Takes offset and size from PartyMember itself, so changing a member between one and four bytes
// switches its copy path with no edit to the table.
#define QUILLFEN_FIELD(at, width, kind, field) \
    {at, width, FieldKind::kind, offsetof(PartyMember, field), sizeof(PartyMember::field)}

// Rows follow one another without a gap: experience at 16 takes 3 bytes, so items start at 19. A
// record byte that no row covers would be neither decoded nor, on a save, changed.
const MemberField kMemberFields[] = {
    QUILLFEN_FIELD(0, 1, Number, recordByte0),
    QUILLFEN_FIELD(1, 2, Number, hp1),
    QUILLFEN_FIELD(3, 2, Number, mp1),
    QUILLFEN_FIELD(5, 1, Number, level),
    QUILLFEN_FIELD(6, 1, Number, strength),
    QUILLFEN_FIELD(7, 1, Number, agility),
    QUILLFEN_FIELD(8, 1, Number, vitality),
    QUILLFEN_FIELD(9, 1, Number, intelligence),
    QUILLFEN_FIELD(10, 1, Number, luck),
    QUILLFEN_FIELD(11, 1, Number, recordByte11),
    QUILLFEN_FIELD(12, 2, Number, hp2),
    QUILLFEN_FIELD(14, 2, Number, mp2),
    QUILLFEN_FIELD(16, 3, Number, experience),
    QUILLFEN_FIELD(19, kInventorySlots, Bytes, items),
    QUILLFEN_FIELD(27, kSpellBytes, Bytes, spellBits),
};

#undef QUILLFEN_FIELD

// Shop block: the stock list, then the profits.
constexpr int kProfitsAt = kShopListBytes;
// Three bytes hold at most 16,777,215, though getLE and putLE work with a wider number.
constexpr int kProfitsBytes = 3;

// Hero block: the sex, then the name codes.
constexpr int kHeroSexAt = 0;
constexpr int kHeroNameAt = 1;

// Copies forward with no check of its own; both buffers must hold `count` bytes.
void copyBytes(std::uint8_t* to, const std::uint8_t* from, int count)
{
    for (int i = 0; i < count; ++i)
        to[i] = from[i];
}

void decodeMember(const std::uint8_t* rec, PartyMember& m)
{
    // Viewing the struct as unsigned char lets the table's byte offsets reach members of different
    // types without breaking the aliasing rules.
    auto* member = reinterpret_cast<unsigned char*>(&m);
    for (const MemberField& f : kMemberFields) {
        if (f.kind == FieldKind::Bytes) {
            std::memcpy(member + f.memberAt, rec + f.at, static_cast<std::size_t>(f.width));
        } else if (f.memberSize == sizeof(std::uint8_t)) {
            member[f.memberAt] = static_cast<std::uint8_t>(getLE(rec, f.at, f.width));
        } else {
            // Widened to four bytes first, so the member's upper bytes are cleared too: 2C 01 at
            // record offset 1 makes hp1 300, whatever it held before.
            const std::uint32_t value = getLE(rec, f.at, f.width);
            std::memcpy(member + f.memberAt, &value, sizeof value);
        }
    }
}

// The mirror of decodeMember over the same rows, so a field decoded from one place is written back
// to that place.
void encodeMember(const PartyMember& m, std::uint8_t* rec)
{
    const auto* member = reinterpret_cast<const unsigned char*>(&m);
    for (const MemberField& f : kMemberFields) {
        if (f.kind == FieldKind::Bytes) {
            std::memcpy(rec + f.at, member + f.memberAt, static_cast<std::size_t>(f.width));
        } else if (f.memberSize == sizeof(std::uint8_t)) {
            putLE(rec, f.at, f.width, member[f.memberAt]);
        } else {
            // Going through a number keeps the record's byte order independent of the host's.
            // Experience 70,000 is 0x011170 and lands as 70 11 01 at offsets 16 to 18.
            std::uint32_t value = 0;
            std::memcpy(&value, member + f.memberAt, sizeof value);
            putLE(rec, f.at, f.width, value);
        }
    }
}

void decodeParty(const std::uint8_t* b, GameState& s)
{
    // Records lie back to back, so the member at index 2 starts at byte 60 of the block.
    for (int i = 0; i < kPartySize; ++i)
        decodeMember(b + i * kMemberRecordBytes, s.party[i]);
}

void encodeParty(const GameState& s, std::uint8_t* b)
{
    for (int i = 0; i < kPartySize; ++i)
        encodeMember(s.party[i], b + i * kMemberRecordBytes);
}

// These pairs match the function pointers in BlockCodec. Flags are copied byte for byte, while
// coins, gold and wages each treat their whole block as one little-endian number.
void decodeReturnFlags(const std::uint8_t* b, GameState& s) { copyBytes(s.returnFlags, b, kReturnFlagBytes); }
void encodeReturnFlags(const GameState& s, std::uint8_t* b) { copyBytes(b, s.returnFlags, kReturnFlagBytes); }
void decodeCoins(const std::uint8_t* b, GameState& s) { s.coins = getLE(b, 0, kCoinsBlockBytes); }
void encodeCoins(const GameState& s, std::uint8_t* b) { putLE(b, 0, kCoinsBlockBytes, s.coins); }
void decodeGold(const std::uint8_t* b, GameState& s) { s.gold = getLE(b, 0, kGoldBlockBytes); }
void encodeGold(const GameState& s, std::uint8_t* b) { putLE(b, 0, kGoldBlockBytes, s.gold); }
void decodeWages(const std::uint8_t* b, GameState& s) { s.wages = getLE(b, 0, kWagesBlockBytes); }
void encodeWages(const GameState& s, std::uint8_t* b) { putLE(b, 0, kWagesBlockBytes, s.wages); }
void decodeStockFlags(const std::uint8_t* b, GameState& s) { copyBytes(s.stockFlags, b, kStockFlagCount); }
void encodeStockFlags(const GameState& s, std::uint8_t* b) { copyBytes(b, s.stockFlags, kStockFlagCount); }

// The stock list is raw bytes and only the profits behind it are a number, so the two parts need
// different copies.
void decodeShop(const std::uint8_t* b, GameState& s)
{
    copyBytes(s.shopStock, b, kShopListBytes);
    s.profits = getLE(b, kProfitsAt, kProfitsBytes);
}

void encodeShop(const GameState& s, std::uint8_t* b)
{
    copyBytes(b, s.shopStock, kShopListBytes);
    putLE(b, kProfitsAt, kProfitsBytes, s.profits);
}

// Name codes are kept as the game stores them, with no conversion to text here.
void decodeHero(const std::uint8_t* b, GameState& s)
{
    s.heroSex = b[kHeroSexAt];
    copyBytes(s.heroName, b + kHeroNameAt, kHeroNameCodes);
}

void encodeHero(const GameState& s, std::uint8_t* b)
{
    b[kHeroSexAt] = s.heroSex;
    copyBytes(b + kHeroNameAt, s.heroName, kHeroNameCodes);
}

void decodeCasino(const std::uint8_t* b, GameState& s)
{
    // Values are packed with differing widths, so each one starts at the sum of the widths before
    // it. encodeCasino must step through the same widths, or later values would shift.
    int at = 0;
    for (int i = 0; i < kCasinoValues; ++i) {
        s.casino[i] = getLE(b, at, kCasinoWidths[i]);
        at += kCasinoWidths[i];
    }
}

void encodeCasino(const GameState& s, std::uint8_t* b)
{
    // `at` moves on by the stored width, not by the size of the number in memory.
    int at = 0;
    for (int i = 0; i < kCasinoValues; ++i) {
        putLE(b, at, kCasinoWidths[i], s.casino[i]);
        at += kCasinoWidths[i];
    }
}

}  // namespace

// By StateBlock; the places in the console's memory are the same in every
// emulator's.
const BlockCodec kBlocks[kBlockCount] = {
    {StateBlock::Party, kPartyBlockBytes, ConsoleArea::Wram, 0x001, "the party", decodeParty, encodeParty},
    {StateBlock::ReturnFlags, kReturnFlagsBlockBytes, ConsoleArea::Wram, 0x165, "the return locations",
     decodeReturnFlags, encodeReturnFlags},
    {StateBlock::Coins, kCoinsBlockBytes, ConsoleArea::Wram, 0x2AD, "the coins", decodeCoins, encodeCoins},
    {StateBlock::Gold, kGoldBlockBytes, ConsoleArea::Wram, 0x157, "the gold", decodeGold, encodeGold},
    {StateBlock::Wages, kWagesBlockBytes, ConsoleArea::Ram, 0x7C6, "the Act 3 wages", decodeWages, encodeWages},
    {StateBlock::StockFlags, kStockFlagsBlockBytes, ConsoleArea::Wram, 0x2E7, "the Act 3 stock flags",
     decodeStockFlags, encodeStockFlags},
    {StateBlock::Shop, kShopBlockBytes, ConsoleArea::Wram, 0x1DB, "the Act 3 shop", decodeShop, encodeShop},
    {StateBlock::Hero, kHeroBlockBytes, ConsoleArea::Wram, 0x15C, "the hero's name and sex", decodeHero,
     encodeHero},
    {StateBlock::Casino, kCasinoBlockBytes, ConsoleArea::Wram, 0x2B0, "the casino stats", decodeCasino,
     encodeCasino},
};

// Each decoder fills its own fields of GameState, so this order does not affect the decoded
// values.
const StateBlock kBlockLoadOrder[kBlockCount] = {
    StateBlock::Party, StateBlock::ReturnFlags, StateBlock::Coins, StateBlock::Gold, StateBlock::Wages,
    StateBlock::StockFlags, StateBlock::Shop, StateBlock::Hero, StateBlock::Casino};

// Hero must stay ahead of ReturnFlags: where they share a byte, the first return flag then
// survives. Swapped, the name's last code would replace it.
const StateBlock kBlockSaveOrder[kBlockCount] = {
    StateBlock::Party, StateBlock::Coins, StateBlock::Gold, StateBlock::Wages, StateBlock::StockFlags,
    StateBlock::Shop, StateBlock::Casino, StateBlock::Hero, StateBlock::ReturnFlags};
