// The words of formats, entries and reasons: every value has its own, and a
// reason that names an entry names the right one in each front end's words.
#include "state_words.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// The two halves of an entry clause: the entry's name goes between them, so kMenu around FCEUltra
// reads: open it with File > Open > "FCEUltra". Both start in lower case because a refusal puts
// them after a colon or comma.
const EntryClause kMenu = {"open it with File > Open > \"", "\""};
const EntryClause kChoice = {"choose \"", "\" as the emulator and open it again"};

// Hands the refusal back as a std::string, so that the checks compare text and not the address of
// a local buffer.
std::string refusal(StateFormat format, FormatError reason, EntryClause clause)
{
    char out[1024];
    describeRefusal(format, reason, clause, out, sizeof out);
    return out;
}

}  // namespace

// Distinctness rests on set insertion: insert() reports false for a text already there, which
// fails the check at the second user of a shared name. The sets hold std::string, so equal text
// counts as a duplicate even from two different pointers.
TEST(StateWords, EveryFormatReasonAndEntryHasWordsOfItsOwn)
{
    std::set<std::string> names;
    // Gzip has to stay the last format: a value added after it would not be reached by this loop.
    for (int f = 1; f <= static_cast<int>(StateFormat::Gzip); ++f) {
        const char* name = stateFormatName(static_cast<StateFormat>(f));
        EXPECT_TRUE(names.insert(name).second) << "format " << f << " shares the name " << name;
    }
    // The name for Unknown is looked up and not inserted, after the loop has gathered the others,
    // so no real format may borrow it.
    EXPECT_EQ(names.count(stateFormatName(StateFormat::Unknown)), 0u);
    std::set<std::string> reasons;
    // The same holds for DamagedCoreState among the reasons: the loop ends there.
    for (int r = 1; r <= static_cast<int>(FormatError::DamagedCoreState); ++r) {
        // Told in words of their own (describeNesticle, describeMissingMark).
        if (r == static_cast<int>(FormatError::OtherKindOfFile) || r == static_cast<int>(FormatError::MissingMark))
            continue;
        char out[1024];
        // The format stays Unknown for each reason, so that differences between the texts come
        // from the reason and not from the format.
        describeReason(StateFormat::Unknown, static_cast<FormatError>(r), kMenu, out, sizeof out);
        // A floor on the length, so that an empty or stub text fails even if it is unique.
        EXPECT_GT(std::strlen(out), 20u) << "reason " << r;
        EXPECT_EQ(std::strchr(out, '@'), nullptr) << out;
        EXPECT_TRUE(reasons.insert(out).second) << "reason " << r << " shares its words";
    }
    std::set<std::string> entries;
    for (int kind = kKindNesticle; kind <= kKindNewer; ++kind)
        EXPECT_TRUE(entries.insert(entryName(kind)).second) << "kind " << kind;
    EXPECT_STREQ(entryName(kKindNone), "");
}

// Compares whole refusals to the letter, so any change of wording has to be made here too. The
// rows use both clauses, and the entry named follows from the format and reason: FCEUltra with
// FixedLayout gives "FCEUltra", while Unknown with NotRecognised still ends by naming "Nesticle".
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
         "Nestopia UE, Mesen, RetroArch, QuickNES, Mednafen, ares, puNES or BizHawk state. A Nesticle state has no such "
         "bytes: if it is one, choose \"Nesticle\" as the emulator and open it again."},
        // Rows of one format before the row for all.
        {StateFormat::Gzip, FormatError::NotRecognised, kMenu,
         "This file looks like a compressed file. It holds some other kind of file, not a save state the editor "
         "reads."},
        {StateFormat::PuNES, FormatError::UnknownVersion, kMenu,
         "This file looks like a puNES save state. Its state version is one the editor cannot read: it reads "
         "puNES states of versions 23 to 29 and 100 to 102 (puNES 0.111 and 0.112)."},
        {StateFormat::Mesen2, FormatError::UnknownVersion, kMenu,
         "This file looks like a Mesen 2 or MesenCE save state. It is of a version of its format that the "
         "editor cannot read."},
        // An older layout that no entry reads still names a way.
        {StateFormat::Unknown, FormatError::FixedLayout, kMenu,
         "This file is not a save state the editor knows. It has one of the older layouts: use its emulator's "
         "entry."},
        // Too large: nothing of what it looks like.
        {StateFormat::FCEUX, FormatError::TooLarge, kMenu,
         "This file is far too large to be a state: no save state of this console comes near 64 MB."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusal(c.format, c.reason, c.clause), c.words);
}

