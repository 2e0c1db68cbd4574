// Paths come in the process code page and go to the wide calls, so that
// every name is reached as chosen, whatever its letters.
#ifndef QUILLFEN_WIDE_PATH_H
#define QUILLFEN_WIDE_PATH_H

#include <windows.h>

// Room for the longest path the wide calls take.
constexpr int kMaxWidePath = 32 * 1024;

// False for a path that is no valid text of the code page or does not fit
// in `room` characters.
inline bool widen(const char* path, wchar_t* wide, int room)
{
    return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, wide, room) > 0;
}

#endif
