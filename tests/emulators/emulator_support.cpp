/*
 * Builds small NES cartridges whose memory contents are known in advance, and runs emulators on a
 * display of their own, so that tests can compare what an emulator holds with what an edit should
 * give. The program cartridge copies a fixed pattern into RAM and WRAM and then keeps mirroring
 * RAM into WRAM, so a battery file alone reveals both memories. An edit goes through the global
 * gameState, and the expected memory is worked out separately from the unedited memory. Child
 * processes lead their own process groups, and a display must be started before windows are
 * searched or keys pressed. Most helpers record a test failure and carry on, so callers check for
 * failures themselves.
 */
#include "emulator_support.h"

#include "newer_state_io.h"
#include "state_model.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

// POSIX leaves this declaration to the program; startProcess takes the inherited entries from it.
extern char** environ;

// ---- the cartridge and the memories ---------------------------------------

namespace {

constexpr std::size_t kInesHeaderBytes = 16;
constexpr std::size_t kPrgBankBytes = 16 * 1024;
constexpr std::size_t kPrgBanks = 16;  // 256 KiB
// Header byte 6 holds the low four bits of the mapper number in its upper half, so mapper 1
// becomes 0x10; with the battery bit the byte is 0x12.
constexpr std::uint8_t kMapperMmc1LowNibble = 1 << 4;
constexpr std::uint8_t kBatteryBit = 0x02;
// The three bytes of the jump fill $FFF0-$FFF2, clear of the vectors that begin at $FFFA.
constexpr std::uint16_t kLoopAddress = 0xFFF0;

// Mixes the index into a repeatable byte, so neighbouring addresses get unrelated values and a
// shifted copy shows up as a difference. The arithmetic is unsigned and wraps at 32 bits, which
// keeps the pattern the same on every run.
std::uint8_t knownByte(std::uint32_t index)
{
    std::uint32_t x = index * 0x9E3779B1u + 0x7F4A7C15u;
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    return static_cast<std::uint8_t>(x);
}

}  // namespace

// A cartridge that only jumps to itself and never writes to memory. Its size is 16 + 16 * 16384 =
// 262160 bytes, and bytes not set here stay 0xFF.
Bytes makeTestCartridge()
{
    Bytes rom(kInesHeaderBytes + kPrgBanks * kPrgBankBytes, 0xFF);
    // The 0 after the bank count means no CHR ROM, so the cartridge uses CHR RAM and the file ends
    // with the PRG banks.
    const std::uint8_t header[kInesHeaderBytes] = {'N', 'E', 'S', 0x1A, kPrgBanks, 0,
                                                   kMapperMmc1LowNibble | kBatteryBit, 0};
    std::memcpy(rom.data(), header, sizeof header);
    // The last bank sits at $C000-$FFFF whatever MMC1's power-on mode.
    std::uint8_t* lastBank = rom.data() + kInesHeaderBytes + (kPrgBanks - 1) * kPrgBankBytes;
    // Turns a CPU address into a place in the last bank: $FFF0 lies 0x3FF0 bytes in. Addresses
    // below $C000 would point before the bank.
    auto at = [&](std::uint16_t address) { return lastBank + (address - 0xC000); };
    const std::uint8_t loop[3] = {0x4C, kLoopAddress & 0xFF, kLoopAddress >> 8};  // JMP $FFF0
    std::memcpy(at(kLoopAddress), loop, sizeof loop);
    // The 6502 reads vectors low byte first, so each pair becomes F0 FF.
    for (std::uint16_t vector : {0xFFFA, 0xFFFC, 0xFFFE}) {  // NMI, reset, IRQ
        at(vector)[0] = kLoopAddress & 0xFF;
        at(vector)[1] = kLoopAddress >> 8;
    }
    return rom;
}

namespace {

// The program cartridge's last bank, $C000-$FFFF: the pattern it copies at
// reset ($C000: RAM, then WRAM below the copy of RAM), then its code.
constexpr std::uint16_t kPatternAddress = 0xC000;
// The pattern has to end by $E000, because the code is copied in after it and would overwrite
// whatever reached further.
constexpr std::uint16_t kCodeAddress = 0xE000;
constexpr std::uint16_t kRtiAddress = 0xFFF0;
constexpr int kPageBytes = 0x100;
constexpr int kPagesPerLoop = 8;  // keeps every BNE within its reach

// 6502 code, assembled by hand one instruction at a time.
class Code {
public:
    // The origin must be the address the bytes will run at, since here() and the branch offsets
    // are counted from it.
    explicit Code(std::uint16_t origin) : origin_(origin) {}

