/*
 * Turns formats, refusal reasons and check results into the English sentences a player reads,
 * written to a buffer the caller owns. Constant tables hold the words; reasonWords picks the row
 * for a reason and format, and the describe functions start a WordText and append pieces to it in
 * reading order. That order matters, because addClause looks at what the buffer already holds to
 * decide on a capital letter. Entries to choose travel as kinds: addReason settles which kind a
 * row means, and addWithEntry puts the front end's clause where the text has '@'. No state is kept
 * between calls.
 */
#include "state_words.h"

#include "newer_state_io.h"
#include "word_text.h"

#include <cstring>

namespace {

// ---- the tables ----------------------------------------------------------------

struct FormatWords {
    StateFormat format;
    const char* name;
};

// Each name carries its own article, since it is put straight after words such as "This file looks
// like ". StateFormat::Unknown has no row, so stateFormatName answers it with its fallback.
const FormatWords kFormatWords[] = {
    {StateFormat::FCEUX, "an FCEUX save state"},
    {StateFormat::FCEUmm, "an FCEUmm (RetroArch) save state"},
    {StateFormat::FCEUltra, "an FCEUltra save state"},
    {StateFormat::Nestopia, "a Nestopia UE save state"},
    {StateFormat::Mesen2, "a Mesen 2 or MesenCE save state"},
    {StateFormat::Mesen09, "a Mesen 0.9 save state"},
    {StateFormat::RetroArchRzip, "a compressed RetroArch save state"},
    {StateFormat::RetroArch, "a RetroArch save state"},
    {StateFormat::SNSS, "an NNNesterJ save state"},
    {StateFormat::QuickNES, "a QuickNES save state"},
    {StateFormat::Mednafen, "a Mednafen save state"},
    {StateFormat::MednafenGzip, "a compressed Mednafen save state"},
    {StateFormat::Ares, "an ares save state"},
    {StateFormat::PuNES, "a puNES save state"},
    {StateFormat::Gzip, "a compressed file"},
    {StateFormat::BizHawk, "a BizHawk save state"},
    {StateFormat::Zip, "a zip archive"},
    {StateFormat::GzipState, "a compressed save state, as Lemuroid keeps them"},
};

struct EntryWords {
    int kind;
    const char* name;
};

// A kind without a row here gets an empty name from entryName, so a new entry needs its row before
// addClause can name it.
const EntryWords kEntryWords[] = {
    {kKindNesticle, "Nesticle"},
    {kKindNNNesterJ, "NNNesterJ"},
    {kKindFCEUltra, "FCEUltra"},
    {kKindNestopia, "Nestopia"},
    {kKindNewer, "Any Emulator (Detect from File)"},
};

// A reason's row stands for every format unless it names one; a row that
// names the format comes before the row for all.
constexpr StateFormat kAnyFormat = static_cast<StateFormat>(0xFF);
// The entry a reason names: none, a kind, or the one that reads the format.
constexpr int kNoEntry = -1;
// Left unresolved in the table: addReason swaps it for kindReading(format), so one row can serve
// several formats that different entries read.
constexpr int kFormatsEntry = -2;

struct ReasonWords {
    FormatError reason;
    StateFormat format;
    // What the file looks like, in place of the format's name; "" for
    // nothing; nullptr for the format's name.
    const char* looks;
    // The reason in a player's words: what happened to the file and what
    // to do; '@' stands where the front end's words for choosing `entry` go.
    const char* text;
    // The exact cause, for a second line; "" when `text` says it all.
    const char* cause;
    int entry;
};

// What a player can do about a damaged file.
#define QF_AGAIN " Save the state again in the emulator, or open a copy you kept."
// The same literal that many rows end with, kept as an array so that describeDamage can measure it
// with sizeof and cut it off. It is removed there only if it is the very end of the text.
const char kAgain[] = QF_AGAIN;

// Searched from the top and the first match wins. NotRecognised for a Zip file stops at its own
// row, the second; for Unknown it passes the Gzip and Zip rows and takes the one for kAnyFormat.
// The order among different reasons makes no difference.
const ReasonWords kReasonWords[] = {
    {FormatError::NotRecognised, StateFormat::Gzip, nullptr,
     "It holds some other kind of file, not a save state the editor reads.",
     "It is a gzip member that inflates to something that is no save state.", kNoEntry},
    {FormatError::NotRecognised, StateFormat::Zip, nullptr,
     "It holds no \"BizState 1.0\" entry, which every BizHawk save state has: it is another kind of zip.", "",
     kNoEntry},
    {FormatError::NotRecognised, kAnyFormat, nullptr,
     "Its first bytes are those of no FCEUX, FCEUmm, Nestopia UE, Mesen, RetroArch, QuickNES, Mednafen, "
     "ares, puNES or BizHawk state. A Nesticle state has no such bytes: if it is one, @.",
     "", kKindNesticle},
    {FormatError::NotSupported, kAnyFormat, nullptr, "This kind of save state is not yet supported.", "", kNoEntry},
    {FormatError::FixedLayout, StateFormat::Nestopia, "a state of the original Nestopia",
     "It has one of the older layouts: @. If it is a Nestopia UE state instead, it is damaged.", "",
     kFormatsEntry},
    {FormatError::FixedLayout, kAnyFormat, nullptr, "It has one of the older layouts: @.", "", kFormatsEntry},
    {FormatError::Truncated, kAnyFormat, nullptr,
     "The file is cut short: the emulator may not have finished saving it, or only part of it was copied." QF_AGAIN,
     "It ends in the middle of a header, section or value.", kNoEntry},
    {FormatError::BadHeader, kAnyFormat, nullptr,
     "The file is damaged: a number at its start that says what follows makes no sense." QF_AGAIN,
     "Its header holds a value that makes no sense.", kNoEntry},
    {FormatError::LengthPastParent, kAnyFormat, nullptr,
     "The file is damaged: one of its parts claims to be longer than what holds it." QF_AGAIN,
     "One of its sections, chunks or blocks claims to run past the part that holds it.", kNoEntry},
    {FormatError::MissingRam, kAnyFormat, nullptr,
     "The editor found no console memory in it, where the game keeps the party: it may be a state of another "
     "console, or damaged.",
     "It holds no console RAM (2 KiB) that the editor could find.", kNoEntry},
    {FormatError::MissingWram, kAnyFormat, nullptr,
     "The editor found no battery memory of the cartridge in it, where this game keeps its saved party: it may "
     "be a state of another game, or damaged.",
     "It holds no cartridge WRAM (8 KiB of battery RAM) that the editor could find.", kNoEntry},
    {FormatError::WrongRamSize, kAnyFormat, nullptr,
     "Its console memory is not of the size the console has: it may be a state of another console, or damaged.",
     "Its console RAM is not the 2 KiB that the console has.", kNoEntry},
    {FormatError::WrongWramSize, kAnyFormat, nullptr,
     "Its cartridge's battery memory is not of the size this game's cartridge has: it may be a state of another "
     "game, or damaged.",
     "Its cartridge WRAM is not the 8 KiB that the game has.", kNoEntry},
    {FormatError::InflateFailed, StateFormat::Gzip, nullptr,
     "It does not unpack to a save state: it may be a Mednafen state that is damaged or cut short." QF_AGAIN,
     "Its gzip member does not inflate.", kNoEntry},
    {FormatError::InflateFailed, kAnyFormat, nullptr,
     "The file is damaged: its packed part does not unpack." QF_AGAIN,
     "Its compressed data does not inflate, or not to the size the file gives.", kNoEntry},
    {FormatError::DeflateFailed, kAnyFormat, nullptr, "The edited data could not be compressed.", "", kNoEntry},
    {FormatError::BadChunkFlag, kAnyFormat, nullptr,
     "The file is damaged: one of its parts is marked as the emulator never marks one." QF_AGAIN,
     "One of its data chunks is marked neither raw nor compressed.", kNoEntry},
    {FormatError::BadKey, kAnyFormat, nullptr,
     "The file is damaged: one of the names in it holds characters that no name has." QF_AGAIN,
     "One of its record or section names holds characters no name has.", kNoEntry},
    {FormatError::RepeatedName, kAnyFormat, nullptr,
     "The file is damaged: one of its parts is in it twice, which the emulator itself refuses." QF_AGAIN,
     "Two of its sections have the same name.", kNoEntry},
    {FormatError::ChunkTooLarge, kAnyFormat, nullptr,
     "The file is damaged: one of its packed parts is larger than the file allows." QF_AGAIN,
     "One of its compressed chunks is larger than the chunk size the file gives.", kNoEntry},
    {FormatError::MissingCoreState, StateFormat::BizHawk, nullptr,
     "It holds neither \"Core.bin\" nor \"CoreText.txt\": there is no state of the emulator's core in it.", "",
     kNoEntry},
    {FormatError::MissingCoreState, kAnyFormat, nullptr, "It holds no state of the emulator's core.", "", kNoEntry},
    {FormatError::UnknownCoreState, StateFormat::BizHawk, nullptr,
     "The core state inside it is of no core the editor reads: it reads those of QuickNes, NesHawk and "
     "SubNesHawk.",
     "", kNoEntry},
    {FormatError::UnknownCoreState, kAnyFormat, nullptr,
     "The core state inside it is of no emulator core the editor reads.", "", kNoEntry},
    {FormatError::TooLarge, StateFormat::Gzip, nullptr,
     "It unpacks to far more than any save state of this console holds: it is no state the editor reads.",
     "Its gzip member inflates to more than 16 MiB.", kNoEntry},
    {FormatError::TooLarge, kAnyFormat, "",
     "This file is far too large to be a state: no save state of this console comes near 64 MB.", "", kNoEntry},
    {FormatError::UnknownVersion, StateFormat::Ares, nullptr,
     "It was written by a version of ares whose states the editor cannot read: it reads those of "
     "ares 126 to 148 and after (state versions 125, 127 to 131, v131, v132, v140, v146, v148, v151, "
     "v153 and v154).",
     "", kNoEntry},
    {FormatError::UnknownVersion, StateFormat::PuNES, nullptr,
     "Its state version is one the editor cannot read: it reads puNES states of versions 23 to 29 and 100 to 102 "
     "(puNES 0.111 and 0.112).",
     "", kNoEntry},
    {FormatError::UnknownVersion, StateFormat::BizHawk, nullptr,
     "Its NesHawk state is of a version the editor cannot read: it reads NesHawk's state version 4.", "", kNoEntry},
    {FormatError::UnknownVersion, kAnyFormat, nullptr,
     "It is of a version of its format that the editor cannot read.", "", kNoEntry},
    {FormatError::Empty, kAnyFormat, "",
     "The file is empty: it holds no state at all." QF_AGAIN, "", kNoEntry},
    {FormatError::ShorterThanLayout, kAnyFormat, "",
     "This file is too short to be a Nesticle save state, and it begins with no other emulator's mark.", "",
     kNoEntry},
    {FormatError::UnknownBoard, kAnyFormat, nullptr,
     "It is cut short or damaged, or a state of another game's cartridge: its size or contents fit no cartridge "
     "whose state the editor can read." QF_AGAIN,
     "It reads the states of MMC1 boards with 8 KiB of battery RAM and 8 KiB of CHR RAM.", kNoEntry},
    {FormatError::BadArchive, kAnyFormat, nullptr,
     "Its zip directory, headers and sizes do not agree: the file is damaged or cut short.", "", kNoEntry},
    {FormatError::UnreadableArchive, kAnyFormat, nullptr,
     "It is a kind of zip the editor does not read: zip64, split over several files, encrypted, or packed "
     "with a method other than deflate.",
     "", kNoEntry},
    {FormatError::NestedWrapper, kAnyFormat, nullptr,
     "The state inside it is packed or wrapped once more, as no emulator or front end writes its states: the "
     "editor does not read it.",
     "It holds another wrapper (gzip, rzip, RetroArch's blocks or BizHawk's zip) where a core's own state should be.",
     kNoEntry},
    {FormatError::TooManyEntries, kAnyFormat, nullptr,
     "It holds more than 1,000 entries, far more than any BizHawk save state (which holds about ten): it is no "
     "state the editor reads.",
     "", kNoEntry},
    {FormatError::DamagedCoreState, StateFormat::BizHawk, nullptr,
     "Its NesHawk state is damaged or cut short: it does not begin as a NesHawk state of any version does." QF_AGAIN,
     "Its Core.bin begins with the state version 0.", kNoEntry},
    {FormatError::DamagedCoreState, kAnyFormat, nullptr,
     "The state of the emulator's core inside it is damaged or cut short." QF_AGAIN, "", kNoEntry},
    {FormatError::BadChecksum, kAnyFormat, nullptr,
     "The file is damaged: what it holds does not match the checksum it carries." QF_AGAIN,
     "Its data does not match the CRC-32 checksum the file gives.", kNoEntry},
};

#undef QF_AGAIN

// Null for a reason without a row, such as OtherKindOfFile, which describeNesticle words itself;
// callers must test for it.
const ReasonWords* reasonWords(FormatError reason, StateFormat format)
{
    for (const ReasonWords& row : kReasonWords)
        if (row.reason == reason && (row.format == format || row.format == kAnyFormat))
            return &row;
    return nullptr;
}

// ---- putting the words together ---------------------------------------------------

// Whether what was added so far ends a sentence (or is nothing yet).
bool atSentenceStart(const WordText& text)
{
    // Judged from the characters in the buffer, not from the pieces added: "... state. " is a
    // start, while "if it is one, " and a full stop with no space after it are not. The length
    // test of 2 keeps both look-backs inside the buffer.
    return text.length == 0 || (text.length >= 2 && text.out[text.length - 1] == ' ' &&
                                (text.out[text.length - 2] == '.' || text.out[text.length - 2] == '\n'));
}

// Puts the front end's words around the entry's name. With `before` as "open it with " and the
// kind of Nesticle, text ending in ". " gains "Open it with Nesticle"; text ending in ", " gains
// "open it with Nesticle".
void addClause(WordText& text, EntryClause clause, int kind)
{
    const char* before = clause.before;
    // Only a to z is changed, so words that begin with any other sign pass through as they are; an
    // empty `before` fails the test too.
    if (atSentenceStart(text) && *before >= 'a' && *before <= 'z') {
        const char first[2] = {static_cast<char>(*before - 'a' + 'A'), '\0'};
        addWords(text, first);
        ++before;
    }
    addWords(text, before);
    addWords(text, entryName(kind));
    addWords(text, clause.after);
}

// `words` with each '@' replaced by the clause for `kind`.
void addWithEntry(WordText& text, const char* words, EntryClause clause, int kind)
{
    // The second byte stays zero throughout, so each character put in the first is a complete text
    // for addWords.
    char piece[2] = {'\0', '\0'};
    for (const char* c = words; *c; ++c) {
        if (*c == '@') {
            // A kind below kKindNesticle names no entry, so general words take the clause's place,
            // with the same rule for the capital.
            if (kind >= kKindNesticle)
                addClause(text, clause, kind);
            else
                addWords(text, atSentenceStart(text) ? "Use its emulator's entry" : "use its emulator's entry");
        } else {
            piece[0] = *c;
            addWords(text, piece);
        }
    }
}

}  // namespace

