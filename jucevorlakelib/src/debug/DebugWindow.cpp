#include "debug/DebugWindow.h"

#include "DeclarativeUI/SmartComponent.h"

namespace Vorlake::JuceVorlakeLib::Debug
{
using namespace DeclarativeUI;

DebugController::DebugController(IPresetManager* inPresetManager, bool inFlag)
    : ISmartComponentListener("DebugController"), mPresetManager(inPresetManager), mFlag(inFlag)
{
    setSize(500, 680);
}

DebugController::~DebugController()
{
    if (SmartComponent* selected = mSelection.getComponent())
    {
        selected->SetSelected(false);
        selected->repaint();
    }
}

void DebugController::ClearSelection()
{
    SmartComponent* selected = mSelection.getComponent();
    mSelection = nullptr;
    if (selected != nullptr)
    {
        selected->SetSelected(false);
        selected->repaint();
        selected->RemoveListener(this);
    }
    repaint();
}

void DebugController::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (inComponent == nullptr || inComponent == mSelection.getComponent())
        return;
    if (SmartComponent* previous = mSelection.getComponent())
    {
        previous->SetSelected(false);
        previous->repaint();
    }
    mSelection = inComponent;
    inComponent->SetSelected(true);
    inComponent->repaint();
    repaint();
}

void DebugController::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    if (inComponent == mSelection.getComponent())
    {
        mSelection = nullptr;
        repaint();
    }
}

void DebugController::paint(juce::Graphics& ioGraphics)
{
    ioGraphics.fillAll(juce::Colour(DebugWindow::kBackground));
    ioGraphics.setColour(juce::Colours::white);
    ioGraphics.setFont(15.0f);
    juce::String text = "Selection: ";
    if (const SmartComponent* selected = mSelection.getComponent())
        text << selected->getName() << "\nBounds: " << selected->getBounds().toString();
    else
        text << "none (click a widget of the editor)";
    if (mFlag)
        text << "\nExtended mode";
    ioGraphics.drawMultiLineText(text, 12, 28, getWidth() - 24);
}

DebugWindow::DebugWindow(UIBuilder& ioBuilder, std::function<void()> inCloseRoutine, bool inFlag)
    : juce::DocumentWindow("Debug Tool Window", juce::Colour::fromString("FF1b1b20"), juce::DocumentWindow::allButtons,
                           true),
      mPresetManager(ioBuilder.GetShared().mPresetManager), mController(mPresetManager, inFlag),
      mCloseRoutine(std::move(inCloseRoutine))
{
    mController.SetView(ioBuilder.GetBaseView());
    setContentNonOwned(&mController, true);
    setAlwaysOnTop(false);
    setUsingNativeTitleBar(true);
    setBounds(100, 100, 500, 680);
    setVisible(true);
}

DebugWindow::~DebugWindow()
{
    clearContentComponent();
}

void DebugWindow::closeButtonPressed()
{
    // The routine deletes this window: nothing may follow it.
    const std::function<void()> close = mCloseRoutine;
    if (close)
        close();
}

void RegisterDebugToolWindow()
{
    UIBuilder::RegisterDebugWindowFactory([](UIBuilder& ioBuilder, std::function<void()> inCloseRoutine, bool inFlag) {
        return std::make_unique<DebugWindow>(ioBuilder, std::move(inCloseRoutine), inFlag);
    });
}

} // namespace Vorlake::JuceVorlakeLib::Debug
