// The fixed layouts: the nine blocks at their file offsets, decoded from
// and encoded into bytes in memory, and written into a file in place.
#include "game_state.h"
#include "block_codecs.h"
#include "file_in_place.h"
#include "file_whole.h"
#include "state_io_seam.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

SaveFileCalls saveFileCalls = {writeAt, closeInPlace};

namespace {

constexpr int kLargestBlockBytes = kPartyBlockBytes;

// The first file byte any present block of the layout covers.
std::int64_t layoutStart(const StateLayout& layout)
{
    std::int64_t start = -1;
    for (std::int32_t offset : layout.offsets)
        if (offset >= 0 && (start < 0 || offset < start))
            start = offset;
    return start;
}

// The part of a file that a layout covers, from its first block's first byte
// to its last block's end (NNNesterJ's, from the wages to the stock flags,
// is the widest at 13,413 bytes).
struct Covered {
    std::int64_t start;  // -1: the layout has no block
    std::size_t size;
    std::uint8_t bytes[16 * 1024];
    const std::uint8_t* at(std::int32_t offset) const { return bytes + (offset - start); }
};

// Reads the covered part of the file in one go; a file that ends before the
// layout's furthest block is TooShort.
StateResult readCovered(InPlaceFile file, const StateLayout& layout, Covered& covered)
{
    covered.start = layoutStart(layout);
    covered.size = 0;
    if (covered.start < 0)
        return StateResult::Ok;
    std::int64_t size = layoutEnd(layout) - covered.start;
    if (size > static_cast<std::int64_t>(sizeof covered.bytes))
        return StateResult::ReadFailed;
    covered.size = static_cast<std::size_t>(size);
    std::size_t got = 0;
    if (!readAt(file, covered.start, covered.bytes, covered.size, got))
        return StateResult::ReadFailed;
    return got < covered.size ? StateResult::TooShort : StateResult::Ok;
}

// Decodes the blocks of `layout`, each from `blockAt(offset)`.
template <typename BlockAt>
void decodeBlocks(const StateLayout& layout, BlockAt blockAt, GameState& state)
{
    for (StateBlock id : kBlockLoadOrder) {
        std::int32_t offset = layout.at(id);
        if (offset >= 0)
            blockCodec(id).decode(blockAt(offset), state);
    }
}

bool writeBlock(InPlaceFile file, const BlockCodec& block, std::int32_t offset, const std::uint8_t* bytes)
{
    return saveFileCalls.writeAt(file, offset, bytes, static_cast<std::size_t>(block.size));
}

// After the write of kBlockSaveOrder[failed] failed: puts the old bytes of
// that block and of every block before it back, last written first (where
// two blocks share a byte, the old byte is the same in both), then reads
// them again. Returns the blocks whose bytes still differ from the old ones;
// those not put back when they cannot be read again.
std::uint16_t putBack(InPlaceFile file, const StateLayout& layout, const Covered& before, int failed)
{
    std::uint16_t notPutBack = 0;
    std::uint16_t attempted = 0;
    for (int i = failed; i >= 0; --i) {
        const BlockCodec& block = blockCodec(kBlockSaveOrder[i]);
        std::int32_t offset = layout.at(block.id);
        if (offset < 0)
            continue;
        attempted |= blockBit(block.id);
        if (!writeBlock(file, block, offset, before.at(offset)))
            notPutBack |= blockBit(block.id);
    }
    static Covered again;
    if (readCovered(file, layout, again) != StateResult::Ok || again.size != before.size)
        return notPutBack;
    std::uint16_t differ = 0;
    for (StateBlock id : kBlockSaveOrder) {
        const BlockCodec& block = blockCodec(id);
        std::int32_t offset = layout.at(id);
        if (offset >= 0 && (attempted & blockBit(id)) &&
            !std::equal(before.at(offset), before.at(offset) + block.size, again.at(offset)))
            differ |= blockBit(id);
    }
    return differ;
}

// The file opened for its blocks, unless it is marked read-only or cannot
// be opened: ReadOnly and CannotOpen.
StateResult openForBlocks(const char* path, InPlaceFile& file)
{
    switch (openInPlace(path, file)) {
    case InPlaceOpen::Opened: return StateResult::Ok;
    case InPlaceOpen::ReadOnly: return StateResult::ReadOnly;
    case InPlaceOpen::Failed: break;
    }
    return StateResult::CannotOpen;
}

// No state comes near this; the snapshot of a larger file is not taken.
constexpr std::size_t kSnapshotLimit = 64u * 1024 * 1024;

// Every byte of the open file; false when it cannot be read or is larger
// than kSnapshotLimit.
bool readWhole(InPlaceFile file, std::vector<std::uint8_t>& out)
{
    static std::uint8_t piece[64 * 1024];
    out.clear();
    for (;;) {
        std::size_t got = 0;
        if (!readAt(file, static_cast<std::int64_t>(out.size()), piece, sizeof piece, got))
            return false;
        out.insert(out.end(), piece, piece + got);
        if (out.size() > kSnapshotLimit)
            return false;
        if (got < sizeof piece)
            return true;
    }
}

}  // namespace

StateResult decodeFixedState(ByteSpan file, int kind, GameState& state)
{
    const StateLayout layout = layoutFor(kind);
    if (static_cast<std::int64_t>(file.size) < layoutEnd(layout))
        return StateResult::TooShort;
    decodeBlocks(layout, [&](std::int32_t offset) { return file.data + offset; }, state);
    return StateResult::Ok;
}

StateResult rebuildFixedState(ByteSpan file, int kind, const GameState& state, Bytes& out)
{
    const StateLayout layout = layoutFor(kind);
    if (static_cast<std::int64_t>(file.size) < layoutEnd(layout))
        return StateResult::TooShort;
    out.assign(file.data, file.data + file.size);
    for (StateBlock id : kBlockSaveOrder) {
        std::int32_t offset = layout.at(id);
        if (offset >= 0)
            blockCodec(id).encode(state, out.data() + offset);
    }
    return StateResult::Ok;
}

