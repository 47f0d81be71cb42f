// What the hardware display manager keeps for the full-screen keyboard's
// screen tree: the modified flag of the shown preset, the playlists and the
// octave and transpose LEDs of the part shortcuts.
#include "Midi/OutputHWManager.h"

#include "Midi/Controllers/MidiControllerBrowser.h"
#include "Params/BaseParameter.h"
#include "Params/ParameterDescriptors.h"
#include "basictools/DiscreteValues.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::WrapperLib
{

// The flag is stored before the signal fires, so a preset screen that asks IsShownPresetModified()
// from its slot reads the new state. Without a tree only the flag changes.
void OutputHWManager::SetShownPresetModified(bool inModified)
{
    mShownPresetModified = inModified;
    if (mBrowser != nullptr)
        mBrowser->mPresetBrowsingSignal();
}

void OutputHWManager::SetActivePlaylist(int /*inPlaylist*/)
{
    CLog::Write("controllers", kLogWarning, "TODO: setting active playlist not implemented");
}

void OutputHWManager::UpdateTransposeLeds()
{
    if (!IsOrvex())
        return;
    // At 0.5 or below the shortcuts count as not held, and nothing is written: the four LEDs keep
    // their last values.
    BaseParameter* shortcuts = mOwner.FindHardwareParam("ControlPartShortcuts");
    if (shortcuts == nullptr || !shortcuts->GetValue()->IsFloat() || shortcuts->GetValue()->GetFloat() <= 0.5f)
        return;
    // Any value of mTransposePart other than 1 selects part 1.
    const std::string slot = mTransposePart == 1 ? "Slot2_" : "Slot1_";
    struct Led
    {
        const char* mLed;
        const char* mSource;
        bool mPlus;
    };
    static const Led kLeds[] = {{"HWOctaveMinusLEDColor", "TransposeOctave", false},
                                {"HWOctavePlusLEDColor", "TransposeOctave", true},
                                {"HWTransposeMinusLEDColor", "Transpose", false},
                                {"HWTransposePlusLEDColor", "Transpose", true}};
    for (const Led& led : kLeds)
    {
        BaseParameter* target = mOwner.FindHardwareParam(led.mLed);
        BaseParameter* source = mOwner.FindHardwareParam(slot + led.mSource);
        if (target == nullptr || source == nullptr || !source->GetValue()->IsFloat())
            continue;
        const std::vector<std::string>& names = source->GetItemList().mNames;
        // The neutral position is looked up by its label "0", so the list need not have it in the
        // middle. A list without that label leaves its LED as it was.
        const auto zero = std::find(names.begin(), names.end(), "0");
        const std::size_t items = source->GetNbItems();
        if (zero == names.end() || items < 2)
            continue;
        const int z = static_cast<int>(zero - names.begin());
        const int position = ItemOfNormalised(static_cast<int>(items), source->GetValue()->GetFloat());
        // With "0" at index 4, position 6 lights the plus LED and position 3 the minus LED;
        // position 4 lights neither.
        const bool shifted = led.mPlus ? position > z : position < z;
        const std::size_t ledItems = std::max<std::size_t>(target->GetNbItems(), 1);
        // A lit LED takes item 2 for part 1 and item 3 for part 2, item 0 is dark. With 8 items,
        // part 2 writes 3 / 8 = 0.375. The minimum of one item above prevents a division by zero.
        const float value = static_cast<float>(shifted ? mTransposePart + 2 : 0) / static_cast<float>(ledItems);
        mOwner.SetHardwareParam(target->GetId(), ParamValue(value));
    }
}

} // namespace Vorlake::WrapperLib
