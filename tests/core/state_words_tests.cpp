// The words of formats, entries and reasons: every value has its own, and a
// reason that names an entry names the right one in each front end's words.
#include "state_words.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

const EntryClause kMenu = {"open it with File > Open > \"", "\""};
const EntryClause kChoice = {"choose \"", "\" as the emulator and open it again"};

std::string refusal(StateFormat format, FormatError reason, EntryClause clause)
{
    char out[1024];
    describeRefusal(format, reason, clause, out, sizeof out);
    return out;
}

}  // namespace

TEST(StateWords, EveryFormatReasonAndEntryHasWordsOfItsOwn)
{
    std::set<std::string> names;
    for (int f = 1; f <= static_cast<int>(StateFormat::Gzip); ++f) {
        const char* name = stateFormatName(static_cast<StateFormat>(f));
        EXPECT_TRUE(names.insert(name).second) << "format " << f << " shares the name " << name;
    }
    EXPECT_EQ(names.count(stateFormatName(StateFormat::Unknown)), 0u);
    std::set<std::string> reasons;
    for (int r = 1; r <= static_cast<int>(FormatError::UnknownBoard); ++r) {
        char out[1024];
        describeReason(StateFormat::Unknown, static_cast<FormatError>(r), kMenu, out, sizeof out);
        EXPECT_GT(std::strlen(out), 20u) << "reason " << r;
        EXPECT_EQ(std::strchr(out, '@'), nullptr) << out;
        EXPECT_TRUE(reasons.insert(out).second) << "reason " << r << " shares its words";
    }
    std::set<std::string> entries;
    for (int kind = kKindNesticle; kind <= kKindNewer; ++kind)
        EXPECT_TRUE(entries.insert(entryName(kind)).second) << "kind " << kind;
    EXPECT_STREQ(entryName(kKindNone), "");
}

TEST(StateWords, RefusalsNameTheEntryInEachFrontEndsWords)
{
    struct Case {
        StateFormat format;
        FormatError reason;
        EntryClause clause;
        const char* words;
    };
    const Case cases[] = {
        {StateFormat::FCEUltra, FormatError::FixedLayout, kMenu,
         "This file looks like an FCEUltra save state. It has one of the older layouts: "
         "open it with File > Open > \"FCEUltra\"."},
        {StateFormat::Nestopia, FormatError::FixedLayout, kChoice,
         "This file looks like a state of the original Nestopia. It has one of the older layouts: "
         "choose \"Nestopia\" as the emulator and open it again. If it is a Nestopia UE state instead, it is damaged."},
        {StateFormat::Unknown, FormatError::NotRecognised, kChoice,
         "This file is not a save state the editor knows. Its first bytes are those of no FCEUX, FCEUmm, "
         "Nestopia UE, Mesen, RetroArch, QuickNES, Mednafen, ares or puNES state. A Nesticle state has no such "
         "bytes: if it is one, choose \"Nesticle\" as the emulator and open it again."},
        // Rows of one format before the row for all.
        {StateFormat::Gzip, FormatError::NotRecognised, kMenu,
         "This file looks like a gzip-compressed file. It inflates to something that is not a save state the "
         "editor reads: it holds another kind of file."},
        {StateFormat::PuNES, FormatError::UnknownVersion, kMenu,
         "This file looks like a puNES save state. Its state version is one the editor cannot read: it reads "
         "puNES states of versions 23 to 29 and 100 to 102 (puNES 0.111 and 0.112)."},
        {StateFormat::Mesen2, FormatError::UnknownVersion, kMenu,
         "This file looks like a Mesen 2 or MesenCE save state. It is of a version of its format that the "
         "editor cannot read."},
        // Too large: nothing of what it looks like.
        {StateFormat::FCEUX, FormatError::TooLarge, kMenu,
         "This file is far too large to be a state: no save state of this console comes near 64 MB."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusal(c.format, c.reason, c.clause), c.words);
}

TEST(StateWords, ForeignFilesNameTheirEntryAsASentence)
{
    struct Case {
        StateFormat format;
        bool nestopiaUe;
        int kind;
        std::string words;
    };
    const Case cases[] = {
        {StateFormat::SNSS, false, kKindFCEUltra,
         "This file looks like an NNNesterJ save state, not a state of FCEUltra. "
         "Choose \"NNNesterJ\" as the emulator and open it again."},
        {StateFormat::Nestopia, false, kKindNesticle,
         "This file looks like a state of the original Nestopia, not a state of Nesticle. "
         "Choose \"Nestopia\" as the emulator and open it again."},
        {StateFormat::Nestopia, true, kKindNestopia,
         (std::string("This file looks like a Nestopia UE save state, not a state of Nestopia. Choose \"") +
          entryName(kKindNewer) + "\" as the emulator and open it again.")},
    };
    for (const Case& c : cases) {
        char out[1024];
        describeForeign(c.format, c.nestopiaUe, c.kind, kChoice, out, sizeof out);
        EXPECT_EQ(out, c.words);
    }
    // A buffer too small cuts the words and still ends them.
    char small[16];
    describeForeign(StateFormat::SNSS, false, kKindFCEUltra, kChoice, small, sizeof small);
    EXPECT_STREQ(small, "This file looks");
}
