// BizHawk's .State files as its source describes them (SavestateFile.cs,
// ZipStateSaver.cs, FrameworkZipWriter.cs), around the state of one of its
// NES cores: QuickNes (quickerNES's fixed blocks, or the older QuickNES's
// NESS file), NesHawk and SubNesHawk (BizHawk's serializer, binary or text).
#include "fixture_bytes.h"
#include "format_fixtures.h"

#include "formats/zstd_frame.h"

#ifdef QUILLFEN_FIXTURE_ZSTD_COMPRESSOR
#include <zstd.h>
#endif

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// ---- the cores' states -----------------------------------------------------------

void fill(Bytes& out, std::size_t count, std::mt19937& random)
{
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(static_cast<std::uint8_t>(random()));
}

// quickerNES's serializeState for an MMC1 cartridge with CHR RAM and battery
// RAM, as BizHawk builds it (the CTRL block with the Arkanoid latch).
Bytes quickerNesState(const ConsoleMemory& memory)
{
    std::mt19937 random(0xB12);
    Bytes state;
    fill(state, 8 + 8 + 52 + 72, random);  // TIME, CPUR, PPUR, APUR
    fill(state, 16, random);               // CTRL
    const std::uint8_t mmc1[6] = {0x0F, 0x00, 0x01, 0x00, 0, 0};
    state.insert(state.end(), mmc1, mmc1 + 6);  // MAPR
    state.insert(state.end(), memory.ram, memory.ram + kRamBytes);
    fill(state, 0x100 + 0x1000 + 0x2000, random);  // SPRT, NTAB, CHRR
    state.insert(state.end(), memory.wram, memory.wram + kWramBytes);
    return state;
}

// QuickNES.SaveStateBinary: the length, the state, IsLagFrame, LagCount,
// Frame.
Bytes quickNesCore(const Bytes& state)
{
    Bytes core;
    put32(core, static_cast<std::uint32_t>(state.size()));
    core.insert(core.end(), state.begin(), state.end());
    core.push_back(0);
    put32(core, 17);
    put32(core, 4242);
    return core;
}

// BizHawk's serializer, binary or text, writing the fields NesHawk syncs.
class Serializer {
public:
    explicit Serializer(bool text) : text_(text) {}

