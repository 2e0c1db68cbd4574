// FCEUX 2.6.5 itself writes states of the test cartridge, the editor edits
// all nine blocks, and FCEUX loads the edited file and reads the memories
// back: every edited byte shows and nothing else changed.
#include "emulator_support.h"
#include "fceux_harness.h"

#include "formats/format.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

namespace {

// The payload of an FCSX file: inflated, or as it is.
Bytes payloadOf(const Bytes& file)
{
    std::uint32_t length = u32At(file, 4), zlen = u32At(file, 12);
    if (zlen == kFcsxUncompressed)
        return Bytes(file.begin() + 16, file.end());
    Bytes payload(length);
    uLongf got = length;
    if (uncompress(payload.data(), &got, file.data() + 16, zlen) != Z_OK || got != length)
        ADD_FAILURE() << "the zlib stream does not inflate to the payload length";
    return payload;
}

// The payload with the data of RAM (section 1, chunk "RAM\0") and WRAM
// (section 0x10, chunk "WRAM") blanked, found by walking sections and chunks.
Bytes withoutMemories(Bytes payload)
{
    int blanked = 0;
    for (std::size_t at = 0; at + 5 <= payload.size();) {
        std::uint8_t section = payload[at];
        std::size_t size = u32At(payload, at + 1), end = at + 5 + size;
        if (end > payload.size())
            break;
        for (std::size_t c = at + 5; section != 8 && c + 8 <= end;) {
            std::size_t chunk = u32At(payload, c + 4);
            bool ram = section == 1 && std::memcmp(&payload[c], "RAM\0", 4) == 0 && chunk == 0x800;
            bool wram = section == 0x10 && std::memcmp(&payload[c], "WRAM", 4) == 0 && chunk == 0x2000;
            if (ram || wram) {
                std::memset(&payload[c + 8], 0, chunk);
                ++blanked;
            }
            c += 8 + chunk;
        }
        at = end;
    }
    EXPECT_EQ(blanked, 2) << "RAM and WRAM chunks not in sections 1 and 0x10";
    return payload;
}

struct StateForm {
    const char* name;
    int slot;         // .fc<slot> in FCEUX's folder of states
    bool compressed;  // as FCEUX writes it
};

void PrintTo(const StateForm& value, std::ostream* out) { *out << value.name; }

const StateForm kForms[] = {
    {"persist", 1, false},    // savestate.persist from Lua
    {"savestate", 2, true},   // --savestate 2, saved when the game closes
};

class FceuxStates : public ::testing::TestWithParam<StateForm> {
protected:
    static FceuxHarness fceux;
    static bool written;

    static void SetUpTestSuite()
    {
        std::string& dir = fceux.dir;
        dir = makePrivateDir("fceux");
        ASSERT_TRUE(startPrivateDisplay(fceux.display, dir + "/xvfb.log")) << logTail(dir + "/xvfb.log");
        writeFileBytes(dir + "/game.nes", makeTestCartridge());
        writeFileBytes(dir + "/memory.bin", memoryBytes(makeKnownMemory()));
        written = fceux.writeStates();
    }

    static void TearDownTestSuite()
    {
        stopPrivateDisplay(fceux.display);
        if (!::testing::Test::HasFailure())
            removeTree(fceux.dir);
    }
};

FceuxHarness FceuxStates::fceux;
bool FceuxStates::written = false;

TEST_P(FceuxStates, EditedStateLoadsInFceuxWithEveryEditedByte)
{
    const std::string& dir = fceux.dir;
    ASSERT_TRUE(written) << "FCEUX wrote no states (see " << dir << ")";
    const StateForm& form = GetParam();
    Bytes real = readFileBytes(FceuxHarness::slotPath(dir + "/home-write", form.slot));

    // The form FCEUX wrote: zlib, or the payload as it is.
    ASSERT_GE(real.size(), 16u);
    ASSERT_EQ(std::memcmp(real.data(), "FCSX", 4), 0);
    std::uint32_t payloadLength = u32At(real, 4);
    if (form.compressed) {
        ASSERT_NE(u32At(real, 12), kFcsxUncompressed);
        Bytes payload(payloadLength);
        uLongf got = payloadLength;
        ASSERT_EQ(uncompress(payload.data(), &got, real.data() + 16, u32At(real, 12)), Z_OK);
        EXPECT_EQ(got, payloadLength);
    } else {
        EXPECT_EQ(u32At(real, 12), kFcsxUncompressed);
    }

    // The editor finds the very memories the script wrote.
    const FormatUnit* unit = unitFor(detectStateFormat(spanOf(real)));
    ASSERT_NE(unit, nullptr);
    Located found;
    ASSERT_EQ(unit->locate(spanOf(real), found), FormatError::None);
    const ConsoleMemory known = makeKnownMemory();
    EXPECT_EQ(firstDifference(found.memory, known), "");

    std::string path = dir + "/edited.fc" + std::to_string(form.slot);
    writeFileBytes(path, real);
    GameState edited = editStateFile(path);
    ASSERT_FALSE(HasFailure());
    Bytes saved = readFileBytes(path);

    // Compressed stays compressed, raw stays raw; the payload length stays.
    ASSERT_GE(saved.size(), 16u);
    EXPECT_EQ(std::memcmp(saved.data(), "FCSX", 4), 0);
    EXPECT_EQ(u32At(saved, 4), payloadLength);
    EXPECT_EQ(u32At(saved, 8), u32At(real, 8));
    EXPECT_EQ(u32At(saved, 12) == kFcsxUncompressed, !form.compressed);

    // Every byte of the payload outside the two memories as FCEUX wrote it.
    EXPECT_TRUE(withoutMemories(payloadOf(saved)) == withoutMemories(payloadOf(real)))
        << "the payload changed outside RAM and WRAM";

    ConsoleMemory want = expectedAfterEdit(known, edited);
    ConsoleMemory got = fceux.readBack(saved, form.slot);
    EXPECT_EQ(firstDifference(got, want), "");
}

INSTANTIATE_TEST_SUITE_P(Forms, FceuxStates, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<StateForm>& info) { return std::string(info.param.name); });

}  // namespace
