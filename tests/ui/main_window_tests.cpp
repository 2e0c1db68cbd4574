// The main dialog and its page, driven through the program's own template
// and procedures: Open through the platform's open-file dialog, Save, member
// switching, the widths of typed values, failures and the exit codes.
#include "harness.h"
#include "main_dialog_test.h"

#include "game_state.h"
#include "resource.h"
#include "state_fixture.h"
#include "state_model.h"
#include "ui.h"
#include "vocab.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

using namespace harness;

namespace {

// The page's number boxes and the member fields they show.
struct NumberBox {
    int id;
    const char* field;  // of the member's record, as the model names it
};

// The row order matters: SwitchingMemberStoresWhatWasTypedAndShowsTheOther pairs its `typed` and
// `held` arrays with this table by index and loops to this table's size. A row added here needs an
// entry at the same place in both, or the loop reads past their ends.
const NumberBox kNumberBoxes[] = {
    {IDC_LEVEL, "level"},        {IDC_STRENGTH, "strength"}, {IDC_AGILITY, "agility"}, {IDC_VITALITY, "vitality"},
    {IDC_INTELLIGENCE, "intelligence"}, {IDC_LUCK, "luck"},  {IDC_HP1, "hp1"},         {IDC_MP1, "mp1"},
    {IDC_HP2, "hp2"},            {IDC_MP2, "mp2"},           {IDC_EXPERIENCE, "experience"},
};

// Slots count from 0 here, as in the model: slot 2 gives "items[2]". The traces print slot + 1,
// the number in the control's name.
std::string itemField(int slot)
{
    return "items[" + std::to_string(slot) + "]";
}

// Checks that the page shows `member` as the state file `bytes` holds it.
void expectPageShows(HWND dialog, const Bytes& bytes, int kind, int member)
{
    // Adds the member's name to each failure reported below, since several tests call this helper
    // for different members.
    SCOPED_TRACE(std::string("member ") + kMemberNames[member]);
    // An ASSERT ends this helper but not the test that called it; that test goes on with its next
    // line.
    ASSERT_EQ(selection(dialog, IDC_MEMBER_LIST), member);
    EXPECT_EQ(listEntries(dialog, IDC_MEMBER_LIST)[member], kMemberNames[member]);
    for (const NumberBox& box : kNumberBoxes)
        EXPECT_EQ(itemText(dialog, box.id),
                  std::to_string(model::readField(bytes, kind, model::memberField(member, box.field))))
            << "box " << box.id;
    for (int slot = 0; slot < kInventorySlots; ++slot) {
        std::uint32_t item = model::readField(bytes, kind, model::memberField(member, itemField(slot)));
        // An item byte holds the list index in its low seven bits and the equipped mark in bit 7:
        // 0x83 means entry 3, equipped. `IDC_ITEM1 + slot` needs the slots' control ids to be
        // consecutive, and so does `IDC_EQUIPPED1 + slot`.
        EXPECT_EQ(selection(dialog, IDC_ITEM1 + slot), static_cast<int>(item & 0x7F)) << "slot " << slot + 1;
        EXPECT_EQ(checked(dialog, IDC_EQUIPPED1 + slot), (item & 0x80) != 0) << "slot " << slot + 1;
    }
    // Gold and coins belong to the party, so they are read by their bare names and are the same
    // whichever member is shown.
    EXPECT_EQ(itemText(dialog, IDC_GOLD), std::to_string(model::readField(bytes, kind, "gold")));
    EXPECT_EQ(itemText(dialog, IDC_COINS), std::to_string(model::readField(bytes, kind, "coins")));
}

// Compares the whole text exactly. Where the wording around a path is left open,
// expectFailureNamed is used instead.
void expectMessage(const SeenWindow& box, HWND owner, const char* caption, const char* text, Icon icon)
{
    EXPECT_EQ(box.caption, caption);
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.icon, icon);
    EXPECT_EQ(box.owner, owner);
}

// Both helpers queue the answer first and send the command second, because the window has come and
// gone by the time `command` returns: the tests look at `seen()` straight afterwards. Answers are
// used up in the order they were queued.
class MainWindow : public MainDialogTest {
protected:

    // Opens `path` with the "&Open" entry of `kind`, through the open-file dialog.
    void open(int kind, const std::string& path)
    {
        expect(chooseFile(path));
        command(dialog, openCommand(kind));
    }
    // "&Save", answering its message box.
    void save()
    {
        // Queues one answer only, which serves for "Save Complete" and for a refusal alike. A save
        // that raises more than one box needs its other answers queued by the test.
        expect(ok());
        command(dialog, IDM_SAVE);
    }
};

