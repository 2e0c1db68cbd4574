/*
 * Holds the program-wide game state and editor context, puts each back to its start-up values
 * separately, and compares two game states by value.
 */
#include "game_state.h"

#include <cstring>

GameState gameState;
EditorContext editorContext = {kKindNone, {}, kNoMember, 0, kNoSlot};

void resetGameState()
{
    // Value-initialisation zeroes every field, matching the zeroed static storage the record
    // starts with.
    gameState = GameState();
}

void resetEditorContext()
{
    editorContext.kind = kKindNone;
    // Only the first byte is cleared: that makes the path an empty string, though older characters
    // stay behind it.
    editorContext.filePath[0] = '\0';
    editorContext.currentMember = kNoMember;
    editorContext.spellMember = 0;
    editorContext.shopSlot = kNoSlot;
}

namespace {

bool sameMember(const PartyMember& a, const PartyMember& b)
{
    // Fields are compared singly because padding, as between recordByte0 and hp1, may differ
    // between equal records; a new field must be added here by hand.
    return a.recordByte0 == b.recordByte0 && a.hp1 == b.hp1 && a.mp1 == b.mp1 && a.level == b.level &&
           a.strength == b.strength && a.agility == b.agility && a.vitality == b.vitality &&
           a.intelligence == b.intelligence && a.luck == b.luck && a.recordByte11 == b.recordByte11 &&
           a.hp2 == b.hp2 && a.mp2 == b.mp2 && a.experience == b.experience &&
           std::memcmp(a.items, b.items, sizeof a.items) == 0 &&
           std::memcmp(a.spellBits, b.spellBits, sizeof a.spellBits) == 0;
}

}  // namespace

bool sameGameState(const GameState& a, const GameState& b)
{
    for (int m = 0; m < kPartySize; ++m)
        if (!sameMember(a.party[m], b.party[m]))
            return false;
    // The arrays hold plain integers without padding, so memcmp is exact; shopStock counts all 121
    // bytes, even those after its terminator.
    return a.gold == b.gold && a.coins == b.coins &&
           std::memcmp(a.returnFlags, b.returnFlags, sizeof a.returnFlags) == 0 && a.wages == b.wages &&
           std::memcmp(a.stockFlags, b.stockFlags, sizeof a.stockFlags) == 0 &&
           std::memcmp(a.shopStock, b.shopStock, sizeof a.shopStock) == 0 && a.profits == b.profits &&
           a.heroSex == b.heroSex && std::memcmp(a.heroName, b.heroName, sizeof a.heroName) == 0 &&
           std::memcmp(a.casino, b.casino, sizeof a.casino) == 0;
}
