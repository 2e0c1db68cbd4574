// loadState + saveState of a sample state of each emulator kind, against a
// floor that makes only the calls the program cannot do without: open, one
// read of the part the blocks cover, close; open, the nine block writes at
// their offsets, close. No file stays open from one round to the next, as
// none may in the program. At the end one line per kind:
//   core <kind> <loadSave ns> <floor ns> <ratio>
//
// And loadNewerState + saveNewerState of a compressed FCEUX state, against
// a floor of reading the file, Debian's zlib uncompress and compress2 of
// the same payload, and the save's own write sequence (a new file, flush,
// replace, flush the folder). At the end:
//   newer fceux-compressed <openSave ns> <floor ns> <ratio>
//   newer-cpu fceux-compressed <the same in CPU time>
// The flushes to the disk wait on the machine's other work; the CPU time
// is the part that is the program's own.
#include "format_fixtures.h"
#include "game_state.h"
#include "newer_state_io.h"
#include "state_fixture.h"

#include <zlib.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

struct Block {
    std::int32_t offset;
    int bytes;
};

// The nine blocks in the order saveState writes them; the floor reads them
// in the same order too, which costs it nothing.
std::vector<Block> blocksOf(int kind)
{
    StateLayout l = layoutFor(kind);
    return {{l.at(StateBlock::Party), kPartyBlockBytes},
            {l.at(StateBlock::Coins), kCoinsBlockBytes},
            {l.at(StateBlock::Gold), kGoldBlockBytes},
            {l.at(StateBlock::Wages), kWagesBlockBytes},
            {l.at(StateBlock::StockFlags), kStockFlagsBlockBytes},
            {l.at(StateBlock::Shop), kShopBlockBytes},
            {l.at(StateBlock::Casino), kCasinoBlockBytes},
            {l.at(StateBlock::Hero), kHeroBlockBytes},
            {l.at(StateBlock::ReturnFlags), kReturnFlagsBlockBytes}};
}

std::string folder;

std::string samplePath(int kind)
{
    std::string path = folder + "/" + kindName(kind) + ".state";
    if (!writeFile(path, makeSampleStateBytes(kind))) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    return path;
}

void loadSave(benchmark::State& state, int kind)
{
    std::string path = samplePath(kind);
    for (auto _ : state) {
        if (loadState(path, kind) != StateResult::Ok || saveState(path, kind) != StateResult::Ok) {
            state.SkipWithError("loadState or saveState failed");
            break;
        }
        benchmark::DoNotOptimize(gameState);
    }
}

void floorOpenReadWrite(benchmark::State& state, int kind)
{
    std::string path = samplePath(kind);
    std::vector<Block> blocks = blocksOf(kind);
    std::int32_t first = blocks[0].offset;
    std::int32_t end = 0;
    for (const Block& b : blocks) {
        first = std::min(first, b.offset);
        end = std::max(end, b.offset + b.bytes);
    }
    std::vector<std::uint8_t> covered(static_cast<std::size_t>(end - first));
    for (auto _ : state) {
        int fd = open(path.c_str(), O_RDWR);
        bool ok = fd >= 0 && pread(fd, covered.data(), covered.size(), first) == static_cast<ssize_t>(covered.size());
        ok &= fd >= 0 && close(fd) == 0;
        benchmark::DoNotOptimize(covered);
        fd = open(path.c_str(), O_RDWR);
        ok &= fd >= 0;
        for (std::size_t i = 0; ok && i < blocks.size(); ++i)
            ok &= pwrite(fd, covered.data() + (blocks[i].offset - first), blocks[i].bytes, blocks[i].offset) ==
                  blocks[i].bytes;
        ok &= fd >= 0 && close(fd) == 0;
        if (!ok) {
            state.SkipWithError("open, pread, pwrite or close failed");
            break;
        }
    }
}

std::string fceuxPath()
{
    std::string path = folder + "/game.fc0";
    if (!writeFile(path, makeFceuxState(makeMemory(1), true))) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    return path;
}

void openSaveNewer(benchmark::State& state)
{
    std::string path = fceuxPath();
    // As the program keeps it from the open to the save, and from one save
    // to the next.
    FileSnapshot opened;
    for (auto _ : state) {
        if (loadNewerState(path.c_str(), &opened).step != NewerStep::Ok ||
            saveNewerState(path.c_str(), &opened).step != NewerStep::Ok) {
            state.SkipWithError("loadNewerState or saveNewerState failed");
            break;
        }
        benchmark::DoNotOptimize(gameState);
    }
}

