// Reading and writing the nine blocks of a save state in place.
#include "game_state.h"
#include "block_codecs.h"

#include <cstdio>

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

// Whether the file reaches the end of the layout's furthest block.
StateResult checkLength(std::FILE* file, const StateLayout& layout)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return StateResult::ReadFailed;
    long length = std::ftell(file);
    if (length < 0)
        return StateResult::ReadFailed;
    return length < layoutEnd(layout) ? StateResult::TooShort : StateResult::Ok;
}

// Room for the part of a file that a layout covers (NNNesterJ's, from the
// wages to the stock flags, is the widest at 13,413 bytes).
std::uint8_t covered[16 * 1024];

// Reads the part of the file that the layout covers in one go, then
// decodes every present block from it, in the load order.
StateResult readBlocks(std::FILE* file, const StateLayout& layout, GameState& loaded)
{
    std::int64_t start = layoutStart(layout);
    if (start < 0)
        return StateResult::Ok;
    std::size_t size = static_cast<std::size_t>(layoutEnd(layout) - start);
    if (size > sizeof covered)
        return StateResult::ReadFailed;
    if (std::fseek(file, static_cast<long>(start), SEEK_SET) != 0 || std::fread(covered, 1, size, file) != size)
        return StateResult::ReadFailed;
    for (const BlockCodec* block : kBlockLoadOrder) {
        std::int32_t offset = layout.*(block->offset);
        if (offset >= 0)
            block->decode(covered + (offset - start), loaded);
    }
    return StateResult::Ok;
}

StateResult writeBlocks(std::FILE* file, const StateLayout& layout)
{
    std::uint8_t buffer[kLargestBlockBytes];
    for (const BlockCodec* block : kBlockSaveOrder) {
        std::int32_t offset = layout.*(block->offset);
        if (offset < 0)
            continue;
        block->encode(gameState, buffer);
        if (std::fseek(file, offset, SEEK_SET) != 0 ||
            std::fwrite(buffer, 1, static_cast<std::size_t>(block->size), file) !=
                static_cast<std::size_t>(block->size))
            return StateResult::WriteFailed;
    }
    return std::fflush(file) == 0 ? StateResult::Ok : StateResult::WriteFailed;
}

// Opens an existing file for reading and writing, keeping its length and
// contents: it is never created or truncated. Every read and write below
// already covers a whole block, so the stream goes straight to the file
// (a buffered update stream would read a buffer's worth around each write).
std::FILE* openForUpdate(const char* path)
{
    std::FILE* file = std::fopen(path, "rb+");
    if (file)
        std::setvbuf(file, nullptr, _IONBF, 0);
    return file;
}

}  // namespace

StateResult loadState(const char* path, int kind)
{
    StateLayout layout = layoutFor(kind);
    std::FILE* file = openForUpdate(path);
    if (!file)
        return StateResult::CannotOpen;

    // Read into a copy, so that a failure leaves the edited state untouched.
    GameState loaded = gameState;
    StateResult result = checkLength(file, layout);
    if (result == StateResult::Ok)
        result = readBlocks(file, layout, loaded);
    std::fclose(file);
    if (result == StateResult::Ok)
        gameState = loaded;
    return result;
}

StateResult saveState(const char* path, int kind)
{
    StateLayout layout = layoutFor(kind);
    std::FILE* file = openForUpdate(path);
    if (!file)
        return StateResult::CannotOpen;

    StateResult result = checkLength(file, layout);
    if (result == StateResult::Ok)
        result = writeBlocks(file, layout);
    if (std::fclose(file) != 0 && result == StateResult::Ok)
        result = StateResult::WriteFailed;
    return result;
}
