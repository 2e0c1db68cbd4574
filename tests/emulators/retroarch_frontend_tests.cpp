// RetroArch itself (Debian's, headless: null video, audio and input) with
// the libretro Nestopia core, driven through its network commands: it
// loads a state of known memories and saves it again (rzip, "RASTATE"), the
// editor edits all nine blocks of that file, RetroArch loads the edited
// file and saves once more, and that state holds every edited byte.
#include "emulator_support.h"
#include "libretro_host.h"
#include "format_fixtures.h"
#include "state_wrapping.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace {

constexpr double kCommandSeconds = 30;
constexpr double kQuitSeconds = 15;
constexpr int kSaveAttempts = 5;

// A UDP port that nothing uses at the moment.
int freeUdpPort()
{
    int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    int port = -1;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

bool isRzip(const Bytes& file) { return file.size() >= 8 && std::memcmp(file.data(), "#RZIPv\x01#", 8) == 0; }

// The core state inside a RetroArch file, rzip (when it is) and RASTATE
// unwrapped.
bool coreStateOf(const Bytes& file, Bytes& core)
{
    Bytes content = file;
    std::uint32_t chunkSize = 0;
    std::vector<std::size_t> lengths;
    std::vector<RastateBlock> blocks;
    if ((isRzip(file) && !unwrapRzipChunks(file, content, chunkSize, lengths)) ||
        !unwrapRastateBlocks(content, blocks) || blocks.empty() || blocks[0].id != "MEM ")
        return false;
    core = blocks[0].data;
    return true;
}

bool memoriesOf(const Bytes& file, ConsoleMemory& memory)
{
    Bytes core;
    if (!coreStateOf(file, core))
        return false;
    Bytes ram = chunkContent(core, kNstRam), wram = chunkContent(core, kNstWram);
    if (ram.size() != kRamBytes || wram.size() != kWramBytes)
        return false;
    std::memcpy(memory.ram, ram.data(), kRamBytes);
    std::memcpy(memory.wram, wram.data(), kWramBytes);
    return true;
}

std::size_t u32At(const Bytes& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::size_t(b[at + 3]) << 24;
}

// A whole file as RetroArch writes it: rzip chunks that reach exactly its
// end, or RASTATE blocks up to an END block at its end.
bool wholeState(const std::string& path)
{
    Bytes file = readFileBytes(path);
    std::size_t at = 0;
    if (isRzip(file)) {
        for (at = 20; at + 4 <= file.size();)
            at += 4 + u32At(file, at);
    } else if (file.size() >= 8 && std::memcmp(file.data(), "RASTATE\x01", 8) == 0) {
        for (at = 8; at + 8 <= file.size();) {
            bool end = std::memcmp(&file[at], "END ", 4) == 0;
            at += 8 + ((u32At(file, at + 4) + 7) & ~std::size_t(7));
            if (end)
                break;
        }
    }
    return at != 0 && at == file.size();
}

class RetroArchFrontEnd : public ::testing::TestWithParam<bool> {
protected:
    std::string dir, states, log;
    pid_t pid = -1;
    int port = -1;
    int sock = -1;
    int slot = 0;

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(openTestNestopia(error)) << error;
        dir = makePrivateDir("retroarch-frontend");
        states = dir + "/states";
        for (const char* sub : {"/states", "/saves", "/system", "/info", "/home"})
            std::filesystem::create_directories(dir + sub);
        writeFileBytes(dir + "/game.nes", makeTestCartridge());
        // Without the core's info file RetroArch takes it for one without states.
        writeText(dir + "/info/nestopia_libretro.info", "savestate = \"true\"\nsavestate_features = \"serialized\"\n");
        port = freeUdpPort();
        ASSERT_GT(port, 0);
        const std::pair<const char*, std::string> settings[] = {
            {"video_driver", "null"},
            {"audio_driver", "null"},
            {"input_driver", "null"},
            {"joypad_driver", "null"},
            {"menu_driver", "null"},
            {"midi_driver", "null"},
            {"savestate_auto_save", "false"},
            {"savestate_auto_load", "false"},
            {"savestate_file_compression", GetParam() ? "true" : "false"},
            {"config_save_on_exit", "false"},
            {"libretro_directory", std::filesystem::path(QUILLFEN_NESTOPIA_CORE).parent_path().string()},
            {"libretro_info_path", dir + "/info"},
            {"savestate_directory", states},
            {"savefile_directory", dir + "/saves"},
            {"system_directory", dir + "/system"},
            {"network_cmd_enable", "true"},
            {"network_cmd_port", std::to_string(port)},
        };
        std::string config;
        for (const auto& [key, value] : settings)
            config += std::string(key) + " = \"" + value + "\"\n";
        writeText(dir + "/retroarch.cfg", config);
        sock = ::socket(AF_INET, SOCK_DGRAM, 0);
    }

    void TearDown() override
    {
        stop();
        if (sock >= 0)
            ::close(sock);
        if (!HasFailure())
            removeTree(dir);
    }

    static void writeText(const std::string& path, const std::string& text)
    {
        writeFileBytes(path, Bytes(text.begin(), text.end()));
    }

    std::string statePath(int n) const { return states + "/game.state" + (n ? std::to_string(n) : ""); }

    bool start()
    {
        log = dir + "/retroarch.log";
        pid = startProcess({"timeout", "-k", "5", "100", "retroarch", "--verbose", "--config", dir + "/retroarch.cfg",
                            "-L", QUILLFEN_NESTOPIA_CORE, dir + "/game.nes"},
                           {"HOME=" + dir + "/home", "XDG_CONFIG_HOME=" + dir + "/home/.config"}, log);
        return pid > 0 && status();
    }

    void stop()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        if (!waitForExit(pid, kQuitSeconds, nullptr))
            ADD_FAILURE() << "RetroArch did not quit within " << kQuitSeconds << " s of SIGTERM";
        killProcessGroup(pid);
        pid = -1;
    }

    void send(const std::string& command)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(sock, command.data(), command.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }

    // GET_STATUS until RetroArch answers: it is up and has read its commands so far.
    bool status()
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kCommandSeconds);
        while (std::chrono::steady_clock::now() < deadline) {
            send("GET_STATUS");
            pollfd p = {sock, POLLIN, 0};
            if (::poll(&p, 1, 200) > 0) {
                char reply[256];
                ssize_t got = ::recv(sock, reply, sizeof reply, 0);
                if (got > 0 && std::string(reply, got).rfind("GET_STATUS PLAYING", 0) == 0)
                    return true;
            }
            int ended = 0;
            if (::waitpid(pid, &ended, WNOHANG) == pid) {
                pid = -1;
                return false;
            }
        }
        return false;
    }

    // Sends `command` and waits for `line` in RetroArch's log after it.
    bool command(const std::string& command, const std::string& line)
    {
        std::size_t from = readFileBytes(log).size();
        send(command);
        bool seen = waitUntil(pid, kCommandSeconds, [&] {
            Bytes text = readFileBytes(log);
            return std::string(text.begin() + std::min(from, text.size()), text.end()).find(line) != std::string::npos;
        });
        EXPECT_TRUE(seen) << command << ": no \"" << line << "\" in " << log << " within " << kCommandSeconds << " s";
        return seen && status();
    }

    bool selectSlot(int n)
    {
        while (slot < n)
            if (!command("STATE_SLOT_PLUS", "State slot: " + std::to_string(++slot)))
                return false;
        return true;
    }

    bool load(int n)
    {
        return selectSlot(n) && command("LOAD_STATE", "Loading state \"" + statePath(n) + "\"");
    }

    // Saves into the next slot; a state load runs as a task, so while the
    // saved memories are still `before` it saves again, a few times at most.
    Bytes saveAfterLoad(const ConsoleMemory& before)
    {
        for (int attempt = 0; attempt < kSaveAttempts; ++attempt) {
            int n = slot + 1;
            if (!selectSlot(n) || !command("SAVE_STATE", "Saving state \"" + statePath(n) + "\"") ||
                !waitUntil(pid, kCommandSeconds, [&] { return wholeState(statePath(n)); }))
                break;
            Bytes saved = readFileBytes(statePath(n));
            static ConsoleMemory got;
            if (!memoriesOf(saved, got) || got != before)
                return saved;
        }
        ADD_FAILURE() << "RetroArch saved no state after loading one";
        return Bytes();
    }
};