// What any editor of the file must do, with the emulators' own library:
// read the file, Debian's zlib uncompress and compress2 (FCEUX's level) of
// the payload, and the write sequence the program's save makes: a new file
// beside the old one, written and flushed, put in the old one's place, and
// the folder flushed.
void floorZlibAndWrite(benchmark::State& state)
{
    std::string path = fceuxPath();
    const std::string temp = path + ".new";
    const std::string parent = folder;
    const std::size_t header = 16;
    Bytes file = readFile(path);
    uLong payloadSize = file[4] | file[5] << 8 | file[6] << 16 | static_cast<uLong>(file[7]) << 24;
    Bytes payload(payloadSize);
    Bytes packed(compressBound(payloadSize));
    Bytes out(header + packed.size());
    for (auto _ : state) {
        file = readFile(path);
        uLongf made = payloadSize;
        uLongf packedSize = packed.size();
        bool ok = file.size() > header &&
                  uncompress(payload.data(), &made, file.data() + header, file.size() - header) == Z_OK &&
                  compress2(packed.data(), &packedSize, payload.data(), made, Z_DEFAULT_COMPRESSION) == Z_OK;
        std::copy(file.begin(), file.begin() + header, out.begin());
        std::copy(packed.begin(), packed.begin() + packedSize, out.begin() + header);
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        std::size_t size = header + packedSize;
        ok = ok && fd >= 0 && write(fd, out.data(), size) == static_cast<ssize_t>(size) && fsync(fd) == 0;
        if (fd >= 0)
            ok = close(fd) == 0 && ok;
        ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
        int dir = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ok = ok && dir >= 0 && fsync(dir) == 0;
        if (dir >= 0)
            close(dir);
        if (!ok) {
            state.SkipWithError("zlib or the write failed");
            break;
        }
    }
}

// Passes everything on to the console and keeps the median of each
// benchmark (or its single run) for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    SummaryReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!run.error_occurred && (median || run.run_type == Run::RT_Iteration)) {
                ns[run.run_name.function_name] = run.GetAdjustedRealTime();
                cpuNs[run.run_name.function_name] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> ns;
    std::map<std::string, double> cpuNs;
};

}  // namespace

int main(int argc, char** argv)
{
    char pattern[] = "/tmp/quillfen-bench.XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
        std::perror("mkdtemp");
        return 1;
    }
    folder = made;

    for (int kind : kAllKinds) {
        std::string name = kindName(kind);
        benchmark::RegisterBenchmark(("loadSave/" + name).c_str(), loadSave, kind)->Unit(benchmark::kNanosecond);
        benchmark::RegisterBenchmark(("floor/" + name).c_str(), floorOpenReadWrite, kind)
            ->Unit(benchmark::kNanosecond);
    }
    benchmark::RegisterBenchmark("openSave/fceux-compressed", openSaveNewer)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("floor/fceux-compressed", floorZlibAndWrite)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::cout.flush();

    for (int kind : kAllKinds) {
        std::string name = kindName(kind);
        auto a = reporter.ns.find("loadSave/" + name);
        auto b = reporter.ns.find("floor/" + name);
        if (a != reporter.ns.end() && b != reporter.ns.end() && b->second > 0)
            std::printf("core %s %.0f %.0f %.2f\n", name.c_str(), a->second, b->second, a->second / b->second);
    }
    auto a = reporter.ns.find("openSave/fceux-compressed");
    auto b = reporter.ns.find("floor/fceux-compressed");
    if (a != reporter.ns.end() && b != reporter.ns.end() && b->second > 0)
        std::printf("newer fceux-compressed %.0f %.0f %.2f\n", a->second * 1000, b->second * 1000,
                    a->second / b->second);
    a = reporter.cpuNs.find("openSave/fceux-compressed");
    b = reporter.cpuNs.find("floor/fceux-compressed");
    if (a != reporter.cpuNs.end() && b != reporter.cpuNs.end() && b->second > 0)
        std::printf("newer-cpu fceux-compressed %.0f %.0f %.2f\n", a->second * 1000, b->second * 1000,
                    a->second / b->second);
    for (int kind : kAllKinds)
        std::remove((folder + "/" + kindName(kind) + ".state").c_str());
    std::remove((folder + "/game.fc0").c_str());
    rmdir(folder.c_str());
    return 0;
}
