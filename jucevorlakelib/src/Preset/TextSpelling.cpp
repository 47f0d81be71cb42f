/*
 * Reads a stream word by word until extraction fails, collecting what the dictionary rejects.
 */
#include "Preset/TextSpelling.h"

#include "Preset/PresetSpelling.h"

#include <string_view>

namespace Vorlake::JuceVorlakeLib
{

std::vector<MisspelledWord> CheckSpellingOfText(IPresetSpellingDictionary& ioDictionary, std::istream& ioText)
{
    static constexpr std::string_view kTrailing = "?,;:!+&-.";
    std::vector<MisspelledWord> misspelled;
    std::string word;
    while (ioText >> word)
    {
        // A successful extraction is never empty, so back() is valid; "what?!" loses one mark and
        // is checked as "what?".
        if (kTrailing.find(word.back()) != std::string_view::npos)
            word.pop_back();
        // A lone "-" is empty by now.
        if (word.empty() || ioDictionary.IsCorrect(word))
            continue;
        misspelled.push_back({word, ioDictionary.Suggest(word)});
    }
    return misspelled;
}

} // namespace Vorlake::JuceVorlakeLib
