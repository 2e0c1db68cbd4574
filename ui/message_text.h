// Message texts built piece by piece in a buffer of fixed size, with no
// formatting engine: each piece is copied as it stands. What does not fit is
// cut off at the end of the buffer, and the text always ends in a zero.
#ifndef QUILLFEN_MESSAGE_TEXT_H
#define QUILLFEN_MESSAGE_TEXT_H

#include <cstddef>
#include <initializer_list>

struct MessageText {
    char* chars;
    std::size_t room;    // bytes at chars, the ending zero included; at least 1
    std::size_t length;  // bytes of text so far, without the ending zero
};

// An empty text in the `room` bytes at `chars`.
MessageText startText(char* chars, std::size_t room);
void appendText(MessageText& text, const char* piece);

// The pieces one after the other in the `room` bytes at `out`.
void buildText(char* out, std::size_t room, std::initializer_list<const char*> pieces);

#endif
