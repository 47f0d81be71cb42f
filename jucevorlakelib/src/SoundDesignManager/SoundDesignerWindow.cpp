/*
 * Builds the sound-design window and keeps at most one of them open, in a holder that the toolkit
 * deletes at shutdown. Opening replaces the previous window, calls Build to create the controller
 * and then the parts that point to it, and shows the result. The toolbar selects packs and starts
 * validation through the controller, and the tabs tell the controller which of them is current.
 * Closing by the button is deferred to the message loop, while the Close functions delete the
 * window at once.
 */
#include "SoundDesignManager/SoundDesignerWindow.h"

#include "ALookAndFeel.h"
#include "Preset/IPresetManager.h"
#include "SoundDesignManager/BottomInfoBar.h"
#include "SoundDesignManager/SoundDesignerModeController.h"
#include "SoundDesignManager/TabExport.h"
#include "SoundDesignManager/TabPresetValidator.h"
#include "SoundDesignManager/TabUtils.h"
#include "basictools/Log.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

namespace
{
// The open window, deleted at the latest when the toolkit shuts down.
class WindowHolder : public juce::DeletedAtShutdown
{
public:
    // This runs before mWindow is destroyed, so while the window is torn down at shutdown
    // GetOpenSoundDesignWindow already answers null instead of reaching into a dying holder.
    ~WindowHolder() override { clearSingletonInstance(); }
    std::unique_ptr<SoundDesignerWindow> mWindow;
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL(WindowHolder)
};
JUCE_IMPLEMENT_SINGLETON(WindowHolder)

std::unique_ptr<SoundDesignerWindow>& OpenWindow()
{
    // Returns the slot itself, so that the caller can empty or fill it; the holder is created on
    // first use.
    return WindowHolder::getInstance()->mWindow;
}
} // namespace

// -- Combo box and toolbar -------------------------------------------------------------------

ComboBoxSoundDesigner::ComboBoxSoundDesigner(SoundDesignerModeController* inController) : mController(inController) {}

void ComboBoxSoundDesigner::RebuildItems()
{
    // No notification, because comboBoxChanged would take the clearing for a choice and call
    // SelectPack.
    clear(juce::dontSendNotification);
    std::vector<std::string> names;
    try
    {
        // When the packs cannot be listed, the names stay empty and the menu still offers the two
        // fixed entries, with ids 1 and 2.
        names = mController->GetPackList();
    }
    catch (const std::exception& e)
    {
        mController->SetStatus(e.what(), StatusKind::Error);
        mController->UpdateInfoBar();
    }
    int id = 0;
    for (const std::string& name : names)
    {
        // Ids start at 1, as the combo box uses 0 for no selection. An empty name takes up an id
        // without being added, which keeps the fixed entries below clear of the others: "A", ""
        // and "B" give ids 1 and 3, then 4 and 5.
        ++id;
        if (!name.empty())
            addItem(juce::String::fromUTF8(name.c_str()), id);
    }
    addSeparator();
    const int count = static_cast<int>(names.size());
    addItem(kFullResultList, count + 1);
    addItem(kFromSelection, count + 2);
}

void ComboBoxSoundDesigner::mouseDown(const juce::MouseEvent&)
{
    // Rebuilt at each press, so the popup shows the packs as they are now.
    RebuildItems();
    showPopup();
}

ToolbarSoundDesigner::ToolbarSoundDesigner(SoundDesignerModeController* inController)
    : mController(inController), mComboBox(inController)
{
    mComboBox.setTextWhenNothingSelected("Select Bank");
    mComboBox.setJustificationType(juce::Justification::centred);
    mComboBox.setLookAndFeel(ALookAndFeel::GetInstance());
    mValidate.setColour(juce::TextButton::buttonColourId, juce::Colour(0xFF008000));
    mValidate.setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xFF0000FF));
    mValidate.setColour(juce::TextButton::textColourOffId, juce::Colours::white);
    mValidate.setColour(juce::TextButton::textColourOnId, juce::Colours::white);
    mValidate.setLookAndFeel(&mLookAndFeel);
    addAndMakeVisible(mComboBox);
    addAndMakeVisible(mValidate);
    mComboBox.addListener(this);
    mValidate.addListener(this);
}

