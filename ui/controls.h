// Small helpers over the dialog controls, shared by the dialogs.
#ifndef QUILLFEN_CONTROLS_H
#define QUILLFEN_CONTROLS_H

#include <windows.h>

#include <cstdint>

// Unsigned decimal text; empty or non-numeric text reads as 0.
void setNumber(HWND dialog, int id, std::uint32_t value);
std::uint32_t getNumber(HWND dialog, int id);

void setChecked(HWND dialog, int id, bool checked);
bool isChecked(HWND dialog, int id);

// Check boxes firstId + 8*b + k stand for bit k of bytes[b].
void showFlagBoxes(HWND dialog, int firstId, const std::uint8_t* bytes, int count);
void storeFlagBoxes(HWND dialog, int firstId, std::uint8_t* bytes, int count);

// Drop-down lists.
// Appends texts[0] to texts[count - 1] in that order; meant for filling a
// list before its dialog is first shown.
void addListEntries(HWND dialog, int id, const char* const* texts, int count);
void addItemNames(HWND dialog, int id);
// An index beyond the last entry leaves the list with no selection.
void selectListEntry(HWND dialog, int id, int index);
// -1 while nothing is selected.
int listSelection(HWND dialog, int id);

#endif
