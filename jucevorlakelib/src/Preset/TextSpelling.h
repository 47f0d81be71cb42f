// The spell check of free texts shared by the authoring tools: the words of
// a text that the dictionary does not accept, each with its suggestions.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class IPresetSpellingDictionary;

struct MisspelledWord
{
    std::string mWord;
    std::vector<std::string> mSuggestions;
};

// Reads whitespace-separated words; a word loses its last character when
// that is one of "?,;:!+&-." first. The misspelled words come in text order,
// with the dictionary's suggestions (possibly none).
std::vector<MisspelledWord> CheckSpellingOfText(IPresetSpellingDictionary& ioDictionary, std::istream& ioText);

} // namespace Vorlake::JuceVorlakeLib
