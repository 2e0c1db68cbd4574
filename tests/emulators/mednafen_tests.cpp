// Mednafen 1.29 itself writes states of the program cartridge (gzip, its
// default, and raw; with the usual preview and with a taller one, which moves
// every section), the editor edits all nine blocks, and Mednafen loads
// the edited state: the battery file it writes on its way out shows that RAM
// and WRAM hold every edited byte and nothing else changed.
#include "emulator_support.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace {

constexpr double kWindowSeconds = 30;     // Mednafen up, its window shown
constexpr double kSavePressSeconds = 5;   // for the state after one F5
constexpr int kSavePresses = 4;
constexpr double kQuitSeconds = 20;       // battery file written, Mednafen gone
constexpr auto kSettle = std::chrono::milliseconds(1000);    // the pattern written
constexpr auto kAfterLoad = std::chrono::milliseconds(1500);  // frames after F7
constexpr std::size_t kHeaderBytes = 32;
constexpr std::size_t kSectionNameBytes = 32;
constexpr std::size_t kGzipHeaderBytes = 10;
constexpr std::uint32_t kLengthFlag = 0x80000000u;  // top bit of the total length

std::string mednafenProgram()
{
    return fileExists("/usr/games/mednafen") ? "/usr/games/mednafen" : "mednafen";
}

bool isGzip(const Bytes& file) { return file.size() >= 2 && file[0] == 0x1F && file[1] == 0x8B; }

// The state as Mednafen reads it: one gzip member inflated, or the file as
// it is; whole when it is exactly as long as its header's total length says.
bool contentOf(const Bytes& file, Bytes& content)
{
    content.clear();
    if (isGzip(file)) {
        z_stream z{};
        if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
            return false;
        z.next_in = const_cast<Bytef*>(file.data());
        z.avail_in = static_cast<uInt>(file.size());
        int rc = Z_OK;
        std::uint8_t buffer[65536];
        while (rc == Z_OK) {
            z.next_out = buffer;
            z.avail_out = sizeof buffer;
            rc = inflate(&z, Z_NO_FLUSH);
            content.insert(content.end(), buffer, buffer + (sizeof buffer - z.avail_out));
        }
        bool whole = rc == Z_STREAM_END && z.avail_in == 0;
        inflateEnd(&z);
        if (!whole)
            return false;
    } else {
        content = file;
    }
    return content.size() >= kHeaderBytes && std::memcmp(content.data(), "MDFNSVST", 8) == 0 &&
           (u32At(content, 20) & ~kLengthFlag) == content.size();
}

bool wholeState(const std::string& path)
{
    Bytes content;
    return fileExists(path) && contentOf(readFileBytes(path), content);
}

// Where the data of variable `name` (of `size` bytes) of section `section`
// begins, walking the sections after the preview; 0 when it is not there.
std::size_t variableAt(const Bytes& content, const char* section, const char* name, std::size_t size)
{
    std::size_t at = kHeaderBytes + std::size_t(u32At(content, 24)) * u32At(content, 28) * 3;
    while (at + kSectionNameBytes + 4 <= content.size()) {
        std::size_t end = at + kSectionNameBytes + 4 + u32At(content, at + kSectionNameBytes);
        if (end > content.size())
            return 0;
        bool wanted = std::strncmp(reinterpret_cast<const char*>(&content[at]), section, kSectionNameBytes) == 0;
        for (std::size_t v = at + kSectionNameBytes + 4; wanted && v < end;) {
            std::size_t length = content[v];
            if (v + 1 + length + 4 > end)
                return 0;
            std::size_t data = v + 1 + length + 4, dataSize = u32At(content, v + 1 + length);
            if (length == std::strlen(name) && std::memcmp(&content[v + 1], name, length) == 0)
                return dataSize == size && data + size <= end ? data : 0;
            v = data + dataSize;
        }
        at = end;
    }
    return 0;
}

// RAM is the variable "RAM" of section "CPU", WRAM the variable "WRAM" of
// "MAPR".
bool memoriesOf(const Bytes& content, ConsoleMemory& memory)
{
    std::size_t ram = variableAt(content, "CPU", "RAM", kRamBytes);
    std::size_t wram = variableAt(content, "MAPR", "WRAM", kWramBytes);
    if (ram == 0 || wram == 0)
        return false;
    std::memcpy(memory.ram, &content[ram], kRamBytes);
    std::memcpy(memory.wram, &content[wram], kWramBytes);
    return true;
}

Bytes withMemories(Bytes content, const ConsoleMemory& memory)
{
    std::size_t ram = variableAt(content, "CPU", "RAM", kRamBytes);
    std::size_t wram = variableAt(content, "MAPR", "WRAM", kWramBytes);
    if (ram == 0 || wram == 0) {
        ADD_FAILURE() << "no RAM or WRAM variable";
        return content;
    }
    std::memcpy(&content[ram], memory.ram, kRamBytes);
    std::memcpy(&content[wram], memory.wram, kWramBytes);
    return content;
}

