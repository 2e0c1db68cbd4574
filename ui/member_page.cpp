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
    // A pointer to member lets one table serve the whole party: member.*(box.field) is this field
    // of whichever member is on the page.
    std::uint8_t PartyMember::*field;
};

const StatBox kStatBoxes[] = {
    {IDC_LEVEL, &PartyMember::level},     {IDC_STRENGTH, &PartyMember::strength},
    {IDC_AGILITY, &PartyMember::agility}, {IDC_VITALITY, &PartyMember::vitality},
    {IDC_INTELLIGENCE, &PartyMember::intelligence}, {IDC_LUCK, &PartyMember::luck},
};

// The 32-bit fields need a type of their own, because a pointer to a byte member cannot point to
// them.
struct WideBox {
    int id;
    std::uint32_t PartyMember::*field;
};

const WideBox kWideBoxes[] = {
    {IDC_HP1, &PartyMember::hp1}, {IDC_MP1, &PartyMember::mp1},
    {IDC_HP2, &PartyMember::hp2}, {IDC_MP2, &PartyMember::mp2},
    {IDC_EXPERIENCE, &PartyMember::experience},
};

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

void storeMember(HWND dialog)
{
    if (!memberShown())
        return;
    PartyMember& member = gameState.party[editorContext.currentMember];
    for (int slot = 0; slot < kInventorySlots; ++slot) {
        int item = listSelection(dialog, IDC_ITEM1 + slot);
        if (item < 0)
            continue;  // a list with no selection keeps its byte
        if (isChecked(dialog, IDC_EQUIPPED1 + slot))
            item += kEquippedBit;
        member.items[slot] = static_cast<std::uint8_t>(item & 0xFF);
    }
    // Only the low 8 bits are kept, so a number too large wraps round instead of stopping at 255:
    // a typed 300 is stored as 44.
    for (const StatBox& box : kStatBoxes)
        member.*(box.field) = static_cast<std::uint8_t>(getNumber(dialog, box.id) & 0xFF);
    for (const WideBox& box : kWideBoxes)
        member.*(box.field) = getNumber(dialog, box.id);
    // Gold and coins belong to the whole party but are stored along with whichever member is
    // shown.
    gameState.gold = getNumber(dialog, IDC_GOLD);
    gameState.coins = getNumber(dialog, IDC_COINS);
}
