#include "newer_state_io.h"

#include "file_replace.h"
#include "file_whole.h"

namespace {

// No state of the console comes near this; anything larger is not one.
constexpr std::size_t kMaxStateBytes = 64u * 1024 * 1024;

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
    switch (readWholeFile(path, kMaxStateBytes, file)) {
    case WholeRead::Ok: break;
    case WholeRead::CannotRead: return {NewerStep::CannotRead, StateFormat::Unknown, FormatError::None};
    case WholeRead::TooLarge: return {NewerStep::Refused, StateFormat::Unknown, FormatError::TooLarge};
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
    std::uint8_t head[8] = {};
    std::size_t got = 0;
    readFileStart(path, head, sizeof head, got);  // what was read counts, even before a failure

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