TEST_F(MainWindow, StartsWithFilledListsAndEmptyFields)
{
    EXPECT_EQ(listEntries(dialog, IDC_MEMBER_LIST),
              std::vector<std::string>(std::begin(kMemberNames), std::end(kMemberNames)));
    // CB_ERR as the selection means that no entry is chosen, which differs from entry 0 being
    // chosen.
    EXPECT_EQ(selection(dialog, IDC_MEMBER_LIST), CB_ERR);
    // The order is compared as well as the content, because an entry's position is the number
    // stored in the item byte.
    const std::vector<std::string> items(std::begin(kItemNames), std::end(kItemNames));
    for (int slot = 0; slot < kInventorySlots; ++slot) {
        EXPECT_EQ(listEntries(dialog, IDC_ITEM1 + slot), items) << "slot " << slot + 1;
        EXPECT_EQ(selection(dialog, IDC_ITEM1 + slot), CB_ERR) << "slot " << slot + 1;
        EXPECT_FALSE(checked(dialog, IDC_EQUIPPED1 + slot)) << "slot " << slot + 1;
    }
    for (const NumberBox& box : kNumberBoxes)
        EXPECT_EQ(itemText(dialog, box.id), "") << "box " << box.id;
    EXPECT_EQ(itemText(dialog, IDC_GOLD), "");
    EXPECT_EQ(itemText(dialog, IDC_COINS), "");
}

TEST_F(MainWindow, SaveIsRefusedUntilAFileIsLoaded)
{
    // A copy of the global state from before the commands, to show at the end that none of them
    // touched it.
    GameState zero = gameState;
    save();
    // Two answers for one command: cancelling the open-file dialog makes the program show its own
    // "No file for you!!" box, which needs an OK.
    expect(cancel());  // the open-file dialog
    expect(ok());
    command(dialog, IDM_OPEN_FCEULTRA);
    save();

    // Four windows in order: the refused save, the open-file dialog, the box after its cancel, and
    // the second refused save.
    ASSERT_EQ(seen().size(), 4u);
    expectMessage(seen()[0], dialog, "Error", "No file loaded yet", Icon::Warning);
    EXPECT_EQ(seen()[1].caption, "Open a File");
    expectMessage(seen()[2], dialog, "Error", "No file for you!!", Icon::None);
    expectMessage(seen()[3], dialog, "Error", "No file loaded yet", Icon::Warning);
    EXPECT_TRUE(sameGameState(gameState, zero));
    EXPECT_EQ(editorContext.kind, kKindNone);
    EXPECT_STREQ(editorContext.filePath, "");
}

// With nothing loaded, a member switch still moves `currentMember` and refills the page, but it
// must not store the page first. The typed 5 and 9 are dropped, and the boxes show the zeros of
// the untouched state.
TEST_F(MainWindow, ChoosingAMemberBeforeAnyLoadStoresNothing)
{
    GameState zero = gameState;
    setItemText(dialog, IDC_LEVEL, "5");
    setItemText(dialog, IDC_GOLD, "9");
    choose(dialog, IDC_MEMBER_LIST, 2);

    EXPECT_TRUE(sameGameState(gameState, zero));
    EXPECT_EQ(editorContext.currentMember, 2);
    // "0" and not "": the page has now been filled from the state, whereas it starts with its
    // boxes blank.
    for (const NumberBox& box : kNumberBoxes)
        EXPECT_EQ(itemText(dialog, box.id), "0") << "box " << box.id;
    EXPECT_EQ(itemText(dialog, IDC_GOLD), "0");
    for (int slot = 0; slot < kInventorySlots; ++slot) {
        EXPECT_EQ(selection(dialog, IDC_ITEM1 + slot), 0) << "slot " << slot + 1;  // "Cypress Stick"
        EXPECT_FALSE(checked(dialog, IDC_EQUIPPED1 + slot));
    }
}

// ---- Open and unedited Save, for each emulator ----------------------------

struct KindCase {
    // `filter` alternates a description with its patterns, so its length is even. The descriptions
    // sit at indexes 0, 2 and so on.
    int kind;
    std::vector<std::string> filter;
};

const KindCase kKindCases[] = {
    {kKindNesticle,
     {"Nesticle save files", "*.sta;*.st1;*.st2;*.st3;*.st4;*.st5;*.st6;*.st7;*.st8;*.st9", "All files", "*.*"}},
    {kKindNNNesterJ, {"All Files", "*.*"}},
    {kKindFCEUltra,
     {"FCEUltra save files", "*.fc0;*.fc1;*.fc2;*.fc3;*.fc4;*.fc5;*.fc6;*.fc7;*.fc8;*.fc9", "All files", "*.*"}},
    {kKindNestopia,
     {"Nestopia save files", "*.ns;*.ns1;*.ns2;*.ns3;*.ns4;*.ns5;*.ns6;*.ns7;*.ns8;*.ns9", "All files", "*.*"}},
};

void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << kindName(c.kind);
}

class OpenEachKind : public MainWindow, public testing::WithParamInterface<KindCase> {};

