/*
 * Runs the controller that reacts to clicks on the inspected editor and on the tool's own buttons,
 * and the desktop window that holds it. A click arrives through the listener interface: the tool's
 * buttons are recognised by pointer first, and other components are selected if Alt is down. The
 * selected component is one shared pointer, handed to the mover and the parameter panel and
 * dropped when the component is deleted. The window gives the controller its view and builder
 * before the widget editor may open, because that editor takes the builder at construction.
 */
#include "debug/DebugWindow.h"

#include "DeclarativeUI/Builder/EditorView.h"
#include "debug/WidgetEditor.h"
#include "graphics/AColour.h"
#include "widgets/Button.h"

#include "basictools/Log.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib::Debug
{
using namespace DeclarativeUI;

namespace
{
constexpr juce::uint32 kButtonOnColour = 0xFF00BCFAu;

// The tool's buttons paint their own state colours: the product's button
// looks come from GUI files, which the tool does not have.
class DebugButton : public Button
{
public:
    DebugButton(const std::string& inName, const std::string& inText) : Button(inName, false)
    {
        GetTextDrawable().SetText(inText);
        SetTextColour(AColour::GetInstance()->GetColour("popupmenu-text"));
    }
    void SetToggleMode(bool inToggle) { mIsToggle = inToggle; }
    // Dividing by the render scale cancels it: 12 at scale 2 sets a font size of 6. The floor of
    // 0.01 keeps a zero scale from dividing by zero.
    void SetTextSizeInScreenPixels(float inSize)
    {
        GetTextDrawable().SetFontSize(inSize / std::max(0.01f, GetRenderScale()));
    }
    void mouseUp(const juce::MouseEvent& inEvent) override
    {
        // The base class handles the release first, while a push button is still in its on state.
        Button::mouseUp(inEvent);
        // A push button falls back to off when the mouse is released.
        if (!IsToggle() && GetToggleState())
            SetToggleState(false);
    }
    void PaintContent(juce::Graphics& ioGraphics) override
    {
        ioGraphics.setColour(GetToggleState() ? juce::Colour(kButtonOnColour)
                                              : AColour::GetInstance()->GetColour("popupmenu-bg"));
        ioGraphics.fillRoundedRectangle(getLocalBounds().toFloat(), 3.0f);
        ioGraphics.setColour(AColour::GetInstance()->GetColour("popupmenu-text"));
        ioGraphics.setFont(GetTextDrawable().GetFont());
        ioGraphics.drawFittedText(GetTextDrawable().GetText(), getLocalBounds(), juce::Justification::centred, 1);
    }
};
} // namespace

// The caller owns the button, since JUCE's addAndMakeVisible takes no ownership. The object behind
// the returned pointer is a DebugButton, which the static_casts in the controller rely on. A null
// listener is allowed and adds none.
std::unique_ptr<Button> CreateDebugButton(juce::Component& ioParent, ISmartComponentListener* inListener,
                                          const std::string& inName, const std::string& inText)
{
    auto button = std::make_unique<DebugButton>(inName, inText);
    if (inListener != nullptr)
        button->AddListener(inListener);
    ioParent.addAndMakeVisible(*button);
    return button;
}

// -- Log levels -----------------------------------------------------------------------------------

LogLevelEditor::LogLevelEditor(const std::string& inName)
    : SmartComponent(inName), ISmartComponentListener(inName), mTitle(inName + "_inTitle"), mCategory("Category"),
      mLevel("Level")
{
    SetupDebugTitle(mTitle, *this, "Log Level Updater");
    addAndMakeVisible(mLevel);
    addAndMakeVisible(mCategory);
    mUpdateButton = CreateDebugButton(*this, this, "UpdateButton", "Update log level");
}

LogLevelEditor::~LogLevelEditor()
{
    // Done in the body because the button, a member, still exists here.
    mUpdateButton->RemoveListener(this);
}

void LogLevelEditor::LayoutChildren()
{
    const int w = getWidth();
    mTitle.setBounds(25, 0, w, 50);
    mCategory.setBounds(50, 50, w, 40);
    mLevel.setBounds(50, 90, w, 40);
    mUpdateButton->setBounds(150, 130, 250, 40);
}

// Acts on the press, not on the release. The texts are read from the fields at that moment, and if
// either is empty no level changes.
void LogLevelEditor::OnMouseDown(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (inComponent != mUpdateButton.get())
        return;
    const std::string category = mCategory.GetFieldText();
    const std::string level = mLevel.GetFieldText();
    if (category.empty() || level.empty())
        return;
    CLog::GetInstance()->SetCategoryLevel(category, CLog::LevelFromName(level));
}

// -- Controller -----------------------------------------------------------------------------------

DebugController::DebugController(IPresetManager* inPresetManager, bool inOpenWidgetEditor)
    : ISmartComponentListener("Debug Tool Listener"), SmartComponent("Debug Tool"), mMover("Component Mover"),
      mParamEditor("Component Param Editor"), mLogLevelEditor("Log Level Editor"), mPresetManager(inPresetManager)
{
    mRebuildButton = CreateDebugButton(*this, this, "Rebuild_Button", "Rebuild");
    mRepaintButton = CreateDebugButton(*this, this, "Debug Repaint", "Show Repaint Zones");
    mWidgetEditorButton = CreateDebugButton(*this, this, "Widget Editor", "Widget Editor");
    // The repaint button keeps its state: made a toggle once created.
    static_cast<DebugButton&>(*mRepaintButton).SetToggleMode(true);
    addAndMakeVisible(mMover);
    addAndMakeVisible(mParamEditor);
    addAndMakeVisible(mLogLevelEditor);
    setSize(500, 680);
    if (inOpenWidgetEditor)
        OpenWidgetEditor();
}

DebugController::~DebugController()
{
    // The timer's callback clears the selection, so it is stopped first. The selection is then
    // cleared while the panels and the selected component can still be reached.
    stopTimer();
    ClearSelection();
    mRebuildButton->RemoveListener(this);
    mWidgetEditorWindow.reset();
    mRebuildButton.reset();
    mRepaintButton.reset();
    mWidgetEditorButton.reset();
}

void DebugController::paint(juce::Graphics& ioGraphics)
{
    // Filled before the base class paints, otherwise the background would cover what it draws.
    ioGraphics.fillAll(juce::Colour(kBackground));
    SmartComponent::paint(ioGraphics);
}

void DebugController::ClearSelection()
{
    if (mSelected == nullptr)
        return;
    SmartComponent* selected = mSelected;
    // Emptied before the calls below, so that a deletion notice arriving during them finds nothing
    // selected and returns at once.
    mSelected = nullptr;
    selected->SetShiftClickReserved(false);
    selected->SetSelected(false);
    selected->repaint();
    mParamEditor.SetComponent(nullptr);
    mMover.SetComponent(nullptr);
}

// Unlike ClearSelection, this calls nothing on the component, which is going away: the panels and
// the selection just let go of its pointer. Notices about other components are ignored.
void DebugController::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    if (inComponent != mSelected || mSelected == nullptr)
        return;
    mParamEditor.SetComponent(nullptr);
    mMover.SetComponent(nullptr);
    mSelected = nullptr;
}

