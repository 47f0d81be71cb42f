// The "Sound Design Manager" window: the toolbar with the pack selector and
// the validate button, the vertical tab bar with the tool pages, and the
// bottom info bar. It owns the one controller of the sound-design tools.
#pragma once

#include "SoundDesignManager/SDLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace Vorlake::JuceVorlakeLib
{
class IPresetManager;
}

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

class BottomInfoBar;
class SoundDesignerModeController;
class TabPresetValidator;
class TabUtils;
class TabExport;

class ComboBoxSoundDesigner : public juce::ComboBox
{
public:
    explicit ComboBoxSoundDesigner(SoundDesignerModeController* inController);
    // The pack list is rebuilt on every opening.
    void RebuildItems();
    void mouseDown(const juce::MouseEvent& inEvent) override;

private:
    SoundDesignerModeController* mController;
};

class ToolbarSoundDesigner : public juce::Component, public juce::Button::Listener, public juce::ComboBox::Listener
{
public:
    explicit ToolbarSoundDesigner(SoundDesignerModeController* inController);
    ~ToolbarSoundDesigner() override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* inButton) override;
    void comboBoxChanged(juce::ComboBox* inBox) override;

    ComboBoxSoundDesigner& GetComboBox() { return mComboBox; }
    juce::TextButton& GetValidateButton() { return mValidate; }

private:
    SDLookAndFeel mLookAndFeel;
    SoundDesignerModeController* mController;
    ComboBoxSoundDesigner mComboBox;
    juce::TextButton mValidate{"Refresh Validation"};
};

class Tab : public juce::TabbedComponent
{
public:
    static constexpr int kDepth = 40;
    Tab(SoundDesignerModeController* inController, ToolbarSoundDesigner* inToolbar, float inWidth, float inHeight,
        bool inValidatorOnly);
    void currentTabChanged(int inIndex, const juce::String& inName) override;
    TabPresetValidator* GetValidator() const { return mValidator; }
    TabUtils* GetUtilities() const { return mUtilities; }
    TabExport* GetExport() const { return mExport; }

private:
    juce::Colour mTabColour{0xFF27272d};
    SoundDesignerModeController* mController;
    ToolbarSoundDesigner* mToolbar;
    TabPresetValidator* mValidator = nullptr;
    TabUtils* mUtilities = nullptr;
    TabExport* mExport = nullptr;
};

class ContentWindow : public juce::Component
{
public:
    ContentWindow(ToolbarSoundDesigner* inToolbar, BottomInfoBar* inBar, Tab* inTabs);
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    juce::Colour mBackground{0xFF1b1b20};
    ToolbarSoundDesigner* mToolbar;
    BottomInfoBar* mBar;
    Tab* mTabs;
};

class SoundDesignerWindow : public juce::DocumentWindow
{
public:
    static constexpr const char* kTitle = "Sound Design Manager";
    SoundDesignerWindow(IPresetManager* inPresetManager, bool inNotAlwaysOnTop, float inScreenWidth,
                        float inScreenHeight);
    ~SoundDesignerWindow() override;

    void Build();
    void closeButtonPressed() override;
    virtual std::unique_ptr<SoundDesignerModeController> CreateController();
    virtual std::unique_ptr<Tab> CreateTabs();
    virtual std::unique_ptr<ToolbarSoundDesigner> CreateToolbar();
    virtual std::unique_ptr<BottomInfoBar> CreateInfoBar();

    std::function<void()> mOnClose;
    SoundDesignerModeController* GetController() const { return mController.get(); }
    const IPresetManager* GetPresetManager() const { return mPresetManager; }
    Tab* GetTabs() const { return mTabs.get(); }
    ToolbarSoundDesigner* GetToolbar() const { return mToolbar.get(); }
    BottomInfoBar* GetInfoBar() const { return mBottomBar.get(); }
    // The controller a build makes (tools pass one with their own dictionaries).
    void SetControllerFactory(std::function<std::unique_ptr<SoundDesignerModeController>()> inFactory)
    {
        mControllerFactory = std::move(inFactory);
    }

private:
    IPresetManager* mPresetManager;
    std::unique_ptr<SoundDesignerModeController> mController;
    std::unique_ptr<Tab> mTabs;
    std::unique_ptr<ToolbarSoundDesigner> mToolbar;
    std::unique_ptr<BottomInfoBar> mBottomBar;
    std::unique_ptr<ContentWindow> mContent;
    bool mNotAlwaysOnTop;
    float mScreenWidth;
    float mScreenHeight;
    bool mCloseWhenFixAllEnds = false;
    std::function<std::unique_ptr<SoundDesignerModeController>()> mControllerFactory;
};

// Opens the window for the preset manager (an open one is replaced): 3/8 x
// 7/8 of the main display's user area, centred, native title bar; its close
// button deletes it. Null when no display is marked main.
// A factory gives the window's controller (tools pass their dictionaries).
SoundDesignerWindow*
OpenSoundDesignWindow(IPresetManager& ioPresetManager,
                      std::function<std::unique_ptr<SoundDesignerModeController>()> inControllerFactory = {});
// The same with the window that inMake creates for the main display's usable
// width and height (null from it: nothing opens).
using SoundDesignWindowMaker = std::function<std::unique_ptr<SoundDesignerWindow>(float, float)>;
SoundDesignerWindow* OpenSoundDesignWindowMadeBy(const SoundDesignWindowMaker& inMake);
// The window that OpenSoundDesignWindow keeps (null when none).
SoundDesignerWindow* GetOpenSoundDesignWindow();
void CloseSoundDesignWindow();
// Closes the open window when it works for this preset manager (its task
// stopped and joined): an instance going away takes its window along, so a
// running task never reaches the deleted manager.
void CloseSoundDesignWindowOf(const IPresetManager* inPresetManager);

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