TEST_P(OpenEachKind, ShowsTheFileAndAnUneditedSaveKeepsItsBytes)
{
    const int kind = GetParam().kind;
    // The seed differs by kind, so each emulator's case works on bytes of its own.
    const Bytes bytes = makeStateBytes(kind, 500 + kind);
    const std::string path = writeState(bytes);

    open(kind, path);

    const OpenRequest& request = lastOpenRequest();
    // The remaining fields describe a request only if one was made, so the test stops here when
    // there was none.
    ASSERT_TRUE(request.called);
    // The size of the structure without the members that Windows 2000 added at its end.
    EXPECT_EQ(request.structSize, static_cast<DWORD>(OPENFILENAME_SIZE_VERSION_400A));
    EXPECT_EQ(request.owner, dialog);
    EXPECT_EQ(request.filter, GetParam().filter);
    EXPECT_EQ(request.prefilled, "");
    // The longest path of the system, 32,767 characters of the code page at
    // up to 3 bytes each, the ending zero, and one byte more that only a name
    // cut to the buffer reaches.
    EXPECT_EQ(request.maxFile, 32767u * 3 + 2);
    EXPECT_EQ(request.title, "Open a File");
    // An exact match, so OFN_FILEMUSTEXIST is not set. The dialog then lets the name of a missing
    // file through, and the program has to report it itself, as the Missing case of FailedOpen
    // checks.
    EXPECT_EQ(request.flags, static_cast<DWORD>(OFN_EXPLORER));
    EXPECT_FALSE(request.initialDir);
    EXPECT_FALSE(request.defaultExt);
    EXPECT_FALSE(request.customFilter);

    ASSERT_EQ(seen().size(), 1u);
    const SeenWindow& picker = seen()[0];
    EXPECT_EQ(picker.caption, "Open a File");
    EXPECT_EQ(picker.owner, dialog);
    std::vector<std::string> descriptions;
    // Steps by two to take the descriptions and skip the patterns: a filter of four strings gives
    // entries 0 and 2, the two lines expected in the "Files of type" box.
    for (std::size_t i = 0; i < GetParam().filter.size(); i += 2)
        descriptions.push_back(GetParam().filter[i]);
    EXPECT_EQ(picker.fileTypes, descriptions);
    EXPECT_EQ(picker.fileType, 0);

    EXPECT_EQ(editorContext.kind, kind);
    EXPECT_EQ(editorContext.filePath, path);
    EXPECT_EQ(editorContext.currentMember, 0);
    expectPageShows(dialog, bytes, kind, 0);

    // Nothing was typed, but the save still goes from the page and the state back to the file.
    // Equal bytes show that reading, showing and writing lose nothing, fields without a box
    // included.
    save();
    // `seen()` keeps growing through a test: entry 0 is still the open-file dialog, and the save's
    // box is entry 1.
    ASSERT_EQ(seen().size(), 2u);
    expectMessage(seen()[1], dialog, "Confirmation", "Save Complete", Icon::None);
    EXPECT_EQ(readFile(path), bytes);
}

// The kind's name becomes part of the test's name, so it must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Kinds, OpenEachKind, testing::ValuesIn(kKindCases),
                         [](const testing::TestParamInfo<KindCase>& info) { return kindName(info.param.kind); });

// ---- the open-file dialog remembers the last loaded file -------------------

TEST_F(MainWindow, OpenIsPrefilledWithTheLastLoadedFileAndACancelChangesNothing)
{
    const Bytes first = makeStateBytes(kKindFCEUltra, 11);
    const Bytes second = makeStateBytes(kKindNestopia, 12);
    const std::string firstPath = writeState(first, "first");
    const std::string secondPath = writeState(second, "second");

    open(kKindFCEUltra, firstPath);
    setItemText(dialog, IDC_STRENGTH, "200");  // typed, not stored
    // Taken after the typing. The 200 is in the box alone, so this copy still holds the loaded
    // strength.
    const GameState loaded = gameState;
    const EditorContext context = editorContext;

    expect(cancel());
    expect(ok());
    command(dialog, IDM_OPEN_NESTICLE);
    EXPECT_EQ(lastOpenRequest().prefilled, firstPath);
    // The first open's dialog, the cancelled dialog, and the box that follows the cancel.
    ASSERT_EQ(seen().size(), 3u);
    expectMessage(seen()[2], dialog, "Error", "No file for you!!", Icon::None);
    EXPECT_TRUE(sameGameState(gameState, loaded));
    expectSameContext(context);
    EXPECT_EQ(itemText(dialog, IDC_STRENGTH), "200");

    open(kKindNestopia, secondPath);
    // Still the first path: the cancelled open between the two did not replace it.
    EXPECT_EQ(lastOpenRequest().prefilled, firstPath);
    EXPECT_EQ(editorContext.kind, kKindNestopia);
    // The 200 typed earlier is gone too, since loading fills the page from the new file.
    expectPageShows(dialog, second, kKindNestopia, 0);

    expect(cancel());
    expect(ok());
    command(dialog, IDM_OPEN_NNNESTERJ);
    EXPECT_EQ(lastOpenRequest().prefilled, secondPath);
    EXPECT_EQ(editorContext.filePath, secondPath);
}

// ---- the member page ---------------------------------------------------------

