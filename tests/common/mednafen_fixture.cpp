// Mednafen states as MDFNSS_SaveSM writes them for an MMC1 cartridge with
// battery RAM and CHR RAM (the NES module's sections, in their order), and
// as MDFNI_SaveState stores them: one gzip member made by zlib's gzwrite,
// or the state as it is.
#include "fixture_bytes.h"
#include "format_fixtures.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

struct Variable {
    const char* name;
    std::uint32_t size;
};

struct Section {
    const char* name;
    std::vector<Variable> variables;
};

// The sections and variables Mednafen 1.29 wrote of a test cartridge (the
// sound section shortened); "RAM" of "CPU" and "WRAM" of "MAPR" carry the
// memories.
const std::vector<Section> kSections = {
    {"MDFNRINP", {{"0000000001", 1}, {"0100000001", 1}, {"0200000001", 1}, {"0300000001", 1}}},
    {"GENIE",
     {{"tmp_geniestage", 1},
      {"tmp_modcon", 1},
      {"tmp_genieval.data()", 3},
      {"tmp_geniech.data()", 3},
      {"tmp_genieaddr.data()", 6}}},
    {"CPU", {{"PC", 4}, {"A", 1}, {"P", 1}, {"PI", 1}, {"X", 1}, {"Y", 1}, {"S", 1}, {"RAM", 0x800}}},
    {"CPUC", {{"jammed", 1}, {"IRQLow", 4}, {"tcount", 4}, {"count", 4}, {"timestampbase", 8}, {"CPoint", 4}}},
    {"PPU",
     {{"NTAR", 0x800}, {"PRAM", 32}, {"SPRA", 256}, {"PPUR", 4}, {"BurstPhase", 4}, {"KOOK", 4}, {"DEAD", 4},
      {"PSPL", 1}, {"XOFF", 1}, {"VTOG", 1}, {"RADD", 2}, {"TADD", 2}, {"VBUF", 1}, {"PGEN", 1}}},
    {"SND", {{"FHCN", 4}, {"FCNT", 1}, {"PSG", 16}, {"ENCH", 1}, {"IQFM", 1}, {"NREG", 2}, {"CMOOI64", 8}}},
    {"INPT", {{"LSTS", 1}}},
    {"INP0", {{"joy_readbit[w]", 1}, {"joy[w + 0]", 1}, {"joy[w + 2]", 1}}},
    {"INP1", {{"joy_readbit[w]", 1}, {"joy[w + 0]", 1}, {"joy[w + 2]", 1}}},
    {"iNES", {{"VROM", 0x2000}}},
    {"MAPR", {{"WRAM", 0x2000}, {"DRegs", 4}, {"lreset", 8}, {"Buffer", 1}, {"BufferShift", 1}}},
};

constexpr std::uint32_t kVersion = 0x00102900;  // 1.29.0

}  // namespace

Bytes makeMednafenState(const ConsoleMemory& memory, const MednafenForm& form)
{
    std::mt19937 random(0x3DF7);
    Bytes state;
    putText(state, "MDFNSVST");
    put32(state, 0x6A1B2C3D);  // u64 save time
    put32(state, 0);
    put32(state, kVersion);
    put32(state, 0);  // the total length, once known
    put32(state, form.previewWidth);
    put32(state, form.previewHeight);
    for (std::uint32_t i = 0; i < form.previewWidth * form.previewHeight; ++i) {
        const std::uint8_t grey = static_cast<std::uint8_t>(i / form.previewWidth % 2 ? 0x40 : 0xC0);
        state.insert(state.end(), {grey, grey, static_cast<std::uint8_t>(grey / 2)});
    }
    for (const Section& section : kSections) {
        char name[32] = {};
        std::memcpy(name, section.name, std::strlen(section.name));
        state.insert(state.end(), name, name + sizeof name);
        const std::size_t sizeAt = state.size();
        put32(state, 0);
        for (const Variable& variable : section.variables) {
            state.push_back(static_cast<std::uint8_t>(std::strlen(variable.name)));
            putText(state, variable.name);
            put32(state, variable.size);
            const std::string where = std::string(section.name) + "/" + variable.name;
            if (where == "CPU/RAM")
                state.insert(state.end(), memory.ram, memory.ram + kRamBytes);
            else if (where == "MAPR/WRAM")
                state.insert(state.end(), memory.wram, memory.wram + kWramBytes);
            else
                for (std::uint32_t i = 0; i < variable.size; ++i)
                    state.push_back(static_cast<std::uint8_t>(random()));
        }
        const std::uint32_t size = static_cast<std::uint32_t>(state.size() - sizeAt - 4);
        for (int i = 0; i < 4; ++i)
            state[sizeAt + i] = static_cast<std::uint8_t>(size >> (8 * i));
    }
    std::uint32_t total = static_cast<std::uint32_t>(state.size());
    if (form.bigEndianFlag)
        total |= 0x80000000u;
    for (int i = 0; i < 4; ++i)
        state[20 + i] = static_cast<std::uint8_t>(total >> (8 * i));
    return form.gzipLevel < 0 ? state : gzipMember(state, form.gzipLevel);
}