// Here the clause opens a sentence, so the lower-case "choose" of kChoice must come out as
// "Choose". The kind passed in is the entry that was used, and the words must name another one,
// the entry that fits the file.
TEST(StateWords, ForeignFilesNameTheirEntryAsASentence)
{
    struct Case {
        StateFormat format;
        // Splits one format in two: with StateFormat::Nestopia, false leads to the entry
        // "Nestopia" and true to the entry of kKindNewer.
        bool nestopiaUe;
        int kind;
        // A std::string and not a pointer, because the last row is put together at run time and
        // has to outlive its own expression.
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
    // 16 bytes leave room for 15 characters and the terminator, and "This file looks" is exactly
    // 15 long.
    describeForeign(StateFormat::SNSS, false, kKindFCEUltra, kChoice, small, sizeof small);
    EXPECT_STREQ(small, "This file looks");
}

// A damaged file is told in a player's words: what happened to it and what
// to do, with no word of the format's inside; the exact cause, in those
// words, comes as a second line.
TEST(StateWords, DamageIsToldInAPlayersWordsWithItsExactCauseApart)
{
    // Barred from the first text only; the causes below use several of them, such as "gzip" and
    // "CRC". The search minds case.
    const char* const insideWords[] = {"gzip", "inflate", "header", "section", "chunk", "zlib", "MMC1",
                                       "CHR RAM", "WRAM", "CRC", "KiB"};
    const char again[] = "Save the state again in the emulator, or open a copy you kept.";
    struct Case {
        StateFormat format;
        FormatError reason;
        const char* cause;
        bool damaged;  // the player is told to save again or take a copy
    };
    // The cause can depend on the format as well as the reason: InflateFailed speaks of a gzip
    // member for Gzip and of compressed data for FCEUX. The two rows marked false describe files
    // where saving again is not the advice. An empty file has no cause to add, yet still gets the
    // advice.
    const Case cases[] = {
        {StateFormat::Ares, FormatError::Truncated, "It ends in the middle of a header, section or value.", true},
        {StateFormat::Mednafen, FormatError::BadHeader, "Its header holds a value that makes no sense.", true},
        {StateFormat::QuickNES, FormatError::LengthPastParent,
         "One of its sections, chunks or blocks claims to run past the part that holds it.", true},
        {StateFormat::Gzip, FormatError::InflateFailed, "Its gzip member does not inflate.", true},
        {StateFormat::Gzip, FormatError::NotRecognised,
         "It is a gzip member that inflates to something that is no save state.", false},
        {StateFormat::FCEUX, FormatError::InflateFailed,
         "Its compressed data does not inflate, or not to the size the file gives.", true},
        {StateFormat::Mesen2, FormatError::BadKey, "One of its record or section names holds characters no name has.",
         true},
        {StateFormat::Mednafen, FormatError::RepeatedName, "Two of its sections have the same name.", true},
        {StateFormat::Ares, FormatError::UnknownBoard,
         "It reads the states of MMC1 boards with 8 KiB of battery RAM and 8 KiB of CHR RAM.", true},
        {StateFormat::PuNES, FormatError::BadChecksum, "Its data does not match the CRC-32 checksum the file gives.",
         true},
        {StateFormat::FCEUX, FormatError::MissingWram,
         "It holds no cartridge WRAM (8 KiB of battery RAM) that the editor could find.", false},
        {StateFormat::Unknown, FormatError::Empty, "", true},
    };
    for (const Case& c : cases) {
        const std::string words = refusal(c.format, c.reason, kMenu);
        // Prints the refusal beside any failure in this round of the loop, since the checks below
        // do not all show it.
        SCOPED_TRACE(words);
        for (const char* inside : insideWords)
            EXPECT_EQ(words.find(inside), std::string::npos) << inside;
        // The refusal has to stay on one line, because the cause is told as a line of its own.
        EXPECT_EQ(words.find('\n'), std::string::npos);
        // Compares two truths, so it fails both when a damaged file lacks the advice and when
        // another file is given it.
        EXPECT_EQ(words.find(again) != std::string::npos, c.damaged);
        char cause[512];
        describeCause(c.format, c.reason, cause, sizeof cause);
        EXPECT_STREQ(cause, c.cause);
    }
    // A cut ares state: what is likely comes first.
    const std::string ares = refusal(StateFormat::Ares, FormatError::UnknownBoard, kMenu);
    // Position 0 means that the refusal begins with these words; finding them further on would not
    // do.
    EXPECT_EQ(ares.find("This file looks like an ares save state. It is cut short or damaged"), 0u) << ares;
}
