/*
 * Describes the save layout as data and does all reading and writing from that description.
 * makeFields() lists the fields with their block, offset and stored width; a file position is the
 * block's offset for the kind plus the field's offset inside the block. encode, decode and the
 * accessors by name combine the two and move the bytes in little-endian order. The accessors for
 * console memory use the same field list but take the block's place from kMemoryPlaces. The list
 * and its name index are built on first use and then shared by later calls.
 */
#include "state_model.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <sstream>

namespace model {

// party, returnFlags, coins, gold, wages, stockFlags, shop, hero, casino
const std::int32_t kDecimalOffsets[4][kBlockCount] = {
    {1, 357, 685, 343, 10182, 743, 475, 348, 688},                   // Nesticle
    {14687, 15043, 15371, 15029, 2019, 15429, 15161, 15305, 15374},  // NNNesterJ
    {4854, 5210, 5538, 5196, 2074, 5596, 5328, 5202, 5541},          // FCEUltra
    {14848, 15204, 15532, 15190, 2018, 15590, 15322, 15196, 15535},  // Nestopia
};

namespace {

// Sizes in Block order, which must agree with the fields in makeFields(): party is 8 records of 30
// bytes, shop is 121 stock bytes and 3 of profits, hero is 1 byte and 8 of name.
const int kBytes[kBlockCount] = {240, 5, 3, 3, 2, 3, 124, 9, 28};
const char* const kNames[kBlockCount] = {"party", "returnFlags", "coins", "gold", "wages",
                                         "stockFlags", "shop", "hero", "casino"};
// The writer's order: the return flags come after the hero block.
const Block kWriteOrder[kBlockCount] = {Party, Coins, Gold, Wages, StockFlags, Shop, Casino, Hero, ReturnFlags};

// Member fields: index = member * 64 + which.
enum MemberPart {
    // The values run from 0 to 23: kItem0 is 13, kSpell0 is 21 and the last spell byte 23. They
    // must stay below 64, or the part would spill into the member number of the packed index.
    kRecordByte0, kHp1, kMp1, kLevel, kStrength, kAgility, kVitality, kIntelligence, kLuck,
    kRecordByte11, kHp2, kMp2, kExperience, kItem0, kSpell0 = kItem0 + 8,
};

// Covers the parts held in 32 bits. The null result for other parts is what sends getMember and
// setMember on to narrowMemberField.
std::uint32_t* wideMemberField(PartyMember& m, int part)
{
    switch (part) {
    case kHp1: return &m.hp1;
    case kMp1: return &m.mp1;
    case kHp2: return &m.hp2;
    case kMp2: return &m.mp2;
    case kExperience: return &m.experience;
    default: return nullptr;
    }
}

// Covers the parts held in one byte. getMember and setMember use the result without a null check,
// so an index must carry a part that one of the two functions knows.
std::uint8_t* narrowMemberField(PartyMember& m, int part)
{
    switch (part) {
    case kRecordByte0: return &m.recordByte0;
    case kLevel: return &m.level;
    case kStrength: return &m.strength;
    case kAgility: return &m.agility;
    case kVitality: return &m.vitality;
    case kIntelligence: return &m.intelligence;
    case kLuck: return &m.luck;
    case kRecordByte11: return &m.recordByte11;
    default:
        if (part >= kItem0 && part < kItem0 + 8)
            return &m.items[part - kItem0];
        if (part >= kSpell0 && part < kSpell0 + 3)
            return &m.spellBits[part - kSpell0];
        return nullptr;
    }
}

// Splits the index that makeFields() packed: 131 is 2 * 64 + 3, the level of party[2]. The
// const_cast lets the pointer helpers serve reading too; nothing is written through it.
std::uint32_t getMember(const GameState& s, int index)
{
    PartyMember& m = const_cast<GameState&>(s).party[index / 64];
    if (std::uint32_t* wide = wideMemberField(m, index % 64))
        return *wide;
    return *narrowMemberField(m, index % 64);
}

// A one-byte part keeps only the low 8 bits, so 0x1FF is stored as 0xFF, while a wide part keeps
// all 32.
void setMember(GameState& s, int index, std::uint32_t value)
{
    PartyMember& m = s.party[index / 64];
    if (std::uint32_t* wide = wideMemberField(m, index % 64))
        *wide = value;
    else
        *narrowMemberField(m, index % 64) = static_cast<std::uint8_t>(value);
}

// The order of this list decides which difference firstDifference reports first and which draw
// randomize gives to each field. The accessors are plain function pointers and cannot capture, so
// the element number travels in the index.
std::vector<Field> makeFields()
{
    std::vector<Field> list;
    struct Part { const char* name; int part; int at; int width; };
    // Offsets inside the 30-byte record. Experience ends at 19, where the 8 items start; the 3
    // spell bytes follow at 27 and complete the record.
    const Part parts[] = {
        {"recordByte0", kRecordByte0, 0, 1}, {"hp1", kHp1, 1, 2}, {"mp1", kMp1, 3, 2},
        {"level", kLevel, 5, 1}, {"strength", kStrength, 6, 1}, {"agility", kAgility, 7, 1},
        {"vitality", kVitality, 8, 1}, {"intelligence", kIntelligence, 9, 1}, {"luck", kLuck, 10, 1},
        {"recordByte11", kRecordByte11, 11, 1}, {"hp2", kHp2, 12, 2}, {"mp2", kMp2, 14, 2},
        {"experience", kExperience, 16, 3},
    };
    for (int m = 0; m < 8; ++m) {
        std::string member = "party[" + std::to_string(m) + "].";
        for (const Part& p : parts)
            list.push_back({member + p.name, Party, 30 * m + p.at, p.width,
                            p.width == 1 ? 1 : 4, getMember, setMember, m * 64 + p.part});
        for (int i = 0; i < 8; ++i)
            list.push_back({member + "items[" + std::to_string(i) + "]", Party, 30 * m + 19 + i, 1, 1,
                            getMember, setMember, m * 64 + kItem0 + i});
        for (int i = 0; i < 3; ++i)
            list.push_back({member + "spellBits[" + std::to_string(i) + "]", Party, 30 * m + 27 + i, 1, 1,
                            getMember, setMember, m * 64 + kSpell0 + i});
    }
    // The return type is spelled out because a lambda returning a byte would deduce std::uint8_t
    // and not convert to the function pointer type of get.
    for (int i = 0; i < 5; ++i)
        list.push_back({"returnFlags[" + std::to_string(i) + "]", ReturnFlags, i, 1, 1,
                        [](const GameState& s, int n) -> std::uint32_t { return s.returnFlags[n]; },
                        [](GameState& s, int n, std::uint32_t v) { s.returnFlags[n] = static_cast<std::uint8_t>(v); }, i});
    list.push_back({"coins", Coins, 0, 3, 4, [](const GameState& s, int) { return s.coins; },
                    [](GameState& s, int, std::uint32_t v) { s.coins = v; }, 0});
    list.push_back({"gold", Gold, 0, 3, 4, [](const GameState& s, int) { return s.gold; },
                    [](GameState& s, int, std::uint32_t v) { s.gold = v; }, 0});
    list.push_back({"wages", Wages, 0, 2, 4, [](const GameState& s, int) { return s.wages; },
                    [](GameState& s, int, std::uint32_t v) { s.wages = v; }, 0});
    for (int i = 0; i < 3; ++i)
        list.push_back({"stockFlags[" + std::to_string(i) + "]", StockFlags, i, 1, 1,
                        [](const GameState& s, int n) -> std::uint32_t { return s.stockFlags[n]; },
                        [](GameState& s, int n, std::uint32_t v) { s.stockFlags[n] = static_cast<std::uint8_t>(v); }, i});
    for (int i = 0; i < 121; ++i)
        list.push_back({"shopStock[" + std::to_string(i) + "]", Shop, i, 1, 1,
                        [](const GameState& s, int n) -> std::uint32_t { return s.shopStock[n]; },
                        [](GameState& s, int n, std::uint32_t v) { s.shopStock[n] = static_cast<std::uint8_t>(v); }, i});
    // Follows the 121 stock bytes and fills offsets 121 to 123 of the block.
    list.push_back({"profits", Shop, 121, 3, 4, [](const GameState& s, int) { return s.profits; },
                    [](GameState& s, int, std::uint32_t v) { s.profits = v; }, 0});
    list.push_back({"heroSex", Hero, 0, 1, 1, [](const GameState& s, int) -> std::uint32_t { return s.heroSex; },
                    [](GameState& s, int, std::uint32_t v) { s.heroSex = static_cast<std::uint8_t>(v); }, 0});
    for (int i = 0; i < 8; ++i)
        list.push_back({"heroName[" + std::to_string(i) + "]", Hero, 1 + i, 1, 1,
                        [](const GameState& s, int n) -> std::uint32_t { return s.heroName[n]; },
                        [](GameState& s, int n, std::uint32_t v) { s.heroName[n] = static_cast<std::uint8_t>(v); }, i});
    const int casinoWidths[13] = {1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3};
    // Running offset, since the entries differ in width: casino[2] lies at 2, casino[9] at 16 and
    // casino[12] at 25, which ends at the block's 28 bytes.
    int at = 0;
    for (int i = 0; i < 13; ++i) {
        list.push_back({"casino[" + std::to_string(i) + "]", Casino, at, casinoWidths[i], 4,
                        [](const GameState& s, int n) { return s.casino[n]; },
                        [](GameState& s, int n, std::uint32_t v) { s.casino[n] = v; }, i});
        at += casinoWidths[i];
    }
    return list;
}

}  // namespace

// Kinds count from 1 and rows from 0. The block is not checked, so it must be below kBlockCount.
std::int32_t blockOffset(int kind, Block block)
{
    if (kind < 1 || kind > 4)
        return -1;
    return kDecimalOffsets[kind - 1][block];
}

int blockBytes(Block block)
{
    return kBytes[block];
}

const char* blockName(Block block)
{
    return kNames[block];
}

// Takes the maximum because the blocks are not in file order: kind 1 ends with wages, 10182 + 2 =
// 10184, while kind 4 ends with the stock flags, 15590 + 3 = 15593.
std::int64_t layoutLength(int kind)
{
    std::int64_t end = 0;
    for (int b = 0; b < kBlockCount; ++b) {
        std::int32_t at = blockOffset(kind, Block(b));
        if (at >= 0)
            end = std::max<std::int64_t>(end, at + kBytes[b]);
    }
    return end;
}

// Bytes past fileLength are left out, so a file shorter than the layout gets a mask of its own
// length.
std::vector<bool> blockMask(int kind, std::size_t fileLength)
{
    std::vector<bool> mask(fileLength, false);
    for (int b = 0; b < kBlockCount; ++b) {
        std::int32_t at = blockOffset(kind, Block(b));
        if (at < 0)
            continue;
        for (int i = 0; i < kBytes[b]; ++i)
            if (static_cast<std::size_t>(at + i) < fileLength)
                mask[at + i] = true;
    }
    return mask;
}

const std::vector<Field>& fields()
{
    static const std::vector<Field> list = makeFields();
    return list;
}

const Field& field(const std::string& name)
{
    // The pointers stay valid because the list behind fields() is static and const. Its names must
    // be unique, as a later duplicate would replace the earlier entry.
    static const std::map<std::string, const Field*> byName = [] {
        std::map<std::string, const Field*> map;
        for (const Field& f : fields())
            map[f.name] = &f;
        return map;
    }();
    // find does not add an entry for a wrong name, as operator[] would, so the mistake reaches the
    // throw.
    auto found = byName.find(name);
    if (found == byName.end())
        throw std::invalid_argument("the model has no field \"" + name + "\"");
    return *found->second;
}

std::string memberField(int member, const std::string& part)
{
    return "party[" + std::to_string(member) + "]." + part;
}

// For kind 3, "heroName[7]" gives 5202 + 8 = 5210. An unknown name throws even when the kind has
// no layout, because the name is looked up first.
std::int32_t fieldOffset(int kind, const std::string& name)
{
    const Field& f = field(name);
    std::int32_t base = blockOffset(kind, f.block);
    return base < 0 ? -1 : base + f.at;
}

// The bytes 34 12 of a two-byte field read as 0x1234. An image too short for the field makes at()
// throw std::out_of_range.
std::uint32_t readField(const Bytes& image, int kind, const std::string& name)
{
    const Field& f = field(name);
    std::int32_t at = fieldOffset(kind, name);
    if (at < 0)
        throw std::invalid_argument("no layout for kind " + std::to_string(kind));
    std::uint32_t value = 0;
    for (int i = 0; i < f.width; ++i)
        value |= static_cast<std::uint32_t>(image.at(at + i)) << (8 * i);
    return value;
}

// Writing 0x1234567 to the three-byte gold leaves 67 45 23 and drops the top byte. If at() throws,
// bytes already written stay changed.
void writeField(Bytes& image, int kind, const std::string& name, std::uint32_t value)
{
    const Field& f = field(name);
    std::int32_t at = fieldOffset(kind, name);
    if (at < 0)
        throw std::invalid_argument("no layout for kind " + std::to_string(kind));
    for (int i = 0; i < f.width; ++i)
        image.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

// Builds names such as "shopStock[5]" or "party[2].items[3]", so the array is given without
// brackets of its own. A count past the array's end throws at the first missing name, after the
// earlier elements have been written.
void writeArray(Bytes& image, int kind, const std::string& array, const std::uint8_t* values, int count)
{
    for (int i = 0; i < count; ++i)
        writeField(image, kind, array + "[" + std::to_string(i) + "]", values[i]);
}

// The blocks' places in the memories, in decimal, in Block order.
const MemoryPlace kMemoryPlaces[kBlockCount] = {
    {Memory::Wram, 1},    // party
    {Memory::Wram, 357},  // returnFlags
    {Memory::Wram, 685},  // coins
    {Memory::Wram, 343},  // gold
    {Memory::Ram, 1990},  // wages
    {Memory::Wram, 743},  // stockFlags
    {Memory::Wram, 475},  // shop
    {Memory::Wram, 348},  // hero
    {Memory::Wram, 688},  // casino
};

MemoryPlace memoryPlace(Block block)
{
    return kMemoryPlaces[block];
}

namespace {

const std::uint8_t* memoryBytes(const ConsoleMemory& memory, Memory which)
{
    return which == Memory::Ram ? memory.ram : memory.wram;
}

std::uint8_t* memoryBytes(ConsoleMemory& memory, Memory which)
{
    return which == Memory::Ram ? memory.ram : memory.wram;
}

}  // namespace

// The index here is unchecked, so the places must fit the arrays: wages end at 1992 of the 2048
// bytes of RAM, and the WRAM block that reaches furthest, the stock flags, ends at 746.
std::uint32_t readMemoryField(const ConsoleMemory& memory, const std::string& name)
{
    const Field& f = field(name);
    const MemoryPlace place = memoryPlace(f.block);
    const std::uint8_t* bytes = memoryBytes(memory, place.memory);
    std::uint32_t value = 0;
    for (int i = 0; i < f.width; ++i)
        value |= static_cast<std::uint32_t>(bytes[place.offset + f.at + i]) << (8 * i);
    return value;
}

void writeMemoryField(ConsoleMemory& memory, const std::string& name, std::uint32_t value)
{
    const Field& f = field(name);
    const MemoryPlace place = memoryPlace(f.block);
    std::uint8_t* bytes = memoryBytes(memory, place.memory);
    for (int i = 0; i < f.width; ++i)
        bytes[place.offset + f.at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Bytes outside the blocks are left as they were. An image that is too short throws from at() with
// the earlier fields already written.
void encode(const GameState& state, int kind, Bytes& image)
{
    // Order matters where blocks overlap: for kind 3, heroName[7] and returnFlags[0] both lie at
    // 5210, and the return flag must win. Kind 4 shares byte 15204 in the same way.
    for (Block block : kWriteOrder) {
        std::int32_t base = blockOffset(kind, block);
        if (base < 0)
            continue;
        for (const Field& f : fields()) {
            if (f.block != block)
                continue;
            std::uint32_t value = f.get(state, f.index);
            for (int i = 0; i < f.width; ++i)
                image.at(base + f.at + i) = static_cast<std::uint8_t>(value >> (8 * i));
        }
    }
}

// Two fields that share a byte both receive it, so after encode a kind 3 state comes back with
// heroName[7] equal to returnFlags[0].
void decode(const Bytes& image, int kind, GameState& state)
{
    for (const Field& f : fields()) {
        std::int32_t base = blockOffset(kind, f.block);
        if (base < 0)
            continue;
        std::uint32_t value = 0;
        for (int i = 0; i < f.width; ++i)
            value |= static_cast<std::uint32_t>(image.at(base + f.at + i)) << (8 * i);
        f.set(state, f.index, value);
    }
}

// Compares the full values in memory, not the stored widths: coins of 0x1000005 come back from
// encode and decode as 5 and count as a difference.
std::string firstDifference(const GameState& got, const GameState& expected)
{
    for (const Field& f : fields()) {
        std::uint32_t a = f.get(got, f.index);
        std::uint32_t b = f.get(expected, f.index);
        if (a != b) {
            std::ostringstream out;
            out << f.name << " is 0x" << std::hex << a << ", expected 0x" << b;
            return out.str();
        }
    }
    return "";
}

std::string firstByteDifference(const Bytes& got, const Bytes& expected)
{
    if (got.size() != expected.size())
        return "length " + std::to_string(got.size()) + ", expected " + std::to_string(expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] != expected[i]) {
            std::ostringstream out;
            // Without the int casts the stream would print the bytes as characters. std::hex stays
            // in force, so the offset and both values come out in hexadecimal.
            out << "byte 0x" << std::hex << i << " is 0x" << int(got[i]) << ", expected 0x" << int(expected[i]);
            return out.str();
        }
    }
    return "";
}

std::uint32_t edgyValue(std::mt19937& random)
{
    static const std::uint32_t kEdges[] = {0, 1, 0x7F, 0x80, 0xFF, 0x100, 0xFFFF, 0x10000, 0xFFFFFF,
                                           0x1000000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    std::uint32_t pick = random();
    // The low two bits choose an edge value one time in four, and the bits from 8 up choose which,
    // so the two choices use different bits. A pick of 0x300 gives kEdges[3], which is 0x80.
    if (pick % 4 == 0)
        return kEdges[(pick >> 8) % (sizeof kEdges / sizeof kEdges[0])];
    return random();
}

// The setters cut the draw to the size in memory, not to the stored width, so hp1 may hold more
// than the two bytes a save keeps.
void randomize(GameState& state, std::mt19937& random)
{
    for (const Field& f : fields())
        f.set(state, f.index, random());
}

}  // namespace model
