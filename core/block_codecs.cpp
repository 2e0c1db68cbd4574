// The nine blocks of game data: how each is decoded into the game state and
// encoded from it. Shared by the fixed layouts and the console memory map.
#include "block_codecs.h"
#include "le_bytes.h"

#include <type_traits>

namespace {

// Member record, 30 bytes: one description of its fields drives both
// directions. A field is the member it fills, its place in the record and
// its width there: a number of 1 to 3 bytes, little-endian, or an array of
// bytes copied as they are.
template <auto Member, int At, int Width>
struct MemberField {
    static void decode(const std::uint8_t* rec, PartyMember& m)
    {
        auto& value = m.*Member;
        using Value = std::remove_reference_t<decltype(value)>;
        if constexpr (std::is_array_v<Value>) {
            static_assert(sizeof value == Width, "an array field is stored whole");
            for (int i = 0; i < Width; ++i)
                value[i] = rec[At + i];
        } else {
            value = static_cast<Value>(getLE(rec, At, Width));
        }
    }

    static void encode(const PartyMember& m, std::uint8_t* rec)
    {
        const auto& value = m.*Member;
        using Value = std::remove_cv_t<std::remove_reference_t<decltype(value)>>;
        if constexpr (std::is_array_v<Value>) {
            for (int i = 0; i < Width; ++i)
                rec[At + i] = value[i];
        } else {
            putLE(rec, At, Width, value);
        }
    }
};

template <typename... Fields>
struct RecordFields {
    static void decode(const std::uint8_t* rec, PartyMember& m) { (Fields::decode(rec, m), ...); }
    static void encode(const PartyMember& m, std::uint8_t* rec) { (Fields::encode(m, rec), ...); }
};

using MemberRecord = RecordFields<
    MemberField<&PartyMember::recordByte0, 0, 1>,
    MemberField<&PartyMember::hp1, 1, 2>,
    MemberField<&PartyMember::mp1, 3, 2>,
    MemberField<&PartyMember::level, 5, 1>,
    MemberField<&PartyMember::strength, 6, 1>,
    MemberField<&PartyMember::agility, 7, 1>,
    MemberField<&PartyMember::vitality, 8, 1>,
    MemberField<&PartyMember::intelligence, 9, 1>,
    MemberField<&PartyMember::luck, 10, 1>,
    MemberField<&PartyMember::recordByte11, 11, 1>,
    MemberField<&PartyMember::hp2, 12, 2>,
    MemberField<&PartyMember::mp2, 14, 2>,
    MemberField<&PartyMember::experience, 16, 3>,
    MemberField<&PartyMember::items, 19, kInventorySlots>,
    MemberField<&PartyMember::spellBits, 27, kSpellBytes>>;

// Shop block: the stock list, then the profits.
constexpr int kProfitsAt = kShopListBytes;
constexpr int kProfitsBytes = 3;

// Hero block: the sex, then the name codes.
constexpr int kHeroSexAt = 0;
constexpr int kHeroNameAt = 1;

void copyBytes(std::uint8_t* to, const std::uint8_t* from, int count)
{
    for (int i = 0; i < count; ++i)
        to[i] = from[i];
}

void decodeMember(const std::uint8_t* rec, PartyMember& m) { MemberRecord::decode(rec, m); }
void encodeMember(const PartyMember& m, std::uint8_t* rec) { MemberRecord::encode(m, rec); }

void decodeParty(const std::uint8_t* b, GameState& s)
{
    for (int i = 0; i < kPartySize; ++i)
        decodeMember(b + i * kMemberRecordBytes, s.party[i]);
}

void encodeParty(const GameState& s, std::uint8_t* b)
{
    for (int i = 0; i < kPartySize; ++i)
        encodeMember(s.party[i], b + i * kMemberRecordBytes);
}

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
    int at = 0;
    for (int i = 0; i < kCasinoValues; ++i) {
        s.casino[i] = getLE(b, at, kCasinoWidths[i]);
        at += kCasinoWidths[i];
    }
}

void encodeCasino(const GameState& s, std::uint8_t* b)
{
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

const StateBlock kBlockLoadOrder[kBlockCount] = {
    StateBlock::Party, StateBlock::ReturnFlags, StateBlock::Coins, StateBlock::Gold, StateBlock::Wages,
    StateBlock::StockFlags, StateBlock::Shop, StateBlock::Hero, StateBlock::Casino};

const StateBlock kBlockSaveOrder[kBlockCount] = {
    StateBlock::Party, StateBlock::Coins, StateBlock::Gold, StateBlock::Wages, StateBlock::StockFlags,
    StateBlock::Shop, StateBlock::Casino, StateBlock::Hero, StateBlock::ReturnFlags};