StateResult loadState(const char* path, int kind, FileSnapshot* opened)
{
    StateLayout layout = layoutFor(kind);
    InPlaceFile file;
    if (StateResult opening = openForBlocks(path, file); opening != StateResult::Ok)
        return opening;

    static Covered covered;
    StateResult result = readCovered(file, layout, covered);
    static FileSnapshot whole;
    if (result == StateResult::Ok && opened)
        whole.taken = readWhole(file, whole.bytes);
    closeInPlace(file);
    if (result != StateResult::Ok)
        return result;
    // The editor holds a copy of every file it opens, for Put Back and for
    // the check of every save: a file it cannot hold is not opened.
    if (opened && !whole.taken)
        return whole.bytes.size() > kSnapshotLimit ? StateResult::TooLarge : StateResult::ReadFailed;
    // Decoded into a copy first, so that a failure above leaves the edited
    // state untouched; the same decoding as decodeFixedState's, on the part
    // of the file that was read.
    GameState loaded = gameState;
    decodeBlocks(layout, [&](std::int32_t offset) { return covered.at(offset); }, loaded);
    gameState = loaded;
    if (opened) {
        std::swap(*opened, whole);
        opened->found.reset();  // a fixed layout has no unit's findings
    }
    return StateResult::Ok;
}

StateResult loadStateForReading(const char* path, int kind, FileSnapshot* opened)
{
    static FileSnapshot whole;
    switch (readWholeFile(path, kSnapshotLimit, whole.bytes)) {
    case WholeRead::Ok: break;
    case WholeRead::TooLarge: return StateResult::TooLarge;
    case WholeRead::CannotRead:
    case WholeRead::Missing: return StateResult::CannotOpen;
    }
    GameState loaded = gameState;
    StateResult result = decodeFixedState(spanOf(whole.bytes), kind, loaded);
    if (result != StateResult::Ok)
        return result;
    gameState = loaded;
    if (opened) {
        whole.taken = true;
        whole.found.reset();
        std::swap(*opened, whole);
    }
    return StateResult::Ok;
}

namespace {

// The steps of a save in place, whatever the blocks' new bytes are:
// `blockBytes(block, offset, buffer)` gives them, one block at a time.
template <typename BlockBytes>
StateResult writeBlocksInPlace(const char* path, int kind, SaveReport* report, FileSnapshot* opened,
                               IfChanged ifChanged, BlockBytes blockBytes)
{
    if (report)
        report->changed = 0;
    StateLayout layout = layoutFor(kind);
    InPlaceFile file;
    if (StateResult opening = openForBlocks(path, file); opening != StateResult::Ok)
        return opening;

    // One read both keeps the blocks' old bytes and finds a file too short.
    static Covered before;
    StateResult result = readCovered(file, layout, before);
    if (result != StateResult::Ok) {
        closeInPlace(file);
        return result;
    }
    // The whole file now, against what it was: an emulator may have saved
    // into it since. It becomes the new snapshot once the blocks are in.
    static std::vector<std::uint8_t> now;
    const bool compare = opened && opened->taken;
    if (compare) {
        if (!readWhole(file, now)) {
            closeInPlace(file);
            return StateResult::ReadFailed;
        }
        if (static_cast<std::int64_t>(now.size()) < layoutEnd(layout)) {
            closeInPlace(file);
            return StateResult::TooShort;  // cut short since the first read
        }
        if (now != opened->bytes && ifChanged == IfChanged::Stop) {
            closeInPlace(file);
            return StateResult::ChangedSinceOpen;
        }
    }

    // Each block is encoded and written on its own, in kBlockSaveOrder, as
    // rebuildFixedState lays them out.
    std::uint8_t buffer[kLargestBlockBytes];
    std::uint16_t written = 0;
    std::uint16_t changed = 0;
    for (int i = 0; i < kBlockCount; ++i) {
        const BlockCodec& block = blockCodec(kBlockSaveOrder[i]);
        std::int32_t offset = layout.at(block.id);
        if (offset < 0)
            continue;
        blockBytes(block, offset, buffer);
        if (!writeBlock(file, block, offset, buffer)) {
            changed = putBack(file, layout, before, i);
            result = changed ? StateResult::PartlyWritten : StateResult::WriteFailed;
            // Partly changed by this save itself: what it holds now is
            // what the next save compares with, where it can be read.
            if (compare && result == StateResult::PartlyWritten && !readWhole(file, opened->bytes))
                opened->taken = false;
            if (compare)
                opened->found.reset();
            break;
        }
        written |= blockBit(block.id);
        if (compare)
            std::copy(buffer, buffer + block.size, now.begin() + offset);
    }
    // A failed close may mean that writes the system had taken never reached
    // the file: nothing can be checked any more, so every block written may
    // have changed.
    if (!saveFileCalls.close(file) && result == StateResult::Ok) {
        result = StateResult::PartlyWritten;
        changed = written;
        if (compare)
            opened->taken = false;  // what the file holds cannot be known
    }
    if (report)
        report->changed = changed;
    if (compare && result == StateResult::Ok) {
        opened->bytes.swap(now);
        opened->found.reset();
    }
    return result;
}

}  // namespace

StateResult saveState(const char* path, int kind, SaveReport* report, FileSnapshot* opened, IfChanged ifChanged)
{
    return writeBlocksInPlace(path, kind, report, opened, ifChanged,
                              [](const BlockCodec& block, std::int32_t, std::uint8_t* buffer) {
                                  block.encode(gameState, buffer);
                              });
}
