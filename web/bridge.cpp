// The page's way into the core: a C interface that the page's script calls.
// The page hands over the bytes of a file and reads back the bytes of the
// saved file; the core works on them in memory, through the same calls that
// the Windows program's file entry points wrap.
//
// Edits follow what the Windows program stores when a dialog closes with
// OK: an edit of the Act 3 merchant stores the whole dialog (the in-stock
// flags as 0 or 1, the stock list closed from its editor form), an edit of
// the hero stores both the name and the sex; every other field is stored as
// it stands.
#include "field_words.h"
#include "game_state.h"
#include "nesticle_check.h"
#include "newer_state_io.h"
#include "state_words.h"
#include "vocab.h"

#include <cstring>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define QF_EXPORT extern "C" EMSCRIPTEN_KEEPALIVE
#else
#define QF_EXPORT extern "C"
#endif

namespace {

// What became of an open or a save, as the page tells it.
enum Outcome : int {
    kOk = 0,
    kForeign = 1,      // a fixed entry's file that another emulator wrote: qf_format says which
    kRefused = 2,      // a newer format's unit refused it: qf_format and qf_reason say why
    kTooShort = 3,     // too short for the chosen emulator's layout
    kCannotRead = 4,   // the core could not read or write its copy
    kBuildFailed = 5,  // qf_reason says why
    kCheckFailed = 6,  // the new file did not read back as built
    kTooLarge = 7,     // larger than any state of the console
    kAsk = 8,          // a file with no mark, to be read as Nesticle's only if the player says so: qf_words asks
    kNoState = 9,      // plainly no state (empty, a picture, ...): qf_words says why
    kMissingMark = 10, // a fixed entry's file without that layout's first bytes: qf_words says so
};

// The names the page knows the outcomes by, in their order.
const char* const kOutcomeNames[] = {
    "ok", "foreign", "refused", "tooShort", "cannotRead", "buildFailed", "checkFailed", "tooLarge",
    "ask", "noState", "missingMark",
};
constexpr int kLastOutcome = kMissingMark;
static_assert(sizeof kOutcomeNames / sizeof *kOutcomeNames == kLastOutcome + 1, "a name for every outcome");

// The page's fields, in the order of this list.
enum Field : int {
    kLevel, kStrength, kAgility, kVitality, kIntelligence, kLuck,
    kHp1, kHp2, kMp1, kMp2, kExperience,
    kItem,      // a: member, b: slot; the item code without the equipped bit
    kEquipped,  // a: member, b: slot; 0 or 1
    kGold, kCoins,
    kSpell,     // a: spell user, b: spell 0-23; 0 or 1
    kReturn,    // b: location 0-39; 0 or 1
    kHeroSex,   // 0 male, 1 female
    kWages, kProfits,
    kStock,     // b: flag 0-2; 0 or 1
    kShopSlot,  // b: slot 0-119, in the editor form
    kCasino,    // b: statistic 0-12
    kFieldCount,
};

// The names the page knows the fields by, in their order.
const char* const kFieldNames[] = {
    "level", "strength", "agility", "vitality", "intelligence", "luck",
    "hp1", "hp2", "mp1", "mp2", "experience",
    "item", "equipped", "gold", "coins", "spell", "ret", "heroSex",
    "wages", "profits", "stock", "shopSlot", "casino",
};
static_assert(sizeof kFieldNames / sizeof *kFieldNames == kFieldCount, "a name for every field");

// The page's choices of emulator, in the order it lists them.
const int kPageEntries[] = {kKindNewer, kKindNesticle, kKindNNNesterJ, kKindFCEUltra, kKindNestopia};

// How the page tells the player to use an entry: its list of emulators.
const EntryClause kChoiceClause = {"choose \"", "\" as the emulator and open it again"};

// The last text a qf_ call below made, and the words of the last open or
// save for kAsk, kNoState and kMissingMark.
char words[1024];
char outcomeWords[1024];

Bytes input;
Bytes output;
int openKind = kKindNone;
// For a state of today's formats: who wrote the opened one, and in which
// form, so that a save refuses another emulator's state put in its place.
StateFormat openedWriter = StateFormat::Unknown;
StateFormat openedForm = StateFormat::Unknown;
StateFormat lastFormat = StateFormat::Unknown;
FormatError lastReason = FormatError::None;
bool lastNestopiaUe = false;
ShopList shopWorking;
char heroText[kHeroNameCodes + 1];

int outcomeOf(StateResult result)
{
    switch (result) {
    case StateResult::Ok: return kOk;
    case StateResult::TooShort: return kTooShort;
    default: return kCannotRead;
    }
}

int outcomeOf(const NewerResult& result)
{
    lastFormat = result.format;
    lastReason = result.reason;
    switch (result.step) {
    case NewerStep::Ok: return kOk;
    case NewerStep::Refused: return result.reason == FormatError::TooLarge ? kTooLarge : kRefused;
    case NewerStep::BuildFailed: return kBuildFailed;
    case NewerStep::CheckFailed: return kCheckFailed;
    default: return kCannotRead;
    }
}

// Whether a file is to be read as a Nesticle state: kOk when its bytes look
// like the game's and it came through the Nesticle entry; kAsk when the
// player is to be asked (the words say what was read); kNoState when it is
// plainly no state. A file too short for the layout goes on to the layout's
// own refusal when it came through the Nesticle entry.
int checkAsNesticle(ByteSpan file, bool byItsBytes)
{
    NesticleLook look = checkNesticle(file, file.size);
    if (look.fit == NesticleFit::NoState && look.reason == FormatError::ShorterThanLayout && !byItsBytes)
        return kOk;
    if (look.fit == NesticleFit::Fits && !byItsBytes)
        return kOk;
    describeNesticle(look, byItsBytes, outcomeWords, sizeof outcomeWords);
    return look.fit == NesticleFit::NoState ? kNoState : kAsk;
}

// Fills gameState from a file of `kind`; on failure it is as it was. A file
// of a newer format is told by its bytes, a state of an older layout read
// as its own entry reads it (`opened` says which kind was read).
int openBytes(ByteSpan file, int kind, int& opened)
{
    GameState loaded = gameState;
    opened = kind;
    if (kind == kKindNewer) {
        static Located found;
        NewerResult result = locateNewerState(file, found);
        const EmulatorKind next =
            result.step == NewerStep::Refused ? kindAfterRefusal(result.format, result.reason) : kKindNone;
        if (next == kKindNesticle) {
            lastFormat = result.format;
            return checkAsNesticle(file, true);
        } else if (next != kKindNone) {
            opened = next;
            if (static_cast<std::int64_t>(file.size) < layoutEnd(layoutFor(opened))) {
                describeShortLayout(result.format, outcomeWords, sizeof outcomeWords);
                return kNoState;
            }
        } else {
            int outcome = outcomeOf(result);
            if (outcome != kOk)
                return outcome;
            openedWriter = writerOf(file, found);
            openedForm = detectStateFormat(file);
            decodeGameMemory(found.memory, loaded);
            gameState = loaded;
            return kOk;
        }
    } else {
        ForeignFormat foreign = foreignFormatIn(file, kind);
        if (foreign.format != StateFormat::Unknown) {
            lastFormat = foreign.format;
            lastNestopiaUe = foreign.nestopiaUe;
            return kForeign;
        }
        if (lacksOwnMark(file, kind)) {
            describeMissingMark(kind, kChoiceClause, outcomeWords, sizeof outcomeWords);
            return kMissingMark;
        }
        if (kind == kKindNesticle) {
            int outcome = checkAsNesticle(file, false);
            if (outcome != kOk)
                return outcome;
        }
    }
    int outcome = outcomeOf(decodeFixedState(file, opened, loaded));
    if (outcome != kOk)
        return outcome;
    gameState = loaded;
    return kOk;
}

// The new file for gameState, built on `file` (the file as it is now).
int saveBytes(ByteSpan file, int kind, Bytes& out)
{
    if (kind != kKindNewer)
        return outcomeOf(rebuildFixedState(file, kind, gameState, out));
    static Located found;
    static Located check;
    int outcome = outcomeOf(locateNewerState(file, found));
    if (outcome != kOk)
        return outcome;
    const StateFormat writer = writerOf(file, found);
    if (writer != openedWriter) {
        lastFormat = nameOfOther(openedForm, file, writer);
        describeOtherEmulator(lastFormat, outcomeWords, sizeof outcomeWords);
        return kNoState;
    }
    return outcomeOf(buildNewerState(file, found, gameState, out, check));
}

PartyMember* member(int index)
{
    return index >= 0 && index < kPartySize ? &gameState.party[index] : nullptr;
}

std::uint8_t PartyMember::*const kByteFields[] = {
    &PartyMember::level, &PartyMember::strength, &PartyMember::agility,
    &PartyMember::vitality, &PartyMember::intelligence, &PartyMember::luck,
};

std::uint32_t PartyMember::*const kWideFields[] = {
    &PartyMember::hp1, &PartyMember::hp2, &PartyMember::mp1, &PartyMember::mp2, &PartyMember::experience,
};

bool flagOf(const std::uint8_t* bytes, int bit)
{
    return (bytes[bit / 8] >> (bit % 8)) & 1;
}

void setFlag(std::uint8_t* bytes, int bit, bool on)
{
    std::uint8_t mask = static_cast<std::uint8_t>(1u << (bit % 8));
    bytes[bit / 8] = static_cast<std::uint8_t>(on ? bytes[bit / 8] | mask : bytes[bit / 8] & ~mask);
}

// The rule of the page's number field `field` (with `b`, the casino
// statistic); false for a field that is no number.
bool ruleOf(int field, int b, NumberField& rule)
{
    switch (field) {
    case kLevel: case kStrength: case kAgility: case kVitality: case kIntelligence: case kLuck:
        rule = static_cast<NumberField>(static_cast<int>(NumberField::Level) + field - kLevel);
        return true;
    case kHp1: rule = NumberField::Hp1; return true;
    case kHp2: rule = NumberField::Hp2; return true;
    case kMp1: rule = NumberField::Mp1; return true;
    case kMp2: rule = NumberField::Mp2; return true;
    case kExperience: rule = NumberField::Experience; return true;
    case kGold: rule = NumberField::Gold; return true;
    case kCoins: rule = NumberField::Coins; return true;
    case kWages: rule = NumberField::Wages; return true;
    case kProfits: rule = NumberField::Profits; return true;
    case kCasino:
        if (b < 0 || b >= kCasinoValues)
            return false;
        rule = casinoField(b);
        return true;
    default: return false;
    }
}

std::uint32_t typedValue = 0;

// The whole Act 3 dialog stored, as its OK stores it.
void storeAct3()
{
    for (std::uint8_t& flag : gameState.stockFlags)
        flag = flag != 0 ? 1 : 0;
    ShopList stored = closeShopList(shopWorking.bytes);
    std::memcpy(gameState.shopStock, stored.bytes, kShopListBytes);
}

// The hero dialog stored, as its OK stores it.
void storeHero(const char* name, int sex)
{
    gameState.heroSex = sex != 0 ? 1 : 0;
    encodeHeroName(name, gameState.heroName);
}

}  // namespace

