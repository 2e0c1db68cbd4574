#include "newer_state_io.h"

#include "file_replace.h"
#include "game_state.h"

#include <cerrno>
#include <cstdio>

namespace {

// No state of the console comes near this; anything larger is not one.
constexpr long kMaxStateBytes = 64L * 1024 * 1024;

enum class ReadWhole { Ok, CannotRead, Missing, TooLarge };

// Reads to the end of the file, whatever its length says: a folder, a
// device or a file that changes while it is read ends in an error or in
// what was really read, never in a length taken on trust. A file whose
// length is already too large is not read: `out` gets its first bytes only.
ReadWhole readWholeFile(const char* path, Bytes& out)
{
    out.clear();
    errno = 0;
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return errno == ENOENT ? ReadWhole::Missing : ReadWhole::CannotRead;
    // The length only sizes the buffer, or tells a file far too large.
    long hint = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        hint = std::ftell(file);
    if (std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return ReadWhole::CannotRead;
    }
    if (hint > kMaxStateBytes) {
        out.resize(16);
        out.resize(std::fread(out.data(), 1, out.size(), file));
        const bool failed = std::ferror(file) != 0;  // a folder, say
        std::fclose(file);
        return failed ? ReadWhole::CannotRead : ReadWhole::TooLarge;
    }
    std::size_t room = hint >= 0 && hint <= kMaxStateBytes ? static_cast<std::size_t>(hint) + 1 : 64 * 1024;
    ReadWhole result = ReadWhole::Ok;
    std::size_t got = 0;
    for (;;) {
        out.resize(got + room);
        std::size_t n = std::fread(out.data() + got, 1, room, file);
        got += n;
        if (n < room) {
            if (std::ferror(file))
                result = ReadWhole::CannotRead;
            break;
        }
        if (got > static_cast<std::size_t>(kMaxStateBytes)) {
            result = ReadWhole::TooLarge;
            break;
        }
        room = 64 * 1024;
    }
    std::fclose(file);
    out.resize(result == ReadWhole::Ok ? got : result == ReadWhole::TooLarge ? 16 : 0);
    return result;
}

// Whether the chunk after "NST" 0x1A and its length has an id as a tree's
// chunks have: one to four capitals or digits, padded with zeros.
bool startsLikeTree(ByteSpan file)
{
    if (file.size < 12)
        return false;
    const std::uint8_t* id = file.data + 8;
    int letters = 0;
    while (letters < 4 && ((id[letters] >= 'A' && id[letters] <= 'Z') || (id[letters] >= '0' && id[letters] <= '9')))
        ++letters;
    for (int i = letters; i < 4; ++i)
        if (id[i] != 0)
            return false;
    return letters > 0;
}

// The original Nestopia's states begin as Nestopia UE's trees do. A file
// whose tree does not read, that is long enough for the fixed Nestopia
// layout and does not even begin as a tree is taken for one of those; any
// other is a Nestopia UE state with the fault its unit found.
bool isFixedNestopia(ByteSpan file, FormatError treeReason)
{
    return treeReason != FormatError::None &&
           static_cast<std::int64_t>(file.size) >= layoutEnd(layoutFor(kKindNestopia)) && !startsLikeTree(file);
}

FormatError reasonWithoutUnit(StateFormat format)
{
    switch (format) {
    case StateFormat::FCEUltra:
    case StateFormat::SNSS: return FormatError::FixedLayout;
    case StateFormat::Unknown: return FormatError::NotRecognised;
    default: return FormatError::NotSupported;
    }
}

// Reads a whole file and finds its memories through its unit.
NewerResult readNewer(const char* path, Bytes& file, const FormatUnit*& unit, ConsoleMemory& memory,
                      Bytes* rest)
{
    switch (readWholeFile(path, file)) {
    case ReadWhole::Ok: break;
    case ReadWhole::CannotRead: return {NewerStep::CannotRead, StateFormat::Unknown, FormatError::None};
    case ReadWhole::Missing:
        return {NewerStep::CannotRead, StateFormat::Unknown, FormatError::None, FileCause::Missing};
    case ReadWhole::TooLarge:
        return {NewerStep::Refused, detectStateFormat(spanOf(file)), FormatError::TooLarge};
    }
    StateFormat format = detectStateFormat(spanOf(file));
    unit = unitFor(format);
    if (!unit)
        return {NewerStep::Refused, format, reasonWithoutUnit(format)};
    FormatError reason = unit->read(spanOf(file), memory, rest);
    if (format == StateFormat::Nestopia && isFixedNestopia(spanOf(file), reason))
        reason = FormatError::FixedLayout;
    if (reason != FormatError::None)
        return {NewerStep::Refused, format, reason};
    return {NewerStep::Ok, format, FormatError::None};
}

NewerStep stepOf(ReplaceResult result)
{
    switch (result) {
    case ReplaceResult::Ok: return NewerStep::Ok;
    case ReplaceResult::ReadOnly: return NewerStep::ReadOnly;
    case ReplaceResult::CreateFailed: return NewerStep::CreateTemp;
    case ReplaceResult::WriteFailed: return NewerStep::WriteTemp;
    case ReplaceResult::ReplaceFailed: return NewerStep::Replace;
    }
    return NewerStep::Replace;
}

}  // namespace

