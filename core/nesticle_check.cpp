#include "nesticle_check.h"

#include "le_bytes.h"

#include <cstring>

namespace {

// Kinds of file that are no save state, by their own first bytes.
struct FileKindMark {
    std::size_t at;
    const char* bytes;
    std::size_t length;
    const char* kind;
};

const FileKindMark kFileKinds[] = {
    {0, "\x89PNG\r\n\x1A\n", 8, "a PNG picture"},
    {0, "\xFF\xD8\xFF", 3, "a JPEG picture"},
    {0, "GIF87a", 6, "a GIF picture"},
    {0, "GIF89a", 6, "a GIF picture"},
    {8, "WEBP", 4, "a WebP picture"},
    {0, "BM", 2, "a BMP picture"},
    {0, "PK\x03\x04", 4, "a zip archive"},
    {0, "Rar!\x1A\x07", 6, "a RAR archive"},
    {0, "7z\xBC\xAF\x27\x1C", 6, "a 7-Zip archive"},
    {0, "\x1F\x8B", 2, "a compressed file"},
    {0, "\x28\xB5\x2F\xFD", 4, "a zstd-compressed file"},
    {0, "%PDF", 4, "a PDF document"},
    {0, "MZ", 2, "a Windows program"},
    {0, "\x7F" "ELF", 4, "a Linux program"},
    {0, "NES\x1A", 4, "a NES game (a ROM image)"},
    {0, "FDS\x1A", 4, "a Famicom Disk System image"},
};


// How much each sign weighs, and from what weight on the bytes are in doubt:
// one strong sign off alone (a shop list the game has not yet filled, a
// level a player set to 255) is not enough.
struct SignWeight {
    NesticleSign sign;
    int weight;
};

const SignWeight kSignWeights[] = {
    {kSignHeroName, 2}, {kSignLevels, 2}, {kSignSomeLevel, 2}, {kSignHpMp, 1}, {kSignShopList, 2}, {kSignFlags, 1},
};

constexpr int kDoubtWeight = 3;

// The game's highest level, and the most HP or MP a member can have.
constexpr int kTopLevel = 99;
constexpr std::uint32_t kTopHpMp = 999;
// The largest name code: "Z".
constexpr std::uint8_t kLastNameCode = 62;

std::uint16_t doubtsOf(const std::uint8_t* wram, const StateLayout& layout, NesticleLook& look)
{
    std::uint16_t doubts = 0;
    const std::uint8_t* hero = wram + layout.at(StateBlock::Hero);
    for (int i = 0; i < kHeroNameCodes; ++i)
        if (hero[1 + i] > kLastNameCode)
            doubts |= kSignHeroName;
    look.hero = decodeHeroName(hero + 1);

    bool someLevel = false;
    const std::uint8_t* party = wram + layout.at(StateBlock::Party);
    for (int m = 0; m < kPartySize; ++m) {
        const std::uint8_t* record = party + m * kMemberRecordBytes;
        const std::uint8_t level = record[5];
        look.levels[m] = level;
        someLevel = someLevel || level > 0;
        if (level > kTopLevel)
            doubts |= kSignLevels;
        const std::uint32_t hp = getLE(record, 1, 2), mp = getLE(record, 3, 2);
        const std::uint32_t hpMost = getLE(record, 12, 2), mpMost = getLE(record, 14, 2);
        if (hp > hpMost || mp > mpMost || hpMost > kTopHpMp || mpMost > kTopHpMp)
            doubts |= kSignHpMp;
    }
    if (!someLevel)
        doubts |= kSignSomeLevel;

    const std::uint8_t* shop = wram + layout.at(StateBlock::Shop);
    int end = 0;
    while (end < kShopListBytes && shop[end] != kShopTerminator && shop[end] < 0x80)
        ++end;
    if (end == kShopListBytes || shop[end] != kShopTerminator)
        doubts |= kSignShopList;

    const std::uint8_t* stock = wram + layout.at(StateBlock::StockFlags);
    if (hero[0] > 1 || stock[0] > 1 || stock[1] > 1 || stock[2] > 1)
        doubts |= kSignFlags;
    return doubts;
}

NesticleLook noState(FormatError reason, const char* kind = nullptr)
{
    NesticleLook look = {};
    look.fit = NesticleFit::NoState;
    look.reason = reason;
    look.fileKind = kind;
    return look;
}

}  // namespace

NesticleLook checkNesticle(ByteSpan file, std::size_t size)
{
    if (size == 0)
        return noState(FormatError::Empty);
    if (size > kMaxNesticleBytes)
        return noState(FormatError::TooLarge);
    const StateLayout layout = layoutFor(kKindNesticle);
    const char* kind = fileKindOf(file);
    if (static_cast<std::int64_t>(file.size) < layoutEnd(layout))
        return kind ? noState(FormatError::OtherKindOfFile, kind) : noState(FormatError::ShorterThanLayout);

    NesticleLook look = {};
    look.reason = FormatError::None;
    look.doubts = doubtsOf(file.data, layout, look);
    int weight = 0;
    for (const SignWeight& sign : kSignWeights)
        if (look.doubts & sign.sign)
            weight += sign.weight;
    look.fit = weight < kDoubtWeight ? NesticleFit::Fits : NesticleFit::Doubtful;
    // Another kind of file by its first bytes is refused only when its
    // bytes do not look like the game's either: a real state may begin with
    // anything.
    if (look.fit == NesticleFit::Doubtful && kind) {
        look.fit = NesticleFit::NoState;
        look.reason = FormatError::OtherKindOfFile;
        look.fileKind = kind;
    }
    return look;
}

const char* fileKindOf(ByteSpan file)
{
    for (const FileKindMark& mark : kFileKinds)
        if (file.size >= mark.at + mark.length && std::memcmp(file.data + mark.at, mark.bytes, mark.length) == 0)
            return mark.kind;
    return nullptr;
}
