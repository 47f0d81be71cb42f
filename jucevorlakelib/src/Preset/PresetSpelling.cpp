/*
 * Spell-checks the comment text of a preset with Hunspell and reports each unknown word with its
 * suggestions. A dictionary is loaded from an affix and a word file and can then be extended with
 * extra words. The check splits the comment at whitespace, trims each word into tokens and asks
 * the dictionary about each one. Extra words therefore have to be added before the check runs.
 */
#include "Preset/PresetSpelling.h"

#include "Preset/PresetData.h"
#include "Preset/PresetValidation.h"

#include "basictools/Log.h"
#include "basictools/RegularFile.h"

#include <hunspell/hunspell.hxx>

#include <sstream>

namespace Vorlake::JuceVorlakeLib
{

HunspellSpellingDictionary::HunspellSpellingDictionary(std::unique_ptr<Hunspell> inHunspell)
    : mHunspell(std::move(inHunspell))
{
}

// Defined here, where the Hunspell header is included, because unique_ptr needs the complete type
// to delete it.
HunspellSpellingDictionary::~HunspellSpellingDictionary() = default;

std::unique_ptr<HunspellSpellingDictionary>
HunspellSpellingDictionary::Load(const std::filesystem::path& inAffixFile,
                                 const std::filesystem::path& inDictionaryFile)
{
    // With an error_code, is_regular_file reports a failure as false instead of throwing, so an
    // unreadable path ends in the null result too.
    std::error_code error;
    if (!std::filesystem::is_regular_file(inAffixFile, error) ||
        !std::filesystem::is_regular_file(inDictionaryFile, error))
    {
        CLog::Write("preset", kLogError, KYV_LOG_HERE, "Spelling dictionary not found: ", inAffixFile.string(), " and ",
                    inDictionaryFile.string());
        return nullptr;
    }
    auto hunspell = std::make_unique<Hunspell>(inAffixFile.c_str(), inDictionaryFile.c_str());
    return std::unique_ptr<HunspellSpellingDictionary>(new HunspellSpellingDictionary(std::move(hunspell)));
}

void HunspellSpellingDictionary::AddWords(const std::vector<std::string>& inWords)
{
    for (const std::string& word : inWords)
        if (!word.empty())
            mHunspell->add(word);
}

bool HunspellSpellingDictionary::AddWordsFromFile(const std::filesystem::path& inPath)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(inPath, error))
        return false;
    // add_dic returns 0 on success, so false covers both a missing file and one Hunspell could not
    // add.
    return mHunspell->add_dic(inPath.c_str()) == 0;
}

bool HunspellSpellingDictionary::IsCorrect(const std::string& inWord)
{
    return mHunspell->spell(inWord);
}

std::vector<std::string> HunspellSpellingDictionary::Suggest(const std::string& inWord)
{
    return mHunspell->suggest(inWord);
}

std::vector<std::string> SpellingTokensOfWord(const std::string& inWord)
{
    std::string word = inWord;
    static constexpr std::string_view kTrailing = "?,;:!+&-.";
    // Removes a single trailing mark, so "end.." keeps one dot. It comes before the brackets so
    // that "(warm)," becomes "(warm)" and then "warm".
    if (!word.empty() && kTrailing.find(word.back()) != std::string_view::npos)
        word.pop_back();
    if (word.size() >= 2)
    {
        static constexpr std::pair<char, char> kEnclosing[] = {{'(', ')'}, {'[', ']'}, {'"', '"'}, {'\'', '\''}};
        for (const auto& [open, close] : kEnclosing)
            if (word.front() == open && word.back() == close)
            {
                word = word.substr(1, word.size() - 2);
                break;
            }
    }
    if (word.size() >= 2)
    {
        // The first and last characters are left out of the search, so "/pad" stays whole while
        // "pad/lead" gives "pad" and "lead".
        const std::size_t inner = word.substr(1, word.size() - 2).find('/');
        if (inner != std::string::npos)
        {
            const std::size_t slash = word.find('/');
            return {word.substr(0, slash), word.substr(slash + 1)};
        }
    }
    return {word};
}

// Adds one result with code 44 per misspelled token, for example "Name: brigth -> (bright,
// birth)"; without suggestions the arrow part is missing. Repeated mistakes are reported each
// time.
void PresetValidationReport::CheckCommentSpelling(const PresetData& inPreset, IPresetSpellingDictionary& ioDictionary)
{
    const std::int32_t instrument = inPreset.mId.mInstrumentId;
    if (instrument == 16 || instrument == 18)
        return;
    const std::string prefix = inPreset.mId.mName + ": ";
    std::vector<std::string> findings;
    std::istringstream words(inPreset.mId.mComment);
    std::string word;
    while (words >> word)
        for (const std::string& token : SpellingTokensOfWord(word))
        {
            if (ioDictionary.IsCorrect(token))
                continue;
            std::string text = token;
            const std::vector<std::string> suggestions = ioDictionary.Suggest(token);
            if (!suggestions.empty())
            {
                text += " -> (";
                for (std::size_t i = 0; i < suggestions.size(); ++i)
                    text += (i > 0 ? ", " : "") + suggestions[i];
                text += ")";
            }
            findings.push_back(std::move(text));
        }
    for (const std::string& finding : findings)
        AddResult(44, prefix + finding, inPreset);
}

} // namespace Vorlake::JuceVorlakeLib