TEST_F(MainWindow, SwitchingMemberStoresWhatWasTypedAndShowsTheOther)
{
    const int kind = kKindNestopia;
    Bytes bytes = makeStateBytes(kind, 21);
    const std::string path = writeState(bytes);
    open(kind, path);

    // Type a value into every field of member 0.
    const char* typed[] = {"1", "2", "3", "4", "5", "6", "1001", "1002", "1003", "1004", "123456"};
    // The typed values all differ, so two fields stored in each other's place would show up. They
    // also fit the narrower fields: the one-byte kind get 1 to 6.
    for (std::size_t i = 0; i < std::size(kNumberBoxes); ++i)
        setItemText(dialog, kNumberBoxes[i].id, typed[i]);
    setItemText(dialog, IDC_GOLD, "777");
    setItemText(dialog, IDC_COINS, "88");
    for (int slot = 0; slot < kInventorySlots; ++slot) {
        // CB_SETCURSEL sends the parent no notification, so the program learns of these choices
        // only when it reads the page. Slot 2 gets entry 23 and, being even, the equipped mark.
        SendDlgItemMessageA(dialog, IDC_ITEM1 + slot, CB_SETCURSEL, 10 * slot + 3, 0);
        setChecked(dialog, IDC_EQUIPPED1 + slot, slot % 2 == 0);
    }

    // The switch is what stores the page: member 0's boxes go into the state before member 3's
    // values replace them.
    choose(dialog, IDC_MEMBER_LIST, 3);

    const PartyMember& hero = gameState.party[0];
    // In the order of `kNumberBoxes`, widened to one type so that fields of different sizes can
    // share a loop.
    const std::uint32_t held[] = {hero.level, hero.strength, hero.agility, hero.vitality, hero.intelligence,
                                  hero.luck,  hero.hp1,      hero.mp1,     hero.hp2,      hero.mp2,
                                  hero.experience};
    for (std::size_t i = 0; i < std::size(kNumberBoxes); ++i)
        EXPECT_EQ(std::to_string(held[i]), typed[i]) << "box " << kNumberBoxes[i].id;
    // Joins index and mark into the stored byte: slot 2 gives 23 | 0x80 = 151, slot 1 gives plain
    // 13. The index has to stay below 128, or it would run into the mark.
    for (int slot = 0; slot < kInventorySlots; ++slot)
        EXPECT_EQ(hero.items[slot], (10 * slot + 3) | (slot % 2 == 0 ? 0x80 : 0)) << "slot " << slot + 1;
    EXPECT_EQ(gameState.gold, 777u);
    EXPECT_EQ(gameState.coins, 88u);
    // The page never touches the record's hidden bytes and spells.
    EXPECT_EQ(hero.recordByte0, model::readField(bytes, kind, "party[0].recordByte0"));
    EXPECT_EQ(hero.recordByte11, model::readField(bytes, kind, "party[0].recordByte11"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(hero.spellBits[i], model::readField(bytes, kind, "party[0].spellBits[" + std::to_string(i) + "]"));

    // Member 3 as loaded, with the party's gold and coins as typed.
    EXPECT_EQ(editorContext.currentMember, 3);
    // Changes only the expected copy in memory; the file is not written in this test. Member 3's
    // own fields stay as loaded, while the party's two amounts carry over from the page.
    model::writeField(bytes, kind, "gold", 777);
    model::writeField(bytes, kind, "coins", 88);
    expectPageShows(dialog, bytes, kind, 3);

    // Going back refills the boxes from the state, which shows that member 0's values outlived the
    // showing of member 3.
    choose(dialog, IDC_MEMBER_LIST, 0);
    for (std::size_t i = 0; i < std::size(kNumberBoxes); ++i)
        EXPECT_EQ(itemText(dialog, kNumberBoxes[i].id), typed[i]) << "box " << kNumberBoxes[i].id;
    for (int slot = 0; slot < kInventorySlots; ++slot) {
        EXPECT_EQ(selection(dialog, IDC_ITEM1 + slot), 10 * slot + 3);
        EXPECT_EQ(checked(dialog, IDC_EQUIPPED1 + slot), slot % 2 == 0);
    }
}

TEST_F(MainWindow, MemberListNotificationsOtherThanSelChangeChangeNothing)
{
    const Bytes bytes = makeStateBytes(kKindFCEUltra, 31);
    open(kKindFCEUltra, writeState(bytes));
    setItemText(dialog, IDC_LEVEL, "99");
    const GameState loaded = gameState;

    // CBN_SELCHANGE is absent because it is the one notification that switches the member.
    const int notifications[] = {CBN_DROPDOWN,   CBN_CLOSEUP,  CBN_SETFOCUS,       CBN_KILLFOCUS,
                                 CBN_SELENDOK,   CBN_DBLCLK,   CBN_SELENDCANCEL,   CBN_EDITCHANGE};
    for (int notification : notifications) {
        // Moves the list to entry 5 without a notification. A handler that acted on the wrong one
        // would then read 5, and `currentMember` would no longer be 0.
        SendDlgItemMessageA(dialog, IDC_MEMBER_LIST, CB_SETCURSEL, 5, 0);
        command(dialog, IDC_MEMBER_LIST, notification);
        EXPECT_EQ(editorContext.currentMember, 0) << "notification " << notification;
        EXPECT_TRUE(sameGameState(gameState, loaded)) << "notification " << notification;
        EXPECT_EQ(itemText(dialog, IDC_LEVEL), "99") << "notification " << notification;
    }
}

// Typed values that fit their fields are held and written as typed (what
// does not fit is refused: typing_tests.cpp).
struct TypedValue {
    int id;
    const char* text;
    std::uint32_t held;
    // A function and not a value, because the table is built before any test runs: the field has
    // to be read after the save.
    std::uint32_t (*heldNow)();
    const char* field;  // as the model names it; of the edited member's record when `ofMember`
    bool ofMember;
};

// A namespace constant, so the lambdas in the table below can use it without a capture and still
// convert to plain function pointers.
const int kEdited = 6;  // "Ragnar"

// Mostly limits: 255 is the largest byte, 65535 the largest 16-bit value and 16777215 the largest
// 24-bit value, while 256 and 65536 each need one bit more than a byte and a word. "007" and " 9 "
// check that leading zeros and blanks around a number are accepted.
const TypedValue kTypedValues[] = {
    {IDC_LEVEL, "255", 255, [] { return std::uint32_t{gameState.party[kEdited].level}; }, "level", true},
    {IDC_STRENGTH, "0", 0, [] { return std::uint32_t{gameState.party[kEdited].strength}; }, "strength", true},
    {IDC_AGILITY, "007", 7, [] { return std::uint32_t{gameState.party[kEdited].agility}; }, "agility", true},
    {IDC_LUCK, " 9 ", 9, [] { return std::uint32_t{gameState.party[kEdited].luck}; }, "luck", true},
    {IDC_HP1, "65535", 65535, [] { return gameState.party[kEdited].hp1; }, "hp1", true},
    {IDC_MP2, "256", 256, [] { return gameState.party[kEdited].mp2; }, "mp2", true},
    {IDC_EXPERIENCE, "16777215", 16777215, [] { return gameState.party[kEdited].experience; }, "experience", true},
    {IDC_GOLD, "16777215", 16777215, [] { return gameState.gold; }, "gold", false},
    {IDC_COINS, "65536", 65536, [] { return gameState.coins; }, "coins", false},
};

TEST_F(MainWindow, TypedValuesThatFitAreHeldAndWrittenAsTyped)
{
    const int kind = kKindNNNesterJ;
    const Bytes bytes = makeStateBytes(kind, 41);
    const std::string path = writeState(bytes);
    open(kind, path);
    // The member is chosen before the typing. Typed earlier, the values would be stored in member
    // 0 by this switch.
    choose(dialog, IDC_MEMBER_LIST, kEdited);
    for (const TypedValue& v : kTypedValues)
        setItemText(dialog, v.id, v.text);

    // No member switch comes between the typing and the save, so the save itself has to take the
    // values from the boxes.
    save();

    ASSERT_EQ(seen().size(), 2u);
    expectMessage(seen()[1], dialog, "Confirmation", "Save Complete", Icon::None);
    // Starts from the file as it was and changes just the typed fields, so a stray write to any
    // other byte fails the comparison.
    Bytes expected = bytes;
    for (const TypedValue& v : kTypedValues) {
        EXPECT_EQ(v.heldNow(), v.held) << "box " << v.id << " typed \"" << v.text << "\"";
        model::writeField(expected, kind, v.ofMember ? model::memberField(kEdited, v.field) : v.field, v.held);
    }
    EXPECT_EQ(readFile(path), expected);

    // Shown again as held, not as written.
    choose(dialog, IDC_MEMBER_LIST, 0);
    // Leaving the member and returning makes the page fill its boxes from the state again: "007"
    // comes back as "7" and " 9 " as "9".
    choose(dialog, IDC_MEMBER_LIST, kEdited);
    for (const TypedValue& v : kTypedValues)
        EXPECT_EQ(itemText(dialog, v.id), std::to_string(v.held)) << "box " << v.id;
}

// ---- failures ---------------------------------------------------------------

enum class Trouble { Locked, TooShort, Missing };

// The result also ends up in the test's name, so it has to stay a single word of letters.
const char* troubleName(Trouble t)
{
    switch (t) {
    case Trouble::Locked: return "Locked";
    case Trouble::TooShort: return "TooShort";
    case Trouble::Missing: return "Missing";
    }
    return "";
}

void PrintTo(Trouble t, std::ostream* os)
{
    *os << troubleName(t);
}

// A failure names the file in a warning box captioned "Error".
void expectFailureNamed(const SeenWindow& box, HWND owner, const std::string& path)
{
    EXPECT_EQ(box.caption, "Error");
    // Only the path is required to appear; the reason given around it may vary with the trouble.
    EXPECT_NE(box.text.find(path), std::string::npos) << box.text;
    EXPECT_EQ(box.icon, Icon::Warning);
    EXPECT_EQ(box.owner, owner);
}

class FailedOpen : public MainWindow, public testing::WithParamInterface<Trouble> {};

TEST_P(FailedOpen, ReportsTheFileAndKeepsWhatWasLoaded)
{
    const Bytes loadedBytes = makeStateBytes(kKindFCEUltra, 51);
    const std::string loadedPath = writeState(loadedBytes, "loaded");
    open(kKindFCEUltra, loadedPath);
    const GameState loaded = gameState;
    const EditorContext context = editorContext;

    Bytes other = makeStateBytes(kKindNesticle, 52);
    // Cuts the file where its Wages block would begin, so the blocks before it are whole and only
    // the end is lacking.
    if (GetParam() == Trouble::TooShort)
        other.resize(static_cast<std::size_t>(model::blockOffset(kKindNesticle, model::Wages)));  // the last block is missing
    // Written in the Missing case too and deleted just after, so that the path lies in a real
    // folder and only the file is absent.
    std::string otherPath = writeState(other, "other");
    if (GetParam() == Trouble::Missing)
        DeleteFileA(otherPath.c_str());
    // Stays in force to the end of the test, past the open. The next line checks that the file is
    // locked in the Locked case and in no other.
    FileLock lock(GetParam() == Trouble::Locked ? otherPath : std::string());
    ASSERT_EQ(lock.held(), GetParam() == Trouble::Locked);

    expect(chooseFile(otherPath));
    expect(ok());
    command(dialog, IDM_OPEN_NESTICLE);

    // The dialog of the first open, the dialog of the second, and the warning.
    ASSERT_EQ(seen().size(), 3u);
    expectFailureNamed(seen()[2], dialog, otherPath);
    EXPECT_TRUE(sameGameState(gameState, loaded));
    expectSameContext(context);
    expectPageShows(dialog, loadedBytes, kKindFCEUltra, 0);
}

INSTANTIATE_TEST_SUITE_P(Troubles, FailedOpen,
                         testing::Values(Trouble::Locked, Trouble::TooShort, Trouble::Missing),
                         [](const testing::TestParamInfo<Trouble>& info) { return troubleName(info.param); });

class FailedSave : public MainWindow, public testing::WithParamInterface<Trouble> {};

TEST_P(FailedSave, ReportsTheFileAndWritesNothing)
{
    const int kind = kKindNesticle;
    // Not const: it follows what is on the disk, and the TooShort case shortens both together.
    Bytes bytes = makeStateBytes(kind, 61);
    const std::string path = writeState(bytes);
    open(kind, path);
    setItemText(dialog, IDC_LEVEL, "7");
    if (GetParam() == Trouble::TooShort) {
        bytes.resize(static_cast<std::size_t>(model::blockOffset(kind, model::Casino)));  // cut off after the load
        ASSERT_TRUE(writeFile(path, bytes));
    }
    const EditorContext context = editorContext;
    {
        // The inner block releases the lock before the file is read back at the end of the test.
        FileLock lock(GetParam() == Trouble::Locked ? path : std::string());
        ASSERT_EQ(lock.held(), GetParam() == Trouble::Locked);
        save();
    }

    ASSERT_EQ(seen().size(), 2u);  // no "Save Complete"
    expectFailureNamed(seen()[1], dialog, path);
    // The typed 7 reached the state although the file was not written: the save stores the page
    // first, and a failure does not undo that.
    EXPECT_EQ(gameState.party[0].level, 7);
    expectSameContext(context);
    // For TooShort this is the shortened content, so the failed save neither filled in blocks nor
    // made the file longer.
    EXPECT_EQ(readFile(path), bytes);
}

INSTANTIATE_TEST_SUITE_P(Troubles, FailedSave, testing::Values(Trouble::Locked, Trouble::TooShort),
                         [](const testing::TestParamInfo<Trouble>& info) { return troubleName(info.param); });

// ---- the menu ----------------------------------------------------------------

void listMenu(HMENU menu, const std::string& path, std::vector<std::string>& entries,
              std::vector<std::string>& disabled)
{
    // GetMenuItemCount gives -1 on failure, and then the loop does not run.
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        char text[128] = {};
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STRING | MIIM_ID | MIIM_SUBMENU | MIIM_STATE | MIIM_FTYPE;
        info.dwTypeData = text;
        // GetMenuItemInfoA overwrites `cch` with the length of the text it found. The structure is
        // made anew on each pass, so the next entry gets the full room again.
        info.cch = sizeof text;
        ASSERT_TRUE(GetMenuItemInfoA(menu, i, TRUE, &info));
        std::string entry = path + text;
        // Handled before the state is looked at, so a separator never counts as a disabled entry.
        if (info.fType & MFT_SEPARATOR) {
            entries.push_back(path + "-");
            continue;
        }
        // For an entry with a submenu, GetMenuState returns the submenu's item count in the high
        // byte. The mask reads two flags of the low byte, so that count does no harm.
        if ((info.fState & (MFS_DISABLED | MFS_GRAYED)) ||
            (GetMenuState(menu, i, MF_BYPOSITION) & (MF_DISABLED | MF_GRAYED)))
            disabled.push_back(entry);
        if (info.hSubMenu) {
            entries.push_back(entry);
            // The path grows with each level: inside "&Open" of "&File" the prefix is "&File >
            // &Open > ".
            listMenu(info.hSubMenu, entry + " > ", entries, disabled);
        } else {
            entries.push_back(entry + " " + std::to_string(info.wID));
        }
    }
}

TEST_F(MainWindow, MenuHasEveryEntryAndAllAreEnabled)
{
    const std::vector<std::string> expected = {
        "&File",
        "&File > &Open",
        "&File > &Open > &Nesticle 40003",
        "&File > &Open > NNNester&J 40004",
        "&File > &Open > FCEUltra 108",
        "&File > &Open > Nestopia 113",
        "&File > &Open > -",
        "&File > &Open > &Any Emulator (Detect from File) 40015",
        "&File > &Save 40006",
        "&File > E&xit 40002",
        "&File > -",
        "&File > Put Back the File as Opened 40016",
        "&View",
        "&View > Act&3 40007",
        "&View > &Return 40008",
        "&View > &Hero 40009",
        "&View > &Magic",
        "&View > &Magic > &Hero 40010",
        "&View > &Magic > &Cristo 40011",
        "&View > &Magic > &Nara 40012",
        "&View > &Magic > &Mara 40013",
        "&View > &Magic > &Brey 40014",
        "&View > Casino Stats 111",
    };
    HMENU menu = GetMenu(dialog);
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> entries, disabled;
    listMenu(menu, "", entries, disabled);
    EXPECT_EQ(entries, expected);
    // `front()` is evaluated only when the expectation fails, and then the list has at least one
    // entry.
    EXPECT_TRUE(disabled.empty()) << disabled.front();
}

// ---- leaving, with the dialog run modally as the program runs it --------------

struct ExitCase {
    const char* name;
    // Most of these post their message and return at once, so the dialog's own message loop
    // handles it as it would a user's action.
    void (*press)(HWND dialog);
    INT_PTR result;
};

void PrintTo(const ExitCase& c, std::ostream* os)
{
    *os << c.name;
}

// The ways fall into two groups: the exit button, its menu entry and Enter end the dialog with 1,
// the value of IDOK; the four ways of closing it end with 2, the value of IDCANCEL.
const ExitCase kExitCases[] = {
    {"ExitButton", [](HWND d) { PostMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0); }, 1},
    {"ExitMenuEntry", [](HWND d) { PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDM_EXIT, 0), 0); }, 1},
    {"EnterInAField", [](HWND d) { pressKey(d, IDC_STRENGTH, VK_RETURN); }, 1},
    {"CloseButton", [](HWND d) { PostMessageA(GetDlgItem(d, IDCANCEL), BM_CLICK, 0, 0); }, 2},
    {"CloseBox", [](HWND d) { PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, 2},
    {"CloseMessage", [](HWND d) { PostMessageA(d, WM_CLOSE, 0, 0); }, 2},
    {"Escape", [](HWND d) { pressKey(d, IDC_LUCK, VK_ESCAPE); }, 2},
};

