// The native core's side of the page tests:
//
//   quillfen_page_edits apply KIND IN EDITS OUT   opens IN as the Windows
//       program does (KIND 1-4, or 5 for the newer formats), applies the
//       edits of the file EDITS, saves, and writes the saved file to OUT
//   quillfen_page_edits check KIND FILE EDITS     checks by the layout model
//       that FILE holds every edited field
//   quillfen_page_edits time IN ROUNDS            opens and saves IN (a
//       newer format) in memory ROUNDS times, as the page's core does, and
//       prints the fewest nanoseconds one open and save took (tools/bench)
//
// Exit status 0 when it worked, 1 with the reason on stderr when not.
#include "console_memory.h"
#include "newer_state_io.h"
#include "page_edits.h"
#include "state_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int fail(const std::string& why)
{
    std::fprintf(stderr, "quillfen_page_edits: %s\n", why.c_str());
    return 1;
}

bool readEdits(const char* path, std::vector<PageEdit>& edits, std::string& error)
{
    Bytes text = readFile(path);
    return parseEdits(std::string(text.begin(), text.end()), edits, error);
}

}  // namespace

// The calls the page's core makes for one open and one save, on the file's
// bytes in memory: locate and decode, then locate again and build.
int timeOpenAndSave(const char* in, int rounds)
{
    const Bytes file = readFile(in);
    std::vector<long long> times;
    static Located found;
    static Located check;
    Bytes out;
    for (int i = 0; i < rounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        bool ok = locateNewerState(spanOf(file), found).step == NewerStep::Ok;
        decodeGameMemory(found.memory, gameState);
        ok = ok && locateNewerState(spanOf(file), found).step == NewerStep::Ok &&
             buildNewerState(spanOf(file), found, gameState, out, check).step == NewerStep::Ok;
        auto end = std::chrono::steady_clock::now();
        if (!ok)
            return fail(std::string("cannot open and save ") + in);
        times.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("%lld\n", times[0]);
    return 0;
}

int main(int argc, char** argv)
{
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "time" && argc == 4)
        return timeOpenAndSave(argv[2], std::max(1, std::atoi(argv[3])));
    if (!((command == "apply" && argc == 6) || (command == "check" && argc == 5)))
        return fail("usage: apply KIND IN EDITS OUT | check KIND FILE EDITS | time IN ROUNDS");
    int kind = std::atoi(argv[2]);
    std::vector<PageEdit> edits;
    std::string error;
    if (!readEdits(argv[4], edits, error))
        return fail(error);

    if (command == "check") {
        std::string problems = checkFields(readFile(argv[3]), kind, expectedFields(edits));
        return problems.empty() ? 0 : fail(argv[3] + std::string(":\n") + problems);
    }

    std::string work = std::string(argv[5]) + ".work";
    if (!writeFile(work, readFile(argv[3])))
        return fail("cannot write " + work);
    bool newer = kind == kKindNewer;
    if (newer ? loadNewerState(work.c_str()).step != NewerStep::Ok : loadState(work, kind) != StateResult::Ok)
        return fail(std::string("cannot open ") + argv[3]);
    ShopList shop = openShopList(gameState.shopStock);
    applyEdits(edits, gameState, shop);
    if (newer ? saveNewerState(work.c_str()).step != NewerStep::Ok : saveState(work, kind) != StateResult::Ok)
        return fail(std::string("cannot save ") + argv[3]);
    if (std::rename(work.c_str(), argv[5]) != 0)
        return fail(std::string("cannot write ") + argv[5]);
    return 0;
}
