/*
 * Parses a script of one edit per line, applies it to a GameState, and checks a saved file for
 * what the script should have left there. parseEdits looks only at the first word, the number of
 * words and a member's field name; applyEdits and expectedFields then index the words without
 * looking again, so both need a list that came from it. expectedFields turns the same list into
 * named fields with values and masks, and checkFields reads those fields back out of the file
 * bytes through the layout model.
 */
#include "page_edits.h"

#include "newer_state_io.h"
#include "state_model.h"

#include <cstring>
#include <sstream>
#include <stdexcept>

namespace {

// Decimal. A word that does not start with a number makes std::stoul throw, and the exception
// passes through applyEdits or expectedFields to their caller.
std::uint32_t number(const std::string& word)
{
    return static_cast<std::uint32_t>(std::stoul(word));
}

int index(const std::string& word)
{
    return static_cast<int>(std::stoi(word));
}

// parseEdits takes only these names in a member edit. A name added here needs its branch in
// setMemberField too, which leaves the member as it was for a name it does not know.
const char* const kMemberFields[] = {"level", "strength", "agility", "vitality", "intelligence", "luck",
                                     "hp1", "hp2", "mp1", "mp2", "experience"};

void setMemberField(PartyMember& m, const std::string& name, std::uint32_t v)
{
    // The six abilities keep only the low eight bits, so 300 is stored as 44; the points and the
    // experience below are given the uncut value.
    std::uint8_t byte = static_cast<std::uint8_t>(v & 0xFF);
    if (name == "level") m.level = byte;
    else if (name == "strength") m.strength = byte;
    else if (name == "agility") m.agility = byte;
    else if (name == "vitality") m.vitality = byte;
    else if (name == "intelligence") m.intelligence = byte;
    else if (name == "luck") m.luck = byte;
    else if (name == "hp1") m.hp1 = v;
    else if (name == "hp2") m.hp2 = v;
    else if (name == "mp1") m.mp1 = v;
    else if (name == "mp2") m.mp2 = v;
    else if (name == "experience") m.experience = v;
}

// How many words must follow the first one. 0 means an unknown edit, which works because every
// known edit takes at least one.
std::size_t wordsOf(const std::string& what)
{
    if (what == "member" || what == "item") return what == "item" ? 4 : 3;
    if (what == "spell") return 3;
    if (what == "return" || what == "hero" || what == "stock" || what == "shop" || what == "casino") return 2;
    if (what == "gold" || what == "coins" || what == "wages" || what == "profits") return 1;
    return 0;
}

// The name as the hero dialog takes it: letter by letter (a letter of
// several UTF-8 bytes is one letter), at most eight, each beyond ASCII as
// '?', which has no name code.
std::string heroName(const PageEdit& e)
{
    std::string name;
    if (e.words[0] == "-")
        return name;
    // "Zoé" comes out as "Zo?": the é is the bytes C3 A9, C3 adds the '?', and A9, of the form
    // 10xxxxxx, is skipped.
    for (std::size_t at = 0; at < e.words[0].size() && name.size() < kHeroNameCodes; ++at) {
        unsigned char c = static_cast<unsigned char>(e.words[0][at]);
        if ((c & 0xC0) == 0x80)
            continue;  // the rest of a letter begun before
        name += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return name;
}

// The name code the game gives a character (0, a blank, for none).
std::uint8_t nameCode(char c)
{
    // Digits give 1 to 10, small letters 11 to 36, capitals 37 to 62; 'c' is 11 + 2 = 13. Only
    // expectedFields uses these codes, while applyEdits stores the name through encodeHeroName, so
    // a difference between the two shows up in checkFields.
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(1 + c - '0');
    if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(11 + c - 'a');
    if (c >= 'A' && c <= 'Z') return static_cast<std::uint8_t>(37 + c - 'A');
    return 0;
}

}  // namespace

// Appends to `edits` and stops at the first bad line; the edits before that line are already in
// the list when it returns false.
bool parseEdits(const std::string& text, std::vector<PageEdit>& edits, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        PageEdit edit;
        // A blank line has no first word and is passed over.
        if (!(words >> edit.what))
            continue;
        for (std::string w; words >> w;)
            edit.words.push_back(w);
        // Without the test for 0, an unknown word standing alone would pass, since it has 0 words
        // after it and wordsOf gives 0.
        std::size_t want = wordsOf(edit.what);
        bool known = want != 0 && edit.words.size() == want;
        if (known && edit.what == "member") {
            known = false;
            for (const char* f : kMemberFields)
                known = known || edit.words[1] == f;
        }
        if (!known) {
            error = "not an edit: " + line;
            return false;
        }
        edits.push_back(edit);
    }
    return true;
}

