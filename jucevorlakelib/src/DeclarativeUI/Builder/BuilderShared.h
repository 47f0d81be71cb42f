// The builder's part of the build context: resolutions and skins, the slot
// the UI is built for, the build flags the widgets see, the shared managers
// and the record of the tags a build used.
#pragma once

#include "DeclarativeUI/SShared.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class IPresetManager;
} // namespace Vorlake::JuceVorlakeLib

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class UIBuilder;
class IMidiAssignmentManager;
class TextTooltipManager;
class ParamTooltipManager;

struct Resolution
{
    std::string mName;
    std::string mPath;
    int mWidth = 0;
    int mHeight = 0;
};

struct Skin
{
    std::string mName;
    std::string mDisplayName;
    std::string mSubskinFile;
};

class BuilderShared : public SShared
{
public:
    std::vector<Resolution> mResolutions;
    std::string mCurrentResolution;
    float mUIScale = 1.0f;
    // How a resolution reaches the widgets (the resolutions element's "zoom"):
    // false, the file is laid out at its last resolution and every size gives
    // the render context the UI scale; true ("content"), the file is laid out
    // at 100 % and the root zooms its content by the resolution's number.
    bool mZoomsContent = false;
    std::vector<Skin> mSkins;
    int mSlotIndex = 0;
    std::string mResourcesFolder;
    std::string mCurrentSkin;
    std::string mSizeParamText;
    int mSizeParamId = -1;
    SmartComponent* mRootComponent = nullptr;
    // The component whose actions are being built: the root, or an included
    // file's component while that file's actions are built (the container a
    // layout without "component" lays out).
    SmartComponent* mCurrentComponent = nullptr;
    SmartComponent* mMessageManagerComponent = nullptr;
    ParamTooltipManager* mParamTooltipManager = nullptr;
    // Handed to every parameter widget's MIDI-learn state (null outside the plug-in).
    IMidiAssignmentManager* mMidiAssignmentManager = nullptr;
    TextTooltipManager* mTextTooltipManager = nullptr;
    UIBuilder* mBuilder = nullptr;
    // The preset manager the preset widgets work with (null: the basic manager).
    IPresetManager* mPresetManager = nullptr;
    bool mRecordUsedComponents = false;
    std::set<std::string> mUsedComponentTags;
    bool mStrictParameters = false;
    bool mHosted = false;
    bool mStandalone = false;
    // The host detector's number of the host (0 to 47, 0 unknown), for the
    // widgets that tell hosts apart.
    std::int32_t mHostNumber = 0;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
