/*
 * Implements two actions that react to parameter changes. The first shows one of two panels, with
 * its optional preset list, depending on the value of the envelope that a selector parameter
 * points to. The second caps the polyphony by the unison voice count and disables the choices
 * above the cap. Both are built by a Create method that checks the parameter list, because
 * UpdateViewFromModel identifies parameters by their position in it. From there control passes to
 * SelectPanel in the first action and to Evaluate in the second.
 */
#include "actions/VoiceConstraints.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/UIBuilderUtils.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"

#include <algorithm>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// -- Envelope panels ------------------------------------------------------------------

std::unique_ptr<MsegPanelManager> MsegPanelManager::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                           const std::string& inTitle)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inTitle, shared);
    const std::string count = XMLUtils::GetStringAttribute("nb-envs", &inNode, shared.GetStyleNode(inNode), "0");
    const int envelopes = std::atoi(count.c_str());
    // The list holds the selector first, then one parameter for each envelope: nb-envs="4" needs 5
    // parameters.
    if (record.mParamIds.size() != static_cast<std::size_t>(envelopes) + 1)
        KYV_THROW("[Envelope Panel Manager] Wrong number of parameters, expected : ", envelopes + 1,
                  ", actual : ", record.mParamIds.size());
    auto manager = std::make_unique<MsegPanelManager>(inTitle, &ioBuilder, record.mParamIds, envelopes);
    SmartComponent* root = ioBuilder.GetRootComponent();
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string name(XmlName(child));
        if (name != "panel" && name != "presets")
            continue;
        const std::string target = XMLUtils::GetStringAttribute("name", child, nullptr, "");
        // The lookup happens while the action is being created, so the named components must
        // already be in the tree under the root. A missing root ends in the same exception as an
        // unknown name.
        SmartComponent* component = root != nullptr ? root->FindChild(target, true) : nullptr;
        if (component == nullptr)
            KYV_THROW("[Mseg Panel Manager] Component ", target, " does not exist.");
        // The order of the tags matters: the first panel is shown for a deciding value of 0 and
        // the second for a value above 0. Preset lists are paired with panels by the same order.
        if (name == "panel")
            manager->AddPanel(component);
        else
            manager->AddPresetList(component);
    }
    return manager;
}

MsegPanelManager::MsegPanelManager(const std::string& inTitle, IViewControllerGenerator* inGenerator,
                                   const std::vector<int>& inParamIds, int inEnvelopeCount)
    : IViewControlled(inGenerator, inParamIds, nullptr), ISmartComponentListener(inTitle),
      mEnvelopeCount(inEnvelopeCount), mParamIds(inParamIds)
{
}

void MsegPanelManager::AddPanel(SmartComponent* inPanel)
{
    // Two is the number SelectPanel works with; it tells the panels apart by index 0 and 1.
    if (mPanels.size() == 2)
        KYV_THROW("[Envelope Panel Manager] Trying to have more than 2 panels.");
    mPanels.push_back(inPanel);
}

void MsegPanelManager::AddPresetList(SmartComponent* inList)
{
    if (mPresetLists.size() == 2)
        KYV_THROW("[Envelope Panel Manager] Trying to have more than 2 presets.");
    mPresetLists.push_back(inList);
}

// Position 0 is the selector, and position p above 0 belongs to envelope p - 1. A selector change
// picks a new envelope and reads that envelope's parameter; an envelope change counts only for the
// envelope now selected. Ids that are not in the list are ignored.
void MsegPanelManager::UpdateViewFromModel(int inParamId)
{
    const auto it = std::find(mParamIds.begin(), mParamIds.end(), inParamId);
    if (it == mParamIds.end())
        return;
    const auto position = static_cast<int>(it - mParamIds.begin());
    int deciding = inParamId;
    if (position == 0)
    {
        IBoundParameterController& selector = GetParameterController(inParamId);
        const int values = selector.GetDiscreteValueCount();
        // With 5 selector values, 0.5 gives int(2.5) = 2, and 1.0 gives 5, which the clamp brings
        // back to 4. A selector without discrete values falls back to 0.
        const int k = values > 0
                          ? std::clamp(static_cast<int>(static_cast<float>(values) * selector.GetNormalizedValue()), 0,
                                       values - 1)
                          : 0;
        // Selector value 0 stands for no envelope and stores -1, which matches no envelope
        // position. The selector is then its own deciding parameter, as it sits at index 0. For k
        // = 2 envelope 1 is selected and mParamIds[2] decides.
        mSelectedEnvelope = k - 1;
        // A selector with more values than envelopes has nothing to decide
        // past the list: the selector itself decides then.
        deciding = k < static_cast<int>(mParamIds.size()) ? mParamIds[static_cast<std::size_t>(k)] : inParamId;
    }
    else if (position > mEnvelopeCount || position - 1 != mSelectedEnvelope)
        return;
    SelectPanel(GetParameterController(deciding).GetNormalizedValue() > 0.0f ? 1 : 0);
}