// With savestate_file_compression on (the default) RetroArch writes rzip,
// off, plain RASTATE.
TEST_P(RetroArchFrontEnd, EditedStateLoadsInRetroArch)
{
    // A state of known memories, from the core through our own host.
    const ConsoleMemory known = makeKnownMemory();
    Bytes seedCore = serializeWithMemories(known);
    ASSERT_FALSE(seedCore.empty());
    writeFileBytes(statePath(0), wrapRzip(wrapRastateBlocks({{"MEM ", seedCore}, {"END ", Bytes()}}), 131072));

    ASSERT_TRUE(start()) << "RetroArch did not answer GET_STATUS with PLAYING within " << kCommandSeconds << " s";
    static ConsoleMemory powerOn;
    powerOn = known;
    powerOn.ram[0] ^= 0xFF;  // anything but the known memories
    ASSERT_TRUE(load(0));
    Bytes real = saveAfterLoad(powerOn);
    static ConsoleMemory got;
    ASSERT_TRUE(memoriesOf(real, got));
    ASSERT_EQ(firstDifference(got, known), "") << "RetroArch did not save what it loaded";
    ASSERT_EQ(isRzip(real), GetParam());
    int realSlot = slot;

    // The editor edits RetroArch's own file.
    std::string path = dir + "/edited.state";
    writeFileBytes(path, real);
    GameState edited = editStateFile(path);
    ASSERT_FALSE(HasFailure());
    ConsoleMemory want = expectedAfterEdit(known, edited);
    Bytes saved = readFileBytes(path);
    EXPECT_EQ(isRzip(saved), GetParam()) << "rzip must stay rzip, plain RASTATE plain";
    Bytes realCore, savedCore;
    ASSERT_TRUE(coreStateOf(real, realCore));
    ASSERT_TRUE(coreStateOf(saved, savedCore));
    EXPECT_TRUE(savedCore == withRawMemories(realCore, want)) << "the core state differs outside the edited bytes";

    // RetroArch loads the edited file and saves what it holds.
    writeFileBytes(statePath(realSlot + 1), saved);
    ASSERT_TRUE(load(realSlot + 1));
    Bytes after = saveAfterLoad(known);
    ASSERT_TRUE(memoriesOf(after, got));
    EXPECT_EQ(firstDifference(got, want), "");
}

INSTANTIATE_TEST_SUITE_P(Compression, RetroArchFrontEnd, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "rzip" : "plain");
                         });

}  // namespace
