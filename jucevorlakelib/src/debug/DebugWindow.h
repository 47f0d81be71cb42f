// The developer's debug tool: a desktop window next to the editor. Alt+click
// selects a named component of the editor (it paints its debug frame), whose
// bounds and parameter binding the inspection panels show and edit; buttons
// rebuild the editor from its XML files, show the repaint zones and open the
// widget editor; a panel changes the level of a log category.
#pragma once

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"
#include "debug/ComponentInspectors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
class Button;
class IPresetManager;
} // namespace Vorlake::JuceVorlakeLib

namespace Vorlake::JuceVorlakeLib::Debug
{

class WidgetEditorWindow;

// A button of the tool: named, with its text, its colours of the off
// ("popupmenu-bg") and on (FF00BCFA) states, the listener added and made
// visible inside the parent.
std::unique_ptr<Button> CreateDebugButton(juce::Component& ioParent, DeclarativeUI::ISmartComponentListener* inListener,
                                          const std::string& inName, const std::string& inText);

class LogLevelEditor : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    explicit LogLevelEditor(const std::string& inName);
    ~LogLevelEditor() override;

    ComponentAttributeEditor& GetCategoryField() { return mCategory; }
    ComponentAttributeEditor& GetLevelField() { return mLevel; }
    Button& GetUpdateButton() { return *mUpdateButton; }
    void LayoutChildren() override;
    void OnMouseDown(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

private:
    DeclarativeUI::SmartComponent mTitle;
    ComponentAttributeEditor mCategory;
    ComponentAttributeEditor mLevel;
    std::unique_ptr<Button> mUpdateButton;
};

class DebugController : public DeclarativeUI::ISmartComponentListener,
                        public DeclarativeUI::SmartComponent,
                        public juce::Timer
{
public:
    // The preset manager handed on to the widget editor (may be null); with
    // inOpenWidgetEditor the widget editor opens at once.
    DebugController(IPresetManager* inPresetManager, bool inOpenWidgetEditor);
    ~DebugController() override;

    void SetView(DeclarativeUI::BaseView* inView) { mView = inView; }
    DeclarativeUI::BaseView* GetView() const { return mView; }
    // The builder of the editor the tool inspects: its constants and
    // parameters are the previews' (may be null).
    void SetMainBuilder(DeclarativeUI::UIBuilder* inBuilder) { mMainBuilder = inBuilder; }
    IPresetManager* GetPresetManager() const { return mPresetManager; }
    DeclarativeUI::SmartComponent* GetSelection() const { return mSelected; }
    SmartComponentMover& GetMover() { return mMover; }
    SmartComponentParamEditor& GetParamEditor() { return mParamEditor; }
    LogLevelEditor& GetLogLevelEditor() { return mLogLevelEditor; }
    Button& GetRebuildButton() { return *mRebuildButton; }
    Button& GetRepaintButton() { return *mRepaintButton; }
    Button& GetWidgetEditorButton() { return *mWidgetEditorButton; }
    WidgetEditorWindow* GetWidgetEditorWindow() const { return mWidgetEditorWindow.get(); }

    void ClearSelection();
    void OpenWidgetEditor();

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;
    void timerCallback() override;
    void LayoutChildren() override;
    void paint(juce::Graphics& ioGraphics) override;

    static constexpr juce::uint32 kBackground = 0xFF1B1B20u;

private:
    void Select(DeclarativeUI::SmartComponent* inComponent);

    DeclarativeUI::SmartComponent* mSelected = nullptr;
    DeclarativeUI::BaseView* mView = nullptr;
    DeclarativeUI::UIBuilder* mMainBuilder = nullptr;
    SmartComponentMover mMover;
    SmartComponentParamEditor mParamEditor;
    LogLevelEditor mLogLevelEditor;
    std::unique_ptr<Button> mRebuildButton;
    std::unique_ptr<Button> mRepaintButton;
    std::unique_ptr<Button> mWidgetEditorButton;
    std::unique_ptr<WidgetEditorWindow> mWidgetEditorWindow;
    IPresetManager* mPresetManager;
};

class DebugWindow : public juce::DocumentWindow, public DeclarativeUI::UIBuilder::IDebugToolWindow
{
public:
    // The close routine is the builder's: it takes the listener off the
    // components and deletes this window.
    DebugWindow(DeclarativeUI::UIBuilder& ioBuilder, std::function<void()> inCloseRoutine, bool inOpenWidgetEditor);
    ~DebugWindow() override;

    DebugController& GetController() { return mController; }
    IPresetManager* GetPresetManager() const { return mPresetManager; }
    DeclarativeUI::ISmartComponentListener* GetSelectionListener() override { return &mController; }
    juce::Rectangle<int> GetWindowBounds() const override { return getBounds(); }
    void SetWindowBounds(juce::Rectangle<int> inBounds) override { setBounds(inBounds); }
    void closeButtonPressed() override;

    static constexpr juce::uint32 kBackground = DebugController::kBackground;

private:
    IPresetManager* mPresetManager;
    DebugController mController;
    std::function<void()> mCloseRoutine;
};

// Makes UIBuilder::OpenDebugToolWindow open this window.
void RegisterDebugToolWindow();

} // namespace Vorlake::JuceVorlakeLib::Debug
