// The words both front ends show for what the editor opens: the name of
// each format, the name of each entry of File > Open, and why a file was
// refused. One row of a table each; the Windows program and the page take
// them from here, and only the way to choose an entry is worded by each
// front end for its own controls.
#ifndef QUILLFEN_STATE_WORDS_H
#define QUILLFEN_STATE_WORDS_H

#include "formats/format.h"
#include "game_state.h"
#include "nesticle_check.h"

#include <cstddef>

// What a file looks like, as the end of "This file looks like ...":
// "an FCEUX save state". For Unknown, "not a save state the editor knows".
const char* stateFormatName(StateFormat format);

// The name of the entry of File > Open that reads `kind` (the page's choice
// of emulator), without a mnemonic; "" for a kind of no entry.
const char* entryName(int kind);

// How a front end tells the player to use an entry, as the words before and
// after the entry's name, in lower case: "open it with File > Open > \"" and
// "\"". Where it begins a sentence its first letter is made a capital.
struct EntryClause {
    const char* before;
    const char* after;
};

// Why a file of `format` was refused for `reason`: "This file looks like
// ... " (nothing for a file too large to be a state) and the reason, with
// the entry to use where one fits, in `out` (always ended by a zero).
void describeRefusal(StateFormat format, FormatError reason, EntryClause clause, char* out, std::size_t room);

// The exact cause of a refusal, for those who want it, as a second line
// after describeRefusal's words; "" when those say it all.
void describeCause(StateFormat format, FormatError reason, char* out, std::size_t room);

// Why a file no longer reads as a state, without what to do about it and
// without the entry to use (for a file the editor holds a copy of): "The
// file is damaged: ...".
void describeDamage(StateFormat format, FormatError reason, char* out, std::size_t room);

// The reason alone, as above without what the file looks like.
void describeReason(StateFormat format, FormatError reason, EntryClause clause, char* out, std::size_t room);

// For a state of today's formats that another emulator wrote in place of
// the opened one, named as `now`: says so, and that it takes no save.
void describeOtherEmulator(StateFormat now, char* out, std::size_t room);

// For a fixed entry of `kind` that found the bytes of another format:
// "This file looks like ..., not a state of ...", and the entry to use.
void describeForeign(StateFormat format, bool nestopiaUe, int kind, EntryClause clause, char* out,
                     std::size_t room);

// For a fixed entry of `kind` whose file lacks the first bytes every state
// of that layout begins with: says so, and names the Nesticle entry, whose
// states have none.
void describeMissingMark(int kind, EntryClause clause, char* out, std::size_t room);

// For a file whose first bytes show another kind of file than a state (a
// picture, an archive, a program): "This is a PNG picture, not a save
// state."; false, and nothing in `out`, for any other.
bool describeOtherKindOfFile(ByteSpan head, char* out, std::size_t room);

// For a state of an older layout, told by its first bytes (`format`), that
// ends before that layout's last block.
void describeShortLayout(StateFormat format, char* out, std::size_t room);

// What the Nesticle check found, for a file read as a Nesticle state:
// through the Nesticle entry (`byItsBytes` false) or through the entry
// that tells a file by its bytes, which found no mark in it. For NoState,
// why it is refused; otherwise what the bytes read as (the hero's name, the
// levels), what does not fit, and the question whether to open it.
void describeNesticle(const NesticleLook& look, bool byItsBytes, char* out, std::size_t room);

#endif
