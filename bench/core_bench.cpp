// loadState + saveState of a sample state of each emulator kind, against a
// floor that makes only the calls the program cannot do without: open, one
// read of the part the blocks cover, close; open, the nine block writes at
// their offsets, close. No file stays open from one round to the next, as
// none may in the program. At the end one line per kind:
//   core <kind> <loadSave ns> <floor ns> <ratio>
//
// And loadNewerState + saveNewerState of a compressed FCEUX state, against
// a floor of zlib's own uncompress and compress2 of the same payload and
// one write of the whole file (written and flushed to the disk, as the
// save does). At the end:
//   newer fceux-compressed <openSave ns> <floor ns> <ratio>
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
    for (auto _ : state) {
        if (loadNewerState(path.c_str()).step != NewerStep::Ok || saveNewerState(path.c_str()).step != NewerStep::Ok) {
            state.SkipWithError("loadNewerState or saveNewerState failed");
            break;
        }
        benchmark::DoNotOptimize(gameState);
    }
}

void floorZlibAndWrite(benchmark::State& state)
{
    std::string path = fceuxPath();
    Bytes file = readFile(path);
    const std::size_t header = 16;
    uLong payloadSize = file[4] | file[5] << 8 | file[6] << 16 | static_cast<uLong>(file[7]) << 24;
    Bytes payload(payloadSize);
    Bytes packed(compressBound(payloadSize));
    Bytes out(header + packed.size());
    for (auto _ : state) {
        uLongf made = payloadSize;
        uLongf packedSize = packed.size();
        bool ok = uncompress(payload.data(), &made, file.data() + header, file.size() - header) == Z_OK &&
                  compress2(packed.data(), &packedSize, payload.data(), made, Z_DEFAULT_COMPRESSION) == Z_OK;
        std::copy(file.begin(), file.begin() + header, out.begin());
        std::copy(packed.begin(), packed.begin() + packedSize, out.begin() + header);
        int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
        std::size_t size = header + packedSize;
        ok = ok && fd >= 0 && write(fd, out.data(), size) == static_cast<ssize_t>(size) && fsync(fd) == 0;
        if (fd >= 0)
            close(fd);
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
            if (!run.error_occurred && (median || run.run_type == Run::RT_Iteration))
                ns[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> ns;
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
    for (int kind : kAllKinds)
        std::remove((folder + "/" + kindName(kind) + ".state").c_str());
    std::remove((folder + "/game.fc0").c_str());
    rmdir(folder.c_str());
    return 0;
}
