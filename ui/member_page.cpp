// The main dialog's page: one party member at a time, with the party's gold
// and coins. Values move between the page and the game state only here.
#include "controls.h"
#include "game_state.h"
#include "resource.h"
#include "ui.h"
#include "vocab.h"

namespace {

// The member's fields in the order of the page's boxes.
struct StatBox {
    int id;
    std::uint8_t PartyMember::*field;
    NumberField rule;
};

const StatBox kStatBoxes[] = {
    {IDC_LEVEL, &PartyMember::level, NumberField::Level},
    {IDC_STRENGTH, &PartyMember::strength, NumberField::Strength},
    {IDC_AGILITY, &PartyMember::agility, NumberField::Agility},
    {IDC_VITALITY, &PartyMember::vitality, NumberField::Vitality},
    {IDC_INTELLIGENCE, &PartyMember::intelligence, NumberField::Intelligence},
    {IDC_LUCK, &PartyMember::luck, NumberField::Luck},
};
constexpr int kStatCount = sizeof kStatBoxes / sizeof *kStatBoxes;

struct WideBox {
    int id;
    std::uint32_t PartyMember::*field;
    NumberField rule;
};

const WideBox kWideBoxes[] = {
    {IDC_HP1, &PartyMember::hp1, NumberField::Hp1}, {IDC_HP2, &PartyMember::hp2, NumberField::Hp2},
    {IDC_MP1, &PartyMember::mp1, NumberField::Mp1}, {IDC_MP2, &PartyMember::mp2, NumberField::Mp2},
    {IDC_EXPERIENCE, &PartyMember::experience, NumberField::Experience},  // last in the tab order
};
constexpr int kWideCount = sizeof kWideBoxes / sizeof *kWideBoxes;

// The party's boxes, after the member's.
struct PartyBox {
    int id;
    std::uint32_t GameState::*field;
    NumberField rule;
};

const PartyBox kPartyBoxes[] = {
    {IDC_COINS, &GameState::coins, NumberField::Coins},
    {IDC_GOLD, &GameState::gold, NumberField::Gold},
};
constexpr int kPartyCount = sizeof kPartyBoxes / sizeof *kPartyBoxes;

// What the page's numbers hold, read from its boxes.
struct PageNumbers {
    std::uint32_t stats[kStatCount];
    std::uint32_t wide[kWideCount];
    std::uint32_t party[kPartyCount];
};

// Reads every number box of the page, in the page's tab order, into
// `numbers`. With `telling`, the first box refused is told and takes the
// focus; false as soon as one is refused.
bool readPage(HWND dialog, const PartyMember& member, bool telling, PageNumbers& numbers)
{
    auto read = [&](int id, NumberField rule, std::uint32_t held, std::uint32_t& value) {
        return telling ? takeNumber(dialog, id, rule, held, value) : readNumber(dialog, id, rule, value);
    };
    for (int i = 0; i < kStatCount; ++i)
        if (!read(kStatBoxes[i].id, kStatBoxes[i].rule, member.*(kStatBoxes[i].field), numbers.stats[i]))
            return false;
    auto readWide = [&](int i) {
        return read(kWideBoxes[i].id, kWideBoxes[i].rule, member.*(kWideBoxes[i].field), numbers.wide[i]);
    };
    for (int i = 0; i + 1 < kWideCount; ++i)
        if (!readWide(i))
            return false;
    for (int i = 0; i < kPartyCount; ++i)
        if (!read(kPartyBoxes[i].id, kPartyBoxes[i].rule, gameState.*(kPartyBoxes[i].field), numbers.party[i]))
            return false;
    return readWide(kWideCount - 1);
}

// Puts what the page shows into `state`: `numbers`, read from its boxes,
// into the shown member (of `state`) and the party's gold and coins, and
// each inventory list with its "Equipped" box into its slot (a list with no
// selection keeps its byte).
void applyPage(HWND dialog, const PageNumbers& numbers, GameState& state)
{
    PartyMember& member = state.party[editorContext.currentMember];
    for (int slot = 0; slot < kInventorySlots; ++slot) {
        int item = listSelection(dialog, IDC_ITEM1 + slot);
        if (item < 0)
            continue;
        if (isChecked(dialog, IDC_EQUIPPED1 + slot))
            item += kEquippedBit;
        member.items[slot] = static_cast<std::uint8_t>(item & 0xFF);
    }
    for (int i = 0; i < kStatCount; ++i)
        member.*(kStatBoxes[i].field) = static_cast<std::uint8_t>(numbers.stats[i]);
    for (int i = 0; i < kWideCount; ++i)
        member.*(kWideBoxes[i].field) = numbers.wide[i];
    for (int i = 0; i < kPartyCount; ++i)
        state.*(kPartyBoxes[i].field) = numbers.party[i];
}

// When currentMember is kPartySize or more, the page belongs to nobody. showMember and storeMember
// then do nothing, so boxes never filled from the state are not stored over it.
bool memberShown()
{
    return editorContext.currentMember < kPartySize;
}

}  // namespace

void fillPageLists(HWND dialog)
{
    // The inventory lists must have consecutive IDs from IDC_ITEM1, and the equipped boxes
    // likewise from IDC_EQUIPPED1.
    for (int slot = 0; slot < kInventorySlots; ++slot)
        addItemNames(dialog, IDC_ITEM1 + slot);
    addListEntries(dialog, IDC_MEMBER_LIST, kMemberNames, kPartySize);
}

void showMember(HWND dialog)
{
    if (!memberShown())
        return;
    const PartyMember& member = gameState.party[editorContext.currentMember];
    setNumber(dialog, IDC_GOLD, gameState.gold);
    setNumber(dialog, IDC_COINS, gameState.coins);
    selectListEntry(dialog, IDC_MEMBER_LIST, editorContext.currentMember);
    for (const StatBox& box : kStatBoxes)
        setNumber(dialog, box.id, member.*(box.field));
    for (const WideBox& box : kWideBoxes)
        setNumber(dialog, box.id, member.*(box.field));
    for (int slot = 0; slot < kInventorySlots; ++slot) {
        std::uint8_t item = member.items[slot];
        // One byte holds both the item and its equipped mark: kEquippedBit + 5 shows entry 5 with
        // the box checked, a plain 5 shows entry 5 with it clear. storeMember joins the two again.
        bool equipped = item >= kEquippedBit;
        setChecked(dialog, IDC_EQUIPPED1 + slot, equipped);
        selectListEntry(dialog, IDC_ITEM1 + slot, equipped ? item - kEquippedBit : item);
    }
}

bool storeMember(HWND dialog)
{
    if (!memberShown())
        return true;
    PageNumbers numbers;
    if (!readPage(dialog, gameState.party[editorContext.currentMember], true, numbers))
        return false;  // nothing stored
    applyPage(dialog, numbers, gameState);
    return true;
}

bool pageDiffers(HWND dialog)
{
    if (!memberShown())
        return false;
    PageNumbers numbers;
    if (!readPage(dialog, gameState.party[editorContext.currentMember], false, numbers))
        return true;  // a box holds what its field cannot take: typed, not stored
    GameState stored = gameState;
    applyPage(dialog, numbers, stored);
    return !sameGameState(stored, gameState);
}
