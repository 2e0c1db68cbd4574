// Mednafen states (.mc0 to .mc9), written as one gzip member (the default)
// or, with compression turned off, as they are.
//
// Inside: a 32-byte header ("MDFNSVST", u64 save time, u32 version, u32
// total length whose top bit says that the variables' numbers are stored
// big-endian, u32 preview width and height), the
// preview (width x height x 3 bytes), then sections up to the total length:
// a 32-byte name padded with zeros, a u32 size, and that many bytes of
// variables, each a length byte, the name, a u32 size and the data.
//
// RAM is the variable "RAM" of the section "CPU", the cartridge's battery
// RAM the variable "WRAM" of the section "MAPR". Only those two sections
// are looked into. The emulator reads exactly the total length and ignores
// anything after it, which is kept; it refuses two sections of one name,
// skips a variable of another size than its own, and where a variable
// appears twice the last one of its size counts, as here. A write
// replaces the two variables' data in place, so the total length and the
// section sizes stay right; a gzip member is made again with the file's own
// header, at the level that header names.
#include "format.h"
#include "in_place.h"
#include "memory_search.h"

#include "span_fields.h"
#include "zlib_stream.h"

#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kHeaderBytes = 32;
constexpr std::size_t kVersionAt = 16;
constexpr std::size_t kTotalLengthAt = 20;
constexpr std::size_t kWidthAt = 24;
constexpr std::size_t kHeightAt = 28;
constexpr std::uint32_t kTotalLengthMask = 0x7FFFFFFF;  // the top bit: variables stored big-endian
constexpr std::uint32_t kOldestVersion = 0x900;           // the loader refuses older ones

constexpr std::size_t kSectionNameBytes = 32;
constexpr std::size_t kSectionHeaderBytes = kSectionNameBytes + 4;

// A state of the console with its preview is about 200 KiB; no gzip member
// is inflated past this.
constexpr std::size_t kMaxStateBytes = 16u * 1024 * 1024;

// gzip: the header's flag byte and its "extra flags", which zlib sets from
// the level it compressed at.
constexpr std::size_t kGzipFlagsAt = 3;
constexpr std::size_t kGzipExtraFlagsAt = 8;
constexpr std::uint8_t kSlowestLevelMark = 2;
constexpr std::uint8_t kFastestLevelMark = 4;
constexpr int kDefaultLevel = 6;  // Mednafen's own filesys.state_comp_level

// The state taken out of the file, and where its two memories lie.
struct Content {
    bool gzip = false;
    Bytes inflated;     // the state, when the file is a gzip member
    ByteSpan state = {nullptr, 0};
    std::size_t ramAt = 0;
    std::size_t wramAt = 0;
};

