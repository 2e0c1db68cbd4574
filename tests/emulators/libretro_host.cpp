/*
 * Hosts one libretro core inside the test process and keeps it in globals, so there is a single
 * core with a single game. openLibretroCore binds the entry points, hands over the callbacks,
 * starts the core and loads the game. Running frames, reaching memories and serializing need that
 * to have succeeded, since they call through the bound pointers unchecked. The Nestopia functions
 * at the end build on these to carry a ConsoleMemory into a state and back out, and a gtest
 * environment closes the core after the last test.
 */
#include "libretro_host.h"

#include "emulator_support.h"

#include <gtest/gtest.h>
#include <libretro.h>

#include <dlfcn.h>

#include <cstring>

namespace {

struct Core {
    void* library = nullptr;
    void (*init)();
    void (*deinit)();
    void (*setEnvironment)(retro_environment_t);
    void (*setVideoRefresh)(retro_video_refresh_t);
    void (*setAudioSample)(retro_audio_sample_t);
    void (*setAudioSampleBatch)(retro_audio_sample_batch_t);
    void (*setInputPoll)(retro_input_poll_t);
    void (*setInputState)(retro_input_state_t);
    bool (*loadGame)(const retro_game_info*);
    void (*unloadGame)();
    void (*run)();
    std::size_t (*serializeSize)();
    bool (*serialize)(void*, std::size_t);
    bool (*unserialize)(const void*, std::size_t);
    void* (*memoryData)(unsigned);
    std::size_t (*memorySize)(unsigned);
};

Core core;
// The core receives a raw pointer into this string, so it must not change while the core is open.
std::string folderPath;
// A copy of the game, because retro_game_info points into it and the caller's bytes may be gone
// once openLibretroCore returns.
Bytes gameBytes;
// Set only after the core has accepted the game; it guards against both a second opening and a
// second closing.
bool gameLoaded = false;

// The core stays open for the whole run and is closed after the last test.
class CoreEnvironment : public ::testing::Environment {
public:
    void TearDown() override { closeLibretroCore(); }
};
::testing::Environment* const coreEnvironment = ::testing::AddGlobalTestEnvironment(new CoreEnvironment);

void quietLog(enum retro_log_level, const char*, ...) {}

bool environment(unsigned command, void* data)
{
    switch (command) {
    case RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY:
    case RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY:
        *static_cast<const char**>(data) = folderPath.c_str();
        return true;
    // Frames are thrown away in videoRefresh, so one format is enough; a core asking for any other
    // is told no.
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
        return *static_cast<const retro_pixel_format*>(data) == RETRO_PIXEL_FORMAT_XRGB8888;
    case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
        static_cast<retro_log_callback*>(data)->log = quietLog;
        return true;
    case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
        *static_cast<bool*>(data) = false;
        return true;
    default:
        return false;  // every option at its default, no other service
    }
}

void videoRefresh(const void*, unsigned, unsigned, std::size_t) {}
void audioSample(std::int16_t, std::int16_t) {}
// Reports all frames as taken, so a core that resends the remainder has nothing left to send.
std::size_t audioSampleBatch(const std::int16_t*, std::size_t frames) { return frames; }
void inputPoll() {}
std::int16_t inputState(unsigned, unsigned, unsigned, unsigned) { return 0; }

// F is deduced from the field of Core, so the symbol is cast to the signature declared there.
template <typename F>
bool bindSymbol(F& function, const char* name, std::string& error)
{
    function = reinterpret_cast<F>(dlsym(core.library, name));
    if (!function)
        error = std::string("the core has no ") + name;
    return function != nullptr;
}

}  // namespace