    void begin(const char* name) { line(std::string("[") + name + "]"); }
    void end(const char* name) { line(std::string("[/") + name + "]"); }
    void boolean(const char* name, bool value)
    {
        if (text_)
            line(std::string(name) + " " + (value ? "True" : "False"));
        else
            bytes_.push_back(value ? 1 : 0);
    }
    void byte(const char* name, std::uint8_t value) { number(name, value, 1); }
    void u16(const char* name, std::uint16_t value) { number(name, value, 2); }
    void i32(const char* name, std::int32_t value) { number(name, static_cast<std::uint32_t>(value), 4); }
    void i64(const char* name, std::uint64_t value) { number(name, value, 8); }
    void array(const char* name, const std::uint8_t* data, std::size_t size)
    {
        if (text_) {
            std::string hex;
            char digits[3];
            for (std::size_t i = 0; i < size; ++i) {
                std::snprintf(digits, sizeof digits, "%02X", data[i]);
                hex += digits;
            }
            line(std::string(name) + " " + hex);
        } else {
            put32(bytes_, static_cast<std::uint32_t>(size));
            bytes_.insert(bytes_.end(), data, data + size);
        }
    }
    // An enum: its int32, or in text its name.
    void enumeration(const char* name, std::int32_t value, const char* word)
    {
        if (text_)
            line(std::string(name) + " " + word);
        else
            put32(bytes_, static_cast<std::uint32_t>(value));
    }
    Bytes& bytes() { return bytes_; }

private:
    void line(const std::string& text)
    {
        if (!text_)
            return;
        putText(bytes_, text + "\r\n");  // TextWriter.WriteLine on Windows
    }
    void number(const char* name, std::uint64_t value, int width)
    {
        if (text_) {
            char formatted[40];
            std::snprintf(formatted, sizeof formatted, "%s 0x%0*llX", name, 2 * width,
                          static_cast<unsigned long long>(value));
            line(formatted);
        } else {
            for (int i = 0; i < width; ++i)
                bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    }

    bool text_;
    Bytes bytes_;
};

// NES.SyncState (state version 4) of an NES-SUROM cartridge (SxROM's MMC1,
// 8 KiB CHR RAM, 8 KiB battery RAM); SubNesHawk's counters after it.
Bytes nesHawkCore(const ConsoleMemory& memory, bool text, bool subNesHawk)
{
    std::mt19937 random(0xBE5);
    Bytes filler;
    fill(filler, 0x800 + 0x2000 + 0x100, random);
    const std::uint8_t* ciram = filler.data();
    const std::uint8_t* vram = filler.data() + 0x800;
    const std::uint8_t* oam = filler.data() + 0x2800;
    const std::uint8_t dips[8] = {};

    Serializer s(text);
    s.begin("NES");
    s.i32("version", 4);
    s.i32("Frame", 5021);
    s.i32("Lag", 33);
    s.boolean("IsLag", false);
    s.begin("MOS6502X");
    s.byte("A", 0x12);
    s.byte("X", 0x03);
    s.byte("Y", 0xFF);
    s.byte("P", 0x24);
    s.u16("PC", 0xC123);
    s.byte("S", 0xFD);
    s.boolean("NMI", false);
    s.boolean("IRQ", false);
    s.boolean("RDY", true);
    s.i64("TotalExecutedCycles", 89341234);
    s.i32("opcode", 0xA9);
    s.byte("opcode2", 0x10);
    s.byte("opcode3", 0x00);
    s.i32("ea", 0x0200);
    s.i32("alu_temp", 0x44);
    s.i32("mi", 1);
    s.boolean("iflag_pending", true);
    s.boolean("interrupt_pending", false);
    s.boolean("branch_irq_hack", false);
    s.boolean("rdy_freeze", false);
    s.i32("ext_ppu_cycle", 0);
    s.end("MOS6502X");
    s.array("ram", memory.ram, kRamBytes);
    s.array("CIRAM", ciram, 0x800);
    s.boolean("_irq_apu", false);
    s.i32("sprdma_countdown", 0);
    s.i32("cpu_deadcounter", 0);
    s.i32("old_s", 0xFD);
    s.i32("oam_dma_index", 0);
    s.boolean("oam_dma_exec", false);
    s.u16("oam_dma_addr", 0x0200);
    s.byte("oam_dma_byte", 0);
    s.boolean("dmc_dma_exec", false);
    s.boolean("dmc_realign", false);
    s.boolean("reread_trigger", false);
    for (const char* name : {"do_the_reread_2002", "do_the_reread_2007", "do_the_reread_cont_1",
                             "do_the_reread_cont_2", "reread_opp_4016", "reread_opp_4017"})
        s.i32(name, 0);
    s.boolean("VS", false);
    s.byte("VS_2c05", 0);
    s.byte("VS_CHR", 0);
    s.byte("VS_PRG", 0);
    s.array("VS_DIPS", dips, 8);
    s.byte("VS_Service", 0);
    s.byte("VS_Coin", 0);
    s.byte("VS_ROM_Control", 0);
    s.boolean("current_strobe", false);
    s.boolean("new_strobe", false);
    s.begin("Board");
    s.array("_vram", vram, 0x2000);
    s.array("_wram", memory.wram, kWramBytes);
    const std::int32_t mirroring[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i)
        s.i32(("mirroring" + std::to_string(i)).c_str(), mirroring[i]);
    s.boolean("_irqSignal", false);
    s.i32("shift_count", 0);
    s.i32("shift_val", 0);
    s.i32("chr_mode", 1);
    s.i32("prg_mode", 1);
    s.i32("prg_slot", 1);
    s.i32("chr_0", 0x10);
    s.i32("chr_1", 0x00);
    s.boolean("wram_disable", false);
    s.i32("prg", 7);
    s.enumeration("mirror", 1, "Horizontal");
    s.i32("ppuclock", 4);  // a uint, written as wide
    s.boolean("chr_wram_enable", true);
    s.end("Board");
    s.begin("PPU");
    s.array("OAM", oam, 0x100);
    s.i32("ppur", 0x1E);
    s.end("PPU");
    s.begin("APU");
    s.i32("sequencer_counter", 1234);
    s.end("APU");
    s.byte("DB", 0x60);
    s.byte("latched4016", 0);
    s.begin("ControllerDeck");
    s.i32("latchedvalue", 0);
    s.end("ControllerDeck");
    s.boolean("resetSignal", false);
    s.boolean("hardResetSignal", false);
    s.end("NES");
    if (subNesHawk) {
        s.i32("Lag", 33);
        s.i32("Frame", 5021);
        s.boolean("IsLag", false);
        s.boolean("pass_a_frame", false);
        s.boolean("reset_frame", false);
        s.boolean("pass_new_input", false);
        s.i32("current_cycle", 1000);
        s.i32("reset_cycle", -1);
        s.i32("reset_cycle_int", -1);
    }
    return s.bytes();
}

// ---- the zip --------------------------------------------------------------------

struct Entry {
    std::string name;
    Bytes content;     // as the entry holds it unpacked
    bool deflated;     // method 8 (else 0)
    int level;         // for method 8: 0 for stored blocks
    bool core = false; // the core's entry, which a save writes anew
};

// Raw deflate data, as .NET's DeflateStream (zlib) makes it.
Bytes rawDeflate(const Bytes& data, int level)
{
    return zlibDeflated(data, level, -MAX_WBITS);
}

void put16(Bytes& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// A zip as .NET's ZipArchive writes one to a file: local headers with the
// sizes filled in afterwards, the central directory, the end record, no
// comments or extra fields. To a stream it cannot seek in, it writes each
// entry's CRC and sizes in a data descriptor after its data instead
// (`descriptors`: flag bit 3, zeros in the local header).
Bytes zipArchive(const std::vector<Entry>& entries, bool descriptors, bool extras)
{
    Bytes file, directory;
    for (const Entry& entry : entries) {
        Bytes stored = entry.content;
        if (entry.deflated && entry.core && fixtureUsesEditorStreams)
            deflateRaw(spanOf(entry.content), entry.level, stored);
        else if (entry.deflated)
            stored = rawDeflate(entry.content, entry.level);
        const std::uint32_t crc =
            static_cast<std::uint32_t>(crc32(0, entry.content.data(), static_cast<uInt>(entry.content.size())));
        const std::uint32_t localAt = static_cast<std::uint32_t>(file.size());
        const auto header = [&](Bytes& out, bool record) {
            const bool sizes = record || !descriptors;
            put32(out, record ? 0x02014B50 : 0x04034B50);
            if (record)
                put16(out, 0x0014);  // made by
            put16(out, 0x0014);      // needed: 2.0
            put16(out, descriptors ? 8 : 0);  // flags
            put16(out, entry.deflated ? 8 : 0);
            put16(out, 0x5A21);      // time
            put16(out, 0x5C21);      // date
            put32(out, sizes ? crc : 0);
            put32(out, sizes ? static_cast<std::uint32_t>(stored.size()) : 0);
            put32(out, sizes ? static_cast<std::uint32_t>(entry.content.size()) : 0);
            put16(out, static_cast<std::uint32_t>(entry.name.size()));
            // An archiver's extended timestamp (0x5455: flags, mtime), in the
            // local header only, as Info-ZIP writes one.
            put16(out, extras && !record ? 9 : 0);
            if (record) {
                put16(out, 0);  // comment
                put16(out, 0);  // disk
                put16(out, 0);  // internal attributes
                put32(out, 0);  // external attributes
                put32(out, localAt);
            }
            putText(out, entry.name);
            if (extras && !record) {
                put16(out, 0x5455);
                put16(out, 5);
                out.push_back(1);
                put32(out, 1767225600);
            }
        };
        header(file, false);
        file.insert(file.end(), stored.begin(), stored.end());
        if (descriptors) {
            put32(file, 0x08074B50);
            put32(file, crc);
            put32(file, static_cast<std::uint32_t>(stored.size()));
            put32(file, static_cast<std::uint32_t>(entry.content.size()));
        }
        header(directory, true);
    }
    const std::uint32_t directoryAt = static_cast<std::uint32_t>(file.size());
    file.insert(file.end(), directory.begin(), directory.end());
    put32(file, 0x06054B50);
    put16(file, 0);
    put16(file, 0);
    put16(file, static_cast<std::uint32_t>(entries.size()));
    put16(file, static_cast<std::uint32_t>(entries.size()));
    put32(file, static_cast<std::uint32_t>(directory.size()));
    put32(file, directoryAt);
    const std::string comment = extras ? "made again by an archiver" : "";
    put16(file, static_cast<std::uint32_t>(comment.size()));
    putText(file, comment);
    return file;
}

// The core's state in a zstd frame, as BizHawk's ZstdCompressionStream
// writes it (streamed: no content size in the frame's header). Built where
// Debian's libzstd (with its compressor) is at hand; the Windows tests,
// which carry only zstd's decoder, store it in a frame of raw blocks.
Bytes zstdCompressed(const Bytes& data, int level)
{
#ifdef QUILLFEN_FIXTURE_ZSTD_COMPRESSOR
    if (!fixtureUsesEditorStreams) {
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, level);
    Bytes out(ZSTD_compressBound(data.size()) + 64);
    ZSTD_inBuffer in = {data.data(), data.size(), 0};
    ZSTD_outBuffer buffer = {out.data(), out.size(), 0};
    ZSTD_compressStream2(context, &buffer, &in, ZSTD_e_continue);
    while (ZSTD_compressStream2(context, &buffer, &in, ZSTD_e_end) != 0) {
    }
    ZSTD_freeCCtx(context);
    out.resize(buffer.pos);
    return out;
    }
#endif
    // The frame a save writes: raw blocks.
    (void)level;
    Bytes out;
    zstdFrame(spanOf(data), out);
    return out;
}

Bytes textOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

}  // namespace