    std::uint16_t here() const { return static_cast<std::uint16_t>(origin_ + bytes_.size()); }
    const Bytes& bytes() const { return bytes_; }

    void op(std::uint8_t opcode) { bytes_.push_back(opcode); }
    void immediate(std::uint8_t opcode, std::uint8_t value) { bytes_.insert(bytes_.end(), {opcode, value}); }
    void absolute(std::uint8_t opcode, std::uint16_t address)
    {
        bytes_.insert(bytes_.end(), {opcode, std::uint8_t(address & 0xFF), std::uint8_t(address >> 8)});
    }
    void branchBack(std::uint8_t opcode, std::uint16_t target)
    {
        // The CPU counts a branch from the instruction after it, hence the 2 bytes added. A loop
        // at $E010 with its branch at $E041 gives $E010 - $E043 = -51, stored as 0xCD. Only
        // backward targets are meant, so just the lower limit of -128 is checked.
        int offset = target - (here() + 2);
        if (offset < -128)
            ADD_FAILURE() << "branch out of reach";
        bytes_.insert(bytes_.end(), {opcode, std::uint8_t(offset)});
    }

    // Copies `pages` whole pages from `from` to `to`, X counting 0..255
    // (and back to 0) in each loop; writes nothing else.
    void copyPages(std::uint16_t from, std::uint16_t to, int pages)
    {
        // Each page needs 6 bytes of load and store, so a full loop of 8 spans 48 bytes plus 3 for
        // INX and BNE, a branch of -51. Twenty pages become loops of 8, 8 and 4.
        for (int first = 0; first < pages; first += kPagesPerLoop) {
            immediate(0xA2, 0x00);  // LDX #0
            std::uint16_t loop = here();
            for (int p = first; p < pages && p < first + kPagesPerLoop; ++p) {
                absolute(0xBD, std::uint16_t(from + p * kPageBytes));  // LDA from,X
                absolute(0x9D, std::uint16_t(to + p * kPageBytes));    // STA to,X
            }
            // X wraps from 255 to 0 after 256 rounds, which sets the zero flag and ends the loop
            // with every byte offset copied once.
            op(0xE8);                  // INX
            branchBack(0xD0, loop);    // BNE loop
        }
    }

    // Writes `value` into an MMC1 register: five writes of one bit each,
    // lowest first.
    void mmc1Write(std::uint16_t reg, std::uint8_t value)
    {
        // MMC1 takes bit 0 of each write, so A is shifted right between writes. For 0x0E the bits
        // arrive as 0, 1, 1, 1, 0, and the fifth write moves the collected value into the register
        // chosen by the address.
        immediate(0xA9, value);  // LDA #value
        for (int bit = 0; bit < 5; ++bit) {
            if (bit > 0)
                op(0x4A);        // LSR A
            absolute(0x8D, reg); // STA reg
        }
    }

private:
    std::uint16_t origin_;
    Bytes bytes_;
};

}  // namespace

