// The developer's debug tool: a desktop window next to the editor whose
// controller listens to every built component; clicking a widget selects it
// (its debug frame shows) and the window names it with its bounds.
#pragma once

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/ISmartComponentListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace Vorlake::JuceVorlakeLib::Debug
{

class DebugController : public juce::Component, public DeclarativeUI::ISmartComponentListener
{
public:
    // The preset manager the tool inspects (may be null) and the flag its
    // opener gave (true: the extended mode).
    DebugController(IPresetManager* inPresetManager, bool inFlag);
    ~DebugController() override;

    void SetView(DeclarativeUI::BaseView* inView) { mView = inView; }
    DeclarativeUI::BaseView* GetView() const { return mView; }
    IPresetManager* GetPresetManager() const { return mPresetManager; }
    bool IsExtended() const { return mFlag; }
    // The selected widget, null when none.
    DeclarativeUI::SmartComponent* GetSelection() const { return mSelection.getComponent(); }
    // Ends the selection: the widget's frame goes and the tool stops
    // listening to it.
    void ClearSelection();

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;
    void paint(juce::Graphics& ioGraphics) override;

private:
    IPresetManager* mPresetManager;
    bool mFlag;
    DeclarativeUI::BaseView* mView = nullptr;
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mSelection;
};

class DebugWindow : public juce::DocumentWindow, public DeclarativeUI::UIBuilder::IDebugToolWindow
{
public:
    // The close routine is the builder's: it takes the listener off the
    // components and deletes this window.
    DebugWindow(DeclarativeUI::UIBuilder& ioBuilder, std::function<void()> inCloseRoutine, bool inFlag);
    ~DebugWindow() override;

    DebugController& GetController() { return mController; }
    // The builder's preset manager, which the window holds for its tool.
    IPresetManager* GetPresetManager() const { return mPresetManager; }
    DeclarativeUI::ISmartComponentListener* GetSelectionListener() override { return &mController; }
    juce::Rectangle<int> GetWindowBounds() const override { return getBounds(); }
    void SetWindowBounds(juce::Rectangle<int> inBounds) override { setBounds(inBounds); }
    void closeButtonPressed() override;

    static constexpr juce::uint32 kBackground = 0xFF1B1B20u;

private:
    IPresetManager* mPresetManager;
    DebugController mController;
    std::function<void()> mCloseRoutine;
};

// Makes UIBuilder::OpenDebugToolWindow open this window.
void RegisterDebugToolWindow();

} // namespace Vorlake::JuceVorlakeLib::Debug
