// Reading and writing the nine blocks of a save state in place.
#include "game_state.h"
#include "le_bytes.h"

#include <cstdio>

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

constexpr int kLargestBlockBytes = kPartyBlockBytes;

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

struct BlockCodec {
    std::int32_t StateLayout::*offset;
    int size;
    void (*decode)(const std::uint8_t*, GameState&);
    void (*encode)(const GameState&, std::uint8_t*);
};

const BlockCodec kParty = {&StateLayout::party, kPartyBlockBytes, decodeParty, encodeParty};
const BlockCodec kReturnFlags = {&StateLayout::returnFlags, kReturnFlagsBlockBytes, decodeReturnFlags, encodeReturnFlags};
const BlockCodec kCoins = {&StateLayout::coins, kCoinsBlockBytes, decodeCoins, encodeCoins};
const BlockCodec kGold = {&StateLayout::gold, kGoldBlockBytes, decodeGold, encodeGold};
const BlockCodec kWages = {&StateLayout::wages, kWagesBlockBytes, decodeWages, encodeWages};
const BlockCodec kStockFlags = {&StateLayout::stockFlags, kStockFlagsBlockBytes, decodeStockFlags, encodeStockFlags};
const BlockCodec kShop = {&StateLayout::shop, kShopBlockBytes, decodeShop, encodeShop};
const BlockCodec kHero = {&StateLayout::hero, kHeroBlockBytes, decodeHero, encodeHero};
const BlockCodec kCasino = {&StateLayout::casino, kCasinoBlockBytes, decodeCasino, encodeCasino};

const BlockCodec* const kLoadOrder[] = {&kParty, &kReturnFlags, &kCoins, &kGold, &kWages,
                                        &kStockFlags, &kShop, &kHero, &kCasino};

// Where two blocks share a byte (the hero name's last code and the first
// return flag, for FCEUltra and Nestopia), the block written last wins.
const BlockCodec* const kSaveOrder[] = {&kParty, &kCoins, &kGold, &kWages, &kStockFlags,
                                        &kShop, &kCasino, &kHero, &kReturnFlags};

// The first file byte any present block of the layout covers.
std::int64_t layoutStart(const StateLayout& layout)
{
    std::int64_t start = -1;
    for (const BlockCodec* block : kLoadOrder) {
        std::int32_t offset = layout.*(block->offset);
        if (offset >= 0 && (start < 0 || offset < start))
            start = offset;
    }
    return start;
}

// Whether the file reaches the end of the layout's furthest block.
StateResult checkLength(std::FILE* file, const StateLayout& layout)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return StateResult::ReadFailed;
    long length = std::ftell(file);
    if (length < 0)
        return StateResult::ReadFailed;
    return length < layoutEnd(layout) ? StateResult::TooShort : StateResult::Ok;
}

// Room for the part of a file that a layout covers (NNNesterJ's, from the
// wages to the stock flags, is the widest at 13,413 bytes).
std::uint8_t covered[16 * 1024];

// Reads the part of the file that the layout covers in one go, then
// decodes every present block from it, in the load order.
StateResult readBlocks(std::FILE* file, const StateLayout& layout, GameState& loaded)
{
    std::int64_t start = layoutStart(layout);
    if (start < 0)
        return StateResult::Ok;
    std::size_t size = static_cast<std::size_t>(layoutEnd(layout) - start);
    if (size > sizeof covered)
        return StateResult::ReadFailed;
    if (std::fseek(file, static_cast<long>(start), SEEK_SET) != 0 || std::fread(covered, 1, size, file) != size)
        return StateResult::ReadFailed;
    for (const BlockCodec* block : kLoadOrder) {
        std::int32_t offset = layout.*(block->offset);
        if (offset >= 0)
            block->decode(covered + (offset - start), loaded);
    }
    return StateResult::Ok;
}

StateResult writeBlocks(std::FILE* file, const StateLayout& layout)
{
    std::uint8_t buffer[kLargestBlockBytes];
    for (const BlockCodec* block : kSaveOrder) {
        std::int32_t offset = layout.*(block->offset);
        if (offset < 0)
            continue;
        block->encode(gameState, buffer);
        if (std::fseek(file, offset, SEEK_SET) != 0 ||
            std::fwrite(buffer, 1, static_cast<std::size_t>(block->size), file) !=
                static_cast<std::size_t>(block->size))
            return StateResult::WriteFailed;
    }
    return std::fflush(file) == 0 ? StateResult::Ok : StateResult::WriteFailed;
}

// Opens an existing file for reading and writing, keeping its length and
// contents: it is never created or truncated. Every read and write below
// already covers a whole block, so the stream goes straight to the file
// (a buffered update stream would read a buffer's worth around each write).
std::FILE* openForUpdate(const char* path)
{
    std::FILE* file = std::fopen(path, "rb+");
    if (file)
        std::setvbuf(file, nullptr, _IONBF, 0);
    return file;
}

}  // namespace

StateResult loadState(const char* path, int kind)
{
    StateLayout layout = layoutFor(kind);
    std::FILE* file = openForUpdate(path);
    if (!file)
        return StateResult::CannotOpen;

    // Read into a copy, so that a failure leaves the edited state untouched.
    GameState loaded = gameState;
    StateResult result = checkLength(file, layout);
    if (result == StateResult::Ok)
        result = readBlocks(file, layout, loaded);
    std::fclose(file);
    if (result == StateResult::Ok)
        gameState = loaded;
    return result;
}

StateResult saveState(const char* path, int kind)
{
    StateLayout layout = layoutFor(kind);
    std::FILE* file = openForUpdate(path);
    if (!file)
        return StateResult::CannotOpen;

    StateResult result = checkLength(file, layout);
    if (result == StateResult::Ok)
        result = writeBlocks(file, layout);
    if (std::fclose(file) != 0 && result == StateResult::Ok)
        result = StateResult::WriteFailed;
    return result;
}
