/*
 * Moves values between dialog controls and plain variables by control ID: numbers as unsigned
 * decimal text, flags as check boxes, list choices as indices. The flag-byte helpers work through
 * the single-box ones, and the item-name helper through the general list filler. No state is kept
 * here, so a value stays in its control until a caller reads it back.
 */
#include "controls.h"

#include "vocab.h"

void setNumber(HWND dialog, int id, std::uint32_t value)
{
    SetDlgItemInt(dialog, id, value, FALSE);
}

std::uint32_t getNumber(HWND dialog, int id)
{
    return GetDlgItemInt(dialog, id, nullptr, FALSE);
}

void setChecked(HWND dialog, int id, bool checked)
{
    CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool isChecked(HWND dialog, int id)
{
    return IsDlgButtonChecked(dialog, id) != 0;
}

void showFlagBoxes(HWND dialog, int firstId, const std::uint8_t* bytes, int count)
{
    // The boxes need 8 * count consecutive IDs. With firstId 1000, bit 3 of bytes[1] is box 1000 +
    // 8 + 3 = 1011.
    for (int b = 0; b < count; ++b)
        for (int k = 0; k < 8; ++k)
            setChecked(dialog, firstId + 8 * b + k, (bytes[b] >> k) & 1);
}

void storeFlagBoxes(HWND dialog, int firstId, std::uint8_t* bytes, int count)
{
    for (int b = 0; b < count; ++b) {
        // Each byte is built anew from zero, so a box that is not checked clears its bit.
        std::uint8_t value = 0;
        for (int k = 0; k < 8; ++k)
            if (isChecked(dialog, firstId + 8 * b + k))
                value |= static_cast<std::uint8_t>(1u << k);
        bytes[b] = value;
    }
}

void addListEntries(HWND dialog, int id, const char* const* texts, int count)
{
    // The list is looked up once (under Wine each look-up is a round trip to
    // the server), and it does not update its scroll bar after every entry.
    HWND list = GetDlgItem(dialog, id);
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    for (int i = 0; i < count; ++i)
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[i]));
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
}

void addItemNames(HWND dialog, int id)
{
    addListEntries(dialog, id, kItemNames, kItemCount);
}

void selectListEntry(HWND dialog, int id, int index)
{
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int listSelection(HWND dialog, int id)
{
    LRESULT selection = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    return selection == CB_ERR ? -1 : static_cast<int>(selection);
}
