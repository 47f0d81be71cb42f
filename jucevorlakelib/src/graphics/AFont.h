// The process-wide font registry: a GUI XML font name is an installed typeface
// or a font file of the resources' "fonts/" folder. Fonts are remembered under
// the name they were asked for, so that a font attribute reads back as written.
#pragma once

#include "CaseChecker.h"
#include "basictools/Singleton.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

// The letter case of every font file path it opens is checked (when the
// check is on), as for images.
class AFont : public CSingleton<AFont>, public CaseChecker
{
public:
    // The font of a name; an unknown name that is no file under "fonts/" throws
    // "Font NAME not existing on folder fonts/".
    juce::Font GetFont(const std::string& inName);
    // The name under which the font's typeface was first requested, else its typeface name.
    std::string GetFontName(const juce::Font& inFont) const;
    // The typeface of the file "fonts/" + name, found through the resource folders.
    juce::Typeface::Ptr LoadFont(const std::string& inName);
    // In reload mode a font file is read again the first time it is asked for
    // (an editor rebuilt after its files changed); leaving the mode forgets
    // which ones were.
    void SetReloadMode(bool inOn);
    bool IsReloadMode() const { return mReloadMode; }

private:
    friend class CSingleton<AFont>;
    AFont();

    std::map<std::string, juce::Font, std::less<>> mFonts;
    std::vector<std::string> mSystemTypefaceNames;
    std::unordered_map<std::string, std::string> mRequestedNames;
    bool mReloadMode = false;
    std::set<std::string, std::less<>> mReloaded;
};

} // namespace Vorlake::JuceVorlakeLib
