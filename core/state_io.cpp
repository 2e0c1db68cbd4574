// Reading and writing the nine blocks of a save state in place.
#include "game_state.h"
#include "block_codecs.h"
#include "file_in_place.h"
#include "state_io_seam.h"

#include <algorithm>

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
};

Covered before;  // the file's bytes as they were when it was opened
Covered again;   // read back after a failed save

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

const std::uint8_t* blockIn(const Covered& covered, std::int32_t offset)
{
    return covered.bytes + (offset - covered.start);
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
std::uint16_t putBack(InPlaceFile file, const StateLayout& layout, int failed)
{
    std::uint16_t notPutBack = 0;
    std::uint16_t attempted = 0;
    for (int i = failed; i >= 0; --i) {
        const BlockCodec& block = blockCodec(kBlockSaveOrder[i]);
        std::int32_t offset = layout.at(block.id);
        if (offset < 0)
            continue;
        attempted |= blockBit(block.id);
        if (!writeBlock(file, block, offset, blockIn(before, offset)))
            notPutBack |= blockBit(block.id);
    }
    if (readCovered(file, layout, again) != StateResult::Ok || again.size != before.size)
        return notPutBack;
    std::uint16_t differ = 0;
    for (StateBlock id : kBlockSaveOrder) {
        const BlockCodec& block = blockCodec(id);
        std::int32_t offset = layout.at(id);
        if (offset >= 0 && (attempted & blockBit(id)) &&
            !std::equal(blockIn(before, offset), blockIn(before, offset) + block.size, blockIn(again, offset)))
            differ |= blockBit(id);
    }
    return differ;
}

}  // namespace

StateResult loadState(const char* path, int kind)
{
    StateLayout layout = layoutFor(kind);
    InPlaceFile file;
    if (!openInPlace(path, file))
        return StateResult::CannotOpen;

    StateResult result = readCovered(file, layout, before);
    closeInPlace(file);
    if (result != StateResult::Ok)
        return result;
    // Decoded into a copy first, so that a failure above leaves the edited
    // state untouched.
    GameState loaded = gameState;
    for (StateBlock id : kBlockLoadOrder) {
        std::int32_t offset = layout.at(id);
        if (offset >= 0)
            blockCodec(id).decode(blockIn(before, offset), loaded);
    }
    gameState = loaded;
    return StateResult::Ok;
}

StateResult saveState(const char* path, int kind, SaveReport* report)
{
    if (report)
        report->changed = 0;
    StateLayout layout = layoutFor(kind);
    InPlaceFile file;
    if (!openInPlace(path, file))
        return StateResult::CannotOpen;

    // One read both keeps the blocks' old bytes and finds a file too short.
    StateResult result = readCovered(file, layout, before);
    if (result != StateResult::Ok) {
        closeInPlace(file);
        return result;
    }

    std::uint8_t buffer[kLargestBlockBytes];
    std::uint16_t written = 0;
    std::uint16_t changed = 0;
    for (int i = 0; i < kBlockCount; ++i) {
        const BlockCodec& block = blockCodec(kBlockSaveOrder[i]);
        std::int32_t offset = layout.at(block.id);
        if (offset < 0)
            continue;
        block.encode(gameState, buffer);
        if (!writeBlock(file, block, offset, buffer)) {
            changed = putBack(file, layout, i);
            result = changed ? StateResult::PartlyWritten : StateResult::WriteFailed;
            break;
        }
        written |= blockBit(block.id);
    }
    // A failed close may mean that writes the system had taken never reached
    // the file: nothing can be checked any more, so every block written may
    // have changed.
    if (!saveFileCalls.close(file) && result == StateResult::Ok) {
        result = StateResult::PartlyWritten;
        changed = written;
    }
    if (report)
        report->changed = changed;
    return result;
}