void MsegPanelManager::OnAllGUILoaded()
{
    // Replays the selector rather than an envelope parameter, because that path sets both the
    // selected envelope and the visible panel.
    if (!mParamIds.empty())
        UpdateViewFromModel(mParamIds.front());
}

void MsegPanelManager::SelectPanel(int inPanel)
{
    // Without exactly two panels nothing is opened or closed, and mSelectedPanel keeps its value.
    if (mPanels.size() != 2)
        return;
    for (std::size_t i = 0; i < 2; ++i)
    {
        const bool open = static_cast<int>(i) == inPanel;
        open ? mPanels[i]->OpenComponent() : mPanels[i]->CloseComponent();
        // Preset lists are optional and may be fewer than the panels, so the index is checked
        // before use.
        if (i < mPresetLists.size())
            open ? mPresetLists[i]->OpenComponent() : mPresetLists[i]->CloseComponent();
    }
    mSelectedPanel = inPanel;
}

// -- Unison and polyphony -------------------------------------------------------------

std::unique_ptr<UnisonPolyConstrainer> UnisonPolyConstrainer::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                     const std::string& inTitle)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inTitle, shared);
    // Every update reads P0 to P3 by position: a shorter list would index
    // past its end, so it stops the build with a clear error instead.
    if (record.mParamIds.size() != 4)
        KYV_THROW("[UnisonPolyConstrainer] Expected 4 parameters (poly mode, unison voices, polyphony, unison), got ",
                  record.mParamIds.size());
    std::vector<int> values{1, 2, 3, 4, 5, 6, 7, 8, 16, 32};
    if (const XmlAttribute* list = inNode.first_attribute("poly-voices"))
    {
        values.clear();
        const std::string text(XmlValue(list));
        std::size_t start = 0;
        while (start <= text.size())
        {
            // Clamping end to the text size makes the last item end the loop: in "4,8" it has end
            // = 3, so start becomes 4, past the size of 3. An item without a leading number is
            // read as 0.
            const std::size_t end = std::min(text.find(',', start), text.size());
            values.push_back(std::atoi(text.substr(start, end - start).c_str()));
            start = end + 1;
        }
    }
    // The dynamic_cast gives a null pointer when the builder does not implement
    // IPresetLoadingQuery, so mLoading may be null.
    auto constrainer = std::make_unique<UnisonPolyConstrainer>(inTitle, &ioBuilder, record.mParamIds, std::move(values),
                                                               dynamic_cast<const IPresetLoadingQuery*>(&ioBuilder));
    // Set after construction, which works because the constructor does not read the flag; it has
    // to be in place before the first poly mode update.
    if (const XmlAttribute* invert = inNode.first_attribute("invert-poly-mode"))
        constrainer->mInvertPolyMode = XMLUtils::ParseBoolAttributeWithConstants(
            invert, inTitle, shared.mDoubleConstants, shared.mStringConstants, false);
    return constrainer;
}

// Expects the four parameter ids that Create has checked for, and reads mParamIds[1] without
// testing the size. It throws when the polyphony list is empty or when the unison parameter's
// value names cannot be used as numbers.
UnisonPolyConstrainer::UnisonPolyConstrainer(const std::string& inTitle, IViewControllerGenerator* inGenerator,
                                             const std::vector<int>& inParamIds, std::vector<int> inPolyValues,
                                             const IPresetLoadingQuery* inLoading)
    : ISmartComponentListener(inTitle), IViewControlled(inGenerator, inParamIds, nullptr), mParamIds(inParamIds),
      mPolyValues(std::move(inPolyValues)), mLoading(inLoading)
{
    // The constraint divides the last polyphony value: there must be one.
    if (mPolyValues.empty())
        KYV_THROW("[UnisonPolyConstrainer] The polyphony list is empty.");
    // Sorting makes back() the largest polyphony and lets Evaluate search neighbouring entries. It
    // also means that positions refer to the sorted list, not to the order written in the
    // attribute.
    std::sort(mPolyValues.begin(), mPolyValues.end());
    RegisterSignal<void(int, int)>("DisableItem", &mDisableItem);
    IBoundParameterController& unison = GetParameterController(mParamIds[1]);
    if (!unison.IsDiscrete())
        KYV_THROW("[UnisonPolyConstrainer] Unison voices parameter must be discrete.");
    const std::vector<std::string> names = unison.GetDiscreteValueNames();
    // UpdateViewFromModel looks up the voice count by discrete index, so there must be one name
    // per value.
    if (names.size() != static_cast<std::size_t>(unison.GetDiscreteValueCount()))
        KYV_THROW("[UnisonPolyConstrainer] Unison voices list must have as many elements as unison voices parameters "
                  "discrete values.");
    for (const std::string& name : names)
    {
        char* end = nullptr;
        const long value = std::strtol(name.c_str(), &end, 10);
        // Comparing end with the start catches names without digits, and the test for the
        // terminator catches trailing text such as "2x".
        if (name.empty() || end == name.c_str() || *end != '\0')
            KYV_THROW("[UnisonPolyConstrainer] Error converting unison voices parameter list to number, ensure "
                      "strings can be cast to integers.");
        mUnisonValues.push_back(static_cast<int>(value));
    }
}

