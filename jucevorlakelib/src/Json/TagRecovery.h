// What a damaged tag file still holds. A tag file is one JSON object whose
// "presets" list names the tag's presets; one bad byte (a trailing comma, a
// byte that is no UTF-8, a cut-off end) makes the whole text unreadable, yet
// most of its entries are intact. They are read back one by one here.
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

// Never throws. Bytes that are no UTF-8 become U+FFFD first, so every text
// of the result can be written again. A text the strict reader accepts gives
// the same record and no lost entry.
TagRecovery RecoverTag(const std::string& inText);

} // namespace Vorlake::JuceVorlakeLib::JsonData
