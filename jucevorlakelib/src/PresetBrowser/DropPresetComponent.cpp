/*
 * Turns the toolkit's drag callbacks into a highlight colour and into signals that other
 * components can connect to. Each handler first checks that drops are enabled and that the source
 * is of interest, then stops any running fade, so the timer and a drag do not fight over the
 * current colour. Enter and exit are also passed up to the enclosing drop groups, while a drop
 * ends in the signal that carries path and slot number. The fade is a timer that re-arms itself
 * tick by tick and repaints with falling alpha. The end of the file binds XML tags to the creators
 * of the preset widgets.
 */
#include "PresetBrowser/DropPresetComponent.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/MouseEnterGroup.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "PresetBrowser/BrowserCombobox.h"
#include "PresetBrowser/IPresetDragSource.h"
#include "PresetBrowser/PresetSavePopup.h"
#include "graphics/AColour.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <cmath>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Null when the dragged component has been deleted meanwhile (the toolkit holds it weakly) or is
// not a preset source at all; the cast of a null pointer is null too, so one test by the caller
// covers both.
IPresetDragSource* PresetSourceOf(const juce::DragAndDropTarget::SourceDetails& inDetails)
{
    return dynamic_cast<IPresetDragSource*>(inDetails.sourceComponent.get());
}

// The slot number of the node; the builder names the file around the message.
int ReadSlot(const XmlNode& inNode, const std::string& inName, SShared& ioShared)
{
    // A node without the attribute gets slot 0; only a present but unreadable value is an error.
    const XmlAttribute* attribute = FindXmlAttribute(&inNode, "slot");
    if (attribute == nullptr)
        return 0;
    const std::string text = ioShared.ExpandConstants(std::string(XmlValue(attribute)));
    try
    {
        // Text without a leading number and a number too large for an int both throw, and both end
        // in the message below.
        return std::stoi(text);
    }
    catch (const std::exception&)
    {
        KYV_THROW("Node <", XmlName(&inNode), "> \"", inName, "\": attribute (slot) is not a number: \"", text, "\"");
    }
}
} // namespace

DropPresetComponent::DropPresetComponent(const std::string& inName, int inSlot, bool inDragOnly)
    : SmartComponent(inName), mSlot(inSlot), mDragOnly(inDragOnly)
{
    // The signals are looked up by these strings, so renaming one breaks the connections made
    // under the old name. Both slots capture this, which ties them to the lifetime of the
    // component.
    RegisterSignal<void(const std::string&, int)>("SlotToLoad", &mSlotToLoad);
    RegisterSignal<void(int)>("DragEnteredOnDragOnly", &mDragEnteredOnDragOnly);
    RegisterSignal<void()>("DragEnter", &mDragEnter);
    RegisterSignal<void()>("DragExit", &mDragExit);
    RegisterSignal<void(int)>("DragIsOver", &mDragIsOver);
    RegisterSlot<void()>("StartDraggingPreset", [this] { StartFade(); });
    RegisterSlot<void(int)>("DisableDropPreset", [this](int inValue) { SetDropDisabled(inValue); });
}

DropPresetComponent::~DropPresetComponent()
{
    stopTimer();
    DisconnectIncomingConnections();
}

std::unique_ptr<SmartComponent> DropPresetComponent::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                            const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(inNode);
    const int slot = ReadSlot(inNode, inName, shared);
    // Only the presence of the attribute counts, on the node or its style; its value is not read.
    const bool dragOnly = XMLUtils::GetAttribute("drag_only", &inNode, style) != nullptr;
    auto component = std::make_unique<DropPresetComponent>(inName, slot, dragOnly);
    // Without this attribute the drag colour stays kNoHighlight, and a drag over the zone then
    // paints nothing.
    if (const XmlAttribute* colour = XMLUtils::GetAttribute("fg_drag_color", &inNode, style))
        component->mDragColour =
            AColour::ParseColourExpression(shared, shared.ExpandConstants(std::string(XmlValue(colour))));
    return component;
}

void DropPresetComponent::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    if (mDragOnly)
        return;
    // A drag-only zone never changes its colour, so it keeps the transparent default and skips
    // this.
    mNormalColour = GetLookColour(kForegroundColour, kNormalLook);
}

bool DropPresetComponent::isInterestedInDragSource(const SourceDetails& inDetails)
{
    IPresetDragSource* source = PresetSourceOf(inDetails);
    if (source == nullptr)
        return false;
    // A drop zone loads one preset, so a drag of none or of several is refused here; a drag-only
    // zone takes part whatever the count.
    return mDragOnly || source->CountDraggedPresets() == 1;
}

void DropPresetComponent::SetCurrentColour(juce::Colour inColour)
{
    mCurrentColour = inColour;
    repaint();
}