// Room for a file of `size` bytes; the page copies it there before qf_open
// or qf_save. Null when the size is beyond any state.
QF_EXPORT std::uint8_t* qf_input(std::size_t size)
{
    if (size > kMaxStateBytes)
        return nullptr;
    input.resize(size);
    return input.data();
}

QF_EXPORT std::size_t qf_most_file_bytes() { return kMaxStateBytes; }

// Opens the `size` bytes of the input as a state of `kind` (1-4, the older
// emulators), or of a newer format told by its bytes (5). On any failure
// the edited state is as it was.
QF_EXPORT int qf_open(int kind, std::size_t size)
{
    lastFormat = StateFormat::Unknown;
    lastReason = FormatError::None;
    lastNestopiaUe = false;
    outcomeWords[0] = '\0';
    if (size > input.size() || !((kind >= kKindNesticle && kind <= kKindNestopia) || kind == kKindNewer))
        return kCannotRead;
    int opened = kind;
    int outcome = openBytes({input.data(), size}, kind, opened);
    if (outcome == kOk) {
        openKind = opened;
        shopWorking = openShopList(gameState.shopStock);
    }
    return outcome;
}

// Opens the input as a Nesticle state, as the player said to after kAsk.
QF_EXPORT int qf_open_as_nesticle(std::size_t size)
{
    if (size > input.size())
        return kCannotRead;
    GameState loaded = gameState;
    int outcome = outcomeOf(decodeFixedState({input.data(), size}, kKindNesticle, loaded));
    if (outcome == kOk) {
        gameState = loaded;
        openKind = kKindNesticle;
        shopWorking = openShopList(gameState.shopStock);
    }
    return outcome;
}