const char* stateFormatName(StateFormat format)
{
    for (const FormatWords& row : kFormatWords)
        if (row.format == format)
            return row.name;
    return "not a save state the editor knows";
}

const char* entryName(int kind)
{
    for (const EntryWords& row : kEntryWords)
        if (row.kind == kind)
            return row.name;
    return "";
}

namespace {

// The reason of `row`, with the entry it names, after what `text` holds.
void addReason(WordText& text, const ReasonWords* row, StateFormat format, EntryClause clause)
{
    if (!row)
        return;
    // A fixed kind such as kKindNesticle stays as it is; kFormatsEntry becomes the kind that
    // kindReading gives. Anything still below kKindNesticle, kNoEntry's -1 included, is passed on
    // as kKindNone. The rows with kNoEntry have no '@', so for them the kind is not used.
    int entry = row->entry == kFormatsEntry ? kindReading(format) : row->entry;
    addWithEntry(text, row->text, clause, entry >= kKindNesticle ? entry : kKindNone);
}

}  // namespace

void describeReason(StateFormat format, FormatError reason, EntryClause clause, char* out, std::size_t room)
{
    WordText text = startWords(out, room);
    addReason(text, reasonWords(reason, format), format, clause);
}

// Builds the full reason first and then trims the advice at its end, so the table needs no second
// wording. `room` must be at least 1, since the result is measured with strlen after
// describeReason.
void describeDamage(StateFormat format, FormatError reason, char* out, std::size_t room)
{
    // The bytes of no state at all: which entry might read them is beside
    // the point for a file the editor holds a copy of.
    if (reason == FormatError::NotRecognised && format == StateFormat::Unknown) {
        WordText text = startWords(out, room);
        addWords(text, "Its first bytes are those of no save state the editor reads: it may have been overwritten.");
        return;
    }
    describeReason(format, reason, {"", ""}, out, room);
    const std::size_t length = std::strlen(out);
    const std::size_t again = sizeof kAgain - 1;
    // kAgain begins with the space that parts it from the reason, so the cut leaves no trailing
    // space. Text that a small `room` cut short, or that ends otherwise, does not match and stays.
    // The length test comes first so that the pointer cannot fall before the buffer.
    if (length >= again && std::strcmp(out + length - again, kAgain) == 0)
        out[length - again] = '\0';
}