// Not built on MainDialogTest: there the dialog already exists before the test, while here `run`
// starts it and returns the result it ended with.
class Leaving : public testing::TestWithParam<ExitCase> {
protected:
    void SetUp() override
    {
        begin();
        path = writeState(bytes, "leaving");
        // Queued before any test body runs, so the answers a test adds come after it, in the order
        // of the windows.
        expect(chooseFile(path));  // the open-file dialog comes first
    }
    void TearDown() override { end(); }

    // Runs the program's dialog: opens the file, makes the edits of `edit`
    // (if any), then leaves the way of the case.
    INT_PTR run(const std::function<void(HWND)>& edit)
    {
        // Returns only after the dialog has ended. Everything the callbacks capture by reference
        // must live until then, which locals of the test body do.
        return runMainDialog([&](HWND d) {
            command(d, IDM_OPEN_FCEULTRA);
            if (edit)
                edit(d);
            GetParam().press(d);
        });
    }

    // The question asked on the way out, after the open-file dialog.
    void expectQuestion(const SeenWindow& box)
    {
        EXPECT_EQ(box.caption, "Confirmation");
        // The question gives the bare file name, so the folders are cut off after the last
        // separator of either kind.
        EXPECT_EQ(box.text, "Save the changes to " + path.substr(path.find_last_of("\\/") + 1) + "?");
        EXPECT_EQ(box.icon, Icon::Other);
        EXPECT_EQ(box.defaultButton, IDCANCEL) << "the default neither writes nor loses";
    }