// The kind the last open read the file as: an older layout's, also when it
// came through the entry that tells files by their bytes.
QF_EXPORT int qf_open_kind() { return openKind; }

// The words of the last kAsk, kNoState or kMissingMark.
QF_EXPORT const char* qf_words() { return outcomeWords; }

// Builds the file the Windows program writes for the edited state over the
// `size` bytes of the input (the file as it is now); the new file is then
// at qf_output. A file that now looks like another emulator's is refused
// as at open.
QF_EXPORT int qf_save(std::size_t size)
{
    lastReason = FormatError::None;
    output.clear();
    if (openKind == kKindNone || size > input.size())
        return kCannotRead;
    ByteSpan file = {input.data(), size};
    if (openKind != kKindNewer) {
        ForeignFormat foreign = foreignFormatIn(file, openKind);
        if (foreign.format != StateFormat::Unknown) {
            lastFormat = foreign.format;
            lastNestopiaUe = foreign.nestopiaUe;
            return kForeign;
        }
        if (lacksOwnMark(file, openKind)) {
            describeMissingMark(openKind, kChoiceClause, outcomeWords, sizeof outcomeWords);
            return kMissingMark;
        }
    }
    return saveBytes(file, openKind, output);
}

QF_EXPORT const std::uint8_t* qf_output() { return output.data(); }
QF_EXPORT std::size_t qf_output_size() { return output.size(); }

