// What a damaged tag or playlist file still holds. Each is one JSON object
// whose list (a tag's "presets", a playlist's "songs", each song's "presets")
// names what the user gathered; one bad byte (a trailing comma, a byte that
// is no UTF-8, a cut-off end) makes the whole text unreadable, yet most of
// its entries are intact. They are read back one by one here, in their order.
#pragma once

#include "Json/JsonData.h"

#include <cstddef>
#include <string>

namespace Vorlake::JuceVorlakeLib::JsonData
{

struct TagRecovery
{
    // The tag's own fields that read (the others as a default-built Tag has
    // them) and every entry of its list that reads on its own, in order.
    Tag mTag;
    // Whether name, display name and colour read.
    bool mFieldsRead = false;
    // Entries of the list that could not be read (they stay in the kept copy).
    std::size_t mLostEntries = 0;
};

struct PlaylistRecovery
{
    // The playlist's own fields that read (the others as a default-built
    // Playlist has them), and every song whose name reads with every entry
    // of it that reads on its own, in order; a song that needed this takes
    // its place in the list as its position and its entries are numbered
    // again from 0 in their order.
    Playlist mPlaylist;
    // Whether the version and the position read.
    bool mFieldsRead = false;
    // Entries that could not be read, those of songs whose name did not
    // read included (they stay in the kept copy).
    std::size_t mLostEntries = 0;
};

// Never throw. Bytes that are no UTF-8 become U+FFFD first, so every text
// of the result can be written again. A text the strict reader accepts gives
// the same record and no lost entry. The text is taken by value: a caller
// done with it moves it in, and a large file is then held once, not twice.
TagRecovery RecoverTag(std::string inText);
PlaylistRecovery RecoverPlaylist(std::string inText);

} // namespace Vorlake::JuceVorlakeLib::JsonData
