// Edits as a player makes them in the editor, one a line, so that the page
// and the native core can be given the same edits and their files compared:
//
//   member M level|strength|agility|vitality|intelligence|luck|hp1|hp2|mp1|mp2|experience V
//   item M SLOT CODE EQUIPPED      gold V      coins V
//   spell USER SPELL 0|1           return LOCATION 0|1
//   hero NAME SEX                  (NAME "-" for none, SEX 0 male, 1 female)
//   wages V   profits V   stock FLAG 0|1   shop SLOT CODE
//   casino STATISTIC V
//
// Members, slots, spells, locations, flags and statistics count from 0.
#ifndef QUILLFEN_PAGE_EDITS_H
#define QUILLFEN_PAGE_EDITS_H

#include "game_state.h"

#include <cstdint>
#include <string>
#include <vector>

struct PageEdit {
    std::string what;  // the first word
    std::vector<std::string> words;  // the rest
};

// The edits of `text`; false with `error` set for a line that is no edit.
bool parseEdits(const std::string& text, std::vector<PageEdit>& edits, std::string& error);

// Applies the edits to `state` as the Windows program's dialogs store them
// when closed with OK: an edit of the Act 3 merchant stores the whole dialog
// (in-stock flags as 0 or 1, the stock list closed from its editor form
// `shop`), an edit of the hero stores the name and the sex.
void applyEdits(const std::vector<PageEdit>& edits, GameState& state, ShopList& shop);

// What a file saved after the edits must hold, field by field, as the
// layout model names the fields.
struct FieldExpectation {
    std::string field;
    std::uint32_t value;  // before being cut to the stored width
    std::uint32_t mask;   // the bits that the edit decides
};
std::vector<FieldExpectation> expectedFields(const std::vector<PageEdit>& edits);

// "" when every expectation holds in `file` (a state of `kind`, 1-4, or of
// a newer format, kKindNewer), else what differs.
std::string checkFields(const std::vector<std::uint8_t>& file, int kind, const std::vector<FieldExpectation>& expected);

#endif
