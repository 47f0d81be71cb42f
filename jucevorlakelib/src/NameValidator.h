// Checks of user-typed names (configs, banks) that later become file names,
// and of attribute texts that must be plain decimal integers.
#pragma once

#include <string>

namespace Vorlake::JuceVorlakeLib
{

// The characters users may type in names of presets and banks.
inline constexpr const char* kFileNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
// True when the name is acceptable (outMessage untouched); else false with the
// message to show. Lengths count bytes of the UTF-8 text.
bool ValidateName(const std::string& inName, int inMaxLength, std::string& outMessage);

// True for a non-empty text that is a whole base-10 integer with an optional sign.
bool IsIntegerText(const std::string& inText);
} // namespace Vorlake::JuceVorlakeLib