bool openLibretroCore(const std::string& corePath, const Bytes& game, const std::string& folder,
                      std::string& error)
{
    // A second call ignores its arguments: the core and game of the first one stay.
    if (gameLoaded)
        return true;
    // RTLD_NOW makes an unresolved function fail here instead of in the middle of a test, and
    // RTLD_LOCAL keeps the core's symbols out of later lookups by other libraries.
    core.library = dlopen(corePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!core.library) {
        const char* why = dlerror();
        error = "dlopen " + corePath + ": " + (why ? why : "failed");
        return false;
    }
    // The chain stops at the first missing symbol, so the error names that one.
    if (!bindSymbol(core.init, "retro_init", error) || !bindSymbol(core.deinit, "retro_deinit", error) ||
        !bindSymbol(core.setEnvironment, "retro_set_environment", error) ||
        !bindSymbol(core.setVideoRefresh, "retro_set_video_refresh", error) ||
        !bindSymbol(core.setAudioSample, "retro_set_audio_sample", error) ||
        !bindSymbol(core.setAudioSampleBatch, "retro_set_audio_sample_batch", error) ||
        !bindSymbol(core.setInputPoll, "retro_set_input_poll", error) ||
        !bindSymbol(core.setInputState, "retro_set_input_state", error) ||
        !bindSymbol(core.loadGame, "retro_load_game", error) ||
        !bindSymbol(core.unloadGame, "retro_unload_game", error) || !bindSymbol(core.run, "retro_run", error) ||
        !bindSymbol(core.serializeSize, "retro_serialize_size", error) ||
        !bindSymbol(core.serialize, "retro_serialize", error) ||
        !bindSymbol(core.unserialize, "retro_unserialize", error) ||
        !bindSymbol(core.memoryData, "retro_get_memory_data", error) ||
        !bindSymbol(core.memorySize, "retro_get_memory_size", error))
        return false;

    folderPath = folder;
    gameBytes = game;
    // The environment callback must be in place before init, and folderPath before both, because
    // the core may ask for its folders during either call.
    core.setEnvironment(environment);
    core.setVideoRefresh(videoRefresh);
    core.setAudioSample(audioSample);
    core.setAudioSampleBatch(audioSampleBatch);
    core.setInputPoll(inputPoll);
    core.setInputState(inputState);
    core.init();
    // Static, so that the pointer in info outlives this call.
    static const std::string gamePath = folder + "/game.nes";
    retro_game_info info = {gamePath.c_str(), gameBytes.data(), gameBytes.size(), nullptr};
    if (!core.loadGame(&info)) {
        error = "the core refused the test cartridge";
        core.deinit();
        return false;
    }
    gameLoaded = true;
    return true;
}

void closeLibretroCore()
{
    // The game is unloaded before the core shuts down, and the folder goes last because the core
    // may still write its saves there until then.
    if (gameLoaded) {
        core.unloadGame();
        core.deinit();
        gameLoaded = false;
        removeTree(folderPath);
    }
}

void runFrames(int count)
{
    for (int i = 0; i < count; ++i)
        core.run();
}

CoreMemory coreMemory(unsigned id)
{
    return {static_cast<std::uint8_t*>(core.memoryData(id)), core.memorySize(id)};
}

Bytes serializeCore()
{
    Bytes state(core.serializeSize());
    // An empty result stands for both a core that offers no state and one that failed to write it.
    if (state.empty() || !core.serialize(state.data(), state.size()))
        return Bytes();
    return state;
}

bool unserializeCore(const Bytes& state)
{
    return core.unserialize(state.data(), state.size());
}

// ---- the Nestopia core with the test cartridge ----------------------------

bool openTestNestopia(std::string& error)
{
    // Tested here as well, since the arguments below would create another private folder before
    // openLibretroCore could return early.
    if (gameLoaded)
        return true;
    if (!openLibretroCore(QUILLFEN_NESTOPIA_CORE, makeTestCartridge(), makePrivateDir("nestopia-core"), error))
        return false;
    runFrames(2);
    CoreMemory ram = coreMemory(RETRO_MEMORY_SYSTEM_RAM);
    CoreMemory wram = coreMemory(RETRO_MEMORY_SAVE_RAM);
    // The copies in the two functions below use these fixed sizes, not the ones the core reports.
    if (ram.size != kRamBytes || wram.size != kWramBytes) {
        error = "the core's RAM holds " + std::to_string(ram.size) + " bytes and its WRAM " +
                std::to_string(wram.size);
        return false;
    }
    return true;
}

Bytes serializeWithMemories(const ConsoleMemory& memory)
{
    // No frame runs between these copies and the serializing, so the game's program cannot change
    // a byte on the way into the state.
    std::memcpy(coreMemory(RETRO_MEMORY_SYSTEM_RAM).data, memory.ram, kRamBytes);
    std::memcpy(coreMemory(RETRO_MEMORY_SAVE_RAM).data, memory.wram, kWramBytes);
    return serializeCore();
}

bool unserializeAndRead(const Bytes& state, ConsoleMemory& memory)
{
    // Without this fill, a core that accepted the state but restored nothing could still show the
    // bytes left by serializeWithMemories, and the comparison would pass.
    std::memset(coreMemory(RETRO_MEMORY_SYSTEM_RAM).data, 0xEE, kRamBytes);
    std::memset(coreMemory(RETRO_MEMORY_SAVE_RAM).data, 0xEE, kWramBytes);
    if (!unserializeCore(state))
        return false;
    // Pointers and sizes are fetched afresh, so nothing relies on the core keeping its memories in
    // place while unserializing.
    CoreMemory ram = coreMemory(RETRO_MEMORY_SYSTEM_RAM);
    CoreMemory wram = coreMemory(RETRO_MEMORY_SAVE_RAM);
    if (ram.size != kRamBytes || wram.size != kWramBytes)
        return false;
    std::memcpy(memory.ram, ram.data, kRamBytes);
    std::memcpy(memory.wram, wram.data, kWramBytes);
    return true;
}