// Keeps the header and size of makeTestCartridge but replaces the idle loop with a program: set up
// the mapper, copy the pattern into RAM and WRAM, then mirror RAM into WRAM forever. The code uses
// only A and X, with no stack or variables, so it leaves the pattern in RAM untouched.
Bytes makeProgramCartridge()
{
    Bytes rom = makeTestCartridge();
    std::uint8_t* lastBank = rom.data() + kInesHeaderBytes + (kPrgBanks - 1) * kPrgBankBytes;
    auto at = [&](std::uint16_t address) { return lastBank + (address - 0xC000); };

    const ConsoleMemory pattern = programMemory();
    std::memcpy(at(kPatternAddress), pattern.ram, kRamBytes);
    // Only the part of WRAM below the copy is stored; the program fills the rest itself from RAM.
    std::memcpy(at(kPatternAddress + kRamBytes), pattern.wram, kRamCopyInWram);

    Code code(kCodeAddress);
    // An interrupt would push three bytes onto the stack page, which is part of the RAM pattern,
    // so IRQs are masked here and NMIs switched off next.
    code.op(0x78);                  // SEI
    code.op(0xD8);                  // CLD
    code.immediate(0xA9, 0x00);     // LDA #0
    code.absolute(0x8D, 0x2000);    // STA PPUCTRL: no NMI
    code.absolute(0x8D, 0x2001);    // STA PPUMASK: nothing drawn
    code.immediate(0xA9, 0x80);     // LDA #$80
    // A write with bit 7 set empties the shift register, so that the five writes that follow are
    // counted from the first bit.
    code.absolute(0x8D, 0x8000);    // STA $8000: MMC1 shift register reset
    code.mmc1Write(0x8000, 0x0E);   // control: 16 KiB banks, $C000 fixed, vertical
    // This has to come before the copy to $6000, since writes to disabled WRAM would be lost.
    code.mmc1Write(0xE000, 0x00);   // PRG bank 0, bit 4 clear: WRAM enabled
    code.copyPages(kPatternAddress, 0x0000, kRamBytes / kPageBytes);
    code.copyPages(kPatternAddress + kRamBytes, 0x6000, kRamCopyInWram / kPageBytes);
    // Mirroring never stops, so RAM brought in by a loaded state also reaches WRAM, and from there
    // the battery file.
    std::uint16_t forever = code.here();
    code.copyPages(0x0000, 0x6000 + kRamCopyInWram, kRamBytes / kPageBytes);
    code.absolute(0x4C, forever);   // JMP forever
    std::memcpy(at(kCodeAddress), code.bytes().data(), code.bytes().size());

    *at(kRtiAddress) = 0x40;        // RTI, for NMI and IRQ
    // These replace the vectors of makeTestCartridge, so reset now enters the code at $E000
    // instead of the idle loop.
    const std::uint16_t vectors[3] = {kRtiAddress, kCodeAddress, kRtiAddress};  // NMI, reset, IRQ
    for (int i = 0; i < 3; ++i) {
        at(0xFFFA + 2 * i)[0] = vectors[i] & 0xFF;
        at(0xFFFA + 2 * i)[1] = vectors[i] >> 8;
    }
    return rom;
}

// Takes the memory by value and returns the changed copy, so the caller's own stays as it was.
// Gives WRAM as it stands after a full mirroring pass of the cartridge's program.
ConsoleMemory withRamCopy(ConsoleMemory memory)
{
    std::memcpy(memory.wram + kRamCopyInWram, memory.ram, kRamBytes);
    return memory;
}

ConsoleMemory programMemory() { return withRamCopy(makeKnownMemory()); }

// Reads RAM from its mirror inside WRAM, so this fits only battery files of the program cartridge,
// and RAM is as the last mirroring pass saw it. A file of the wrong size records a failure and
// gives zeroed memories.
ConsoleMemory memoryFromBattery(const Bytes& battery)
{
    ConsoleMemory memory{};
    if (battery.size() != kWramBytes) {
        ADD_FAILURE() << "battery file of " << battery.size() << " bytes, not " << kWramBytes;
        return memory;
    }
    std::memcpy(memory.wram, battery.data(), kWramBytes);
    std::memcpy(memory.ram, battery.data() + kRamCopyInWram, kRamBytes);
    return memory;
}

ConsoleMemory makeKnownMemory()
{
    ConsoleMemory memory;
    for (int i = 0; i < kRamBytes; ++i)
        memory.ram[i] = knownByte(i);
    // WRAM indexes start at 0x10000, beyond those of RAM, so the two memories get different
    // patterns and a mix-up between them is noticed.
    for (int i = 0; i < kWramBytes; ++i)
        memory.wram[i] = knownByte(0x10000 + i);
    return memory;
}

Bytes memoryBytes(const ConsoleMemory& memory)
{
    Bytes bytes(memory.ram, memory.ram + kRamBytes);
    bytes.insert(bytes.end(), memory.wram, memory.wram + kWramBytes);
    return bytes;
}

// The reverse of memoryBytes: RAM first, then WRAM. Any other total size records a failure and
// gives zeroed memories.
ConsoleMemory memoryFromBytes(const Bytes& bytes)
{
    ConsoleMemory memory{};
    if (bytes.size() == kRamBytes + kWramBytes) {
        std::memcpy(memory.ram, bytes.data(), kRamBytes);
        std::memcpy(memory.wram, bytes.data() + kRamBytes, kWramBytes);
    } else {
        ADD_FAILURE() << "memory dump of " << bytes.size() << " bytes, not " << kRamBytes + kWramBytes;
    }
    return memory;
}

