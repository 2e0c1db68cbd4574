#include "controls.h"

#include "vocab.h"

void setNumber(HWND dialog, int id, std::uint32_t value)
{
    SetDlgItemInt(dialog, id, value, FALSE);
}

namespace {

// Room for what a number box holds: far more than any number it takes. A
// longer text is read as its first characters, and refused as no number.
constexpr int kBoxChars = 1024;

// The text of box `id` as UTF-8, cut to `room` bytes with its ending zero.
void boxTextUtf8(HWND dialog, int id, char* out, int room)
{
    wchar_t typed[kBoxChars + 1] = {};
    GetDlgItemTextW(dialog, id, typed, kBoxChars + 1);
    int length = WideCharToMultiByte(CP_UTF8, 0, typed, -1, out, room, nullptr, nullptr);
    if (length == 0)
        out[0] = '\0';
    out[room - 1] = '\0';
}

// The reading of box `id` by the rule of `field`.
TypedNumber readBox(HWND dialog, int id, NumberField field, std::uint32_t& value)
{
    // A text that fills the room may go on beyond it.
    if (GetWindowTextLengthW(GetDlgItem(dialog, id)) > kBoxChars)
        return TypedNumber::NotANumber;
    char text[3 * kBoxChars + 2];
    boxTextUtf8(dialog, id, text, sizeof text);
    return readTypedNumber(text, field, value);
}

}  // namespace

bool readNumber(HWND dialog, int id, NumberField field, std::uint32_t& value)
{
    return readBox(dialog, id, field, value) == TypedNumber::Ok;
}

bool takeNumber(HWND dialog, int id, NumberField field, std::uint32_t held, std::uint32_t& value)
{
    const TypedNumber read = readBox(dialog, id, field, value);
    if (read == TypedNumber::Ok)
        return true;
    char words[256];
    describeTypedNumber(field, read, held, words, sizeof words);
    showWords(dialog, words, "Error", MB_OK | MB_ICONWARNING);
    focusBox(dialog, id);
    return false;
}

void focusBox(HWND dialog, int id)
{
    HWND box = GetDlgItem(dialog, id);
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(box), TRUE);
    SendMessageA(box, EM_SETSEL, 0, -1);
}

int showWords(HWND owner, const char* words, const char* caption, UINT style)
{
    wchar_t text[2048];
    wchar_t title[128];
    if (MultiByteToWideChar(CP_UTF8, 0, words, -1, text, 2048) == 0)
        text[0] = L'\0';
    if (MultiByteToWideChar(CP_UTF8, 0, caption, -1, title, 128) == 0)
        title[0] = L'\0';
    text[2047] = L'\0';
    title[127] = L'\0';
    return MessageBoxW(owner, text, title, style);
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
