// The spelling dictionary of the comment check: English word lists with an
// additional list of the maker's terms, behind a small interface so the check
// can run on any dictionary.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class Hunspell;

namespace Vorlake::JuceVorlakeLib
{

class IPresetSpellingDictionary
{
public:
    virtual ~IPresetSpellingDictionary() = default;
    // Whether the word is spelled correctly.
    virtual bool IsCorrect(const std::string& inWord) = 0;
    // Suggested spellings of a word, best first (may be empty).
    virtual std::vector<std::string> Suggest(const std::string& inWord) = 0;
};

// A Hunspell dictionary (UTF-8 words).
class HunspellSpellingDictionary : public IPresetSpellingDictionary
{
public:
    // The system's US English dictionary.
    static constexpr const char* kDefaultAffixFile = "/usr/share/hunspell/en_US.aff";
    static constexpr const char* kDefaultDictionaryFile = "/usr/share/hunspell/en_US.dic";

    // Loads the two files; nullptr (logged) when either is missing.
    static std::unique_ptr<HunspellSpellingDictionary>
    Load(const std::filesystem::path& inAffixFile = kDefaultAffixFile,
         const std::filesystem::path& inDictionaryFile = kDefaultDictionaryFile);
    ~HunspellSpellingDictionary() override;

    // Adds words (the maker's terms) for this dictionary's lifetime.
    void AddWords(const std::vector<std::string>& inWords);
    // Adds a dictionary file (a word count, then one word a line with its
    // affix flags, read with this dictionary's affix rules); false when it
    // cannot be read.
    bool AddWordsFromFile(const std::filesystem::path& inPath);

    bool IsCorrect(const std::string& inWord) override;
    std::vector<std::string> Suggest(const std::string& inWord) override;

private:
    explicit HunspellSpellingDictionary(std::unique_ptr<Hunspell> inHunspell);
    std::unique_ptr<Hunspell> mHunspell;
};

// The tokens the dictionary is asked about for one comment word: one trailing
// punctuation character dropped, enclosing brackets or quotes dropped, a word
// with an inner slash split into the texts on either side of its first slash.
std::vector<std::string> SpellingTokensOfWord(const std::string& inWord);

} // namespace Vorlake::JuceVorlakeLib