NewerResult loadNewerState(const char* path, FileSnapshot* opened)
{
    Bytes file;
    const FormatUnit* unit = nullptr;
    static ConsoleMemory memory;
    NewerResult result = readNewer(path, file, unit, memory, nullptr);
    if (result.step != NewerStep::Ok)
        return result;
    GameState loaded = gameState;
    decodeGameMemory(memory, loaded);
    gameState = loaded;
    if (opened) {
        opened->bytes.swap(file);
        opened->taken = true;
    }
    return result;
}

NewerResult saveNewerState(const char* path, FileSnapshot* opened, IfChanged ifChanged)
{
    Bytes file;
    Bytes rest;
    const FormatUnit* unit = nullptr;
    static ConsoleMemory edited;
    NewerResult result = readNewer(path, file, unit, edited, &rest);
    if (result.step != NewerStep::Ok)
        return result;
    // What was read again is what the new file is built from, so the file
    // compared is the file rewritten.
    if (opened && opened->taken && file != opened->bytes && ifChanged == IfChanged::Stop)
        return {NewerStep::ChangedSinceOpen, result.format, FormatError::None};
    encodeGameMemory(gameState, edited);

    Bytes built;
    FormatError reason = unit->write(spanOf(file), edited, built);
    if (reason != FormatError::None)
        return {NewerStep::BuildFailed, result.format, reason};

    // The new file must read back, through the same unit, as exactly the
    // edited memories and everything else as it was.
    static ConsoleMemory readBack;
    Bytes restBack;
    if (detectStateFormat(spanOf(built)) != result.format ||
        unit->read(spanOf(built), readBack, &restBack) != FormatError::None || readBack != edited ||
        restBack != rest)
        return {NewerStep::CheckFailed, result.format, FormatError::None};

    result.step = stepOf(replaceFileContents(path, built.data(), built.size(), &result.cause));
    if (result.step == NewerStep::Ok && opened) {
        opened->bytes.swap(built);
        opened->taken = true;
    }
    return result;
}

ForeignFormat foreignFormatFor(const char* path, int kind)
{
    std::uint8_t head[8] = {};
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return {StateFormat::Unknown, false};
    std::size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);

    StateFormat format = detectStateFormat({head, got});
    bool nestopiaUe = false;
    if (format == StateFormat::Nestopia) {
        // Only the tree tells the two apart.
        Bytes whole;
        static ConsoleMemory memory;
        nestopiaUe = readWholeFile(path, whole) == ReadWhole::Ok &&
                     kNestopiaUnit.read(spanOf(whole), memory, nullptr) == FormatError::None;
    }
    StateFormat own = StateFormat::Unknown;
    switch (kind) {
    case kKindNNNesterJ: own = StateFormat::SNSS; break;
    case kKindFCEUltra: own = StateFormat::FCEUltra; break;
    case kKindNestopia: own = nestopiaUe ? StateFormat::Unknown : StateFormat::Nestopia; break;
    default: break;  // Nesticle's states carry no bytes of their own
    }
    if (format == own)
        return {StateFormat::Unknown, false};
    return {format, nestopiaUe};
}
