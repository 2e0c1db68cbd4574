/*
 * Supplies the fixed text that the rest of the program shows for item codes, party members and
 * spell flags. Nothing is computed here: a caller's number is the position in a table, so the
 * order of the entries carries their meaning, and the bridge's lookups check their indexes before
 * they read. The header has to be included because a const array at namespace scope is otherwise
 * local to its file, and its extern declarations are what let other files link to these tables.
 */
#include "vocab.h"

// A name's place is its code: row 0x50, fourth entry, makes "Medical Herb" 0x53. Reword entries
// freely, but inserting or removing one shifts the names after it, and a short list still
// compiles, leaving null pointers at the end. The equipped bit must be masked off before indexing,
// as qf_get does for kItem.
const char* const kItemNames[kItemCount] = {
    // 0x00
    "Cypress Stick", "Club", "Copper Sword", "Iron Claw", "Chain Sickle", "Iron Spear", "Broad Sword", "Battle Axe",
    // 0x08
    "Silver Tarot Cards", "Thorn Whip", "Morning Star", "Boomerang", "Abacus of Virtue", "Iron Fan", "Metal Babble Sword", "Poison Needle",
    // 0x10
    "Staff of Force", "Staff of Thunder", "Demon Hammer", "Multi-Edge Sword", "Zenithian Sword-Weak", "Dragon Killer", "Stiletto Earrings", "Staff of Punishment",
    // 0x18
    "Sword of Lethargy", "Venomous Dagger", "Fire Claw", "Ice Blade", "Sword of Miracles", "Staff of Antimagic", "Magma Staff", "Sword of Decimation",
    // 0x20
    "Staff of Healing", "Zenithian Sword-Strong", "Staff of Jubilation", "Sword of Malice", "Basic Clothes", "Wayfarers Clothes", "Leather Armor", "Chain Mail",
    // 0x28
    "Half Plate", "Iron Apron", "Full Plate", "Silk Robe", "Dancers Costume", "Bronze Armor", "Metal Babble Armor", "Fur Coat",
    // 0x30
    "Leather Dress", "Pink Leotard", "Dragon Mail", "Cloak of Evasion", "Sacred Robe", "Water Flying Cloth", "Mysterious Bolero", "Zenithian Armor",
    // 0x38
    "Sword-Edge Armor", "Robe of Serenity", "Zombie Mail", "Dress of Radiance", "Demon Armor", "Leather Shield", "Scale Shield", "Iron Shield",
    // 0x40
    "Shield of Strenth", "Mirror Shield", "Aeolus Shield", "Dragon Shield", "Zenithian Shield", "Metal Babble Shield", "Leather Hat", "Wooden Hat",
    // 0x48
    "Iron Helm", "Iron Mask", "Feather Hat", "Zenithian Helm", "Mask of Corruption", "Golden Barrette", "Hat of Happiness", "Metal Babble Helm",
    // 0x50
    "Meteorite Armband", "-dunno-", "Barons Horn", "Medical Herb", "Antidote Herb", "Fairy Water", "Wing of the Wyvern", "Leaf of the World Tree",
    // 0x58
    "Full Moon Herb", "Wizards Ring", "Magic Potion", "Dew of the World Tree", "Flute of Uncovering", "Sphere of Silence", "Scent Pouch", "Sandglass of Regression",
    // 0x60
    "Sage's Stone", "Strength Seed", "Agility Seed", "Luck Seed", "Lifeforce Nuts", "Mystic Acorns", "Mirror of Ra", "Lamp of Darkness",
    // 0x68
    "Staff of Transform", "Small Medal", "Stone of Draught", "Iron Safe", "Flying Shoes", "Silver Statuette", "Treasure Map", "Symbol of Faith",
    // 0x70
    "Gunpower Jar", "Theif Key", "Magic Key", "Final Key", "Lunch", "Birdsong Nectar", "Golden Bracelet", "Prince's Letter",
    // 0x78
    "Royal Scroll", "Gum Pod", "Boarding Pass", "Padequia Root", "Fire of Serenity", "Gas Canister", "Padaquia Seed", "Empty",
};

// The first five names must stay in step with the rows of kSpellLabels, since one member index
// picks both; members 5 to 7 have no spell row. qf_member_name checks against kPartySize, so that
// must not exceed the 8 here.
const char* const kMemberNames[8] = {"Hero", "Cristo", "Nara", "Mara", "Brey", "Taloon", "Ragnar", "Alena"};

// The column is also the bit number in the member's spellBits: the Hero's second "Return" is
// column 18, so byte 2, bit 2, apart from the battle "Return" at column 3. Labels can therefore
// repeat and cannot serve as keys. The blank cells keep command spells starting at column 16; they
// hold spaces, so a test for an empty string does not find them.
const char kSpellLabels[kSpellUsers][kSpellsPerUser][kSpellLabelCell] = {
    {   // Hero
        "Expel", "Healmore", "Blaze", "Return", "Sleepmore", "Awake", "Firebal", "Heallall",
        "Ironize", "Fendspell", "Zap", "Transform", "Boom", "Healusall", "Lightning", "Vivify",
        "Thordain", "Chance", "Return", "Healmore", "Repel", "Outside", "Healall", "Vivify",
    },
    {   // Cristo
        "Upper", "Heal", "Surround", "Healmore", "Stopspell", "Heallall", "Increase", "Heallus",
        "Beat", "Vivify", "Defeat", "Revive", "    ", "    ", "    ", "    ",
        "Heal", "Antidote", "Healmore", "Vivify", "Healall", "Healus", "Revive", "    ",
    },
    {   // Nara
        "Infernos", "Heal", "Sleep", "Healmore", "Numboff", "Healall", "Infermore", "Barrier",
        "Sleepmore", "Vivify", "Infermost", "Farewell", "  ", "  ", "  ", "  ",
        "Heal", "Numboff", "Vivify", "Healall", "  ", "  ", "  ", "  ",
    },
    {   // Mara
        "Blaze", "Sap", "Firebal", "RobMagic", "Bang", "BeDragon", "Blazemore", "Blazemost",
        "Firebane", "Firevolt", "Boom", "Explodet", "   ", "   ", "   ", "   ",
        "Return", "Outside", "Stepgaurd", "   ", "   ", "   ", "   ", "   ",
    },
    {   // Brey
        "Icebolt", "Sap", "Snowstorm", "Bounce", "IceSpears", "Return", "RobMagic", "Defence",
        "Chaos", "Speedup", "Blizzard", "BiKill", "  ", "  ", "  ", "  ",
        "Return", "Outside", "Day-Night", "X-Ray", " ", " ", " ", " ",
    },
};
