// Reading and writing the nine blocks of a save state in place.
#include "game_state.h"
#include "block_codecs.h"
#include "file_in_place.h"
#include "state_io_seam.h"

#include <algorithm>
#include <utility>
#include <vector>

SaveFileCalls saveFileCalls = {writeAt, closeInPlace};

namespace {

constexpr int kLargestBlockBytes = kPartyBlockBytes;

// The first file byte any present block of the layout covers.
std::int64_t layoutStart(const StateLayout& layout)
{
    std::int64_t start = -1;
    for (const BlockCodec* block : kBlockLoadOrder) {
        std::int32_t offset = layout.*(block->offset);
        if (offset >= 0 && (start < 0 || offset < start))
            start = offset;
    }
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

StateBlock blockId(const BlockCodec* block)
{
    if (block == &kPartyBlock) return StateBlock::Party;
    if (block == &kReturnFlagsBlock) return StateBlock::ReturnFlags;
    if (block == &kCoinsBlock) return StateBlock::Coins;
    if (block == &kGoldBlock) return StateBlock::Gold;
    if (block == &kWagesBlock) return StateBlock::Wages;
    if (block == &kStockFlagsBlock) return StateBlock::StockFlags;
    if (block == &kShopBlock) return StateBlock::Shop;
    if (block == &kHeroBlock) return StateBlock::Hero;
    return StateBlock::Casino;
}

bool writeBlock(InPlaceFile file, const BlockCodec* block, std::int32_t offset, const std::uint8_t* bytes)
{
    return saveFileCalls.writeAt(file, offset, bytes, static_cast<std::size_t>(block->size));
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
        const BlockCodec* block = kBlockSaveOrder[i];
        std::int32_t offset = layout.*(block->offset);
        if (offset < 0)
            continue;
        attempted |= blockBit(blockId(block));
        if (!writeBlock(file, block, offset, blockIn(before, offset)))
            notPutBack |= blockBit(blockId(block));
    }
    if (readCovered(file, layout, again) != StateResult::Ok || again.size != before.size)
        return notPutBack;
    std::uint16_t differ = 0;
    for (const BlockCodec* block : kBlockSaveOrder) {
        std::int32_t offset = layout.*(block->offset);
        if (offset >= 0 && (attempted & blockBit(blockId(block))) &&
            !std::equal(blockIn(before, offset), blockIn(before, offset) + block->size, blockIn(again, offset)))
            differ |= blockBit(blockId(block));
    }
    return differ;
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

StateResult loadState(const char* path, int kind, FileSnapshot* opened)
{
    StateLayout layout = layoutFor(kind);
    InPlaceFile file;
    if (!openInPlace(path, file))
        return StateResult::CannotOpen;

    StateResult result = readCovered(file, layout, before);
    static FileSnapshot whole;
    if (result == StateResult::Ok && opened)
        whole.taken = readWhole(file, whole.bytes);
    closeInPlace(file);
    if (result != StateResult::Ok)
        return result;
    // Decoded into a copy first, so that a failure above leaves the edited
    // state untouched.
    GameState loaded = gameState;
    for (const BlockCodec* block : kBlockLoadOrder) {
        std::int32_t offset = layout.*(block->offset);
        if (offset >= 0)
            block->decode(blockIn(before, offset), loaded);
    }
    gameState = loaded;
    if (opened)
        std::swap(*opened, whole);
    return StateResult::Ok;
}

StateResult saveState(const char* path, int kind, SaveReport* report, FileSnapshot* opened, IfChanged ifChanged)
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

    std::uint8_t buffer[kLargestBlockBytes];
    std::uint16_t written = 0;
    std::uint16_t changed = 0;
    for (int i = 0; i < kBlockCount; ++i) {
        const BlockCodec* block = kBlockSaveOrder[i];
        std::int32_t offset = layout.*(block->offset);
        if (offset < 0)
            continue;
        block->encode(gameState, buffer);
        if (!writeBlock(file, block, offset, buffer)) {
            changed = putBack(file, layout, i);
            result = changed ? StateResult::PartlyWritten : StateResult::WriteFailed;
            // Partly changed by this save itself: what it holds now is
            // what the next save compares with, where it can be read.
            if (compare && result == StateResult::PartlyWritten && !readWhole(file, opened->bytes))
                opened->taken = false;
            break;
        }
        written |= blockBit(blockId(block));
        if (compare)
            std::copy(buffer, buffer + block->size, now.begin() + offset);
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
    if (compare && result == StateResult::Ok)
        opened->bytes.swap(now);
    return result;
}
