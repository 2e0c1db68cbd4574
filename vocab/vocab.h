// The game's words shown by the dialogs.
#ifndef QUILLFEN_VOCAB_H
#define QUILLFEN_VOCAB_H

constexpr int kItemCount = 128;
constexpr int kSpellUsers = 5;
constexpr int kSpellsPerUser = 24;
constexpr int kSpellLabelCell = 11;  // at most 10 characters and a zero

// Indexed by item code; 127 is "Empty".
extern const char* const kItemNames[kItemCount];
// In party order.
extern const char* const kMemberNames[8];
// One row per spell user (members 0 to 4): battle spells 1-16, then
// command spells 1-8.
extern const char kSpellLabels[kSpellUsers][kSpellsPerUser][kSpellLabelCell];

#endif
