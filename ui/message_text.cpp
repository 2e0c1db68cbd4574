/*
 * Appends zero-ended pieces to a buffer that the caller owns, with a running length that tells
 * where the next piece starts.
 */
#include "message_text.h"

MessageText startText(char* chars, std::size_t room)
{
    chars[0] = '\0';
    return {chars, room, 0};
}

void appendText(MessageText& text, const char* piece)
{
    // One byte stays reserved for the zero: a room of 4 takes three characters.
    while (*piece && text.length + 1 < text.room)
        text.chars[text.length++] = *piece++;
    text.chars[text.length] = '\0';
}

void buildText(char* out, std::size_t room, std::initializer_list<const char*> pieces)
{
    MessageText text = startText(out, room);
    for (const char* piece : pieces)
        appendText(text, piece);
}