// The one file in `folder` whose name ends in `suffix`; empty when there is
// none or more than one.
std::string onlyFile(const std::string& folder, const std::string& suffix)
{
    std::string found;
    int count = 0;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        std::string name = entry.path().string();
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            found = name;
            ++count;
        }
    }
    return count == 1 ? found : std::string();
}

// One run of Mednafen on the cartridge, with a home of its own, ended by its
// pid whatever happens.
class MednafenRun {
public:
    MednafenRun(const PrivateDisplay& display, const std::string& home, const std::string& log)
        : display_(display), home_(home), log_(log)
    {
    }
    ~MednafenRun() { killProcessGroup(pid_); }

    // Starts it and waits for its window, then a second more, for the
    // program to have written all of the pattern.
    bool start(const std::string& cartridge, const std::vector<std::string>& settings)
    {
        std::vector<std::string> argv = {"timeout", "-k", "5", "120", mednafenProgram(), "-video.driver", "softfb",
                                         "-sound", "0"};
        argv.insert(argv.end(), settings.begin(), settings.end());
        argv.push_back(cartridge);
        pid_ = startProcess(argv,
                            {"DISPLAY=" + display_.name, "HOME=" + home_, "MEDNAFEN_HOME=" + home_,
                             "SDL_AUDIODRIVER=dummy"},
                            log_);
        bool shown = pid_ > 0 && waitUntil(pid_, kWindowSeconds, [&] {
                         std::vector<std::string> windows = windowsOf(display_, firstChildOf(pid_));
                         window_ = windows.empty() ? std::string() : windows.front();
                         return !window_.empty();
                     });
        std::this_thread::sleep_for(kSettle);
        return shown;
    }

    bool press(const char* key) { return pressKey(display_, window_, key); }

    // Presses F5 until slot 0 holds a whole state; its path, or empty.
    std::string saveState()
    {
        std::string path;
        for (int i = 0; i < kSavePresses && path.empty(); ++i) {
            if (!press("F5"))
                continue;
            waitUntil(pid_, kSavePressSeconds, [&] {
                std::string found = onlyFile(home_ + "/mcs", ".mc0");
                if (wholeState(found))
                    path = found;
                return !path.empty();
            });
        }
        return path;
    }

    // SIGTERM, which Mednafen takes for a clean exit: it writes the battery
    // file and ends. The battery file's bytes, empty when there is none.
    Bytes quit()
    {
        ::kill(pid_, SIGTERM);  // timeout passes it on to Mednafen
        bool ended = waitForExit(pid_, kQuitSeconds, nullptr);
        EXPECT_TRUE(ended) << "Mednafen did not end within " << kQuitSeconds << " s of SIGTERM\n" << logTail(log_);
        if (!ended)
            killProcessGroup(pid_);  // only while it is ours: a reaped pid may be another's
        pid_ = -1;
        std::string battery = onlyFile(home_ + "/sav", ".sav");
        EXPECT_FALSE(battery.empty()) << "Mednafen wrote no battery file\n" << logTail(log_);
        return battery.empty() ? Bytes() : readFileBytes(battery);
    }

private:
    const PrivateDisplay& display_;
    std::string home_, log_, window_;
    pid_t pid_ = -1;
};

struct StateForm {
    const char* name;
    bool compressed;                    // as Mednafen writes it
    std::uint32_t previewLines;         // the preview's height: the memories' offsets move with it
    std::vector<std::string> settings;  // that make it write so
    bool hugeInputVariable = false;     // the first variable of MDFNRINP then claims 0xFFFFFFFF bytes
};

// Makes the first variable of the section MDFNRINP (the input ports' data)
// claim 0xFFFFFFFF bytes, far past its section and the state. Mednafen's
// loader skips a variable of a size other than its own by that size, which
// ends the section (state.cpp, ReadStateChunk); it refuses only a variable
// it reads past the end of the state.
void claimHugeInputVariable(Bytes& content)
{
    std::size_t at = kHeaderBytes + std::size_t(u32At(content, 24)) * u32At(content, 28) * 3;
    while (at + kSectionNameBytes + 4 <= content.size()) {
        if (std::strncmp(reinterpret_cast<const char*>(&content[at]), "MDFNRINP", kSectionNameBytes) == 0) {
            const std::size_t variable = at + kSectionNameBytes + 4;
            const std::size_t sizeAt = variable + 1 + content[variable];
            for (int i = 0; i < 4; ++i)
                content[sizeAt + i] = 0xFF;
            return;
        }
        at += kSectionNameBytes + 4 + u32At(content, at + kSectionNameBytes);
    }
    ADD_FAILURE() << "no section MDFNRINP";
}

void PrintTo(const StateForm& value, std::ostream* out) { *out << value.name; }