// XOR with a nonzero value changes a field whatever it held before, where a fixed new value might
// happen to equal the old one. Applying the same edit twice restores the fields.
void editEveryBlock(GameState& s)
{
    for (PartyMember& m : s.party) {
        m.recordByte0 ^= 0x01;
        m.hp1 ^= 0x0123;
        m.mp1 ^= 0x0456;
        m.level ^= 0x5A;
        m.strength ^= 0x11;
        m.agility ^= 0x22;
        m.vitality ^= 0x33;
        m.intelligence ^= 0x44;
        m.luck ^= 0x55;
        m.recordByte11 ^= 0x66;
        m.hp2 ^= 0x0789;
        m.mp2 ^= 0x0ABC;
        m.experience ^= 0x123456;
        for (std::uint8_t& item : m.items)
            item ^= 0x81;
        for (std::uint8_t& bits : m.spellBits)
            bits ^= 0xA5;
    }
    s.gold ^= 0xABCDEF;
    s.heroSex ^= 0x01;
    for (std::uint8_t& code : s.heroName)
        code ^= 0x0F;
    for (std::uint8_t& flag : s.returnFlags)
        flag ^= 0xFF;
    // Changes entries 0, 7, 14 and so on; the untouched ones between them would show a write that
    // spilled over.
    for (int i = 0; i < kShopListBytes; i += 7)
        s.shopStock[i] ^= 0x3C;
    s.profits ^= 0x0F0F0F;
    s.coins ^= 0x00F00F;
    for (std::uint32_t& value : s.casino)
        value ^= 0x01;
    for (std::uint8_t& flag : s.stockFlags)
        flag ^= 0x80;
    s.wages ^= 0x5AA5;
}

// Encodes the edited state over a copy of the earlier memory, then checks the result against the
// model's block places: a changed byte must lie inside a block, and each block must have at least
// one changed byte. Without the second check, an edit that missed a block would let later
// comparisons pass without testing it.
ConsoleMemory expectedAfterEdit(const ConsoleMemory& before, const GameState& edited)
{
    ConsoleMemory expected = before;
    encodeGameMemory(edited, expected);
    bool touched[model::kBlockCount] = {};
    auto check = [&](const std::uint8_t* a, const std::uint8_t* b, int size, bool inRam) {
        for (int i = 0; i < size; ++i) {
            if (a[i] == b[i])
                continue;
            bool inBlock = false;
            for (int k = 0; k < model::kBlockCount; ++k) {
                const model::MemoryPlace p = model::memoryPlace(model::Block(k));
                // RAM and WRAM offsets both start at 0, so an offset counts as inside a block only
                // when the block lives in the memory being scanned.
                const bool sameMemory = (p.memory == model::Memory::Ram) == inRam;
                if (sameMemory && i >= p.offset && i < p.offset + model::blockBytes(model::Block(k)))
                    touched[k] = inBlock = true;
            }
            if (!inBlock)
                ADD_FAILURE() << "the edit changed " << (inRam ? "RAM" : "WRAM") << "+0x" << std::hex << i
                              << ", outside the nine blocks";
        }
    };
    check(before.ram, expected.ram, kRamBytes, true);
    check(before.wram, expected.wram, kWramBytes, false);
    for (int k = 0; k < model::kBlockCount; ++k)
        EXPECT_TRUE(touched[k]) << "the edit left block " << model::blockName(model::Block(k)) << " unchanged";
    return expected;
}

// Returns an empty string when both memories agree. Otherwise it describes the first difference,
// RAM before WRAM, and the total over both, such as "RAM+0x010 is 0x12, not 0x34 (3 bytes
// differ)".
std::string firstDifference(const ConsoleMemory& got, const ConsoleMemory& want)
{
    char text[160];
    int count = 0;
    std::string first;
    auto scan = [&](const std::uint8_t* g, const std::uint8_t* w, int size, const char* name) {
        for (int i = 0; i < size; ++i) {
            if (g[i] == w[i])
                continue;
            if (count++ == 0) {
                std::snprintf(text, sizeof text, "%s+0x%03X is 0x%02X, not 0x%02X", name, i, g[i], w[i]);
                first = text;
            }
        }
    };
    scan(got.ram, want.ram, kRamBytes, "RAM");
    scan(got.wram, want.wram, kWramBytes, "WRAM");
    if (count == 0)
        return std::string();
    return first + " (" + std::to_string(count) + " bytes differ)";
}