void DropPresetComponent::itemDragEnter(const SourceDetails& inDetails)
{
    // isInterestedInDragSource does not look at mDropEnabled, so a disabled zone still gets the
    // callbacks and each handler has to test the flag itself.
    if (!mDropEnabled || !isInterestedInDragSource(inDetails))
        return;
    // A fade still running would replace the highlight at its next tick.
    stopTimer();
    mDragEnter();
    mDragIsOver(1);
    if (mDragOnly)
        mDragEnteredOnDragOnly(1);
    else
        SetCurrentColour(mDragColour);
    // The walk goes on to the top instead of ending at the first group, so nested groups all hear
    // of the drag.
    for (juce::Component* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* group = dynamic_cast<DropComponentMouseGroup*>(parent))
            group->itemDragEnter(inDetails);
}

void DropPresetComponent::itemDragExit(const SourceDetails& inDetails)
{
    if (!mDropEnabled || !isInterestedInDragSource(inDetails))
        return;
    stopTimer();
    mDragExit();
    mDragIsOver(0);
    if (!mDragOnly)
        SetCurrentColour(mNormalColour);
    // The groups release the drag only when it really left (the position the
    // toolkit reports then), judged relative to this zone.
    for (juce::Component* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* group = dynamic_cast<DropComponentMouseGroup*>(parent))
            group->itemDragExit(inDetails);
}

void DropPresetComponent::itemDropped(const SourceDetails& inDetails)
{
    if (!mDropEnabled || mDragOnly || !isInterestedInDragSource(inDetails))
        return;
    stopTimer();
    SetCurrentColour(mNormalColour);
    // The source cannot be null here, since isInterestedInDragSource has just accepted it. An
    // empty path still resets the highlight and is logged, but sends no signal.
    const std::string path = PresetSourceOf(inDetails)->GetDraggedPresetPath();
    CLog::Write("gui", kLogNotice, "drop on slot ", mSlot, " preset ", path);
    if (!path.empty())
        mSlotToLoad(path, mSlot);
}

void DropPresetComponent::StartFade()
{
    if (!mDropEnabled || mDragOnly)
        return;
    // Steps run from 10 down to 0. The first tick comes after 10 ms and the others 100 ms apart,
    // so the colour is gone after about a second.
    mFadeStep = 10;
    startTimer(10);
}

void DropPresetComponent::SetDropDisabled(int inValue)
{
    // Zero and negative values enable the zone. A fade in progress is not stopped here; its next
    // tick sees the flag and ends.
    mDropEnabled = inValue <= 0;
}

void DropPresetComponent::timerCallback()
{
    // The toolkit's timer repeats by itself, so it is stopped first and only started again at the
    // end; an early return therefore ends the fade. After step 0 the counter is -1, and the next
    // tick leaves here.
    stopTimer();
    if (!mDropEnabled || mDragOnly || mFadeStep > 10 || mFadeStep < 0)
        return;
    // The drag colour's own alpha is scaled by a tenth per step: alpha 128 at step 5 gives 0.502 *
    // 0.5 = 0.251, which becomes byte 64 below.
    const float alpha = (static_cast<float>(mDragColour.getAlpha()) / 255.f) * static_cast<float>(mFadeStep) * 0.1f;
    const juce::uint8 byte = alpha <= 0.f   ? juce::uint8(0)
                             : alpha >= 1.f ? juce::uint8(255)
                                            : static_cast<juce::uint8>(std::lround(alpha * 255.f));
    // The byte type matters: withAlpha also has a float overload, which expects 0 to 1.
    SetCurrentColour(mDragColour.withAlpha(byte));
    --mFadeStep;
    startTimer(100);
}

void DropPresetComponent::PaintDebugFrame(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintDebugFrame(ioGraphics);
    // Drawn after the base class, so the highlight lies over what that painted.
    if (mDropEnabled && mCurrentColour.getARGB() != kNoHighlight)
        GetLook(kNormalLook).FillWithColour(ioGraphics, mCurrentColour);
}

void RegisterPresetSaveWidgets()
{
    UIBuilder::RegisterWidgetCreator("droppresetcomponent", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                               const std::string& inTitle, bool& /*ioChildren*/) {
        return DropPresetComponent::Create(ioBuilder, inNode, inTitle);
    });
    UIBuilder::RegisterWidgetCreator(
        "browsercombobox", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                              bool& /*ioChildren*/) { return BrowserCombobox::Create(ioBuilder, inNode, inTitle); });
    // Slot index 0 of that instrument, and any slot of another one, gets the real popup.
    UIBuilder::RegisterWidgetCreator("preset-save-popup",
                                     [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                                        bool& ioChildren) -> std::unique_ptr<SmartComponent> {
                                         // That instrument's slot UIs save through their host: an empty stand-in.
                                         if (ioBuilder.GetShared().mSlotIndex != 0 &&
                                             ioBuilder.GetInstrumentName() == "Velmora")
                                         {
                                             ioChildren = false;
                                             return std::make_unique<SmartComponent>(inTitle);
                                         }
                                         return PresetSavePopup::Create(ioBuilder, inNode, inTitle);
                                     });
}

} // namespace Vorlake::JuceVorlakeLib
