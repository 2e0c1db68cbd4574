// Small helpers over the dialog controls, shared by the dialogs.
#ifndef QUILLFEN_CONTROLS_H
#define QUILLFEN_CONTROLS_H

#include <windows.h>

#include "field_words.h"

#include <cstdint>

// Unsigned decimal text.
void setNumber(HWND dialog, int id, std::uint32_t value);
// Reads box `id` by the rule of `field` (field_words.h); false, with
// `value` untouched, when the text is refused. Tells nothing.
bool readNumber(HWND dialog, int id, NumberField field, std::uint32_t& value);
// As readNumber, but a refused text is told: a message names the field,
// its range and `held`, the value it keeps, and the focus goes back to the
// box with its text selected.
bool takeNumber(HWND dialog, int id, NumberField field, std::uint32_t held, std::uint32_t& value);

// Puts the focus on box `id` of `dialog` with its whole text selected.
void focusBox(HWND dialog, int id);
// A message box with words in UTF-8.
int showWords(HWND owner, const char* words, const char* caption, UINT style);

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