    const int kind = kKindFCEUltra;
    const Bytes bytes = makeStateBytes(kKindFCEUltra, 71);
    std::string path;
};

TEST_P(Leaving, WithNothingUnsavedEndsAtOnceWithItsResult)
{
    // A null `edit` makes an empty std::function, which `run` tests for before calling it.
    EXPECT_EQ(run(nullptr), GetParam().result);
    EXPECT_EQ(seen().size(), 1u);  // the open-file dialog only: no question on the way out
    EXPECT_EQ(readFile(path), bytes);
}

TEST_P(Leaving, AfterASaveEndsAtOnce)
{
    // Answers the save's box, which comes second, after the open-file dialog.
    expect(ok());
    EXPECT_EQ(run([](HWND d) {
        setItemText(d, IDC_LEVEL, "77");
        command(d, IDM_SAVE);
    }), GetParam().result);
    ASSERT_EQ(seen().size(), 2u);
    EXPECT_EQ(seen()[1].text, "Save Complete");
    EXPECT_EQ(gameState.party[0].level, 77);
}

TEST_P(Leaving, WithAnEditInABoxAsksAndCancelStaysNoLeavesUnsaved)
{
    // Cancel stays, nothing changed; the same way out again, and No, leaves.
    HWND main = nullptr;
    expect(custom([&](HWND box) {
        // The question's owner is the main dialog. The test has no other handle to it, since `run`
        // creates it.
        main = GetWindow(box, GW_OWNER);
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        // Runs once the question is gone, when the main dialog is back in charge. Pressing from
        // inside this handler would come while the question is still up.
        postLater([&] {
            EXPECT_TRUE(IsWindowVisible(main)) << "Cancel stays";
            EXPECT_EQ(itemText(main, IDC_LEVEL), "77");
            GetParam().press(main);
        });
    }));
    expect(press(IDNO));
    EXPECT_EQ(run([](HWND d) { setItemText(d, IDC_LEVEL, "77"); }), GetParam().result);
    // The open-file dialog and the same question twice: cancelled first, then answered No.
    ASSERT_EQ(seen().size(), 3u);
    expectQuestion(seen()[1]);
    expectQuestion(seen()[2]);
    EXPECT_EQ(readFile(path), bytes);
}