// Caches what the changed parameter says and then calls Evaluate. The mode and polyphony branches
// evaluate without force, so they have no effect on the items while the poly mode is off; the
// unison branches force it unless IsBusy returns true.
void UnisonPolyConstrainer::UpdateViewFromModel(int inParamId)
{
    const auto count = static_cast<int>(mPolyValues.size());
    if (inParamId == mParamIds[0])
    {
        const float value = GetParameterController(inParamId).GetNormalizedValue();
        // Normal mode is on for a value above 0, inverted mode for one below 0.5. A two-value
        // parameter at 0 or 1 therefore gives opposite answers in the two modes.
        mPolyOn = mInvertPolyMode ? value < 0.5f : value > 0.0f;
        Evaluate(false);
    }
    else if (inParamId == mParamIds[2])
    {
        const int index = std::clamp(GetParameterController(inParamId).GetDiscreteIndex(), 0, count - 1);
        // The report overwrites the remembered value too, so a polyphony chosen while unison is on
        // replaces the one that would have been restored.
        mCurrentPolyphony = mRememberedPolyphony = mPolyValues[static_cast<std::size_t>(index)];
        mPolyphonyNotReported = false;
        Evaluate(false);
    }
    else if (inParamId == mParamIds[1] || inParamId == mParamIds[3])
    {
        const bool busy = IsBusy();
        IBoundParameterController& controller = GetParameterController(inParamId);
        if (inParamId == mParamIds[1])
        {
            const int index =
                std::clamp(controller.GetDiscreteIndex(), 0, std::max(static_cast<int>(mUnisonValues.size()) - 1, 0));
            // Falls back to one voice when the parameter has no values, which makes unison
            // inactive.
            mUnisonVoices = mUnisonValues.empty() ? 1 : mUnisonValues[static_cast<std::size_t>(index)];
            // The voice count and the unison switch both write mUnisonActive, so the parameter
            // reported last decides.
            mUnisonActive = mUnisonVoices != 1;
        }
        else
            mUnisonActive = controller.GetNormalizedValue() > 0.5f;
        // Must run after mUnisonActive is updated and before Evaluate, which then works with the
        // restored polyphony. If 16 was lowered to 8, turning unison off writes the index of 16
        // again.
        if (!mUnisonActive && !busy && !mPolyphonyNotReported && mCurrentPolyphony != mRememberedPolyphony)
        {
            mCurrentPolyphony = mRememberedPolyphony;
            int index = count - 1;
            for (int i = 0; i < count - 1; ++i)
                if (mPolyValues[static_cast<std::size_t>(i)] == mRememberedPolyphony)
                {
                    index = i;
                    break;
                }
            WritePolyphonyIndex(index);
        }
        Evaluate(!busy);
    }
    else
        Evaluate(false);
}

void UnisonPolyConstrainer::Evaluate(bool inForce)
{
    if (!((!IsBusy() && mPolyOn) || inForce))
        return;
    const auto count = static_cast<int>(mPolyValues.size());
    // A unison count of 0 or less would divide by zero: it counts as one voice.
    const int voices = std::max(mUnisonVoices, 1);
    // Integer division rounds down. With the default list, 6 voices give 32 / 6 = 5 and 4 voices
    // give 8.
    int max = mPolyValues.back() / voices;
    int limit = count - 1;
    // Finds the last entry that does not exceed max. For 5 that is index 4, where 5 <= 5 < 6, so
    // the choices from 6 upwards get disabled. With one voice max is the largest entry, no pair
    // matches and limit stays at the last index.
    for (int i = 0; i < count - 1; ++i)
        if (mPolyValues[static_cast<std::size_t>(i)] <= max && max < mPolyValues[static_cast<std::size_t>(i) + 1])
        {
            limit = i;
            max = mPolyValues[static_cast<std::size_t>(i)];
            break;
        }
    if (mUnisonActive && mCurrentPolyphony > max)
    {
        // The old value has to be saved before it is overwritten, since the restore in
        // UpdateViewFromModel depends on it. With 6 voices a polyphony of 16 is remembered and 5
        // becomes current.
        mRememberedPolyphony = mCurrentPolyphony;
        mCurrentPolyphony = max;
        WritePolyphonyIndex(limit);
    }
    // Every item gets a signal, with 0 for the allowed ones, so turning unison off enables the
    // whole list again.
    for (int j = 0; j < count; ++j)
        mDisableItem(j, mUnisonActive && j > limit ? 1 : 0);
}

// The index is a position in the sorted list. UpdateViewFromModel reads the parameter's discrete
// index back as the same position, so the parameter's values must follow that ascending order.
void UnisonPolyConstrainer::WritePolyphonyIndex(int inIndex)
{
    const auto count = static_cast<int>(mPolyValues.size());
    const float value = NormalisedOfItem(inIndex, count);
    SetParamNormalizedValue(mParamIds[2], value, false);
}

} // namespace Vorlake::JuceVorlakeLib
