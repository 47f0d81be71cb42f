// The seven colour tags that exist, in their order. Each has a file named
// after it; a tag's colour always comes from here, never from its file.
#pragma once

#include "Json/JsonData.h"

#include <vector>

namespace Vorlake::JuceVorlakeLib
{

const std::vector<JsonData::Tag>& DefaultTags();

} // namespace Vorlake::JuceVorlakeLib
