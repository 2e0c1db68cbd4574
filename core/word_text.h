// A text put together piece by piece in the caller's buffer, for the words
// the core's tables give the player: what does not fit is left out, and the
// text always ends with its zero.
#ifndef QUILLFEN_WORD_TEXT_H
#define QUILLFEN_WORD_TEXT_H

#include <cstddef>
#include <cstdint>

struct WordText {
    char* out;
    std::size_t room;
    std::size_t length;
};

// An empty text in `out`, of `room` bytes with its ending zero.
WordText startWords(char* out, std::size_t room);

void addWords(WordText& text, const char* piece);
// At most `count` bytes of `piece`, up to its zero.
void addWords(WordText& text, const char* piece, std::size_t count);

// `value` in decimal digits; `grouped` puts a comma between each three of
// them ("1,024").
void addNumber(WordText& text, std::uint64_t value, bool grouped = false);

#endif
