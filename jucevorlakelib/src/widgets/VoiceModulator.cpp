/*
 * Flashes a child by swapping its foreground colour and restoring it when a one-shot timer fires.
 * Create reads the node and settles between two modes. With one parameter, UpdateViewFromModel
 * turns the value into a child index, restores the lit children and highlights the chosen one.
 * With a list, UpdateGate treats each parameter as the gate of a child found from its id. mLit
 * records which children are lit and is sized only once the children are loaded.
 */
#include "widgets/VoiceModulator.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"

#include "basictools/XmlTools.h"

#include <cstdint>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

VoiceModulator::VoiceModulator(const std::string& inName, IViewControllerGenerator* inGenerator,
                               const std::vector<int>& inParamIds, bool inListMode, juce::Colour inActiveColour)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this), mActiveColour(inActiveColour),
      mFirstParamId(inListMode && !inParamIds.empty() ? inParamIds.front() : 0), mListMode(inListMode)
{
}

VoiceModulator::~VoiceModulator()
{
    // The members are destroyed before the Timer base, so the timer is stopped first and no
    // callback can walk a destroyed mLit.
    stopTimer();
}

std::unique_ptr<SmartComponent> VoiceModulator::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                       const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    // A non-empty list selects gate mode, even if it holds a single id. Otherwise the single
    // parameter is wrapped in a list of one, since the constructor takes a list in both modes.
    const bool listMode = !record.mParamIds.empty();
    const std::vector<int> ids = listMode ? record.mParamIds : std::vector<int>{record.mParamId};
    // The active colour is the node's own: a style does not give it.
    juce::Colour active(0x00000000u);
    if (const XmlAttribute* colour = FindXmlAttribute(&inNode, "active-color"))
        active = AColour::ColourFromAttribute(colour, shared);
    return std::make_unique<VoiceModulator>(inName, &ioBuilder, ids, listMode, active);
}

void VoiceModulator::UpdateAfterChildrenLoading()
{
    // Until this runs mLit is empty, so IsLit answers false for any index and Highlight records
    // nothing as lit.
    mLit.assign(static_cast<std::size_t>(GetNumNamedChildren()), false);
}

int VoiceModulator::ChildIndex(int inValue) const
{
    const auto count = static_cast<std::uint32_t>(GetNumNamedChildren());
    if (count == 0)
        return -1;
    // The unsigned conversion keeps the index in range for negative input: with 4 children, 5
    // gives 1 and -1 (4294967295 unsigned) gives 3.
    return static_cast<int>(static_cast<std::uint32_t>(inValue) % count);
}

bool VoiceModulator::IsLit(int inIndex) const
{
    return inIndex >= 0 && static_cast<std::size_t>(inIndex) < mLit.size() && mLit[static_cast<std::size_t>(inIndex)];
}

// Call this only for a child that is not lit. A second call would save the active colour as the
// one to restore, and the child would keep it after the flash.
void VoiceModulator::Highlight(int inIndex)
{
    SmartComponent* child = GetNamedChildAt(inIndex);
    if (child == nullptr)
        return;
    stopTimer();
    mSavedColour = child->GetForeground().GetColour();
    child->GetForeground().SetColour(mActiveColour);
    child->repaint();
    repaint();
    if (static_cast<std::size_t>(inIndex) < mLit.size())
        mLit[static_cast<std::size_t>(inIndex)] = true;
    mCurrentIndex = inIndex;
    startTimer(kFlashMs);
}

void VoiceModulator::Unhighlight(int inIndex)
{
    if (!IsLit(inIndex))
        return;
    mLit[static_cast<std::size_t>(inIndex)] = false;
    if (SmartComponent* child = GetNamedChildAt(inIndex))
    {
        child->GetForeground().SetColour(mSavedColour);
        child->repaint();
    }
}

void VoiceModulator::UpdateViewFromModel(int inParamId)
{
    // Without children there is nothing to flash, and no count to take the
    // index modulo.
    // Visible, inside visible parents, on a window that is not minimised: a
    // modulator on no window at all shows nothing and flashes nothing.
    if (!isShowing() || GetNumNamedChildren() == 0)
        return;
    if (mListMode)
    {
        UpdateGate(inParamId);
        return;
    }
    const float value = GetParameterController(inParamId).GetNormalizedValue();
    const float x = static_cast<float>(GetNumNamedChildren() - 1) * value;
    // Rounds to the nearest child, halves away from zero: with 4 children a value of 0.5 gives x =
    // 1.5 and index 2. mFirstParamId is 0 in this mode, so the subtraction below changes nothing.
    const int rounded = static_cast<int>(x >= 0.0f ? x + 0.5f : x - 0.5f);
    const int k = ChildIndex(rounded - mFirstParamId);
    for (int i = 0; i < GetNumNamedChildren(); ++i)
        Unhighlight(i);
    Highlight(k);
}

void VoiceModulator::UpdateGate(int inParamId)
{
    if (GetNumNamedChildren() == 0)
        return;
    const bool on = GetParameterController(inParamId).GetNormalizedValue() == 1.0f;
    // Children follow the ids by their distance from the first one: with a first id of 40, id 42
    // belongs to child 2.
    const int k = ChildIndex(inParamId - mFirstParamId);
    if (on && !IsLit(k))
        Highlight(k);
    else if (k == mCurrentIndex)
    {
        // A notification for the child highlighted last restarts the full flash time, even when
        // its gate closes, so a very short gate stays visible.
        stopTimer();
        startTimer(kFlashMs);
    }
    else if (IsLit(k))
        Unhighlight(k);
}

void VoiceModulator::timerCallback()
{
    // JUCE timers repeat until stopped, so this makes the flash a one-shot. One timer serves all
    // lit children and they go dark together.
    stopTimer();
    for (int i = 0; i < static_cast<int>(mLit.size()); ++i)
        Unhighlight(i);
}

void RegisterVoiceModulatorWidget()
{
    UIBuilder::RegisterWidgetCreator(
        "voicemodulator", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                             bool& /*ioChildren*/) { return VoiceModulator::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