// Loads into the global gameState, edits it and saves it over the same file. Problems are recorded
// without stopping, so callers check for failures before using the result.
GameState editStateFile(const std::string& path)
{
    NewerResult loaded = loadNewerState(path.c_str());
    EXPECT_EQ(loaded.step, NewerStep::Ok) << "open " << path << ": step " << int(loaded.step) << ", reason "
                                          << int(loaded.reason);
    // The returned copy is taken before the save, so the expected memory cannot depend on anything
    // the save does to gameState.
    GameState edited = gameState;
    editEveryBlock(edited);
    gameState = edited;
    NewerResult saved = saveNewerState(path.c_str());
    EXPECT_EQ(saved.step, NewerStep::Ok) << "save " << path << ": step " << int(saved.step) << ", reason "
                                         << int(saved.reason);
    return edited;
}

// ---- files ----------------------------------------------------------------

std::string makePrivateDir(const char* tag)
{
    std::string leaf = std::string("quillfen-") + tag + "-XXXXXX";
    std::string pattern = (std::filesystem::temp_directory_path() / leaf).string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with a closing
    // zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) {
        ADD_FAILURE() << "mkdtemp " << pattern << ": " << std::strerror(errno);
        return std::string();
    }
    return name.data();
}

// An empty path, which makePrivateDir returns on failure, is skipped, and errors in removal are
// ignored.
void removeTree(const std::string& path)
{
    std::error_code ignored;
    if (!path.empty())
        std::filesystem::remove_all(path, ignored);
}

// A file that cannot be opened gives empty Bytes and no failure, so callers see it by the size.
Bytes readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Little-endian: 78 56 34 12 gives 0x12345678. The top byte is widened to unsigned first, since
// 0x80 or more shifted by 24 does not fit an int. The caller ensures that four bytes are there.
std::uint32_t u32At(const Bytes& bytes, std::size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t(bytes[at + 3]) << 24;
}

void writeFileBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check after it also catches a write that fails only then,
    // as on a full disk.
    out.close();
    if (!out)
        ADD_FAILURE() << "could not write " << path;
}

bool fileExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// ---- child processes ------------------------------------------------------

pid_t startProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::string& logPath, int passFd)
{
    // argv must have at least one entry, as the first names the program. The pointers refer to the
    // caller's strings, which outlive the spawn call.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string key = entry.substr(0, entry.find('='));
        bool replaced = false;
        // An inherited entry is dropped when env sets the same key. The "=" is part of the
        // comparison, so HOME=/x replaces HOME but leaves HOMEDIR alone.
        for (const std::string& extra : env)
            replaced = replaced || extra.compare(0, key.size() + 1, key + "=") == 0;
        if (!replaced)
            environment.push_back(entry);
    }
    environment.insert(environment.end(), env.begin(), env.end());
    // Pointers are taken only once the list is complete, because growing the vector moves its
    // strings.
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    // The actions run in the child in this order: descriptor 2 is copied from 1 after the log is
    // opened, so output and errors share the log. A passed descriptor arrives as number 3.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (passFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, passFd, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 makes the child the leader of a new group numbered by its own pid, which is what
    // lets killProcessGroup reach its descendants too.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);

    pid_t pid = -1;
    // posix_spawnp returns the error number itself instead of setting errno.
    int error = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        ADD_FAILURE() << "could not start " << argv[0] << ": " << std::strerror(error);
        return -1;
    }
    return pid;
}

// Polls every 20 ms and reaps the process when it has ended. A pid that was already reaped, as
// waitUntil may do, gives ECHILD and counts as ended, with status 0. On a timeout it returns false
// and leaves the process running.
bool waitForExit(pid_t pid, double seconds, int* status)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int got = 0;
        pid_t done = ::waitpid(pid, &got, WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD)) {
            if (status)
                *status = got;
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void killProcessGroup(pid_t pid)
{
    // -1 marks a process that was never started or is already dealt with, and a pid of 0 would
    // signal the caller's own group.
    if (pid <= 0)
        return;
    ::kill(-pid, SIGKILL);
    int status = 0;
    if (!waitForExit(pid, 10.0, &status))
        ADD_FAILURE() << "process " << pid << " outlived SIGKILL";
}

// Checks the condition first, then whether the process has ended, then the time. The limit is
// tested only between calls, so a slow condition can overrun it. An ended process is reaped here.
bool waitUntil(pid_t pid, double seconds, const std::function<bool()>& ready)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (ready())
            return true;
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            // Ended; one last look, since it may have finished on its way out.
            return ready();
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Xvfb picks a free display number and writes it with a newline to descriptor 3, so "99\n" becomes
// the name ":99". Waiting for that line also means waiting until the server is up.
bool startPrivateDisplay(PrivateDisplay& display, const std::string& logPath)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    // Out of the way of descriptor 3, so that the child's dup2 clears close-on-exec.
    int writeEnd = ::fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
    ::close(fds[1]);
    display.pid = startProcess({"timeout", "-k", "5", "900", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset",
                                "-screen", "0", "640x480x24"},
                               {}, logPath, writeEnd);
    ::close(writeEnd);
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (display.pid > 0 && std::chrono::steady_clock::now() < deadline) {
        // Waits at most 200 ms at a time, so the deadline is still checked while nothing arrives.
        pollfd p = {fds[0], POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0)
            continue;
        char c;
        ssize_t got = ::read(fds[0], &c, 1);
        // Since the parent has closed its own write end, a server that dies early gives end of
        // file here instead of a wait for the full 30 seconds.
        if (got <= 0 || c == '\n')
            break;
        number += c;
    }
    ::close(fds[0]);
    if (number.empty()) {
        stopPrivateDisplay(display);
        return false;
    }
    display.name = ":" + number;
    return true;
}

