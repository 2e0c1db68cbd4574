/*
 * Tells what stands at a path by comparing its bytes with the copies kept at opening and at the
 * last save, and can write the opened copy back. lookAtFile reads the file and hands its bytes to
 * lookAtBytes; only when the read fails does it ask the system for a cause. putBackAsOpened
 * decodes the copy into a local state first, replaces the file next, and changes gameState and the
 * last-saved snapshot only once that has succeeded.
 */
#include "put_back.h"

#include "file_whole.h"

#include <algorithm>
#include <memory>

namespace {

// What the unit of today's formats found in the copy as opened, found
// again only where it was not kept.
std::shared_ptr<const Located> foundIn(const FileSnapshot& copy)
{
    if (copy.found)
        return copy.found;
    auto fresh = std::make_shared<Located>();
    // A copy that no longer locates gives null: lookAtBytes then skips its comparison of writers,
    // while putBackAsOpened refuses to write.
    if (locateNewerState(spanOf(copy.bytes), *fresh).step != NewerStep::Ok)
        return nullptr;
    return fresh;
}

bool same(ByteSpan now, const Bytes& bytes)
{
    // The sizes are compared first, so std::equal never reads past the end of `now`.
    return now.size == bytes.size() && std::equal(bytes.begin(), bytes.end(), now.data);
}

}  // namespace

FileLook lookAtBytes(ByteSpan now, int kind, const FileSnapshot& asOpened, const FileSnapshot* lastSaved)
{
    // Changed is what remains when no test below settles on something else.
    FileLook look = {FileNow::Changed};
    look.size = now.size;
    if (same(now, asOpened.bytes)) {
        look.now = FileNow::AsOpened;
        return look;
    }
    // Without `taken` the snapshot's bytes do not stand for the file, as after a save whose close
    // failed.
    if (lastSaved && lastSaved->taken && same(now, lastSaved->bytes)) {
        look.now = FileNow::AsSaved;
        return look;
    }
    if (now.size == 0) {
        look.now = FileNow::Damaged;
        look.reason = FormatError::Empty;
        return look;
    }
    if (kind != kKindNewer) {
        // Asked before the mark and the length, since another emulator's file can fail those too
        // and would be called damaged or cut short. A file of exactly layoutEnd bytes is long
        // enough and stays Changed; one byte less is CutShort.
        ForeignFormat foreign = foreignFormatIn(now, kind);
        if (foreign.format != StateFormat::Unknown) {
            look.now = FileNow::OtherEmulator;
            look.format = foreign.format;
        } else if (lacksOwnMark(now, kind)) {
            look.now = FileNow::Damaged;
            look.reason = FormatError::NotRecognised;
        } else if (static_cast<std::int64_t>(now.size) < layoutEnd(layoutFor(kind))) {
            look.now = FileNow::CutShort;
        }
        return look;
    }
    Located found;
    NewerResult read = locateNewerState(now, found);
    look.format = read.format;
    if (read.step != NewerStep::Ok) {
        look.now = FileNow::Damaged;
        look.reason = read.reason;
        return look;
    }
    std::shared_ptr<const Located> was = foundIn(asOpened);
    const StateFormat writer = writerOf(now, found);
    // Writers are compared, not outer formats, so a Mednafen state that is now compressed and was
    // not before is still Changed.
    if (was && writer != writerOf(spanOf(asOpened.bytes), *was)) {
        look.now = FileNow::OtherEmulator;
        look.format = nameOfOther(detectStateFormat(spanOf(asOpened.bytes)), now, writer);
    }
    return look;
}

FileLook lookAtFile(const char* path, int kind, const FileSnapshot& asOpened, const FileSnapshot* lastSaved)
{
    Bytes now;
    switch (readWholeFile(path, kMaxStateBytes, now)) {
    case WholeRead::Ok: return lookAtBytes(spanOf(now), kind, asOpened, lastSaved);
    case WholeRead::TooLarge: {
        // Far larger than any state: whatever it is, it is not the state.
        FileLook look = {FileNow::Damaged, detectStateFormat(spanOf(now)), FormatError::TooLarge};
        return look;
    }
    case WholeRead::Missing:
    case WholeRead::CannotRead: break;
    }
    FileLook look = {FileNow::Unreadable};
    look.cause = causeAt(path);
    if (look.cause == FileCause::Missing)
        look.now = FileNow::Gone;
    else if (look.cause == FileCause::Folder)
        look.now = FileNow::Folder;
    return look;
}

NewerResult putBackAsOpened(const char* path, int kind, const FileSnapshot& asOpened, FileSnapshot* lastSaved)
{
    const ByteSpan copy = spanOf(asOpened.bytes);
    // The values it holds, read before anything is written: a copy that no
    // longer reads is not written.
    GameState restored = gameState;
    std::shared_ptr<const Located> found;
    if (kind == kKindNewer) {
        found = foundIn(asOpened);
        if (!found)
            return {NewerStep::CheckFailed, detectStateFormat(copy), FormatError::None};
        // `restored` began as a copy of gameState, so a replacement that fails below leaves the
        // edited values alone.
        decodeGameMemory(found->memory, restored);
    } else if (!asOpened.taken || decodeFixedState(copy, kind, restored) != StateResult::Ok) {
        return {NewerStep::CheckFailed, StateFormat::Unknown, FormatError::None};
    }
    NewerResult result = {NewerStep::Ok, kind == kKindNewer ? detectStateFormat(copy) : StateFormat::Unknown,
                          FormatError::None};
    // A folder in its place is not written over, nor made a file.
    if (causeAt(path) == FileCause::Folder) {
        result.step = NewerStep::CreateTemp;
        result.cause = FileCause::Folder;
        return result;
    }
    switch (replaceFileContents(path, copy.data, copy.size, &result.cause, IfMissing::Create)) {
    case ReplaceResult::Ok: break;
    case ReplaceResult::ReadOnly: result.step = NewerStep::ReadOnly; return result;
    case ReplaceResult::CreateFailed: result.step = NewerStep::CreateTemp; return result;
    case ReplaceResult::WriteFailed: result.step = NewerStep::WriteTemp; return result;
    case ReplaceResult::ReplaceFailed: result.step = NewerStep::Replace; return result;
    }
    // Every failure has returned by now, so the edited state and the snapshot follow the file
    // together.
    gameState = restored;
    if (lastSaved) {
        lastSaved->bytes = asOpened.bytes;
        lastSaved->found = kind == kKindNewer ? found : nullptr;
        // The file now equals both snapshots; lookAtBytes tests the opened one first and answers
        // AsOpened.
        lastSaved->taken = true;
    }
    return result;
}
