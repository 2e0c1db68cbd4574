#include "newer_state_io.h"

#include "file_replace.h"

#include <cstdio>

namespace {

// No state of the console comes near this; anything larger is not one.
constexpr long kMaxStateBytes = 64L * 1024 * 1024;

enum class ReadWhole { Ok, CannotRead, TooLarge };

// Reads to the end of the file, whatever its length says: a folder, a
// device or a file that changes while it is read ends in an error or in
// what was really read, never in a length taken on trust.
ReadWhole readWholeFile(const char* path, Bytes& out)
{
    out.clear();
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return ReadWhole::CannotRead;
    // The length only sizes the buffer.
    long hint = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        hint = std::ftell(file);
    if (std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return ReadWhole::CannotRead;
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
    out.resize(result == ReadWhole::Ok ? got : 0);
    return result;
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

NewerResult readWhole(const char* path, Bytes& file)
{
    switch (readWholeFile(path, file)) {
    case ReadWhole::Ok: break;
    case ReadWhole::CannotRead: return {NewerStep::CannotRead, StateFormat::Unknown, FormatError::None};
    case ReadWhole::TooLarge: return {NewerStep::Refused, StateFormat::Unknown, FormatError::TooLarge};
    }
    return {NewerStep::Ok, StateFormat::Unknown, FormatError::None};
}

NewerStep stepOf(ReplaceResult result)
{
    switch (result) {
    case ReplaceResult::Ok: return NewerStep::Ok;
    case ReplaceResult::CreateFailed: return NewerStep::CreateTemp;
    case ReplaceResult::WriteFailed: return NewerStep::WriteTemp;
    case ReplaceResult::ReplaceFailed: return NewerStep::Replace;
    }
    return NewerStep::Replace;
}

}  // namespace

NewerResult locateNewerState(ByteSpan file, Located& found)
{
    StateFormat format = detectStateFormat(file);
    const FormatUnit* unit = unitFor(format);
    if (!unit) {
        found = Located();
        return {NewerStep::Refused, format, reasonWithoutUnit(format)};
    }
    FormatError reason = unit->locate(file, found);
    if (reason != FormatError::None)
        return {NewerStep::Refused, format, reason};
    return {NewerStep::Ok, format, FormatError::None};
}

NewerResult buildNewerState(ByteSpan file, const Located& found, const GameState& state, Bytes& out,
                            Located& check)
{
    const StateFormat format = detectStateFormat(file);
    const FormatUnit* unit = unitFor(format);
    ConsoleMemory edited = found.memory;
    encodeGameMemory(state, edited);

    FormatError reason = unit->rebuild(file, found, edited, out);
    if (reason != FormatError::None)
        return {NewerStep::BuildFailed, format, reason};

    // The new file must read back, through the same unit, as exactly the
    // edited memories and everything else as it was.
    if (detectStateFormat(spanOf(out)) != format || unit->locate(spanOf(out), check) != FormatError::None ||
        check.memory != edited || check.rest != found.rest)
        return {NewerStep::CheckFailed, format, FormatError::None};
    return {NewerStep::Ok, format, FormatError::None};
}

NewerResult loadNewerState(const char* path, NewerOpened& opened)
{
    Bytes file;
    Located found;
    NewerResult result = readWhole(path, file);
    if (result.step == NewerStep::Ok)
        result = locateNewerState(spanOf(file), found);
    if (result.step != NewerStep::Ok)
        return result;
    GameState loaded = gameState;
    decodeGameMemory(found.memory, loaded);
    gameState = loaded;
    opened.file = std::move(file);
    opened.found = std::move(found);
    return result;
}

NewerResult loadNewerState(const char* path)
{
    NewerOpened opened;
    return loadNewerState(path, opened);
}

NewerResult saveNewerState(const char* path, NewerOpened& opened)
{
    Bytes file;
    NewerResult result = readWhole(path, file);
    if (result.step != NewerStep::Ok)
        return result;
    if (opened.found.format == StateFormat::Unknown || file != opened.file) {
        opened.file.clear();
        result = locateNewerState(spanOf(file), opened.found);
        if (result.step != NewerStep::Ok)
            return result;
        opened.file = std::move(file);
    }

    Bytes built;
    Located check;
    result = buildNewerState(spanOf(opened.file), opened.found, gameState, built, check);
    if (result.step != NewerStep::Ok)
        return result;
    result.step = stepOf(replaceFileContents(path, built.data(), built.size()));
    if (result.step == NewerStep::Ok) {
        opened.file = std::move(built);
        opened.found = std::move(check);
    }
    return result;
}

NewerResult saveNewerState(const char* path)
{
    NewerOpened opened;
    return saveNewerState(path, opened);
}

StateFormat foreignFormatFor(const char* path, int kind)
{
    // Enough for every format's mark, and for a puNES header, which has none.
    std::uint8_t head[128] = {};
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return StateFormat::Unknown;
    std::size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);

    StateFormat format = detectStateFormat({head, got});
    // A gzip member is told by what it inflates to: the whole file.
    Bytes whole;
    if (got >= 2 && head[0] == 0x1F && head[1] == 0x8B && readWholeFile(path, whole) == ReadWhole::Ok)
        format = detectStateFormat(spanOf(whole));
    StateFormat own = StateFormat::Unknown;
    switch (kind) {
    case kKindNNNesterJ: own = StateFormat::SNSS; break;
    case kKindFCEUltra: own = StateFormat::FCEUltra; break;
    case kKindNestopia: own = StateFormat::Nestopia; break;
    default: break;  // Nesticle's states carry no bytes of their own
    }
    return format == own ? StateFormat::Unknown : format;
}
