// FCEUX 2.6.5 itself writes states of the test cartridge, the editor edits
// all nine blocks, and FCEUX loads the edited file and reads the memories
// back: every edited byte shows and nothing else changed.
#include "emulator_support.h"

#include "formats/format.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <signal.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

namespace {

constexpr std::uint32_t kUncompressed = 0xFFFFFFFF;
constexpr double kStartSeconds = 60;  // FCEUX up, script run, state saved
constexpr double kQuitSeconds = 30;   // the state saved when the game closes

std::uint32_t u32At(const Bytes& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

std::string fceuxProgram()
{
    return fileExists("/usr/games/fceux") ? "/usr/games/fceux" : "fceux";
}

// The whole of an FCSX file is there: its header, and the zlib stream its
// header announces (or, uncompressed, the payload).
bool wholeFcsx(const std::string& path)
{
    Bytes file = readFileBytes(path);
    if (file.size() < 16 || std::memcmp(file.data(), "FCSX", 4) != 0)
        return false;
    std::uint32_t zlen = u32At(file, 12);
    return file.size() == 16 + (zlen == kUncompressed ? u32At(file, 4) : zlen);
}

// The payload of an FCSX file: inflated, or as it is.
Bytes payloadOf(const Bytes& file)
{
    std::uint32_t length = u32At(file, 4), zlen = u32At(file, 12);
    if (zlen == kUncompressed)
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
    static PrivateDisplay display;
    static std::string dir;
    static bool written;

    static void SetUpTestSuite()
    {
        dir = makePrivateDir("fceux");
        ASSERT_TRUE(startPrivateDisplay(display, dir + "/xvfb.log")) << logTail(dir + "/xvfb.log");
        writeFileBytes(dir + "/game.nes", makeTestCartridge());
        writeFileBytes(dir + "/memory.bin", memoryBytes(makeKnownMemory()));
        written = writeStates();
    }

    static void TearDownTestSuite()
    {
        stopPrivateDisplay(display);
        if (!::testing::Test::HasFailure())
            removeTree(dir);
    }

    static std::vector<std::string> environment(const std::string& home)
    {
        return {"DISPLAY=" + display.name, "SDL_AUDIODRIVER=dummy", "HOME=" + home, "QF_DIR=" + dir};
    }

    static std::string slotPath(const std::string& home, int slot)
    {
        return home + "/.fceux/fcs/game.fc" + std::to_string(slot);
    }

    // One run of FCEUX writes both forms: slot 1 from the script, slot 2 when
    // the game closes. FCEUX 2.6.5 closes the game on SIGTERM (saving slot 2)
    // but then does not quit; the process group is killed once the file is
    // whole.
    static bool writeStates()
    {
        std::string home = dir + "/home-write";
        ::mkdir(home.c_str(), 0700);
        std::string log = dir + "/fceux-write.log";
        pid_t pid = startProcess({"timeout", "-k", "5", "180", fceuxProgram(), "--no-config", "1", "--sound", "0",
                                  "--savestate", "2", "--loadlua", QUILLFEN_LUA_DIR "/write_states.lua",
                                  dir + "/game.nes"},
                                 environment(home), log);
        if (pid < 0)
            return false;
        bool ready = waitUntil(pid, kStartSeconds, [] { return fileExists(dir + "/ready"); });
        EXPECT_TRUE(ready) << "the Lua script did not run to its end\n" << logTail(log);
        bool closed = false;
        if (ready) {
            ::kill(pid, SIGTERM);  // timeout passes it on to FCEUX
            closed = waitUntil(pid, kQuitSeconds, [&] { return wholeFcsx(slotPath(home, 2)); });
            EXPECT_TRUE(closed) << "no whole slot 2 state after SIGTERM\n" << logTail(log);
        }
        killProcessGroup(pid);
        return ready && closed && wholeFcsx(slotPath(home, 1));
    }

    // FCEUX loads `state` from slot `slot` in a fresh home and reads RAM
    // and WRAM back through its own memory.
    static ConsoleMemory readBack(const Bytes& state, int slot)
    {
        std::string home = dir + "/home-read-" + std::to_string(slot);
        std::filesystem::create_directories(home + "/.fceux/fcs");
        writeFileBytes(slotPath(home, slot), state);
        std::string out = dir + "/readback-" + std::to_string(slot) + ".bin";
        std::string log = dir + "/fceux-read-" + std::to_string(slot) + ".log";
        std::vector<std::string> env = environment(home);
        env.push_back("QF_SLOT=" + std::to_string(slot));
        env.push_back("QF_OUT=" + out);
        pid_t pid = startProcess({"timeout", "-k", "5", "120", fceuxProgram(), "--no-config", "1", "--sound", "0",
                                  "--loadlua", QUILLFEN_LUA_DIR "/read_memory.lua", dir + "/game.nes"},
                                 env, log);
        bool ended = pid > 0 && waitForExit(pid, kStartSeconds, nullptr);
        EXPECT_TRUE(ended) << "FCEUX did not quit after reading back\n" << logTail(log);
        killProcessGroup(pid);
        EXPECT_TRUE(fileExists(out)) << "no memory read back\n" << logTail(log);
        return memoryFromBytes(readFileBytes(out));
    }
};

PrivateDisplay FceuxStates::display;
std::string FceuxStates::dir;
bool FceuxStates::written = false;

TEST_P(FceuxStates, EditedStateLoadsInFceuxWithEveryEditedByte)
{
    ASSERT_TRUE(written) << "FCEUX wrote no states (see " << dir << ")";
    const StateForm& form = GetParam();
    Bytes real = readFileBytes(slotPath(dir + "/home-write", form.slot));

    // The form FCEUX wrote: zlib, or the payload as it is.
    ASSERT_GE(real.size(), 16u);
    ASSERT_EQ(std::memcmp(real.data(), "FCSX", 4), 0);
    std::uint32_t payloadLength = u32At(real, 4);
    if (form.compressed) {
        ASSERT_NE(u32At(real, 12), kUncompressed);
        Bytes payload(payloadLength);
        uLongf got = payloadLength;
        ASSERT_EQ(uncompress(payload.data(), &got, real.data() + 16, u32At(real, 12)), Z_OK);
        EXPECT_EQ(got, payloadLength);
    } else {
        EXPECT_EQ(u32At(real, 12), kUncompressed);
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
    EXPECT_EQ(u32At(saved, 12) == kUncompressed, !form.compressed);

    // Every byte of the payload outside the two memories as FCEUX wrote it.
    EXPECT_TRUE(withoutMemories(payloadOf(saved)) == withoutMemories(payloadOf(real)))
        << "the payload changed outside RAM and WRAM";

    ConsoleMemory want = expectedAfterEdit(known, edited);
    ConsoleMemory got = readBack(saved, form.slot);
    EXPECT_EQ(firstDifference(got, want), "");
}

INSTANTIATE_TEST_SUITE_P(Forms, FceuxStates, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<StateForm>& info) { return std::string(info.param.name); });

}  // namespace