void describeCause(StateFormat format, FormatError reason, char* out, std::size_t room)
{
    WordText text = startWords(out, room);
    if (const ReasonWords* row = reasonWords(reason, format))
        addWords(text, row->cause);
}

// Two parts: a sentence on what the file looks like, which may be left out, then the reason.
// Truncated for Ares gives "This file looks like an ares save state. The file is cut short: ...".
void describeRefusal(StateFormat format, FormatError reason, EntryClause clause, char* out, std::size_t room)
{
    WordText text = startWords(out, room);
    const ReasonWords* row = reasonWords(reason, format);
    // Three cases: no row or a null `looks` takes the format's name; words in `looks` replace it,
    // as for an original Nestopia state; an empty `looks`, as for Empty, makes the whole sentence
    // drop out below.
    const char* looks = row && row->looks ? row->looks : stateFormatName(format);
    if (*looks) {
        // "looks like" does not go with Unknown's name, which begins with "not": the result is
        // "This file is not a save state the editor knows."
        addWords(text, format == StateFormat::Unknown && !(row && row->looks) ? "This file is " : "This file looks like ");
        addWords(text, looks);
        addWords(text, ". ");
    }
    addReason(text, row, format, clause);
}

void describeOtherEmulator(StateFormat now, char* out, std::size_t room)
{
    WordText text = startWords(out, room);
    addWords(text, "This file is now ");
    addWords(text, stateFormatName(now));
    addWords(text, ": another emulator has saved its own state in its place since it was opened, and the editor "
              "writes nothing into another emulator's state. To edit the state it holds now, open it again.");
}

