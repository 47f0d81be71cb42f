/*
 * Resolves font names to JUCE fonts, trying the installed typefaces before a font file from the
 * resource folders. The constructor collects the installed names once; GetFont searches that list
 * and passes a name it does not find to LoadFont. A successful result is cached under the
 * requested name, and the reverse map that GetFontName reads is filled in the same step. A failed
 * load leaves no cache entry, so the next request tries again.
 */
#include "graphics/AFont.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/RegularFile.h"
#include "basictools/Resources.h"

#include <algorithm>
#include <iterator>

namespace Vorlake::JuceVorlakeLib
{

AFont::AFont()
{
    for (const juce::String& name : juce::Font::findAllTypefaceNames())
        mSystemTypefaceNames.push_back(name.toStdString());
    // The generic default names need not be among the listed typefaces; without these entries
    // GetFont would look for them as files.
    mSystemTypefaceNames.push_back(juce::Font::getDefaultSansSerifFontName().toStdString());
    mSystemTypefaceNames.push_back(juce::Font::getDefaultSerifFontName().toStdString());
    mSystemTypefaceNames.push_back(juce::Font::getDefaultMonospacedFontName().toStdString());
}

void AFont::SetReloadMode(bool inOn)
{
    mReloadMode = inOn;
    if (!inOn)
        mReloaded.clear();
}

juce::Font AFont::GetFont(const std::string& inName)
{
    if (const auto it = mFonts.find(inName); it != mFonts.end())
    {
        // insert returns false for a name already read since the mode was switched on, so only the
        // first request drops the cached font and loads it anew.
        if (!mReloadMode || !mReloaded.insert(inName).second)
            return it->second;
        mFonts.erase(it);
    }
    else if (mReloadMode)
        mReloaded.insert(inName);
    juce::Font font;
    if (std::find(mSystemTypefaceNames.begin(), mSystemTypefaceNames.end(), inName) != mSystemTypefaceNames.end())
        font.setTypefaceName(juce::String(inName));
    else
    {
        CLog::Write("gui", kLogInfo, KYV_LOG_HERE, "Font ", inName, " not available on the system");
        const juce::Typeface::Ptr typeface = LoadFont(inName);
        // The fallback is returned uncached, unlike a missing file, which leaves LoadFont as an
        // exception.
        if (typeface == nullptr)
        {
            CLog::Write("gui", kLogError, KYV_LOG_HERE, "Font ", inName, " could not be loaded.");
            return juce::Font();
        }
        font = juce::Font(typeface);
    }
    // emplace keeps an existing entry, so when two names lead to one typeface the first stays.
    mRequestedNames.emplace(font.getTypefaceName().toStdString(), inName);
    mFonts.emplace(inName, font);
    return font;
}

std::string AFont::GetFontName(const juce::Font& inFont) const
{
    const std::string typeface = inFont.getTypefaceName().toStdString();
    const auto it = mRequestedNames.find(typeface);
    return it == mRequestedNames.end() ? typeface : it->second;
}

juce::Typeface::Ptr AFont::LoadFont(const std::string& inName)
{
    // A font error names the operation, not the source file, so that a GUI
    // author reading the log knows which request failed.
    static constexpr const char* kLoadFont = "AFont::LoadFont";
    const std::string relative = "fonts/" + inName;
    Resources* resources = Resources::GetInstance();
    resources->EnsureInitialized();
    std::string folder;
    if (!resources->FindFile(relative, folder, false))
        throw CException(MakeMessage("Font ", inName, " not existing on folder fonts/"), kLoadFont, __LINE__);
    const std::string path = folder + relative;
    CheckPathCase(path);
    const std::optional<std::string> bytes = ReadDataFile(std::filesystem::u8path(path), kMaxDataFileBytes, "gui");
    if (!bytes)
        throw CException("Failed to open file " + path, kLoadFont, __LINE__);
    return juce::Typeface::createSystemTypefaceFor(bytes->data(), bytes->size());
}

} // namespace Vorlake::JuceVorlakeLib
