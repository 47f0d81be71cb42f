// libFuzzer target of the tutorial file reader: any text is read into a
// tutorial or rejected with its logged reasons, never a crash or a hang, and
// an accepted tutorial's records are within what the text could give.
#include "Tutorials/TutorialFile.h"

#include "DeclarativeUI/SShared.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::Tutorials;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    static DeclarativeUI::SShared shared;
    const std::string text(reinterpret_cast<const char*>(inData), inSize);
    TutorialSet set;
    std::string category;
    std::string news;
    // No presets root: a screen preset is accepted only when the value, taken
    // as a path by itself, names an existing entry ("." does).
    const bool accepted = ReadTutorialText({"Fuzz", "fuzz.xml"}, text, shared, {}, category, news, set);
    // A category's title may be empty: a category element is taken as written.
    if (accepted != (set.mTutorials.size() == 1))
        std::abort();
    for (const Tutorial& tutorial : set.mTutorials)
        for (const TutoStep& step : tutorial.mSteps)
        {
            std::error_code error;
            if ((!step.mPreset.empty() && !std::filesystem::exists(step.mPreset, error)) ||
                step.mScreen.mCondition != kConditionNext)
                std::abort();
            for (const TutoText& item : step.mScreen.mTexts)
                if (item.mStyle < 0 || item.mStyle >= kStyleCount)
                    std::abort();
        }
    (void)GetDisplayTitle(text.substr(0, 64));
    return 0;
}
