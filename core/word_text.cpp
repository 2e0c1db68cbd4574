/*
 * Appends text to a fixed buffer: startWords sets it up, and every addition goes through the
 * counted addWords, which tracks the length and rewrites the ending zero.
 */
#include "word_text.h"

WordText startWords(char* out, std::size_t room)
{
    if (room > 0)
        out[0] = '\0';
    return {out, room, 0};
}

void addWords(WordText& text, const char* piece, std::size_t count)
{
    if (text.room == 0)
        return;
    // One byte stays free for the zero: a room of 4 takes 3 characters.
    for (std::size_t i = 0; i < count && piece[i] && text.length + 1 < text.room; ++i)
        text.out[text.length++] = piece[i];
    text.out[text.length] = '\0';
}

void addWords(WordText& text, const char* piece)
{
    addWords(text, piece, static_cast<std::size_t>(-1));
}

void addNumber(WordText& text, std::uint64_t value, bool grouped)
{
    char digits[27];  // 20 digits and 6 commas at the most, and the zero
    int at = sizeof digits - 1;
    digits[at] = '\0';
    int inGroup = 0;
    // Runs once even for 0, giving "0".
    do {
        if (grouped && inGroup == 3) {
            digits[--at] = ',';
            inGroup = 0;
        }
        digits[--at] = static_cast<char>('0' + value % 10);
        value /= 10;
        ++inGroup;
    } while (value != 0);
    addWords(text, digits + at);
}
