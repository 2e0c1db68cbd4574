// Whether a file with no mark of its own looks like a Nesticle state of the
// game. Nesticle's states begin straight with the cartridge's battery RAM,
// so nothing but the game's data at the layout's places can tell; the check
// weighs what a real state shows there and random bytes rarely do. A file
// that is plainly no state at all (empty, too short, far too large, or
// another kind of file by its own first bytes) is told apart from one that
// merely looks odd: the first is refused, the second only asked about.
#ifndef QUILLFEN_NESTICLE_CHECK_H
#define QUILLFEN_NESTICLE_CHECK_H

#include "formats/format.h"
#include "game_state.h"

#include <cstdint>

// No Nesticle state comes near this (they hold the console's memories and
// little else, some 23 KB).
constexpr std::size_t kMaxNesticleBytes = 1024u * 1024;

enum class NesticleFit : std::uint8_t {
    Fits,      // the bytes look like the game's data
    Doubtful,  // they do not: the player is asked, shown what they read as
    NoState,   // plainly no save state: `reason` says why
};

// The signs weighed, one bit each in NesticleLook::doubts when it does not
// fit.
enum NesticleSign : std::uint16_t {
    kSignHeroName = 1u << 0,   // the name's eight codes are name codes
    kSignLevels = 1u << 1,     // every level is one the game reaches (0 for a member not yet met)
    kSignSomeLevel = 1u << 2,  // at least one member has a level
    kSignHpMp = 1u << 3,       // no HP or MP above its maximum, nor above 999
    kSignShopList = 1u << 4,   // the stock list is item codes with its end
    kSignFlags = 1u << 5,      // the hero's sex and the three in-stock flags are 0 or 1
};

struct NesticleLook {
    NesticleFit fit;
    FormatError reason;    // for NoState: Empty, ShorterThanLayout, TooLarge or OtherKindOfFile
    const char* fileKind;  // for OtherKindOfFile: "a PNG picture"
    std::uint16_t doubts;  // the NesticleSign bits of the signs that do not fit
    HeroNameText hero;     // the hero's name as the bytes read
    std::uint8_t levels[kPartySize];
};

// What kind of file other than a state the first bytes show ("a PNG
// picture"), or nullptr for none the editor knows.
const char* fileKindOf(ByteSpan file);

// `file` is the whole file, or its first kMaxNesticleBytes + 1 bytes and
// `size` the whole size.
NesticleLook checkNesticle(ByteSpan file, std::size_t size);

#endif
