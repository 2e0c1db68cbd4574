/*
 * Defines the two shared records, each reset without touching the other.
 */
#include "game_state.h"

GameState gameState;
EditorContext editorContext = {kKindNone, {}, kNoMember, 0, kNoSlot};

void resetGameState()
{
    gameState = GameState();
}

void resetEditorContext()
{
    editorContext.kind = kKindNone;
    // Empties the path; bytes after the first keep their old values.
    editorContext.filePath[0] = '\0';
    editorContext.currentMember = kNoMember;
    editorContext.spellMember = 0;
    editorContext.shopSlot = kNoSlot;
}
