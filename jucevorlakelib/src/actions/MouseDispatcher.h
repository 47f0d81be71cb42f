// Two small listener actions: the mouse dispatcher forwards the presses,
// drags and releases of a mask component to the components under it, split
// by mouse button; the multi-component listener emits the index of the first
// visible component of a list whenever one of them is shown or hidden.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SignalSignatures.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"
#include "DeclarativeUI/SmartComponent.h"

#include "basictools/XmlTools.h"

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class MouseDispatcher : public DeclarativeUI::ISmartComponentListener
{
public:
    struct Target
    {
        // Targets are not watched: a deleted one must not be reached.
        juce::Component::SafePointer<DeclarativeUI::SmartComponent> mComponent;
        int mButton = 1; // 0 right, 1 left
    };

    static std::unique_ptr<MouseDispatcher> Create(const XmlNode& inNode, const std::string& inTitle,
                                                   DeclarativeUI::SShared& ioShared);
    MouseDispatcher(const std::string& inTitle, DeclarativeUI::SmartComponent* inMask);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseUp(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseDrag(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

    const std::vector<Target>& GetTargets() const { return mTargets; }

private:
    enum class Gesture
    {
        Down,
        Up,
        Drag
    };
    void Dispatch(const juce::MouseEvent& inEvent, Gesture inGesture);

    DeclarativeUI::SmartComponent* mMask = nullptr;
    std::vector<Target> mTargets;
};

class MultiComponentListener : public DeclarativeUI::ISmartComponentListener,
                               public DeclarativeUI::Signals,
                               public DeclarativeUI::Slots
{
public:
    static std::unique_ptr<MultiComponentListener> Create(const XmlNode& inNode, const std::string& inTitle,
                                                          DeclarativeUI::SShared& ioShared);
    explicit MultiComponentListener(const std::string& inTitle);

    void Watch(DeclarativeUI::SmartComponent* inComponent);
    void OnShownChanged(DeclarativeUI::SmartComponent* inComponent, bool inShown) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

private:
    std::vector<DeclarativeUI::SmartComponent*> mComponents;
    DeclarativeUI::SignalOf<void(int)> mSendFirstVisible;
};

} // namespace Vorlake::JuceVorlakeLib
