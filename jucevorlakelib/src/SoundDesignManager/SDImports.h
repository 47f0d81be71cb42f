// What the bank imports of the sound-design window accept from a bank.
#pragma once

#include <string>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

// A preset or pack name from a bank that can become one file or folder name:
// no separator, no "..", nothing CheckNameValidity refuses.
bool IsImportableName(const std::string& inName);

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