TEST_P(Leaving, WithAnEditInMemoryAsksAndYesSavesThenLeaves)
{
    // An edit stored by an editing dialog's OK, none on the page.
    expect(custom([](HWND casino) {
        // The control's number counts from 1 and the model's index from 0, so this box is
        // `casino[2]` in the expected bytes below.
        SetDlgItemTextA(casino, IDC_CASINO3, "4321");
        PostMessageA(GetDlgItem(casino, IDOK), BM_CLICK, 0, 0);
    }));
    // Queued in the order the windows come: the casino dialog, the question on the way out, then
    // the save's own box.
    expect(press(IDYES));
    expect(ok());  // "Save Complete"
    EXPECT_EQ(run([](HWND d) { command(d, IDM_CASINO); }), GetParam().result);
    ASSERT_EQ(seen().size(), 4u);
    expectQuestion(seen()[2]);
    EXPECT_EQ(seen()[3].text, "Save Complete");
    // Just the one field differs from the opened file, so the save on the way out must leave
    // everything else as it was.
    Bytes expected = bytes;
    model::writeField(expected, kind, "casino[2]", 4321);
    EXPECT_EQ(readFile(path), expected);
}

// Yes starts a save, and the save refuses the 300 because Level ends at 255. The dialog therefore
// has to stay open with the edit in place; the second try leaves by No.
TEST_P(Leaving, YesWithABoxItsFieldCannotTakeStaysAndSavesNothing)
{
    HWND main = nullptr;
    expect(custom([&](HWND box) {
        main = GetWindow(box, GW_OWNER);
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
    }));
    expect(custom([&](HWND refusal) {
        PostMessageA(refusal, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        postLater([&] {
            EXPECT_TRUE(IsWindowVisible(main)) << "a save that did not go through stays";
            // GetFocus reports on the calling thread's windows only, so this check has to run on
            // the dialog's thread. The box at fault gets the focus, ready to be corrected.
            EXPECT_EQ(GetFocus(), GetDlgItem(main, IDC_LEVEL));
            GetParam().press(main);
        });
    }));
    expect(press(IDNO));
    EXPECT_EQ(run([](HWND d) { setItemText(d, IDC_LEVEL, "300"); }), GetParam().result);
    ASSERT_EQ(seen().size(), 4u);
    expectQuestion(seen()[1]);
    EXPECT_EQ(seen()[2].caption, "Error");
    // `rfind` with position 0 can match only at the start, so this tests how the message begins
    // and leaves its remainder open.
    EXPECT_EQ(seen()[2].text.rfind("Too large: Level takes 0 to 255", 0), 0u) << seen()[2].text;
    expectQuestion(seen()[3]);
    EXPECT_EQ(readFile(path), bytes);
}

// Each of the five tests above runs once for each of the seven ways out, 35 in all. A new row in
// `kExitCases` is covered by all five.
INSTANTIATE_TEST_SUITE_P(Ways, Leaving, testing::ValuesIn(kExitCases),
                         [](const testing::TestParamInfo<ExitCase>& info) { return info.param.name; });

}  // namespace