// What the last open or save found: a StateFormat and a FormatError.
QF_EXPORT int qf_format() { return static_cast<int>(lastFormat); }
QF_EXPORT int qf_reason() { return static_cast<int>(lastReason); }

QF_EXPORT std::uint32_t qf_get(int field, int a, int b)
{
    PartyMember* m = member(a);
    switch (field) {
    case kLevel: case kStrength: case kAgility: case kVitality: case kIntelligence: case kLuck:
        return m ? m->*kByteFields[field - kLevel] : 0;
    case kHp1: case kHp2: case kMp1: case kMp2: case kExperience:
        return m ? m->*kWideFields[field - kHp1] : 0;
    case kItem: return m && b >= 0 && b < kInventorySlots ? m->items[b] & ~kEquippedBit & 0xFF : 0;
    case kEquipped: return m && b >= 0 && b < kInventorySlots ? (m->items[b] & kEquippedBit) != 0 : 0;
    case kGold: return gameState.gold;
    case kCoins: return gameState.coins;
    case kSpell: return m && a < kSpellUsers && b >= 0 && b < kSpellsPerUser ? flagOf(m->spellBits, b) : 0;
    case kReturn: return b >= 0 && b < 8 * kReturnFlagBytes ? flagOf(gameState.returnFlags, b) : 0;
    case kHeroSex: return gameState.heroSex != 0;
    case kWages: return gameState.wages;
    case kProfits: return gameState.profits;
    case kStock: return b >= 0 && b < kStockFlagCount ? gameState.stockFlags[b] != 0 : 0;
    case kShopSlot: return b >= 0 && b < kShopSlots ? shopWorking.bytes[b] : 0;
    case kCasino: return b >= 0 && b < kCasinoValues ? gameState.casino[b] : 0;
    default: return 0;
    }
}

// Stores one field. A number is one its field takes (qf_read_number), as
// the Windows program stores a box's number only then.
QF_EXPORT void qf_set(int field, int a, int b, std::uint32_t value)
{
    PartyMember* m = member(a);
    switch (field) {
    case kLevel: case kStrength: case kAgility: case kVitality: case kIntelligence: case kLuck:
        if (m) m->*kByteFields[field - kLevel] = static_cast<std::uint8_t>(value & 0xFF);
        break;
    case kHp1: case kHp2: case kMp1: case kMp2: case kExperience:
        if (m) m->*kWideFields[field - kHp1] = value;
        break;
    case kItem:
        if (m && b >= 0 && b < kInventorySlots && value < kItemCount)
            m->items[b] = static_cast<std::uint8_t>((m->items[b] & kEquippedBit) | value);
        break;
    case kEquipped:
        if (m && b >= 0 && b < kInventorySlots)
            m->items[b] = static_cast<std::uint8_t>((m->items[b] & ~kEquippedBit) | (value ? kEquippedBit : 0));
        break;
    case kGold: gameState.gold = value; break;
    case kCoins: gameState.coins = value; break;
    case kSpell:
        if (m && a < kSpellUsers && b >= 0 && b < kSpellsPerUser) setFlag(m->spellBits, b, value != 0);
        break;
    case kReturn:
        if (b >= 0 && b < 8 * kReturnFlagBytes) setFlag(gameState.returnFlags, b, value != 0);
        break;
    case kHeroSex: storeHero(decodeHeroName(gameState.heroName).chars, static_cast<int>(value)); break;
    case kWages: gameState.wages = value; storeAct3(); break;
    case kProfits: gameState.profits = value; storeAct3(); break;
    case kStock:
        if (b >= 0 && b < kStockFlagCount) gameState.stockFlags[b] = value != 0;
        storeAct3();
        break;
    case kShopSlot:
        if (b >= 0 && b < kShopSlots && value < kItemCount) shopWorking.bytes[b] = static_cast<std::uint8_t>(value);
        storeAct3();
        break;
    case kCasino:
        if (b >= 0 && b < kCasinoValues) gameState.casino[b] = value;
        break;
    default: break;
    }
}