// Whether the `length` bytes at `name` are a name as the emulator writes
// one: letters, digits and the like, no control byte.
bool isName(const char* name, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

// The names of the sections met so far, each kept as the place of its
// section in the state, in a table of open addressing: a state may hold any
// number of sections, and each is looked up once. A name counts up to its
// first zero, as the emulator reads it.
class SectionNames {
public:
    explicit SectionNames(ByteSpan state) : state_(state), slots_(64, kEmpty) {}

    // False when a section of the same name is in already; `length` is
    // the length of the name at `at`.
    bool insert(std::size_t at, std::size_t length)
    {
        if (2 * (used_ + 1) > slots_.size())
            grow();
        std::size_t slot = find(at, length);
        if (slots_[slot] != kEmpty)
            return false;
        slots_[slot] = static_cast<std::uint32_t>(at);
        ++used_;
        return true;
    }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;

    const char* name(std::size_t at) const { return reinterpret_cast<const char*>(state_.data + at); }
    std::size_t hash(std::size_t at, std::size_t length) const
    {
        std::uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a
        for (std::size_t i = 0; i < length; ++i)
            h = (h ^ static_cast<unsigned char>(name(at)[i])) * 0x100000001B3ull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
    // The slot that holds a name the same as the one at `at` (up to the
    // first zero, as strncmp compares them), or the empty slot where it goes.
    std::size_t find(std::size_t at, std::size_t length) const
    {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = hash(at, length) & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t other = slots_[slot];
            if (other == kEmpty || std::strncmp(name(other), name(at), kSectionNameBytes) == 0)
                return slot;
        }
    }
    void grow()
    {
        std::vector<std::uint32_t> old(2 * slots_.size(), kEmpty);
        old.swap(slots_);
        for (std::uint32_t at : old) {
            if (at == kEmpty)
                continue;
            const void* end = std::memchr(name(at), 0, kSectionNameBytes);
            slots_[find(at, end ? static_cast<const char*>(end) - name(at) : kSectionNameBytes)] = at;
        }
    }

    ByteSpan state_;
    std::vector<std::uint32_t> slots_;
    std::size_t used_ = 0;
};

// The variables of one section, from `at` to `end`; notes the one called
// `wanted` of `size` bytes.
FormatError scanVariables(ByteSpan state, std::size_t at, std::size_t end, const char* wanted, std::uint32_t size,
                          MemorySearch& found)
{
    const std::size_t wantedLength = std::strlen(wanted);
    while (at < end) {
        const std::size_t nameLength = state.data[at];
        if (end - at < 1 + nameLength + 4)
            return FormatError::LengthPastParent;
        const std::uint32_t recorded = u32Inside(state.data, at + 1 + nameLength);
        const std::size_t dataAt = at + 1 + nameLength + 4;
        if (end - dataAt < recorded)
            return FormatError::LengthPastParent;
        if (!isName(reinterpret_cast<const char*>(state.data + at + 1), nameLength))
            return FormatError::BadKey;
        if (nameLength == wantedLength && std::memcmp(state.data + at + 1, wanted, nameLength) == 0)
            noteEntry(found, dataAt, recorded, size);
        at = dataAt + recorded;
    }
    return FormatError::None;
}

FormatError scanState(ByteSpan state, Content& content)
{
    if (state.size < kHeaderBytes)
        return FormatError::Truncated;
    const std::uint32_t version = u32Inside(state.data, kVersionAt);
    const std::uint32_t lengthField = u32Inside(state.data, kTotalLengthAt);
    const std::uint32_t width = u32Inside(state.data, kWidthAt);
    const std::uint32_t height = u32Inside(state.data, kHeightAt);
    // The loader takes the version as a signed number.
    const StateMagic magic = magicOf(StateFormat::Mednafen);
    if (std::memcmp(state.data, magic.bytes, magic.length) != 0 || version < kOldestVersion || version > 0x7FFFFFFF)
        return FormatError::BadHeader;
    const std::size_t total = lengthField & kTotalLengthMask;
    if (total < kHeaderBytes)
        return FormatError::BadHeader;
    if (total > state.size)
        return FormatError::Truncated;
    const std::uint64_t preview = std::uint64_t(width) * height * 3;
    if (preview > total - kHeaderBytes)
        return FormatError::BadHeader;

    MemorySearch ram, wram;
    SectionNames names(state);
    std::size_t at = kHeaderBytes + static_cast<std::size_t>(preview);
    while (at < total) {
        // Where the first section should begin, a section that does not
        // read says that the preview's size in the header is wrong.
        const bool first = at == kHeaderBytes + preview;
        if (total - at < kSectionHeaderBytes)
            return first ? FormatError::BadHeader : FormatError::LengthPastParent;
        const char* name = reinterpret_cast<const char*>(state.data + at);
        const void* nameEnd = std::memchr(name, 0, kSectionNameBytes);
        const std::size_t nameLength = nameEnd ? static_cast<const char*>(nameEnd) - name : kSectionNameBytes;
        if (nameLength == 0 || !isName(name, nameLength))
            return first ? FormatError::BadHeader : FormatError::BadKey;
        const std::uint32_t size = u32Inside(state.data, at + kSectionNameBytes);
        const std::size_t dataAt = at + kSectionHeaderBytes;
        if (total - dataAt < size)
            return first ? FormatError::BadHeader : FormatError::LengthPastParent;
        if (!names.insert(at, nameLength))
            return FormatError::RepeatedName;  // the emulator refuses a section twice
        FormatError result = FormatError::None;
        if (std::strncmp(name, "CPU", kSectionNameBytes) == 0)
            result = scanVariables(state, dataAt, dataAt + size, "RAM", kRamBytes, ram);
        else if (std::strncmp(name, "MAPR", kSectionNameBytes) == 0)
            result = scanVariables(state, dataAt, dataAt + size, "WRAM", kWramBytes, wram);
        if (result != FormatError::None)
            return result;
        at = dataAt + size;
    }
    return bothFound(ram, wram, content.ramAt, content.wramAt);
}

FormatError takeOut(ByteSpan file, Content& content)
{
    content.gzip = file.size >= 2 && file.data[0] == 0x1F && file.data[1] == 0x8B;
    if (content.gzip) {
        // Only a plain gzip header (no name, comment or extra field) can be
        // written back as it was.
        if (file.size <= kGzipExtraFlagsAt)
            return FormatError::Truncated;
        if (file.data[kGzipFlagsAt] != 0)
            return FormatError::NotSupported;
        FormatError result = inflateGzip(file, kMaxStateBytes, content.inflated);
        if (result != FormatError::None)
            return result;
        content.state = spanOf(content.inflated);
    } else {
        content.state = file;
    }
    return scanState(content.state, content);
}

// The level zlib marked in a gzip header's extra flags.
int levelFor(const std::uint8_t* gzipHeader)
{
    switch (gzipHeader[kGzipExtraFlagsAt]) {
    case kSlowestLevelMark: return 9;
    case kFastestLevelMark: return 1;
    default: return kDefaultLevel;
    }
}

// What locate notes (see Located): places[0] and places[1] are RAM and
// WRAM in the state; for a gzip member `form` is kGzip, `payload` holds
// the inflated state and `param` the level to compress it again at, and
// otherwise the places are in the file itself.
constexpr std::uint32_t kGzip = 1;

FormatError locateMednafen(ByteSpan file, Located& found)
{
    clearLocated(found);
    Content content;
    FormatError result = takeOut(file, content);
    if (result != FormatError::None)
        return result;
    locateInPlace(content.state, content.gzip ? StateFormat::MednafenGzip : StateFormat::Mednafen, content.ramAt,
                  content.wramAt, found);
    if (content.gzip) {
        found.form = kGzip;
        found.param = static_cast<std::uint32_t>(levelFor(file.data));
        found.payload = std::move(content.inflated);
    }
    return FormatError::None;
}

FormatError rebuildMednafen(ByteSpan file, const Located& found, const ConsoleMemory& memory, Bytes& out)
{
    if (!(found.form & kGzip))
        return rebuildInPlace(file, found, memory, out);
    Bytes state;
    rebuildInPlace(spanOf(found.payload), found, memory, state);
    return deflateGzip(spanOf(state), static_cast<int>(found.param), file.data, out);
}

}  // namespace

const FormatUnit kMednafenUnit = {StateFormat::Mednafen, locateMednafen, rebuildMednafen};
