/*
 * Takes one input through a load, a round of edits and a save on a scratch file, and compares each
 * result with what the model's own decode and encode give. Four header bytes choose the kind, the
 * file's shape and the random seed; the bytes after them become file content. One generator fills
 * the file, the starting state and the edits in that order, so moving a draw changes what existing
 * inputs test. The global gameState is overwritten in each round that gets its scratch file
 * written.
 */
#include "state_fuzz_case.h"

#include "game_state.h"
#include "state_fixture.h"
#include "state_model.h"

#include <cstdio>
#include <random>

namespace {

// Inputs name a kind by its index here, and stateSeedInputs relies on 1 to 4 being the fixed
// layouts, so reordering changes the meaning of stored inputs.
const int kKindChoices[8] = {kKindNone, kKindNesticle, kKindNNNesterJ, kKindFCEUltra,
                             kKindNestopia, 5, -1, 255};

const char* resultName(StateResult r)
{
    switch (r) {
    case StateResult::Ok: return "Ok";
    case StateResult::CannotOpen: return "CannotOpen";
    case StateResult::TooShort: return "TooShort";
    case StateResult::ReadFailed: return "ReadFailed";
    case StateResult::WriteFailed: return "WriteFailed";
    case StateResult::PartlyWritten: return "PartlyWritten";
    }
    return "?";
}

std::string unexpected(const char* what, StateResult got, StateResult expected)
{
    return std::string(what) + " returned " + resultName(got) + ", expected " + resultName(expected);
}

std::vector<std::uint8_t> input(int kindChoice, std::uint8_t shape, std::uint16_t seed,
                                const std::vector<std::uint8_t>& file)
{
    // The seed goes in low byte first, as checkStateInput reads it: 0x0207 becomes 7, 2.
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(kindChoice), shape,
                                       static_cast<std::uint8_t>(seed & 0xFF), static_cast<std::uint8_t>(seed >> 8)};
    bytes.insert(bytes.end(), file.begin(), file.end());
    return bytes;
}

// Shape byte for a file of the layout's length plus `delta` (-64 to 63).
std::uint8_t padded(int delta)
{
    // Bit 0 asks for a filled file and the upper seven bits hold delta + 64. For -1 that is 63,
    // stored as 127; checkStateInput shifts it back to 63 and subtracts 64.
    return static_cast<std::uint8_t>(((delta + 64) << 1) | 1);
}

// The file positions of the blocks' bytes, block after block in reading
// order.
std::vector<std::size_t> blockPositions(int kind)
{
    // A byte shared by two blocks is listed twice, so when a file is filled the later block's
    // value stays.
    std::vector<std::size_t> positions;
    for (int b = 0; b < model::kBlockCount; ++b) {
        std::int32_t at = model::blockOffset(kind, model::Block(b));
        if (at >= 0)
            for (int i = 0; i < model::blockBytes(model::Block(b)); ++i)
                positions.push_back(static_cast<std::size_t>(at + i));
    }
    return positions;
}

}  // namespace