// One shot: the timer started by a second click on the selected component stops itself here.
void DebugController::timerCallback()
{
    ClearSelection();
    stopTimer();
}

void DebugController::OpenWidgetEditor()
{
    // One widget editor at a time: a further request leaves the open one as it is.
    if (mWidgetEditorWindow)
        return;
    mWidgetEditorWindow = std::make_unique<WidgetEditorWindow>(true, mPresetManager, mMainBuilder);
    // Closing destroys the window from inside its own close handler. That works because the
    // handler calls a copy of this routine, not the member that is destroyed with the window.
    mWidgetEditorWindow->SetCloseRoutine([this] { mWidgetEditorWindow.reset(); });
    mWidgetEditorWindow->setUsingNativeTitleBar(true);
}

// Expects a component that is not null, which the click handler checks. The previous selection is
// fully released before the new one is stored, so at most one component has its Shift+clicks
// reserved.
void DebugController::Select(SmartComponent* inComponent)
{
    if (mSelected == inComponent)
    {
        // Deselected once every listener has seen the current event.
        startTimer(20);
        return;
    }
    if (mSelected != nullptr)
        ClearSelection();
    mSelected = inComponent;
    // Its Shift+clicks go to the mover, not to the widget.
    inComponent->SetShiftClickReserved(true);
    inComponent->SetSelected(true);
    inComponent->repaint();
    setWantsKeyboardFocus(true);
    grabKeyboardFocus();
    mParamEditor.SetComponent(inComponent);
    mMover.SetComponent(inComponent);
    if (mWidgetEditorWindow)
        mWidgetEditorWindow->ShowSelection(inComponent->getName().toStdString());
}

