#include "newer_state_io.h"

#include "file_replace.h"
#include "file_whole.h"
#include "game_state.h"

#include <cstring>
#include <utility>

namespace {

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

FormatError reasonWithoutUnit(StateFormat format, ByteSpan file)
{
    switch (format) {
    case StateFormat::Gzip: return gzipFault(file);
    case StateFormat::Zip: return zipFault(file);
    case StateFormat::FCEUltra:
    case StateFormat::SNSS: return FormatError::FixedLayout;
    case StateFormat::Unknown: return FormatError::NotRecognised;
    default: return FormatError::NotSupported;
    }
}

// Reads the whole file; a file far too large is refused by what its first
// bytes look like.
NewerResult readWhole(const char* path, Bytes& file)
{
    switch (readWholeFile(path, kMaxStateBytes, file)) {
    case WholeRead::Ok: break;
    case WholeRead::CannotRead: return {NewerStep::CannotRead, StateFormat::Unknown, FormatError::None};
    case WholeRead::Missing:
        return {NewerStep::CannotRead, StateFormat::Unknown, FormatError::None, FileCause::Missing};
    case WholeRead::TooLarge:
        return {NewerStep::Refused, detectStateFormat(spanOf(file)), FormatError::TooLarge};
    }
    return {NewerStep::Ok, StateFormat::Unknown, FormatError::None};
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

void keep(FileSnapshot& opened, Bytes& file, Located& found)
{
    opened.bytes.swap(file);
    opened.found = std::make_shared<const Located>(std::move(found));
    opened.taken = true;
}

}  // namespace

StateFormat writerOf(ByteSpan file, const Located& found)
{
    StateFormat format = detectStateFormat(file);
    if ((format == StateFormat::RetroArch || format == StateFormat::RetroArchRzip) && found.inner)
        return found.inner->format;
    return format == StateFormat::MednafenGzip ? StateFormat::Mednafen : format;
}

StateFormat nameOfOther(StateFormat wasForm, ByteSpan now, StateFormat writer)
{
    StateFormat outer = detectStateFormat(now);
    return outer == wasForm ? writer : outer;
}

NewerResult locateNewerState(ByteSpan file, Located& found)
{
    StateFormat format = detectStateFormat(file);
    const FormatUnit* unit = unitFor(format);
    if (!unit) {
        clearLocated(found);
        return {NewerStep::Refused, format, reasonWithoutUnit(format, file)};
    }
    FormatError reason = unit->locate(file, found);
    if (format == StateFormat::Nestopia && isFixedNestopia(file, reason))
        reason = FormatError::FixedLayout;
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

NewerResult loadNewerState(const char* path, FileSnapshot* opened)
{
    Bytes file;
    NewerResult result = readWhole(path, file);
    if (result.step != NewerStep::Ok)
        return result;
    // A snapshot of these very bytes already says what is in them.
    if (opened && opened->taken && opened->found && file == opened->bytes) {
        GameState loaded = gameState;
        decodeGameMemory(opened->found->memory, loaded);
        gameState = loaded;
        return {NewerStep::Ok, detectStateFormat(spanOf(file)), FormatError::None};
    }
    Located found;
    result = locateNewerState(spanOf(file), found);
    if (result.step != NewerStep::Ok)
        return result;
    GameState loaded = gameState;
    decodeGameMemory(found.memory, loaded);
    gameState = loaded;
    if (opened)
        keep(*opened, file, found);
    return result;
}

NewerResult saveNewerState(const char* path, FileSnapshot* opened, IfChanged ifChanged)
{
    Bytes file;
    NewerResult result = readWhole(path, file);
    if (result.step != NewerStep::Ok)
        return result;
    // What was found at the open or the last save holds for the same bytes.
    const bool unchanged = opened && opened->taken && file == opened->bytes;
    std::shared_ptr<const Located> found;
    if (unchanged && opened->found) {
        found = opened->found;
        result = {NewerStep::Ok, detectStateFormat(spanOf(file)), FormatError::None};
    } else {
        auto fresh = std::make_shared<Located>();
        result = locateNewerState(spanOf(file), *fresh);
        if (result.step != NewerStep::Ok)
            return result;
        found = std::move(fresh);
    }
    // A state of another emulator in its place takes no save, asked or not.
    if (opened && opened->taken && !unchanged && opened->found) {
        StateFormat writer = writerOf(spanOf(file), *found);
        if (writer != writerOf(spanOf(opened->bytes), *opened->found))
            return {NewerStep::OtherEmulator, nameOfOther(detectStateFormat(spanOf(opened->bytes)), spanOf(file), writer),
                    FormatError::None};
    }
    // What was read again is what the new file is built from, so the file
    // compared is the file rewritten.
    if (opened && opened->taken && !unchanged && ifChanged == IfChanged::Stop)
        return {NewerStep::ChangedSinceOpen, result.format, FormatError::None};

    // The unchanged file is the snapshot's bytes: one copy of it is enough
    // while the new file is built beside it.
    if (unchanged)
        Bytes().swap(file);
    Bytes built;
    Located check;
    result = buildNewerState(unchanged ? spanOf(opened->bytes) : spanOf(file), *found, gameState, built, check);
    if (result.step != NewerStep::Ok)
        return result;
    result.step = stepOf(replaceFileContents(path, built.data(), built.size(), &result.cause));
    if (result.step == NewerStep::Ok && opened)
        keep(*opened, built, check);
    return result;
}

ForeignFormat foreignFormatIn(ByteSpan file, int kind)
{
    StateFormat format = detectStateFormat(file);
    bool nestopiaUe = false;
    if (format == StateFormat::Nestopia) {
        // Only the tree tells the two apart.
        Located found;
        nestopiaUe = kNestopiaUnit.locate(file, found) == FormatError::None;
    }
    StateFormat own = StateFormat::Unknown;
    switch (kind) {
    case kKindNNNesterJ: own = StateFormat::SNSS; break;
    case kKindFCEUltra: own = StateFormat::FCEUltra; break;
    case kKindNestopia: own = nestopiaUe ? StateFormat::Unknown : StateFormat::Nestopia; break;
    default: break;  // Nesticle's states carry no bytes of their own
    }
    // A gzip member that is no Mednafen state names no format another entry
    // reads, and a Nesticle state begins with the cartridge's battery RAM,
    // which may hold any bytes: it goes as a file of no known bytes does.
    if (format == own || format == StateFormat::Gzip || format == StateFormat::Zip)
        return {StateFormat::Unknown, false};
    return {format, nestopiaUe};
}

ForeignFormat foreignFormatFor(const char* path, int kind)
{
    // Enough for every format's mark, and for a puNES header, which has none
    // (from 0.111 on, told by RAM's flag and size at 459 or 460 when the
    // preview lies beyond).
    std::uint8_t head[512] = {};
    std::size_t got = 0;
    if (!readFileStart(path, head, sizeof head, got) && got == 0)
        return {StateFormat::Unknown, false};
    // A file that begins as a Nestopia tree is told by its tree, a gzip member
    // by what it inflates to, a zip by its directory at its end: all are read
    // whole.
    bool nestopia = detectStateFormat({head, got}) == StateFormat::Nestopia;
    bool gzip = got >= 2 && head[0] == 0x1F && head[1] == 0x8B;
    bool zip = got >= 4 && std::memcmp(head, "PK\x03\x04", 4) == 0;
    Bytes whole;
    if ((nestopia || gzip || zip) && readWholeFile(path, kMaxStateBytes, whole) == WholeRead::Ok)
        return foreignFormatIn(spanOf(whole), kind);
    return foreignFormatIn({head, got}, kind);
}

bool lacksOwnMark(ByteSpan file, int kind)
{
    StateFormat own = StateFormat::Unknown;
    switch (kind) {
    case kKindNNNesterJ: own = StateFormat::SNSS; break;
    case kKindFCEUltra: own = StateFormat::FCEUltra; break;
    case kKindNestopia: own = StateFormat::Nestopia; break;
    default: return false;
    }
    // An empty file is told as too short for the layout: it is no Nesticle
    // state either.
    if (file.size == 0)
        return false;
    const StateMagic mark = magicOf(own);
    return file.size < mark.length || std::memcmp(file.data, mark.bytes, mark.length) != 0;
}

bool lacksOwnMarkFor(const char* path, int kind)
{
    std::uint8_t head[8] = {};
    std::size_t got = 0;
    if (!readFileStart(path, head, sizeof head, got))
        return false;
    return lacksOwnMark({head, got}, kind);
}

EmulatorKind entryReading(const ForeignFormat& foreign)
{
    return foreign.format == StateFormat::Nestopia && foreign.nestopiaUe ? kKindNewer : kindReading(foreign.format);
}

EmulatorKind kindReading(StateFormat format)
{
    switch (format) {
    case StateFormat::FCEUltra: return kKindFCEUltra;
    case StateFormat::SNSS: return kKindNNNesterJ;
    case StateFormat::Nestopia: return kKindNestopia;
    case StateFormat::Unknown:
    case StateFormat::Gzip:
    case StateFormat::Zip: return kKindNone;
    default: return kKindNewer;
    }
}

EmulatorKind kindAfterRefusal(StateFormat format, FormatError reason)
{
    if (reason == FormatError::FixedLayout)
        return kindReading(format);
    if (reason == FormatError::NotRecognised && format == StateFormat::Unknown)
        return kKindNesticle;
    return kKindNone;
}