ToolbarSoundDesigner::~ToolbarSoundDesigner()
{
    // A look and feel must not go away while a component still uses it, so both are detached
    // before the members are destroyed.
    mComboBox.setLookAndFeel(nullptr);
    mValidate.setLookAndFeel(nullptr);
}

void ToolbarSoundDesigner::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0x00000000));
}

void ToolbarSoundDesigner::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // Integer halves: a width of 401 gives two parts of 200 and leaves the last pixel free.
    mComboBox.setBounds(0, 0, w / 2, h);
    mValidate.setBounds(w / 2, 0, w / 2, h);
}

void ToolbarSoundDesigner::buttonClicked(juce::Button* inButton)
{
    if (inButton != &mValidate || mController->GetCurrentTab() != 0)
        return;
    // A handler never lets an exception reach the host.
    try
    {
        // The task captures the controller and not the toolbar, so it does not depend on this
        // component. The window destroys the controller last, and its destructor joins the worker.
        mController->RunTask([controller = mController]() { controller->ValidatePack(); }, true);
    }
    catch (const std::exception& e)
    {
        mController->SetStatus(e.what(), StatusKind::Error);
        mController->UpdateInfoBar();
    }
}

void ToolbarSoundDesigner::comboBoxChanged(juce::ComboBox* inBox)
{
    if (inBox != &mComboBox)
        return;
    try
    {
        // The text is the key, not the item id: SelectPack compares it with the two fixed names
        // and takes anything else as a pack. Its result is not looked at, so on the validation tab
        // a validation is requested for an empty pack too.
        mController->SelectPack(mComboBox.getText().toStdString());
        if (mController->GetCurrentTab() == 0)
            mController->RunTask([controller = mController]() { controller->ValidatePack(); }, true);
    }
    catch (const std::exception& e)
    {
        mController->SetStatus(e.what(), StatusKind::Error);
        mController->UpdateInfoBar();
    }
}

// -- Tabs ----------------------------------------------------------------------------------------

Tab::Tab(SoundDesignerModeController* inController, ToolbarSoundDesigner* inToolbar, float inWidth, float inHeight,
         bool inValidatorOnly)
    : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtLeft), mController(inController), mToolbar(inToolbar)
{
    setTabBarDepth(kDepth);
    setColour(juce::TabbedComponent::backgroundColourId, mTabColour);
    setColour(juce::TabbedComponent::outlineColourId, mTabColour);
    getTabbedButtonBar().setColour(juce::TabbedButtonBar::tabOutlineColourId, mTabColour);
    auto validator = std::make_unique<TabPresetValidator>(mController, static_cast<int>(inWidth) - kDepth,
                                                          static_cast<int>(inHeight));
    // The tabbed component owns each page, since addTab is given true as its last argument. The
    // members are plain pointers for access and must not be deleted here.
    mValidator = validator.release();
    addTab("Validation", mTabColour, mValidator, true);
    if (!inValidatorOnly)
    {
        mUtilities = new TabUtils(*mController);
        addTab("Utilities", mTabColour, mUtilities, true);
        mExport = new TabExport(mController);
        addTab("Export", mTabColour, mExport, true);
    }
}

// Translates the tab's name into the number the controller keeps: 0 for Validation, 1 for
// Utilities, 2 for Export. The toolbar starts validations just for 0, so renaming a tab means
// changing the names here as well.
void Tab::currentTabChanged(int, const juce::String& inName)
{
    if (mController == nullptr || mToolbar == nullptr)
        return;
    if (inName == "Validation")
    {
        mController->SetCurrentTab(0);
        mToolbar->GetValidateButton().setVisible(true);
        mToolbar->GetValidateButton().setButtonText("Validate/Refresh");
    }
    else if (inName == "Utilities" || inName == "Export")
    {
        mController->SetCurrentTab(inName == "Utilities" ? 1 : 2);
        mToolbar->GetValidateButton().setVisible(false);
    }
}

