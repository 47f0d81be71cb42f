// The extension of a path, lower-cased, for filters on file kinds (skins,
// file browsers).
#pragma once

#include <string>
#include <string_view>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

// The file name from its last dot on, dot included, every character
// lower-cased; empty when the name has no dot or is "." or "..". Both "/" and
// "\" separate folders, so Windows paths read the same on every system.
std::string GetLowerCaseExtension(std::string_view inPath);

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
