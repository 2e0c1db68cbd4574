#include "newer_state_io.h"

#include "file_replace.h"

#include <cstdio>

namespace {

// No state of the console comes near this; anything larger is not one.
constexpr long kMaxStateBytes = 64L * 1024 * 1024;

enum class ReadWhole { Ok, CannotRead, TooLarge };

ReadWhole readWholeFile(const char* path, Bytes& out)
{
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return ReadWhole::CannotRead;
    ReadWhole result = ReadWhole::CannotRead;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0 && (length = std::ftell(file)) >= 0 &&
        std::fseek(file, 0, SEEK_SET) == 0) {
        if (length > kMaxStateBytes) {
            result = ReadWhole::TooLarge;
        } else {
            out.resize(static_cast<std::size_t>(length));
            if (std::fread(out.data(), 1, out.size(), file) == out.size())
                result = ReadWhole::Ok;
        }
    }
    std::fclose(file);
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

// Reads a whole file and finds its memories through its unit.
NewerResult readNewer(const char* path, Bytes& file, const FormatUnit*& unit, ConsoleMemory& memory,
                      Bytes* rest)
{
    switch (readWholeFile(path, file)) {
    case ReadWhole::Ok: break;
    case ReadWhole::CannotRead: return {NewerStep::CannotRead, StateFormat::Unknown, FormatError::None};
    case ReadWhole::TooLarge: return {NewerStep::Refused, StateFormat::Unknown, FormatError::TooLarge};
    }
    StateFormat format = detectStateFormat(spanOf(file));
    unit = unitFor(format);
    if (!unit)
        return {NewerStep::Refused, format, reasonWithoutUnit(format)};
    FormatError reason = unit->read(spanOf(file), memory, rest);
    if (reason != FormatError::None)
        return {NewerStep::Refused, format, reason};
    return {NewerStep::Ok, format, FormatError::None};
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

NewerResult loadNewerState(const char* path)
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
    return result;
}

NewerResult saveNewerState(const char* path)
{
    Bytes file;
    Bytes rest;
    const FormatUnit* unit = nullptr;
    static ConsoleMemory edited;
    NewerResult result = readNewer(path, file, unit, edited, &rest);
    if (result.step != NewerStep::Ok)
        return result;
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

    result.step = stepOf(replaceFileContents(path, built.data(), built.size()));
    return result;
}

StateFormat foreignFormatFor(const char* path, int kind)
{
    std::uint8_t head[8] = {};
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return StateFormat::Unknown;
    std::size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);

    StateFormat format = detectStateFormat({head, got});
    StateFormat own = StateFormat::Unknown;
    switch (kind) {
    case kKindNNNesterJ: own = StateFormat::SNSS; break;
    case kKindFCEUltra: own = StateFormat::FCEUltra; break;
    case kKindNestopia: own = StateFormat::Nestopia; break;
    default: break;  // Nesticle's states carry no bytes of their own
    }
    return format == own ? StateFormat::Unknown : format;
}