// `format` and `nestopiaUe` together tell what the file is, while `kind` is the entry that was
// tried. The entry advised comes from the first two through entryReading, not from `kind`.
void describeForeign(StateFormat format, bool nestopiaUe, int kind, EntryClause clause, char* out, std::size_t room)
{
    WordText text = startWords(out, room);
    addWords(text, "This file looks like ");
    // The table's name for Nestopia is that of Nestopia UE, so the original needs its own words;
    // for another format `nestopiaUe` does not change the name.
    addWords(text, format == StateFormat::Nestopia && !nestopiaUe ? "a state of the original Nestopia" : stateFormatName(format));
    addWords(text, ", not a state of ");
    addWords(text, entryName(kind));
    addWords(text, ". ");
    addClause(text, clause, entryReading({format, nestopiaUe}));
    addWords(text, ".");
}

namespace {

// The first bytes of each marked fixed layout, as a player reads them.
struct MarkWords {
    int kind;
    const char* mark;
};

// describeMissingMark looks a kind up here; one without a row, such as kKindNesticle, would leave
// a gap in its sentence, so it is for these three kinds.
const MarkWords kMarkWords[] = {
    {kKindNNNesterJ, "\"SNSS\""},
    {kKindFCEUltra, "\"FCS\""},
    {kKindNestopia, "\"NST\" and the byte 1A"},
};

// What does not fit, sign by sign.
struct SignWords {
    std::uint16_t sign;
    const char* words;
};

// The order here is the order of the lines the player sees. A sign without a row is left out of
// both the list and its count.
const SignWords kSignWords[] = {
    {kSignHeroName, "the hero's name holds codes that no letter of a name has"},
    {kSignLevels, "a level is above 99, the highest the game reaches"},
    {kSignSomeLevel, "no member has a level"},
    {kSignHpMp, "an HP or MP value is above its maximum, or above 999"},
    {kSignShopList, "the Act 3 shop's stock list has no end"},
    {kSignFlags, "the hero's sex or an in-stock flag is neither 0 nor 1"},
};

// "the hero's name is "Solo" and the levels are 12, 15, ... and 33"
void addReading(WordText& text, const NesticleLook& look)
{
    // One byte more than the name's codes, for the ending zero, which the copy must bring along:
    // the trim below starts at the last code and never writes the byte after it.
    char name[kHeroNameCodes + 1];
    std::memcpy(name, look.hero.chars, sizeof name);
    // Takes spaces off the end only: "Solo" followed by blanks becomes "Solo", while a space
    // between letters stays. A name of nothing but spaces ends up empty and is told as blank.
    for (int i = kHeroNameCodes - 1; i >= 0 && name[i] == ' '; --i)
        name[i] = '\0';
    if (name[0]) {
        addWords(text, "the hero's name is \"");
        addWords(text, name);
        addWords(text, "\"");
    } else {
        addWords(text, "the hero's name is blank");
    }
    addWords(text, " and the levels are ");
    for (int m = 0; m < kPartySize; ++m) {
        // Levels 12, 15 and 33 in a party of three would read "12, 15 and 33": nothing before the
        // first, " and " before the last, a comma before those between.
        if (m > 0)
            addWords(text, m == kPartySize - 1 ? " and " : ", ");
        addNumber(text, look.levels[m]);
    }
}

}  // namespace