std::string checkStateInput(const std::uint8_t* data, std::size_t size, const std::string& scratchPath)
{
    // Header bytes that a short input lacks count as 0, so even an empty input runs a full round.
    std::uint8_t header[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < 4 && i < size; ++i)
        header[i] = data[i];
    const std::uint8_t* rest = size > 4 ? data + 4 : data + size;
    std::size_t restSize = size > 4 ? size - 4 : 0;

    int kind = kKindChoices[header[0] % 8];
    std::mt19937 random(header[2] | (header[3] << 8));
    std::int64_t end = model::layoutLength(kind);

    model::Bytes original;
    if (header[1] & 1) {
        // From 64 bytes short of the layout's end to 63 past it, which keeps the length close to
        // where TooShort turns into Ok.
        std::int64_t length = end + (header[1] >> 1) - 64;
        original.resize(static_cast<std::size_t>(length < 0 ? 0 : length));
        for (auto& b : original)
            b = static_cast<std::uint8_t>(random());
        std::size_t next = 0;
        // Input bytes go straight to the block positions, not to the gaps between blocks. A
        // position beyond a shortened file uses up no input, and positions left when the input
        // runs out keep their random bytes.
        for (std::size_t at : blockPositions(kind))
            if (next < restSize && at < original.size())
                original[at] = rest[next++];
    } else {
        original.assign(rest, rest + restSize);
    }
    bool holdsLayout = static_cast<std::int64_t>(original.size()) >= end;

    if (!writeFile(scratchPath, original))
        return "cannot write the scratch file " + scratchPath;
    // Deletes the scratch file on whichever return below is taken.
    struct Remover {
        const std::string& path;
        ~Remover() { std::remove(path.c_str()); }
    } remover{scratchPath};

    // Load over a state that differs from anything the file gives.
    model::randomize(gameState, random);
    GameState before = gameState;
    StateResult r = loadState(scratchPath, kind);
    // Starts from the state before the load, so whatever the model does not decode must keep its
    // old value, and after a short file that is the whole state.
    GameState expected = before;
    if (holdsLayout) {
        if (r != StateResult::Ok)
            return unexpected("loadState", r, StateResult::Ok);
        model::decode(original, kind, expected);
    } else if (r != StateResult::TooShort) {
        return unexpected("loadState of a short file", r, StateResult::TooShort);
    }
    std::string diff = model::firstDifference(gameState, expected);
    if (!diff.empty())
        return "after loadState: " + diff;

    // Edit: now and then every field, else a few.
    const std::vector<model::Field>& fields = model::fields();
    std::uint32_t pick = random();
    // A pick of 0x35 is no multiple of 4, so it gives (0x35 >> 4) % 24 = 3 edits; zero edits are
    // possible too.
    std::size_t edits = pick % 4 == 0 ? fields.size() : (pick >> 4) % 24;
    for (std::size_t i = 0; i < edits; ++i) {
        const model::Field& f = edits == fields.size() ? fields[i] : fields[random() % fields.size()];
        f.set(gameState, f.index, model::edgyValue(random));
    }
    GameState edited = gameState;

    r = saveState(scratchPath, kind);
    model::Bytes after = readFile(scratchPath);
    // Checked first because the loops below index both files by the same positions.
    if (after.size() != original.size())
        return "saveState changed the file's length from " + std::to_string(original.size()) + " to " +
               std::to_string(after.size());
    // The file expected after the save: the old bytes with the edited blocks laid over them, or
    // the old bytes alone when the file was too short.
    model::Bytes image = original;
    if (holdsLayout) {
        if (r != StateResult::Ok)
            return unexpected("saveState", r, StateResult::Ok);
        // Looked at before the full comparison so that a stray write is reported as one.
        std::vector<bool> inBlock = model::blockMask(kind, original.size());
        for (std::size_t i = 0; i < original.size(); ++i)
            if (!inBlock[i] && after[i] != original[i])
                return "saveState wrote byte " + std::to_string(i) + ", outside every block";
        model::encode(edited, kind, image);
    } else if (r != StateResult::TooShort) {
        return unexpected("saveState into a short file", r, StateResult::TooShort);
    }
    diff = model::firstByteDifference(after, image);
    if (!diff.empty())
        return "after saveState: " + diff;
    diff = model::firstDifference(gameState, edited);
    if (!diff.empty())
        return "saveState changed the state: " + diff;
    return "";
}

std::vector<std::vector<std::uint8_t>> stateSeedInputs()
{
    std::vector<std::vector<std::uint8_t>> seeds;
    for (int choice = 1; choice <= 4; ++choice) {
        int kind = kKindChoices[choice];
        const std::uint16_t seed = static_cast<std::uint16_t>(0x100 * choice + 7);
        seeds.push_back(input(choice, padded(0), seed, {}));
        seeds.push_back(input(choice, padded(-1), seed, {}));
        seeds.push_back(input(choice, padded(9), seed, {0x0B, 0x04, 0xFF}));
        Bytes sample = makeSampleStateBytes(kind);
        Bytes blocks;
        // Gathered in the order in which checkStateInput lays them out, so the filled file holds
        // the sample's blocks with random bytes between them.
        for (std::size_t at : blockPositions(kind))
            blocks.push_back(sample[at]);
        seeds.push_back(input(choice, padded(0), seed, blocks));
        // Shape 0 is even, so these bytes are the file itself, gaps included.
        seeds.push_back(input(choice, 0, seed, makeSampleStateBytes(kind)));
        seeds.push_back(input(choice, 0, seed, makeStateBytes(kind, 99)));
    }
    seeds.push_back(input(0, 0, 1, {1, 2, 3}));
    seeds.push_back(input(5, padded(0), 2, {}));
    seeds.push_back({});
    return seeds;
}
