// Writes one sample save state for each of the four older emulators and for
// six of today's into a folder, each named with the file extension that
// emulator gives its states. The states hold
// the emulator's file shape and a plausible party, so the editor has
// something to open before a real state is at hand.
#include "format_fixtures.h"
#include "game_state.h"
#include "state_fixture.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct SampleFile {
    int kind;
    const char* name;
};

// Nesticle: .sta (slot 0); NNNesterJ writes standard SNSS states, .ss0 to
// .ss9; FCEUltra: .fc0 to .fc9; Nestopia: .ns1 to .ns9.
const SampleFile kSampleFiles[] = {
    {kKindNesticle, "nesticle.sta"},
    {kKindNNNesterJ, "nnnesterj.ss0"},
    {kKindFCEUltra, "fceultra.fc0"},
    {kKindNestopia, "nestopia.ns1"},
};

// The same party in the console's memories: a Nesticle state begins with
// the 8 KiB battery RAM and then the 2 KiB console RAM, the very memories
// that today's formats keep.
ConsoleMemory sampleMemory()
{
    const Bytes nesticle = makeSampleStateBytes(kKindNesticle);
    ConsoleMemory memory = {};
    std::memcpy(memory.wram, nesticle.data(), kWramBytes);
    std::memcpy(memory.ram, nesticle.data() + kWramBytes, kRamBytes);
    return memory;
}

struct NewerSampleFile {
    const char* emulator;
    const char* name;
    Bytes (*make)(const ConsoleMemory& memory);
};

// FCEUX: a compressed slot save, .fc0 to .fc9 (slot 1, beside the FCEUltra
// sample's slot 0); Nestopia UE: .nst; Mesen 2: .mss; RetroArch: its
// default, rzip around RASTATE around the Nestopia core's state, and the
// same around the QuickNES core's; Mednafen: slot 0, gzip-compressed, its
// default.
const NewerSampleFile kNewerSampleFiles[] = {
    {"FCEUX", "fceux.fc1", [](const ConsoleMemory& m) { return makeFceuxState(m, true); }},
    {"Nestopia UE", "nestopia-ue.nst", [](const ConsoleMemory& m) { return makeNestopiaState(m, false, false); }},
    {"Mesen 2", "mesen.mss", [](const ConsoleMemory& m) { return makeMesen2State(m, true); }},
    {"RetroArch", "retroarch.state",
     [](const ConsoleMemory& m) { return wrapRzip(wrapRastate(makeNestopiaState(m, false, true), false), 131072); }},
    {"QuickNES (RetroArch)", "quicknes.state",
     [](const ConsoleMemory& m) { return wrapRzip(wrapRastate(makeQuickNesState(m), false), 131072); }},
    {"Mednafen", "mednafen.mc0", [](const ConsoleMemory& m) { return makeMednafenState(m, {}); }},
    // ares: slot 1 beside the ROM; puNES: slot 0, of its newest version.
    {"ares", "ares.bs1", [](const ConsoleMemory& m) { return makeAresState(m); }},
    {"puNES", "punes.p00", [](const ConsoleMemory& m) { return makePunesState(m, 29); }},
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    for (const SampleFile& file : kSampleFiles) {
        std::string path = folder + file.name;
        if (!writeFile(path, makeSampleStateBytes(file.kind))) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\t%s\n", kindName(file.kind), path.c_str());
    }
    const ConsoleMemory memory = sampleMemory();
    for (const NewerSampleFile& file : kNewerSampleFiles) {
        std::string path = folder + file.name;
        if (!writeFile(path, file.make(memory))) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\t%s\n", file.emulator, path.c_str());
    }
    return 0;
}