void describeMissingMark(int kind, EntryClause clause, char* out, std::size_t room)
{
    WordText text = startWords(out, room);
    const char* mark = "";
    for (const MarkWords& row : kMarkWords)
        if (row.kind == kind)
            mark = row.mark;
    addWords(text, "This file does not begin with ");
    addWords(text, mark);
    addWords(text, ", as every state of ");
    addWords(text, entryName(kind));
    addWords(text, " does: it is no such state. A Nesticle state begins with no mark of its own: if it is one, ");
    addClause(text, clause, kKindNesticle);
    addWords(text, ".");
}

bool describeOtherKindOfFile(ByteSpan head, char* out, std::size_t room)
{
    // Started before the test, so that a false answer leaves an empty text in `out` and not what
    // the buffer held before.
    WordText text = startWords(out, room);
    const char* kind = fileKindOf(head);
    if (!kind)
        return false;
    addWords(text, "This is ");
    addWords(text, kind);
    addWords(text, ", not a save state.");
    return true;
}

void describeShortLayout(StateFormat format, char* out, std::size_t room)
{
    WordText text = startWords(out, room);
    addWords(text, "This file looks like ");
    addWords(text, format == StateFormat::Nestopia ? "a state of the original Nestopia" : stateFormatName(format));
    addWords(text, ", but it is too short to be one: it ends before the last of that layout's blocks.");
}

