// Hover over a whole subtree: moving the pointer from a container onto one of
// its children is not leaving the group. The enter and exit events of the
// subtree are coalesced on the message thread, so the owner hears exactly one
// GroupEntered and one GroupExited per visit.
//
// SmartComponentMouseGroup publishes the group hover as signals,
// DropComponentMouseGroup does the same for drag and drop, and
// SmartComponentOver paints its own look over its children.
#pragma once

#include "DeclarativeUI/SmartComponent.h"

namespace Vorlake::JuceVorlakeLib
{

class MouseEnterGroup
{
public:
    explicit MouseEnterGroup(juce::Component& inWatched);
    virtual ~MouseEnterGroup();
    MouseEnterGroup(const MouseEnterGroup&) = delete;
    MouseEnterGroup& operator=(const MouseEnterGroup&) = delete;

    virtual void GroupEntered(const juce::MouseEvent& /*inEvent*/) {}
    virtual void GroupExited(const juce::MouseEvent& /*inEvent*/) {}

    // The listener that receives the mouse events of the subtree.
    juce::MouseListener& GetMouseListener() { return mListener; }
    bool IsInside() const { return mNotifiedInside; }

private:
    class Helper : public juce::MouseListener, public juce::AsyncUpdater
    {
    public:
        explicit Helper(MouseEnterGroup& inOwner) : mOwner(inOwner) {}
        void mouseEnter(const juce::MouseEvent& inEvent) override;
        void mouseExit(const juce::MouseEvent& inEvent) override;
        void handleAsyncUpdate() override;

    private:
        MouseEnterGroup& mOwner;
    };

    void Record(const juce::MouseEvent& inEvent, bool inInside);

    juce::Component* mWatched;
    Helper mListener;
    bool mNotifiedInside = false;
    bool mInside = false;
    std::optional<juce::MouseEvent> mLastEvent;
};

namespace DeclarativeUI
{

class SmartComponentMouseGroup : public SmartComponent, public MouseEnterGroup
{
public:
    explicit SmartComponentMouseGroup(const juce::String& inName = {});
    ~SmartComponentMouseGroup() override;

    void InitAfterAllGUILoaded(SShared& ioShared) override;
    void GroupEntered(const juce::MouseEvent& inEvent) override;
    void GroupExited(const juce::MouseEvent& inEvent) override;

protected:
    bool CreateSignal(const std::string& inName) override;
    bool CreateSlot(const std::string& inName) override;

private:
    bool mMouseEventsEnabled = true;
    std::unique_ptr<SignalOf<void()>> mMouseEnterSignal;
    std::unique_ptr<SignalOf<void()>> mMouseExitSignal;
    std::unique_ptr<SignalOf<void(int)>> mMouseIsOverSignal;
};

class DropComponentMouseGroup : public SmartComponent, public juce::DragAndDropTarget
{
public:
    explicit DropComponentMouseGroup(const juce::String& inName = {});
    ~DropComponentMouseGroup() override;

    void InitAfterAllGUILoaded(SShared& ioShared) override;
    bool isInterestedInDragSource(const SourceDetails& /*inDetails*/) override { return true; }
    void itemDragEnter(const SourceDetails& inDetails) override;
    void itemDragMove(const SourceDetails& /*inDetails*/) override {}
    void itemDragExit(const SourceDetails& inDetails) override;
    void itemDropped(const SourceDetails& /*inDetails*/) override {}
    bool shouldDrawDragImageWhenOver() override { return true; }

protected:
    bool CreateSignal(const std::string& inName) override;

private:
    bool mDragInside = false;
    std::unique_ptr<SignalOf<void()>> mDragEnterSignal;
    std::unique_ptr<SignalOf<void()>> mDragExitSignal;
    std::unique_ptr<SignalOf<void(int)>> mDragIsOverSignal;
};

// Its own look goes over its children: the content is painted with the
// debug frame, after the children.
class SmartComponentOver : public SmartComponent
{
public:
    using SmartComponent::SmartComponent;
    void PaintContent(juce::Graphics& /*ioGraphics*/) override {}
    void PaintDebugFrame(juce::Graphics& ioGraphics) override;
};

} // namespace DeclarativeUI
} // namespace Vorlake::JuceVorlakeLib