Bytes makeBizHawkCoreState(const ConsoleMemory& memory, BizHawkCore core)
{
    switch (core) {
    case BizHawkCore::QuickNes: return quickNesCore(quickerNesState(memory));
    case BizHawkCore::QuickNesNess: return quickNesCore(makeQuickNesState(memory));
    case BizHawkCore::NesHawk: return nesHawkCore(memory, false, false);
    case BizHawkCore::SubNesHawk: return nesHawkCore(memory, false, true);
    case BizHawkCore::NesHawkText: return nesHawkCore(memory, true, false);
    }
    return {};
}

Bytes makeBizHawkStateAround(const Bytes& coreState, const BizHawkForm& form)
{
    const bool text = form.core == BizHawkCore::NesHawkText;
    // .NET Framework writes an entry made with NoCompression as deflate of
    // stored blocks; .NET (Core) as a stored entry.
    const bool storedAsDeflate = form.netFramework;
    const int deflateLevel = 6;  // CompressionLevel.Optimal
    std::vector<Entry> entries;
    entries.push_back({"BizState 1.0", textOf(std::to_string(form.containerVersion) + "\r\n"), true, deflateLevel});
    entries.push_back({"BizVersion.txt", textOf("Version 2.9.1\r\n"), true, deflateLevel});
    if (text) {
        entries.push_back({"CoreText.txt", coreState, true, deflateLevel, true});
    } else {
        const Bytes content = form.containerVersion > 1 ? zstdCompressed(coreState, 2 * 5 + 1) : coreState;
        entries.push_back({"Core.bin", content, storedAsDeflate, 0, true});
    }
    // A small bitmap stands for the screenshot; its bytes only need to stay.
    std::mt19937 random(0xF8A);
    Bytes picture = textOf("BM");
    fill(picture, 1200, random);
    entries.push_back({"Framebuffer.bmp", picture, true, deflateLevel});
    const bool neshawk = form.core != BizHawkCore::QuickNes && form.core != BizHawkCore::QuickNesNess;
    entries.push_back({"SyncSettings.json",
                       textOf(neshawk ? "{\"$type\":\"BizHawk.Emulation.Cores.Nintendo.NES.NES+NESSyncSettings, "
                                        "BizHawk.Emulation.Cores\",\"RegionOverride\":0}\r\n"
                                      : "{\"$type\":\"BizHawk.Emulation.Cores.Consoles.Nintendo.QuickNES.QuickNES+"
                                        "QuickNESSyncSettings, BizHawk.Emulation.Cores\",\"LeftPortConnected\":true,"
                                        "\"RightPortConnected\":false}\r\n"),
                       true, deflateLevel});
    if (form.movie) {
        entries.push_back({"Input Log.txt", textOf("Frame 5021\r\n[Input]\r\n|..|........|\r\n[/Input]\r\n"), true,
                           deflateLevel});
        Bytes lagLog;  // zstd, but never written anew
        {
            const bool editor = fixtureUsesEditorStreams;
            fixtureUsesEditorStreams = false;
            lagLog = zstdCompressed(textOf("[LagLog]\r\n[/LagLog]\r\n"), 11);
            fixtureUsesEditorStreams = editor;
        }
        entries.push_back({"LagLog", lagLog, storedAsDeflate, 0});
    }
    return zipArchive(entries, form.dataDescriptors, form.archiverExtras);
}

Bytes makeBizHawkState(const ConsoleMemory& memory, const BizHawkForm& form)
{
    return makeBizHawkStateAround(makeBizHawkCoreState(memory, form.core), form);
}