// -- Content -------------------------------------------------------------------------------------

ContentWindow::ContentWindow(ToolbarSoundDesigner* inToolbar, BottomInfoBar* inBar, Tab* inTabs)
    : mToolbar(inToolbar), mBar(inBar), mTabs(inTabs)
{
    addAndMakeVisible(mToolbar);
    addAndMakeVisible(mTabs);
    addAndMakeVisible(mBar);
}

void ContentWindow::paint(juce::Graphics& g)
{
    g.fillAll(mBackground);
}

void ContentWindow::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // Toolbar and bar take a fixed share of the height and the tabs get the rest: 960 gives 30, 40
    // and 890.
    const int t = std::min(h, h / 32);
    const int b = std::min(h - t, h / 24);
    mToolbar->setBounds(0, 0, w, t);
    mBar->setBounds(0, h - b, w, b);
    mTabs->setBounds(0, t, w, h - t - b);
}

// -- Window --------------------------------------------------------------------------------------

SoundDesignerWindow::SoundDesignerWindow(IPresetManager* inPresetManager, bool inNotAlwaysOnTop, float inScreenWidth,
                                         float inScreenHeight)
    : juce::DocumentWindow(kTitle, juce::Colour(0xFFF0F0F0), juce::DocumentWindow::allButtons, true),
      mPresetManager(inPresetManager), mNotAlwaysOnTop(inNotAlwaysOnTop), mScreenWidth(inScreenWidth),
      mScreenHeight(inScreenHeight)
{
}

SoundDesignerWindow::~SoundDesignerWindow()
{
    // The content and the parts go first; the controller (which joins a
    // running task) last.
    clearContentComponent();
    // The content holds plain pointers to the three parts, and the parts hold plain pointers to
    // the controller, so each goes before what it points to.
    mContent.reset();
    mBottomBar.reset();
    mToolbar.reset();
    mTabs.reset();
    mController.reset();
}

std::unique_ptr<SoundDesignerModeController> SoundDesignerWindow::CreateController()
{
    // The factory has to be set before Build, which is where the controller is made.
    if (mControllerFactory)
        return mControllerFactory();
    return std::make_unique<SoundDesignerModeController>(mPresetManager, 25);
}

std::unique_ptr<Tab> SoundDesignerWindow::CreateTabs()
{
    // Without a preset manager the full set of tabs is made.
    const bool validatorOnly = mPresetManager != nullptr && mPresetManager->IsValidatorMode();
    return std::make_unique<Tab>(mController.get(), mToolbar.get(), mScreenWidth, mScreenHeight, validatorOnly);
}

std::unique_ptr<ToolbarSoundDesigner> SoundDesignerWindow::CreateToolbar()
{
    return std::make_unique<ToolbarSoundDesigner>(mController.get());
}

std::unique_ptr<BottomInfoBar> SoundDesignerWindow::CreateInfoBar()
{
    return std::make_unique<BottomInfoBar>(mController.get(), mController->GetProgressSource(),
                                           mController->GetTaskStateSource());
}

// The order matters: the toolbar and the bar take the controller's pointer, the tabs take the
// controller's and the toolbar's, and the content takes all three parts. This is kept out of the
// constructor so that a controller factory can be set first.
void SoundDesignerWindow::Build()
{
    mController = CreateController();
    mToolbar = CreateToolbar();
    mBottomBar = CreateInfoBar();
    mTabs = CreateTabs();
    mContent = std::make_unique<ContentWindow>(mToolbar.get(), mBottomBar.get(), mTabs.get());
    // The window does not own the content, mContent does; false keeps the window from resizing
    // itself to fit it.
    setContentNonOwned(mContent.get(), false);
    setAlwaysOnTop(!mNotAlwaysOnTop);
    setResizable(true, true);
}

