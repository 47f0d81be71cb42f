// A slot of the editor onto which the user drops one preset dragged from a
// preset list: it highlights itself while such a drag is over it, tells the
// enclosing drop groups about the drag, and on a drop announces the preset's
// path with its slot number ("SlotToLoad"), which the GUI XML connects to the
// load of that slot. A drag-only zone reacts to drags of any count but never
// takes a drop.
#pragma once

#include "DeclarativeUI/SmartComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
class SShared;
} // namespace DeclarativeUI

class DropPresetComponent : public DeclarativeUI::SmartComponent, public juce::DragAndDropTarget, private juce::Timer
{
public:
    // The "no highlight" colour: transparent white.
    static constexpr juce::uint32 kNoHighlight = 0x00ffffffu;

    DropPresetComponent(const std::string& inName, int inSlot, bool inDragOnly);
    ~DropPresetComponent() override;

    // Reads "slot" (a number, a constant allowed), "drag_only" and
    // "fg_drag_color"; a "slot" that is not a number fails the build naming
    // the node and the attribute.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void UpdateAfterChildrenLoading() override;
    void PaintDebugFrame(juce::Graphics& ioGraphics) override;

    bool isInterestedInDragSource(const SourceDetails& inDetails) override;
    void itemDragEnter(const SourceDetails& inDetails) override;
    void itemDragMove(const SourceDetails& /*inDetails*/) override {}
    void itemDragExit(const SourceDetails& inDetails) override;
    void itemDropped(const SourceDetails& inDetails) override;
    bool shouldDrawDragImageWhenOver() override { return true; }

    int GetSlot() const { return mSlot; }
    bool IsDragOnly() const { return mDragOnly; }
    bool IsDropEnabled() const { return mDropEnabled; }
    void SetDragColour(juce::Colour inColour) { mDragColour = inColour; }
    juce::Colour GetCurrentColour() const { return mCurrentColour; }
    juce::Colour GetNormalColour() const { return mNormalColour; }
    bool IsFading() const { return isTimerRunning(); }
    int GetFadeStep() const { return mFadeStep; }
    // One tick of the fade, as the timer runs it.
    void RunFadeStep() { timerCallback(); }

private:
    void timerCallback() override;
    void StartFade();
    void SetDropDisabled(int inValue);
    void SetCurrentColour(juce::Colour inColour);

    int mSlot = 0;
    int mFadeStep = 10;
    bool mDropEnabled = true;
    bool mDragOnly = false;
    juce::Colour mDragColour{kNoHighlight};
    juce::Colour mNormalColour{kNoHighlight};
    juce::Colour mCurrentColour{kNoHighlight};
    DeclarativeUI::SignalOf<void(const std::string&, int)> mSlotToLoad;
    DeclarativeUI::SignalOf<void(int)> mDragEnteredOnDragOnly;
    DeclarativeUI::SignalOf<void()> mDragEnter;
    DeclarativeUI::SignalOf<void()> mDragExit;
    DeclarativeUI::SignalOf<void(int)> mDragIsOver;
};

// Registers the creators of the preset drop zone, the browser combo box and
// the save popup.
void RegisterPresetSaveWidgets();

} // namespace Vorlake::JuceVorlakeLib
