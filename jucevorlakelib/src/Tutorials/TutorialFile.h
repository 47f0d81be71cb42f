// The in-product tutorial files of "gui_xml/tutorials": their records, the
// listing of the folder and the reader that turns each file into a tutorial
// or rejects it with every reason logged on the "gui" channel.
#pragma once

#include "basictools/XmlTools.h"

#include <tsl/robin_map.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace Vorlake::JuceVorlakeLib
{

namespace DeclarativeUI
{
class SShared;
} // namespace DeclarativeUI

namespace Tutorials
{

struct TutoParamSet
{
    std::uint32_t mParamId = 0;
    float mValue = 0.0f;
    // The value is in the parameter's own units and is converted on use.
    bool mMapped = false;
};

struct TutoSignal
{
    std::string mDest;
    std::string mSlot;
    std::string mValue;
};

struct TutoText
{
    int mStyle = 0;
    // For the image style, the image path under "bitmap/tutorials/".
    std::string mText;
};

struct TutoZone
{
    std::string mId;
    juce::Rectangle<int> mArea;
    int mOffsetY = 0;
    std::string mParentName;
    // Working fields of the focus overlay.
    juce::Rectangle<int> mScaledArea;
    juce::Rectangle<int> mShownArea;
    juce::Component* mParent = nullptr;
};

struct TutoTooltip
{
    std::string mZoneId;
    juce::Rectangle<int> mArea;
    juce::Rectangle<int> mShownArea;
    std::string mParentName;
    std::string mText;
    bool mAutoPlace = true;
};

using TooltipMap = tsl::robin_map<std::string, std::vector<TutoTooltip>>;

// Zone and tooltip geometry beyond this many pixels is not a place in any
// editor, and would overflow an int once scaled: files giving more are refused.
inline constexpr int kMaxTutoCoordinate = 1 << 20;

// The values of the condition attribute.
inline constexpr int kConditionNext = 0;
inline constexpr int kConditionNone = 1;
// The text style numbers.
inline constexpr int kStyleCount = 11;
inline constexpr int kStyleImage = 8;

struct TutoScreen
{
    std::string mLabel;
    std::vector<TutoText> mTexts;
    int mCondition = kConditionNone;
    std::string mComponents;
    std::vector<TutoZone> mZones;
    TooltipMap mTooltips;
};

struct TutoStep
{
    std::string mPreset;
    std::vector<TutoParamSet> mParamSets;
    std::vector<TutoSignal> mSignals;
    TutoScreen mScreen;
};

struct Tutorial
{
    std::string mName;
    std::string mCategory;
    std::string mPath;
    std::string mPreset;
    std::vector<TutoStep> mSteps;
    TutoStep mClosingStep;
};

struct TutorialFileEntry
{
    std::string mName;
    std::string mPath;
};

// What one run of the reader gives for all files together.
struct TutorialSet
{
    std::vector<Tutorial> mTutorials;
    // One entry per resolved parameter of a set element, in reading order.
    std::vector<std::uint32_t> mParamIds;
    bool mCategoriesPresent = false;
};

// The style name's number, or -1 when it is not a style.
int GetStyleIndex(std::string_view inStyle);
const char* GetStyleName(int inIndex);

// Every ".xml" file under the folder, recursively, sorted by name then path;
// nothing when the folder is missing or not a folder.
std::vector<TutorialFileEntry> ListTutorialFiles(const std::string& inFolder);

// Reads the listed files. Constants and parameter names resolve through the
// build context. A screen preset is kept as written (the loader resolves it
// against the presets root). ioNewsTutorialName is only assigned (a run without a news
// screen keeps it).
TutorialSet GetTutosAndParams(const std::vector<TutorialFileEntry>& inFiles, DeclarativeUI::SShared& ioShared,
                              const std::string& inPresetsRoot, std::string& ioNewsTutorialName);

// Reads one tutorial from its text (the file reader's own step, also used
// for outside bytes handed in directly). ioCategory is the category carried
// from the previous file. True when the tutorial was accepted into ioSet.
bool ReadTutorialText(const TutorialFileEntry& inEntry, std::string inText, DeclarativeUI::SShared& ioShared,
                      const std::string& inPresetsRoot, std::string& ioCategory, std::string& ioNewsTutorialName,
                      TutorialSet& ioSet);

// The text cut at every separator, empty pieces dropped.
std::vector<std::string> SplitDroppingEmpty(const std::string& inText, char inSeparator);

// The category of the routing help tutorials, one per host, named after it.
inline constexpr const char* kRoutingHelpCategory = "Routing Help";
// The routing help shown for a host without one of its own, named as the
// host table names an unrecognised host.
inline constexpr const char* kAnyHostRoutingHelpName = "Unknown Host";

// The name cut at "_": the second piece when the first is a number, else the
// first ("01_Intro" gives "Intro", "01_Getting_Started" gives "Getting").
std::string GetDisplayTitle(const std::string& inName);
inline std::string GetDisplayTitle(const Tutorial& inTutorial)
{
    return GetDisplayTitle(inTutorial.mName);
}

// Whether a screen's preset value names an existing entry: the presets root
// followed directly by the value, or the value as a path by itself.
bool TutorialPresetExists(const std::string& inPresetsRoot, const std::string& inValue);

} // namespace Tutorials
} // namespace Vorlake::JuceVorlakeLib