// Three outcomes: a refusal that ends with its reason, a match that gives the reading and asks,
// and a doubtful reading that lists its doubts before it asks. The name and levels are used only
// in the last two.
void describeNesticle(const NesticleLook& look, bool byItsBytes, char* out, std::size_t room)
{
    WordText text = startWords(out, room);
    if (look.fit == NesticleFit::NoState) {
        // This reason has no row in kReasonWords; its words come from `fileKind`, which must be
        // set with it.
        if (look.reason == FormatError::OtherKindOfFile) {
            addWords(text, "This is ");
            addWords(text, look.fileKind);
            addWords(text, ", not a save state.");
        } else if (look.reason == FormatError::TooLarge) {
            addWords(text, "This file is far too large to be a Nesticle save state (those are some 23 KB), and it "
                      "begins with no other emulator's mark.");
        } else if (const ReasonWords* row = reasonWords(look.reason, StateFormat::Unknown)) {
            // Added as it stands, without addWithEntry: there is no clause here, so an '@' in the
            // row's text would be shown to the player. The rows for Empty and ShorterThanLayout
            // have none.
            addWords(text, row->text);
        }
        return;
    }
    if (byItsBytes)
        addWords(text, "This file carries no emulator's mark, as only a Nesticle save state has none. ");
    if (look.fit == NesticleFit::Fits) {
        addWords(text, "Read as a Nesticle state, it looks like one of this game: ");
        addReading(text, look);
        addWords(text, ".\n\nOpen it as a Nesticle state?");
        return;
    }
    // "But" answers the sentence that `byItsBytes` put before it; without that sentence the text
    // needs an opening of its own.
    addWords(text, byItsBytes ? "But it does not look like a Nesticle state of this game. Read as one, "
                         : "This file does not look like a Nesticle save state of this game. Read as one, ");
    addReading(text, look);
    // What does not fit, one sign a line.
    addWords(text, ". What does not fit:");
    int count = 0;
    for (const SignWords& row : kSignWords)
        count += (look.doubts & row.sign) != 0;
    int named = 0;
    for (const SignWords& row : kSignWords) {
        if (!(look.doubts & row.sign))
            continue;
        addWords(text, "\n- ");
        addWords(text, row.words);
        // With two signs set, `count` is 2: the first line raises `named` to 1 and ends in ";",
        // the second raises it to 2 and ends in ".".
        addWords(text, ++named == count ? "." : ";");
    }
    addWords(text, "\n\nOpen it as a Nesticle state anyway? A save would write the editor's values into those places.");
}
