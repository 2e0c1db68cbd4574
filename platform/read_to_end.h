// What readWholeFile does the same way on every platform, once the file is
// open: `readFully(bytes, size, got)` reads until `size` bytes are in or the
// file ends and gives false on an error; `length` is the file's length as the
// system tells it, or -1.
#ifndef QUILLFEN_READ_TO_END_H
#define QUILLFEN_READ_TO_END_H

#include "file_whole.h"

template <typename ReadFully>
WholeRead readToEnd(ReadFully readFully, std::int64_t length, std::size_t limit, std::vector<std::uint8_t>& out)
{
    // The length only sizes the buffer, or tells a file far too large.
    std::size_t room = 64 * 1024;
    if (length >= 0) {
        if (static_cast<std::uint64_t>(length) > limit) {
            out.resize(kTooLargeHeadBytes);
            std::size_t got = 0;
            const bool read = readFully(out.data(), out.size(), got);
            out.resize(read ? got : 0);
            return read ? WholeRead::TooLarge : WholeRead::CannotRead;  // a folder, say
        }
        room = static_cast<std::size_t>(length) + 1;
    }
    WholeRead result = WholeRead::Ok;
    std::size_t total = 0;
    for (;;) {
        out.resize(total + room);
        std::size_t got = 0;
        if (!readFully(out.data() + total, room, got)) {
            result = WholeRead::CannotRead;
            break;
        }
        total += got;
        if (got < room)
            break;
        if (total > limit) {
            result = WholeRead::TooLarge;
            break;
        }
        room = 64 * 1024;
    }
    out.resize(result == WholeRead::Ok ? total : result == WholeRead::TooLarge ? kTooLargeHeadBytes : 0);
    return result;
}

#endif