const StateForm kForms[] = {
    {"gzip", true, 224, {}},
    {"raw", false, 224, {"-filesys.state_comp_level", "-1"}},
    {"raw_all_lines", false, 240, {"-filesys.state_comp_level", "-1", "-nes.slstart", "0", "-nes.slend", "239"}},
    {"raw_input_variable_past_its_section", false, 224, {"-filesys.state_comp_level", "-1"}, true},
};

class MednafenStates : public ::testing::TestWithParam<StateForm> {
protected:
    static PrivateDisplay display;
    static std::string dir;

    static void SetUpTestSuite()
    {
        dir = makePrivateDir("mednafen");
        ASSERT_TRUE(startPrivateDisplay(display, dir + "/xvfb.log")) << logTail(dir + "/xvfb.log");
        writeFileBytes(dir + "/game.nes", makeProgramCartridge());
    }

    static void TearDownTestSuite()
    {
        stopPrivateDisplay(display);
        if (!::testing::Test::HasFailure())
            removeTree(dir);
    }
};

PrivateDisplay MednafenStates::display;
std::string MednafenStates::dir;

TEST_P(MednafenStates, EditedStateLoadsInMednafenWithEveryEditedByte)
{
    ASSERT_FALSE(display.name.empty());
    const StateForm& form = GetParam();
    const std::string tag = form.name;
    const ConsoleMemory known = programMemory();

    // Mednafen writes a state of the running cartridge, then its battery.
    std::string home = dir + "/home-write-" + tag, log = dir + "/write-" + tag + ".log";
    std::string statePath;
    Bytes battery;
    {
        MednafenRun run(display, home, log);
        ASSERT_TRUE(run.start(dir + "/game.nes", form.settings))
            << "no window of Mednafen within " << kWindowSeconds << " s\n" << logTail(log);
        statePath = run.saveState();
        ASSERT_FALSE(statePath.empty()) << "F5 wrote no whole state (" << kSavePresses << " presses, "
                                        << kSavePressSeconds << " s each)\n" << logTail(log);
        battery = run.quit();
    }
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(firstDifference(memoryFromBattery(battery), known), "") << "the cartridge's program did not run";

    // In the form asked for, and holding the cartridge's memories.
    Bytes real = readFileBytes(statePath), content;
    EXPECT_EQ(isGzip(real), form.compressed);
    ASSERT_TRUE(contentOf(real, content));
    EXPECT_EQ(u32At(content, 28), form.previewLines) << "the preview's height";
    if (form.hugeInputVariable) {
        claimHugeInputVariable(content);
        real = content;
    }
    static ConsoleMemory found;
    ASSERT_TRUE(memoriesOf(content, found)) << "no RAM in CPU or no WRAM in MAPR";
    EXPECT_EQ(firstDifference(found, known), "");

    // The editor edits all nine blocks: the same form, the same content
    // apart from the edited bytes of the two memories.
    std::string path = dir + "/edited-" + tag + ".mc0";
    writeFileBytes(path, real);
    GameState edited = editStateFile(path);
    ASSERT_FALSE(HasFailure());
    const ConsoleMemory want = expectedAfterEdit(known, edited);
    Bytes saved = readFileBytes(path), savedContent;
    EXPECT_EQ(isGzip(saved), form.compressed) << "the save changed the file's form";
    if (form.compressed)
        EXPECT_TRUE(saved.size() > kGzipHeaderBytes &&
                    std::equal(real.begin(), real.begin() + kGzipHeaderBytes, saved.begin()))
            << "the gzip header is not the one Mednafen wrote";
    ASSERT_TRUE(contentOf(saved, savedContent)) << "the saved file is not a whole state";
    EXPECT_TRUE(savedContent == withMemories(content, want)) << "the saved state differs outside RAM and WRAM";

    // Mednafen loads it: RAM and WRAM hold exactly the edit (and the
    // program copies the edited RAM into the battery as well).
    std::string loadHome = dir + "/home-load-" + tag, loadLog = dir + "/load-" + tag + ".log";
    std::filesystem::create_directories(loadHome + "/mcs");
    writeFileBytes(loadHome + "/mcs/" + std::filesystem::path(statePath).filename().string(), saved);
    Bytes loaded;
    {
        MednafenRun run(display, loadHome, loadLog);
        ASSERT_TRUE(run.start(dir + "/game.nes", form.settings))
            << "no window of Mednafen within " << kWindowSeconds << " s\n" << logTail(loadLog);
        ASSERT_TRUE(run.press("F7"));
        std::this_thread::sleep_for(kAfterLoad);
        loaded = run.quit();
    }
    ASSERT_FALSE(HasFailure());
    const ConsoleMemory got = memoryFromBattery(loaded);
    EXPECT_EQ(firstDifference(got, withRamCopy(want)), "")
        << (got == known ? "the cartridge's own memories: F7 loaded no state" : "");
}

INSTANTIATE_TEST_SUITE_P(Forms, MednafenStates, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<StateForm>& info) { return std::string(info.param.name); });

}  // namespace
