#include "state_fixture.h"

#include "game_state.h"
#include "le_bytes.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

const int kAllKinds[4] = {kKindNesticle, kKindNNNesterJ, kKindFCEUltra, kKindNestopia};

namespace {

struct FixtureShape {
    std::size_t length;
    const char* magic;
    std::size_t magicLength;
};

// Nesticle's states start straight with the 8 KiB battery RAM; the others
// carry their format's signature ("SNSS", "FCS" and a version byte,
// "NST" 0x1A). The version byte is fixed, so that no seed makes an FCEUltra
// state look like FCEUX's "FCSX" or FCEUmm's "FCS" 0xFF.
FixtureShape shapeFor(int kind)
{
    switch (kind) {
    case kKindNesticle: return {22992, "", 0};
    case kKindNNNesterJ: return {16642, "SNSS", 4};
    case kKindFCEUltra: return {10328, "FCS\x62", 4};
    case kKindNestopia: return {17396, "NST\x1A", 4};
    default: return {4096, "", 0};
    }
}

// A Nesticle state has no mark: its bytes at the layout's places are what
// tell it, so a random one is made to look like the game's data (levels
// the game reaches, HP and MP within their maximums, a name of name codes,
// a stock list with its end), each value still taken from the seed.
void fitNesticle(Bytes& bytes, std::mt19937& random)
{
    const StateLayout layout = layoutFor(kKindNesticle);
    std::uint8_t* party = bytes.data() + layout.at(StateBlock::Party);
    for (int m = 0; m < kPartySize; ++m) {
        std::uint8_t* rec = party + m * kMemberRecordBytes;
        rec[5] = static_cast<std::uint8_t>(1 + rec[5] % 99);
        for (int at : {1, 3}) {
            std::uint32_t most = getLE(rec, at + 11, 2) % 1000;
            putLE(rec, at + 11, 2, most);
            putLE(rec, at, 2, most ? getLE(rec, at, 2) % (most + 1) : 0);
        }
    }
    std::uint8_t* hero = bytes.data() + layout.at(StateBlock::Hero);
    hero[0] &= 1;
    for (int i = 1; i <= kHeroNameCodes; ++i)
        hero[i] = static_cast<std::uint8_t>(hero[i] % 63);
    std::uint8_t* shop = bytes.data() + layout.at(StateBlock::Shop);
    const int end = static_cast<int>(random() % kShopSlots);
    for (int i = 0; i < end; ++i)
        shop[i] &= 0x7F;
    shop[end] = kShopTerminator;
    for (int i = 0; i < kStockFlagCount; ++i)
        bytes[static_cast<std::size_t>(layout.at(StateBlock::StockFlags) + i)] &= 1;
}

}  // namespace

std::size_t fixtureLength(int kind)
{
    return shapeFor(kind).length;
}

Bytes makeStateBytes(int kind, std::uint32_t seed)
{
    FixtureShape shape = shapeFor(kind);
    Bytes bytes(shape.length);
    std::mt19937 random(seed);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random() & 0xFF);
    std::memcpy(bytes.data(), shape.magic, shape.magicLength);
    if (kind == kKindNesticle)
        fitNesticle(bytes, random);
    return bytes;
}

Bytes makeSampleStateBytes(int kind)
{
    Bytes bytes = makeStateBytes(kind, 1000u + static_cast<std::uint32_t>(kind));
    StateLayout layout = layoutFor(kind);
    std::uint8_t* party = bytes.data() + layout.at(StateBlock::Party);
    for (int m = 0; m < kPartySize; ++m) {
        std::uint8_t* rec = party + m * kMemberRecordBytes;
        int level = 12 + 3 * m;
        rec[0] = static_cast<std::uint8_t>(m);
        putLE(rec, 1, 2, static_cast<std::uint32_t>(60 + 9 * level));   // hp
        putLE(rec, 3, 2, static_cast<std::uint32_t>(m < 5 ? 20 + 4 * level : 0));
        rec[5] = static_cast<std::uint8_t>(level);
        for (int s = 0; s < 5; ++s)
            rec[6 + s] = static_cast<std::uint8_t>(20 + 2 * level + 5 * s - m);
        rec[11] = 0;
        putLE(rec, 12, 2, static_cast<std::uint32_t>(60 + 9 * level));
        putLE(rec, 14, 2, static_cast<std::uint32_t>(m < 5 ? 20 + 4 * level : 0));
        putLE(rec, 16, 3, static_cast<std::uint32_t>(level * level * 150));
        const std::uint8_t kit[8] = {0x86, 0xAD, 0xBF, 0xC8, 0x53, 0x55, 0x7F, 0x7F};
        for (int i = 0; i < 8; ++i)
            rec[19 + i] = kit[i];
        rec[27] = m < 5 ? 0x3F : 0;
        rec[28] = m < 5 ? 0x0F : 0;
        rec[29] = m < 5 ? 0x07 : 0;
    }
    putLE(bytes.data(), layout.at(StateBlock::Gold), 3, 12345);
    putLE(bytes.data(), layout.at(StateBlock::Coins), 3, 250);
    const std::uint8_t returns[5] = {0xFF, 0x3F, 0x07, 0x00, 0x01};
    std::memcpy(bytes.data() + layout.at(StateBlock::ReturnFlags), returns, 5);
    putLE(bytes.data(), layout.at(StateBlock::Wages), 2, 300);
    const std::uint8_t stock[3] = {1, 0, 0};
    std::memcpy(bytes.data() + layout.at(StateBlock::StockFlags), stock, 3);
    std::uint8_t* shop = bytes.data() + layout.at(StateBlock::Shop);
    const std::uint8_t list[4] = {0x0B, 0x04, 0x23, 0xFF};
    std::memset(shop, 0, kShopListBytes);
    std::memcpy(shop, list, 4);
    putLE(shop, kShopListBytes, 3, 4200);
    std::uint8_t* casino = bytes.data() + layout.at(StateBlock::Casino);
    std::memset(casino, 0, kCasinoBlockBytes);
    casino[0] = 1;
    putLE(casino, 2, 2, 3);
    putLE(casino, 16, 3, 5000);
    // Hero "Solo", male; written last, so for the layouts where the name's
    // last code is the first return flag that byte keeps the flag.
    std::uint8_t* hero = bytes.data() + layout.at(StateBlock::Hero);
    const std::uint8_t name[8] = {55, 25, 22, 25, 0, 0, 0, 0};  // "Solo"
    hero[0] = 0;
    std::memcpy(hero + 1, name, 7);
    if (hero + 8 != bytes.data() + layout.at(StateBlock::ReturnFlags))
        hero[8] = name[7];
    return bytes;
}

bool writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char* kindName(int kind)
{
    switch (kind) {
    case kKindNesticle: return "Nesticle";
    case kKindNNNesterJ: return "NNNesterJ";
    case kKindFCEUltra: return "FCEUltra";
    case kKindNestopia: return "Nestopia";
    default: return "none";
    }
}
