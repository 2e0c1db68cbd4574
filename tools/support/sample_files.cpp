#include "sample_files.h"

#include "format_fixtures.h"
#include "game_state.h"
#include "state_fixture.h"

#include <cstring>

namespace {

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

}  // namespace

// Nesticle: .sta (slot 0); NNNesterJ writes standard SNSS states, .ss0 to
// .ss9; FCEUltra: .fc0 to .fc9; Nestopia: .ns1 to .ns9. FCEUX: a compressed
// slot save, .fc0 to .fc9 (slot 1, beside the FCEUltra sample's slot 0);
// Nestopia UE: .nst; Mesen 2: .mss; RetroArch: its default, rzip around
// RASTATE around the Nestopia core's state.
// QuickNES: the RetroArch core's state in RetroArch's default wrapping;
// Mednafen: slot 0, gzip-compressed, its default.
// ares: slot 1 beside the ROM, of ares 126 and of the newest (its desktop
// connects a gamepad to both ports); puNES: slot 0, of a release up to
// 0.110 and of 0.112. Lemuroid: slot 1, the FCEUmm core's state in gzip;
// OpenEmu: the file State of a .oesavestate folder, the Nestopia core's
// tree as OpenEmu's own Nestopia writes it (no libretro trailer).
// BizHawk: quick-save slots as it names them, <game>.<core>.QuickSave<N>,
// of its default NES core (QuickNes) and of NesHawk.
const std::vector<SampleFile>& sampleFiles()
{
    static const std::vector<SampleFile> files = {
        {"Nesticle", "nesticle.sta", [] { return makeSampleStateBytes(kKindNesticle); }},
        {"NNNesterJ", "nnnesterj.ss0", [] { return makeSampleStateBytes(kKindNNNesterJ); }},
        {"FCEUltra", "fceultra.fc0", [] { return makeSampleStateBytes(kKindFCEUltra); }},
        {"Nestopia", "nestopia.ns1", [] { return makeSampleStateBytes(kKindNestopia); }},
        {"FCEUX", "fceux.fc1", [] { return makeFceuxState(sampleMemory(), true); }},
        {"Nestopia UE", "nestopia-ue.nst", [] { return makeNestopiaState(sampleMemory(), false, false); }},
        {"Mesen 2", "mesen.mss", [] { return makeMesen2State(sampleMemory(), true); }},
        {"RetroArch", "retroarch.state",
         [] { return wrapRzip(wrapRastate(makeNestopiaState(sampleMemory(), false, true), false), 131072); }},
        {"QuickNES (RetroArch)", "quicknes.state",
         [] { return wrapRzip(wrapRastate(makeQuickNesState(sampleMemory()), false), 131072); }},
        {"Mednafen", "mednafen.mc0", [] { return makeMednafenState(sampleMemory(), {}); }},
        {"ares", "ares.bs1", [] { return makeAresState(sampleMemory()); }},
        {"puNES", "punes.p00", [] { return makePunesState(sampleMemory(), 29); }},
        {"BizHawk (QuickNes)", "bizhawk.QuickNes.QuickSave1.State",
         [] { return makeBizHawkState(sampleMemory(), {BizHawkCore::QuickNes}); }},
        {"BizHawk (NesHawk)", "bizhawk.NesHawk.QuickSave2.State",
         [] { return makeBizHawkState(sampleMemory(), {BizHawkCore::NesHawk}); }},
        {"puNES 0.112", "punes-0.112.p00", [] { return makePunesState(sampleMemory(), 102); }},
        {"ares (the newest)", "ares-v154.bs1", [] { return makeAresState(sampleMemory(), "v154", 2); }},
        {"Lemuroid", "lemuroid.slot1", [] { return makeLemuroidState(sampleMemory()); }},
        {"OpenEmu", "openemu.oesavestate/State", [] { return makeNestopiaState(sampleMemory(), false, false); }},
    };
    return files;
}