void SoundDesignerWindow::closeButtonPressed()
{
    if (mController && mController->IsFixAllRunning())
    {
        // FixAll runs the message loop between fixes: it is asked to stop, and
        // the window closes once it has returned.
        mController->RequestCancel();
        // The window may be deleted during the 20 ms wait; the safe pointer is then null and the
        // call does nothing. Otherwise the close is tried again, and repeated until FixAll has
        // ended.
        juce::Component::SafePointer<SoundDesignerWindow> safe(this);
        juce::Timer::callAfterDelay(20, [safe]() {
            if (safe != nullptr)
                safe->closeButtonPressed();
        });
        return;
    }
    if (mOnClose)
        mOnClose();
}

// -- Opening -------------------------------------------------------------------------------------

SoundDesignerWindow*
OpenSoundDesignWindow(IPresetManager& ioPresetManager,
                      std::function<std::unique_ptr<SoundDesignerModeController>()> inControllerFactory)
{
    // Capturing by reference works because the maker is called before this function returns. It is
    // called once at most, so the factory can be moved out of the parameter.
    return OpenSoundDesignWindowMadeBy([&ioPresetManager, &inControllerFactory](float inWidth, float inHeight) {
        auto window = std::make_unique<SoundDesignerWindow>(&ioPresetManager, false, inWidth, inHeight);
        if (inControllerFactory)
            window->SetControllerFactory(std::move(inControllerFactory));
        return window;
    });
}

SoundDesignerWindow* OpenSoundDesignWindowMadeBy(const SoundDesignWindowMaker& inMake)
{
    const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // Leaves before the slot is touched, so a window that is already open stays.
    if (display == nullptr)
        return nullptr;
    const int width = display->userArea.getWidth();
    const int height = display->userArea.getHeight();
    auto& window = OpenWindow();
    // The old window goes before the new one is made, so two controllers never exist side by side
    // in this slot. This can take a while, as its controller waits for a running task.
    window.reset();
    window = inMake(static_cast<float>(width), static_cast<float>(height));
    if (window == nullptr)
        return nullptr;
    try
    {
        window->Build();
    }
    catch (const std::exception& e)
    {
        CLog::Write("common", kLogError, "[SoundDesign] the window could not be built: ", e.what());
        // A half-built window can be deleted like a complete one: the parts not yet made are null,
        // and resetting them does nothing.
        window.reset();
        return nullptr;
    }
    // Deleted once the close has returned: the close button calls this from
    // the window's own closeButtonPressed, and deleting the window there
    // would leave that call running in a freed object (a crash on return).
    window->mOnClose = []() { juce::MessageManager::callAsync([]() { CloseSoundDesignWindow(); }); };
    // Three eighths of the width and seven eighths of the height, centred: 1600 by 960 gives x
    // 500, y 60, width 600 and height 840.
    window->setBounds(width / 2 - 3 * width / 16, height / 2 - 7 * height / 16, 3 * width / 8, 7 * height / 8);
    window->setUsingNativeTitleBar(true);
    window->setVisible(true);
    return window.get();
}

SoundDesignerWindow* GetOpenSoundDesignWindow()
{
    // Asking does not create the holder. Null means that no holder exists or that its slot is
    // empty.
    WindowHolder* holder = WindowHolder::getInstanceWithoutCreating();
    return holder != nullptr ? holder->mWindow.get() : nullptr;
}

void CloseSoundDesignWindow()
{
    // The holder stays for the next opening. Calling this with no window open does nothing.
    if (WindowHolder* holder = WindowHolder::getInstanceWithoutCreating())
        holder->mWindow.reset();
}

void CloseSoundDesignWindowOf(const IPresetManager* inPresetManager)
{
    // The manager is compared by address and not used. The window is deleted before this returns,
    // its worker joined, so afterwards neither holds the manager's pointer.
    if (SoundDesignerWindow* window = GetOpenSoundDesignWindow();
        window != nullptr && window->GetPresetManager() == inPresetManager)
        CloseSoundDesignWindow();
}

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