// The largest value a number field takes (field_words.h): 255, 65535 or
// 16777215; 0 for a field that is no number.
QF_EXPORT std::uint32_t qf_field_max(int field, int b)
{
    NumberField rule;
    return ruleOf(field, b, rule) ? mostOf(rule) : 0;
}

// Reads `text` (UTF-8), typed into the box of a number field, by the
// field's rule: 0 when it is taken, its value then at qf_read_value; else
// why it is refused, for qf_number_words.
QF_EXPORT int qf_read_number(int field, int b, const char* text)
{
    NumberField rule;
    if (!ruleOf(field, b, rule))
        return static_cast<int>(TypedNumber::NotANumber);
    return static_cast<int>(readTypedNumber(text, rule, typedValue));
}

QF_EXPORT std::uint32_t qf_read_value() { return typedValue; }

// Why a text was refused (qf_read_number), naming the field, its range and
// `held`, the value it keeps.
QF_EXPORT const char* qf_number_words(int field, int b, int why, std::uint32_t held)
{
    NumberField rule;
    words[0] = '\0';
    if (ruleOf(field, b, rule) && why > 0 && why <= static_cast<int>(TypedNumber::TooLarge))
        describeTypedNumber(rule, static_cast<TypedNumber>(why), held, words, sizeof words);
    return words;
}

// The hero's name as the dialog shows it, eight characters.
QF_EXPORT const char* qf_hero_name()
{
    std::memcpy(heroText, decodeHeroName(gameState.heroName).chars, sizeof heroText);
    return heroText;
}

// `name`: up to 8 letters, each one byte; a byte with no name code is a blank.
QF_EXPORT void qf_set_hero_name(const char* name)
{
    storeHero(name, gameState.heroSex);
}

// What is said of the letters of `name` (UTF-8, as typed) that the hero's
// name cannot hold; "" when it can hold them all.
QF_EXPORT const char* qf_hero_misfits(const char* name)
{
    if (describeHeroMisfits(name, MisfitsEnd::KeptAsBlanks, words, sizeof words) == 0)
        words[0] = '\0';
    return words;
}

// The vocabulary.
QF_EXPORT const char* qf_item_name(int code) { return code >= 0 && code < kItemCount ? kItemNames[code] : ""; }
QF_EXPORT const char* qf_member_name(int index) { return index >= 0 && index < kPartySize ? kMemberNames[index] : ""; }
QF_EXPORT const char* qf_spell_label(int user, int spell)
{
    return user >= 0 && user < kSpellUsers && spell >= 0 && spell < kSpellsPerUser ? kSpellLabels[user][spell] : "";
}

// The names of the outcomes and fields, one by one; null past the last.
QF_EXPORT const char* qf_outcome_name(int outcome)
{
    return outcome >= 0 && outcome <= kLastOutcome ? kOutcomeNames[outcome] : nullptr;
}
QF_EXPORT const char* qf_field_name(int field) { return field >= 0 && field < kFieldCount ? kFieldNames[field] : nullptr; }

// The choices of emulator, in the page's order: the kind at `index` (0
// past the last), its name, and the kind told by the file's bytes.
QF_EXPORT int qf_entry_kind(int index)
{
    return index >= 0 && index < static_cast<int>(sizeof kPageEntries / sizeof *kPageEntries) ? kPageEntries[index] : 0;
}
QF_EXPORT const char* qf_entry_name(int kind) { return entryName(kind); }
QF_EXPORT int qf_newer_kind() { return kKindNewer; }

// What the last open or save found the file to be: "an FCEUX save state".
QF_EXPORT const char* qf_format_name() { return stateFormatName(lastFormat); }

// Why the last open or save refused the file, with what it looks like.
QF_EXPORT const char* qf_refusal()
{
    describeRefusal(lastFormat, lastReason, kChoiceClause, words, sizeof words);
    return words;
}

// The reason alone, for a new file that could not be built.
QF_EXPORT const char* qf_reason_words()
{
    describeReason(lastFormat, lastReason, kChoiceClause, words, sizeof words);
    return words;
}

// After a file a fixed entry of `kind` refused as another emulator's.
QF_EXPORT const char* qf_foreign(int kind)
{
    describeForeign(lastFormat, lastNestopiaUe, kind, kChoiceClause, words, sizeof words);
    return words;
}

// Why a file larger than qf_most_file_bytes is refused before it is read.
QF_EXPORT const char* qf_too_large()
{
    describeReason(StateFormat::Unknown, FormatError::TooLarge, kChoiceClause, words, sizeof words);
    return words;
}