void DebugController::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (inComponent == nullptr)
        return;
    // The tool's buttons are tested before the Alt key and each branch returns, so they work on a
    // plain click and are never selected themselves.
    if (inComponent == mRebuildButton.get())
    {
        if (mView != nullptr)
            mView->RequestRebuild();
        return;
    }
    if (inComponent == mRepaintButton.get())
    {
        // Builds without a view (tools, tests) show the zones of the root.
        ViewComp* viewComp = mView != nullptr          ? mView->GetViewComp()
                             : mMainBuilder != nullptr ? dynamic_cast<ViewComp*>(mMainBuilder->GetRootComponent())
                                                       : nullptr;
        if (viewComp != nullptr)
            viewComp->SetShowRepaintZones(mRepaintButton->GetToggleState());
        return;
    }
    if (inComponent == mWidgetEditorButton.get())
    {
        OpenWidgetEditor();
        return;
    }
    if (!inEvent.mods.isAltDown())
        return;
    Select(inComponent);
}

void DebugController::LayoutChildren()
{
    const int w = getWidth();
    mMover.setBounds(0, 0, w, 250);
    mParamEditor.setBounds(0, 250, w, 180);
    mLogLevelEditor.setBounds(0, 430, w, 180);
    // Centres at a fifth, a half and four fifths of the width, less half of the button width of
    // 140. A width of 500 gives x = 30, 180 and 330, which leaves gaps of 10.
    const int xs[] = {w / 5 - 70, w / 2 - 70, 4 * w / 5 - 70};
    Button* buttons[] = {mRebuildButton.get(), mRepaintButton.get(), mWidgetEditorButton.get()};
    for (int i = 0; i < 3; ++i)
    {
        buttons[i]->setBounds(xs[i], 630, 140, 35);
        // Set again on each layout, so the size follows the render scale of that moment.
        static_cast<DebugButton*>(buttons[i])->SetTextSizeInScreenPixels(12.0f);
    }
    mParamEditor.LayoutChildren();
    mMover.LayoutChildren();
    mParamEditor.repaint();
    mMover.repaint();
}

// -- Window ---------------------------------------------------------------------------------------

DebugWindow::DebugWindow(UIBuilder& ioBuilder, std::function<void()> inCloseRoutine, bool inOpenWidgetEditor)
    : juce::DocumentWindow("Debug Tool Window", juce::Colour::fromString("FF1b1b20"), juce::DocumentWindow::allButtons,
                           true),
      mPresetManager(ioBuilder.GetShared().mPresetManager), mController(mPresetManager, false),
      mCloseRoutine(std::move(inCloseRoutine))
{
    mController.SetView(ioBuilder.GetBaseView());
    mController.SetMainBuilder(&ioBuilder);
    // Not owned, because the controller is a member of this window and must not be deleted by it
    // as content.
    setContentNonOwned(&mController, true);
    setAlwaysOnTop(false);
    setBounds(100, 100, 500, 680);
    setUsingNativeTitleBar(true);
    setVisible(true);
    // Opened once the controller knows the editor it previews for.
    if (inOpenWidgetEditor)
        mController.OpenWidgetEditor();
}

DebugWindow::~DebugWindow()
{
    // Detaches the controller before it is destroyed as a member, which happens ahead of the base
    // window's own destructor.
    clearContentComponent();
}

void DebugWindow::closeButtonPressed()
{
    // The routine deletes this window: nothing may follow it.
    const std::function<void()> close = mCloseRoutine;
    // The local copy outlives the member destroyed with the window. With an empty routine the
    // close button does nothing.
    if (close)
        close();
}

void RegisterDebugToolWindow()
{
    // Only stores the factory. A window is made when the builder calls it, and the caller owns the
    // result.
    UIBuilder::RegisterDebugWindowFactory(
        [](UIBuilder& ioBuilder, std::function<void()> inCloseRoutine, bool inOpenWidgetEditor) {
            return std::make_unique<DebugWindow>(ioBuilder, std::move(inCloseRoutine), inOpenWidgetEditor);
        });
}

} // namespace Vorlake::JuceVorlakeLib::Debug