// Edits take effect in script order, so a later edit of the same field replaces an earlier one.
// `shop` must be the list opened from this same state, because any Act 3 edit writes it back
// whole.
void applyEdits(const std::vector<PageEdit>& edits, GameState& s, ShopList& shop)
{
    for (const PageEdit& e : edits) {
        const auto& w = e.words;
        bool act3 = false;
        if (e.what == "member") {
            setMemberField(s.party[index(w[0])], w[1], number(w[2]));
        } else if (e.what == "item") {
            s.party[index(w[0])].items[index(w[1])] =
                static_cast<std::uint8_t>(number(w[2]) + (number(w[3]) ? kEquippedBit : 0));
        } else if (e.what == "gold") {
            s.gold = number(w[0]);
        } else if (e.what == "coins") {
            s.coins = number(w[0]);
        } else if (e.what == "spell" || e.what == "return") {
            std::uint8_t* bits = e.what == "spell" ? s.party[index(w[0])].spellBits : s.returnFlags;
            // The bit number is the word before the last in both forms: the second of three for a
            // spell, the first of two for a return location. Bit 10 is byte 1, mask 0x04.
            int bit = index(w[w.size() - 2]);
            std::uint8_t mask = static_cast<std::uint8_t>(1u << (bit % 8));
            bits[bit / 8] = static_cast<std::uint8_t>(number(w.back()) ? bits[bit / 8] | mask : bits[bit / 8] & ~mask);
        } else if (e.what == "hero") {
            s.heroSex = number(w[1]) ? 1 : 0;
            encodeHeroName(heroName(e).c_str(), s.heroName);
        } else if (e.what == "wages") {
            s.wages = number(w[0]);
            act3 = true;
        } else if (e.what == "profits") {
            s.profits = number(w[0]);
            act3 = true;
        } else if (e.what == "stock") {
            s.stockFlags[index(w[0])] = number(w[1]) ? 1 : 0;
            act3 = true;
        } else if (e.what == "shop") {
            shop.bytes[index(w[0])] = static_cast<std::uint8_t>(number(w[1]));
            act3 = true;
        } else if (e.what == "casino") {
            s.casino[index(w[0])] = number(w[1]);
        }
        // `shop` carries the slot edits from one turn of the loop to the next, and shopStock is
        // rebuilt from it each time. Even an edit of the wages alone therefore rewrites the list
        // and turns a flag of, say, 0x40 into 1.
        if (act3) {
            for (std::uint8_t& flag : s.stockFlags)
                flag = flag ? 1 : 0;
            ShopList stored = closeShopList(shop.bytes);
            std::memcpy(s.shopStock, stored.bytes, kShopListBytes);
        }
    }
}

// Every edit adds its own expectations and none replaces an earlier one, so a script that sets one
// field twice to different values cannot pass checkFields.
std::vector<FieldExpectation> expectedFields(const std::vector<PageEdit>& edits)
{
    std::vector<FieldExpectation> out;
    auto add = [&](const std::string& field, std::uint32_t value, std::uint32_t mask = 0xFFFFFFFF) {
        out.push_back({field, value, mask});
    };
    for (const PageEdit& e : edits) {
        const auto& w = e.words;
        if (e.what == "member") {
            add(model::memberField(index(w[0]), w[1]), number(w[2]));
        } else if (e.what == "item") {
            add(model::memberField(index(w[0]), "items[" + w[1] + "]"), number(w[2]) | (number(w[3]) ? 0x80 : 0));
        } else if (e.what == "gold" || e.what == "coins" || e.what == "wages" || e.what == "profits") {
            add(e.what, number(w[0]));
        } else if (e.what == "spell") {
            // Spell 10 switched on expects 4 under mask 4 in spellBits[1]; the other seven bits of
            // that byte are not compared. Only the lowest bit of the last word falls under the
            // mask, so that word has to be 0 or 1.
            int bit = index(w[1]);
            add(model::memberField(index(w[0]), "spellBits[" + std::to_string(bit / 8) + "]"),
                number(w[2]) << (bit % 8), 1u << (bit % 8));
        } else if (e.what == "return") {
            int bit = index(w[0]);
            add("returnFlags[" + std::to_string(bit / 8) + "]", number(w[1]) << (bit % 8), 1u << (bit % 8));
        } else if (e.what == "hero") {
            std::string name = heroName(e);
            // Codes past the end of the name are expected as 0, so letters left over from a longer
            // old name are reported.
            for (int i = 0; i < kHeroNameCodes; ++i)
                add("heroName[" + std::to_string(i) + "]", i < static_cast<int>(name.size()) ? nameCode(name[i]) : 0);
            add("heroSex", number(w[1]) ? 1 : 0);
        } else if (e.what == "stock") {
            add("stockFlags[" + w[0] + "]", number(w[1]) ? 1 : 0);
        } else if (e.what == "shop") {
            add("shopStock[" + w[0] + "]", number(w[1]));
        } else if (e.what == "casino") {
            add("casino[" + w[0] + "]", number(w[1]));
        }
    }
    return out;
}

std::string checkFields(const std::vector<std::uint8_t>& file, int kind, const std::vector<FieldExpectation>& expected)
{
    // Shared by all calls and overwritten by each check of a newer format, so two such checks must
    // not run at once. For kinds 1 to 4 it is not filled, and the fields come from `file` instead.
    static Located found;
    if (kind == kKindNewer && locateNewerState({file.data(), file.size()}, found).step != NewerStep::Ok)
        return "the file does not read as a newer format";
    const ConsoleMemory& memory = found.memory;
    std::ostringstream problems;
    for (const FieldExpectation& e : expected) {
        // Of two blocks sharing a byte, the one written last wins: the hero
        // name's last code gives way to the first return flags.
        if (kind != kKindNewer && e.field == "heroName[7]" &&
            model::fieldOffset(kind, "heroName[7]") == model::fieldOffset(kind, "returnFlags[0]"))
            continue;
        const model::Field& f = model::field(e.field);
        // Cuts the expected value as storing it does: 300 in a one-byte field is compared as 44.
        // Four bytes are a case of their own because shifting a 32-bit value by 32 is undefined.
        std::uint32_t width = f.width == 4 ? 0xFFFFFFFF : (1u << (8 * f.width)) - 1;
        std::uint32_t got = kind == kKindNewer ? model::readMemoryField(memory, e.field)
                                               : model::readField(file, kind, e.field);
        if ((got & e.mask) != (e.value & width & e.mask))
            problems << e.field << " holds " << (got & e.mask) << ", not " << (e.value & width & e.mask) << "\n";
    }
    return problems.str();
}
