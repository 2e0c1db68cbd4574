// The nine blocks of game data: how each is decoded into the game state and
// encoded from it. Shared by the fixed layouts and the console memory map.
#include "block_codecs.h"
#include "le_bytes.h"

namespace {

// Member record, 30 bytes.
constexpr int kRecordByte0At = 0;
constexpr int kHp1At = 1;
constexpr int kMp1At = 3;
constexpr int kLevelAt = 5;
constexpr int kStrengthAt = 6;
constexpr int kAgilityAt = 7;
constexpr int kVitalityAt = 8;
constexpr int kIntelligenceAt = 9;
constexpr int kLuckAt = 10;
constexpr int kRecordByte11At = 11;
constexpr int kHp2At = 12;
constexpr int kMp2At = 14;
constexpr int kExperienceAt = 16;
constexpr int kItemsAt = 19;
constexpr int kSpellBitsAt = 27;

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

void decodeMember(const std::uint8_t* rec, PartyMember& m)
{
    m.recordByte0 = rec[kRecordByte0At];
    m.hp1 = getLE(rec, kHp1At, 2);
    m.mp1 = getLE(rec, kMp1At, 2);
    m.level = rec[kLevelAt];
    m.strength = rec[kStrengthAt];
    m.agility = rec[kAgilityAt];
    m.vitality = rec[kVitalityAt];
    m.intelligence = rec[kIntelligenceAt];
    m.luck = rec[kLuckAt];
    m.recordByte11 = rec[kRecordByte11At];
    m.hp2 = getLE(rec, kHp2At, 2);
    m.mp2 = getLE(rec, kMp2At, 2);
    m.experience = getLE(rec, kExperienceAt, 3);
    copyBytes(m.items, rec + kItemsAt, kInventorySlots);
    copyBytes(m.spellBits, rec + kSpellBitsAt, kSpellBytes);
}

void encodeMember(const PartyMember& m, std::uint8_t* rec)
{
    rec[kRecordByte0At] = m.recordByte0;
    putLE(rec, kHp1At, 2, m.hp1);
    putLE(rec, kMp1At, 2, m.mp1);
    rec[kLevelAt] = m.level;
    rec[kStrengthAt] = m.strength;
    rec[kAgilityAt] = m.agility;
    rec[kVitalityAt] = m.vitality;
    rec[kIntelligenceAt] = m.intelligence;
    rec[kLuckAt] = m.luck;
    rec[kRecordByte11At] = m.recordByte11;
    putLE(rec, kHp2At, 2, m.hp2);
    putLE(rec, kMp2At, 2, m.mp2);
    putLE(rec, kExperienceAt, 3, m.experience);
    copyBytes(rec + kItemsAt, m.items, kInventorySlots);
    copyBytes(rec + kSpellBitsAt, m.spellBits, kSpellBytes);
}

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

const BlockCodec kPartyBlock = {&StateLayout::party, kPartyBlockBytes, decodeParty, encodeParty};
const BlockCodec kReturnFlagsBlock = {&StateLayout::returnFlags, kReturnFlagsBlockBytes, decodeReturnFlags, encodeReturnFlags};
const BlockCodec kCoinsBlock = {&StateLayout::coins, kCoinsBlockBytes, decodeCoins, encodeCoins};
const BlockCodec kGoldBlock = {&StateLayout::gold, kGoldBlockBytes, decodeGold, encodeGold};
const BlockCodec kWagesBlock = {&StateLayout::wages, kWagesBlockBytes, decodeWages, encodeWages};
const BlockCodec kStockFlagsBlock = {&StateLayout::stockFlags, kStockFlagsBlockBytes, decodeStockFlags, encodeStockFlags};
const BlockCodec kShopBlock = {&StateLayout::shop, kShopBlockBytes, decodeShop, encodeShop};
const BlockCodec kHeroBlock = {&StateLayout::hero, kHeroBlockBytes, decodeHero, encodeHero};
const BlockCodec kCasinoBlock = {&StateLayout::casino, kCasinoBlockBytes, decodeCasino, encodeCasino};

const BlockCodec* const kBlockLoadOrder[kBlockCount] = {
    &kPartyBlock, &kReturnFlagsBlock, &kCoinsBlock, &kGoldBlock, &kWagesBlock,
    &kStockFlagsBlock, &kShopBlock, &kHeroBlock, &kCasinoBlock};

const BlockCodec* const kBlockSaveOrder[kBlockCount] = {
    &kPartyBlock, &kCoinsBlock, &kGoldBlock, &kWagesBlock, &kStockFlagsBlock,
    &kShopBlock, &kCasinoBlock, &kHeroBlock, &kReturnFlagsBlock};