void stopPrivateDisplay(PrivateDisplay& display)
{
    if (display.pid <= 0)
        return;
    ::kill(display.pid, SIGTERM);  // timeout passes it on to Xvfb
    // Falls back to SIGKILL for the whole group if the polite request has no effect within 10
    // seconds.
    if (!waitForExit(display.pid, 10.0, nullptr))
        killProcessGroup(display.pid);
    display.pid = -1;
}

// ---- emulators driven by keys --------------------------------------------

pid_t firstChildOf(pid_t pid)
{
    // Programs are started through timeout, which runs the real one as its child, and windows
    // belong to that child. Without a child, or once the process is gone, the result is -1, which
    // windowsOf answers with an empty list.
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    long child = -1;
    return in >> child ? static_cast<pid_t>(child) : -1;
}

bool runTool(const std::vector<std::string>& argv, const std::vector<std::string>& env, double seconds,
             std::string* output)
{
    std::string dir = makePrivateDir("tool");
    std::string log = dir + "/output";
    pid_t pid = startProcess(argv, env, log);
    int status = 0;
    bool ended = pid > 0 && waitForExit(pid, seconds, &status);
    if (pid > 0 && !ended)
        killProcessGroup(pid);
    // The output is read after the process has ended and before its directory is removed, and it
    // is handed over even when the tool failed. It holds both standard output and errors.
    if (output) {
        Bytes text = readFileBytes(log);
        output->assign(text.begin(), text.end());
    }
    removeTree(dir);
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

constexpr double kToolSeconds = 10;
// Long enough for a program that samples its keys once a frame: about 18 frames at 60 Hz.
constexpr int kKeyHeldMs = 300;

bool xdotool(const PrivateDisplay& display, std::vector<std::string> args, std::string* output = nullptr)
{
    args.insert(args.begin(), "xdotool");
    return runTool(args, {"DISPLAY=" + display.name}, kToolSeconds, output);
}

}  // namespace

std::vector<std::string> windowsOf(const PrivateDisplay& display, pid_t pid)
{
    std::string output;
    std::vector<std::string> windows;
    if (pid <= 0 || !xdotool(display, {"search", "--pid", std::to_string(pid)}, &output))
        return windows;
    std::size_t at = 0;
    // xdotool prints one window id per line; empty lines are skipped, and a last piece without a
    // newline is not taken.
    for (std::size_t end; (end = output.find('\n', at)) != std::string::npos; at = end + 1) {
        if (end > at)
            windows.push_back(output.substr(at, end - at));
    }
    return windows;
}

std::string windowName(const PrivateDisplay& display, const std::string& window)
{
    std::string output;
    if (!xdotool(display, {"getwindowname", window}, &output))
        return std::string();
    // The trailing newline is cut so that callers can compare the name directly.
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

bool pressKey(const PrivateDisplay& display, const std::string& window, const std::string& key)
{
    // xdotool's key events go to the focused window, so the focus has to be in place before the
    // key goes down.
    if (!xdotool(display, {"windowfocus", "--sync", window}) || !xdotool(display, {"keydown", key}))
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(kKeyHeldMs));
    return xdotool(display, {"keyup", key});
}

std::string logTail(const std::string& path)
{
    Bytes log = readFileBytes(path);
    // A log of 2000 bytes is returned from byte 500 on, a shorter one whole, and a missing one as
    // an empty string.
    std::size_t from = log.size() > 1500 ? log.size() - 1500 : 0;
    return std::string(log.begin() + from, log.end());
}
