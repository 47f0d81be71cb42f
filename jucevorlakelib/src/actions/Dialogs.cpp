/*
 * Shows a dialog in a window of its own and hands back what the user entered. Opening moves the
 * dialog out of its parent into a TempDialog and covers the parent with a panel. A modal dialog is
 * then run and torn down inside ShowTemporaryDialog; a non-modal one returns at once and is torn
 * down by a message after its window is hidden. Either way CollectValues copies the widgets into a
 * map that GetAttributeValue reads. The Ok / Cancel variant puts name validation in front of its
 * Ok button, and the factory at the end makes both kinds from XML.
 */
#include "actions/Dialogs.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "NameValidator.h"
#include "graphics/AColour.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <mutex>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// One provider shared by all dialogs. While it is empty a modal dialog runs a real loop; once set,
// OpenWindow leaves the window off the desktop and ShowTemporaryDialog calls the provider for the
// answer.
VorlakeDialog::ModalProvider& Provider()
{
    static VorlakeDialog::ModalProvider provider;
    return provider;
}

// Finishes a non-modal dialog once the toolkit is done with its window.
struct CloseNonModalMessage : juce::Message
{
};

// Covers the dialog's parent while the dialog is open.
class TransparentPanel : public SmartComponent
{
public:
    explicit TransparentPanel(const std::string& inName) : SmartComponent(inName)
    {
        // Takes the clicks itself, so they do not reach the parent's controls underneath.
        setInterceptsMouseClicks(true, true);
    }
    void PaintContent(juce::Graphics& ioGraphics) override { ioGraphics.fillAll(mColour); }
    juce::Colour mColour{SmartComponent::kUnsetColour};
};
} // namespace

// -- Window ----------------------------------------------------------------------------

class VorlakeDialog::TempDialog : public juce::DialogWindow
{
public:
    // The second flag keeps the window off the desktop at construction, because OpenWindow decides
    // that later.
    TempDialog(VorlakeDialog& ioDialog, juce::Colour inBackground)
        : juce::DialogWindow({}, inBackground, true, false, 1.0f), mDialog(ioDialog)
    {
        setTitleBarButtonsRequired(juce::DocumentWindow::closeButton, false);
    }
    // The close button and Escape both go through Close, so the dialog's signal fires and the
    // closing steps of its mode run.
    void closeButtonPressed() override { mDialog.Close(); }
    bool escapeKeyPressed() override
    {
        mDialog.Close();
        return true;
    }
    void paint(juce::Graphics& ioGraphics) override
    {
        // The background comes from ResizableWindow; the title bar is then drawn with the origin
        // moved to it. The title keeps 6 pixels free on each side, so a bar 300 wide leaves 288,
        // and max holds the width positive on a very narrow bar.
        ResizableWindow::paint(ioGraphics);
        const juce::Rectangle<int> bar = getTitleBarArea();
        juce::Graphics::ScopedSaveState state(ioGraphics);
        ioGraphics.setOrigin(bar.getPosition());
        getLookAndFeel().drawDocumentWindowTitleBar(*this, ioGraphics, bar.getWidth(), bar.getHeight(), 6,
                                                    std::max(1, bar.getWidth() - 12), nullptr, true);
    }

private:
    VorlakeDialog& mDialog;
};

// -- Dialog ----------------------------------------------------------------------------

VorlakeDialog::VorlakeDialog(const std::string& inName, int inWidth, int inHeight, juce::Component* inCentreOn,
                             bool inAlwaysOnTop)
    : SmartComponent(inName), mRequestedWidth(inWidth), mRequestedHeight(inHeight), mCentreOn(inCentreOn),
      mPanel(std::make_unique<TransparentPanel>(inName + "_TransparentPanel")), mAlwaysOnTop(inAlwaysOnTop),
      mWindowTitle(inName)
{
    mDescription.setName("DialogDescription");
    addAndMakeVisible(mDescription);
    RegisterSignal<void()>("ButtonClosePressed", &mButtonClosePressed);
    setSize(inWidth, inHeight);
}

// Unhooks what points back to this dialog before the members are destroyed. The window has the
// dialog as its content, so that link is cut before the window goes, and the panel is a child of
// the parent, so it is taken out there.
VorlakeDialog::~VorlakeDialog()
{
    if (mContent != nullptr)
        mContent->removeComponentListener(this);
    if (mWindow != nullptr)
    {
        mWindow->removeComponentListener(this);
        mWindow->clearContentComponent();
        mWindow.reset();
    }
    if (juce::Component* owner = mPanel->getParentComponent())
        owner->removeChildComponent(mPanel.get());
}

juce::DialogWindow* VorlakeDialog::GetWindow() const
{
    return mWindow.get();
}

void VorlakeDialog::SetModalProvider(ModalProvider inProvider)
{
    Provider() = std::move(inProvider);
}

void VorlakeDialog::SetDarkeningParent(bool inDarkening)
{
    // The alpha cast picks the overload that takes 0 to 255, where 128 is about half opaque. The
    // downcast holds because the constructor makes mPanel a TransparentPanel.
    static_cast<TransparentPanel&>(*mPanel).mColour =
        inDarkening ? juce::Colours::black.withAlpha(static_cast<juce::uint8>(128)) : juce::Colour(kUnsetColour);
}

// A button's position in mButtons is also its result in a modal run, so the order of these calls
// matters. The returned reference stays valid as more buttons are added, because the vector holds
// pointers to them.
juce::TextButton& VorlakeDialog::AddButton(const std::string& inText, Callback inCallback)
{
    auto button = std::make_unique<juce::TextButton>(inText);
    button->addListener(this);
    addAndMakeVisible(*button);
    mButtons.push_back({std::move(button), std::move(inCallback)});
    LayoutChildren();
    return *mButtons.back().mButton;
}

juce::ToggleButton& VorlakeDialog::AddToggle(const std::string& inName, const std::string& inText, Callback inCallback)
{
    auto toggle = std::make_unique<juce::ToggleButton>(inText);
    // The name, not the visible text, is the key under which CollectValues stores the state.
    toggle->setName(inName);
    toggle->addListener(this);
    addAndMakeVisible(*toggle);
    mToggles.push_back({std::move(toggle), std::move(inCallback)});
    return *mToggles.back().mButton;
}

juce::ComboBox& VorlakeDialog::AddComboBox(const std::string& inName, const std::vector<std::string>& inItems)
{
    auto combo = std::make_unique<juce::ComboBox>(inName);
    // Ids start at 1 because a combo box uses 0 for no selection.
    int id = 1;
    for (const std::string& item : inItems)
        combo->addItem(item, id++);
    combo->addListener(this);
    addAndMakeVisible(*combo);
    mCombos.push_back(std::move(combo));
    return *mCombos.back();
}

juce::TextEditor& VorlakeDialog::AddTextField(const std::string& inName, const std::string& inLabel,
                                              const std::string& inInitialText, int inHeight, int inMaxLength,
                                              Callback inCallback)
{
    TextField field;
    field.mEditor = std::make_unique<juce::TextEditor>(inName);
    field.mEditor->setInputRestrictions(inMaxLength);
    field.mEditor->addListener(this);
    field.mLabel = std::make_unique<juce::Label>(inName + "_Label", inLabel);
    // Attached on the left, the label follows the editor around, which is why LayoutChildren
    // places editors but no labels.
    field.mLabel->attachToComponent(field.mEditor.get(), true);
    field.mCallback = std::move(inCallback);
    juce::TextEditor& editor = *field.mEditor;
    // The dialog may still be 0 wide, as the factory makes it, so the width is kept from going
    // negative.
    editor.setBounds(mSideMargin, 0, std::max(0, getWidth() - 2 * mSideMargin), inHeight);
    addAndMakeVisible(editor);
    mFieldOrder.push_back(&editor);
    mFields.push_back(std::move(field));
    // With true, a text that differs from the empty editor is announced to the listeners like
    // typed text, so the field's callback runs for the initial value too.
    editor.setText(inInitialText, true);
    LayoutChildren();
    return editor;
}

// Replaces the content; null just removes it. The old component is unhooked first, because the
// assignment further down destroys it.
void VorlakeDialog::SetCustomContent(std::unique_ptr<juce::Component> inContent, Callback inCallback)
{
    if (mContent != nullptr)
    {
        mContent->removeComponentListener(this);
        removeChildComponent(mContent.get());
    }
    mContent = std::move(inContent);
    mContentCallback = std::move(inCallback);
    if (mContent != nullptr)
    {
        addAndMakeVisible(*mContent);
        mContent->addComponentListener(this);
    }
    LayoutChildren();
}

void VorlakeDialog::RunContentCallback()
{
    if (mContent != nullptr && mContentCallback)
        mContentCallback(*this);
}

// The window reports its moves and sizes here as well, so the sender is checked. Moves of the
// content are ignored because LayoutChildren causes them itself. The new mRequestedHeight stays
// for later layouts: with at least one button, content 200 high makes the dialog 230.
void VorlakeDialog::componentMovedOrResized(juce::Component& ioComponent, bool /*inMoved*/, bool inResized)
{
    // The content grows or shrinks: the dialog follows it, leaving room for the buttons.
    if (&ioComponent != mContent.get() || !inResized)
        return;
    // What is left of the requested height is the button row.
    mRequestedHeight = mButtons.empty() ? 0 : 30;
    setSize(getWidth(), mContent->getHeight() + mRequestedHeight);
}

// Compares addresses, not names, so it needs the reference that AddTextField returned; any other
// editor changes nothing.
void VorlakeDialog::ExcludeFromValidation(const juce::TextEditor& inField)
{
    for (TextField& field : mFields)
        if (field.mEditor.get() == &inField)
            field.mExcluded = true;
}

juce::TextEditor* VorlakeDialog::FindTextField(const std::string& inName) const
{
    for (juce::TextEditor* editor : mFieldOrder)
        if (editor->getName().toStdString() == inName)
            return editor;
    return nullptr;
}

// A height of -1 stretches the label down to the button row. An empty text shrinks it to nothing
// at y 5, and the layout, which starts 5 below its bottom, then puts the first field at y 10.
void VorlakeDialog::SetDescription(const std::string& inText, int inHeight)
{
    mDescription.setText(inText, juce::dontSendNotification);
    if (inText.empty())
        mDescription.setBounds(10, 5, 0, 0);
    else
        mDescription.setBounds(10, 5, getWidth() - 20, inHeight == -1 ? getHeight() - kButtonRowHeight - 5 : inHeight);
    LayoutChildren();
}

void VorlakeDialog::ShowError(const std::string& inText)
{
    SetDescription(inText, 30);
    mDescription.setFont(mDescription.getFont().boldened());
    mDescription.setColour(juce::Label::textColourId, juce::Colour(0xFFFF0000));
    mDescription.setVisible(true);
}

// Shared by the change, Return and Escape handlers. The callback's result is dropped, so a field
// does not close the dialog by returning true as a button does.
void VorlakeDialog::OnTextEditorEvent(juce::TextEditor& ioEditor)
{
    for (TextField& field : mFields)
        if (field.mEditor.get() == &ioEditor)
        {
            if (field.mCallback)
                field.mCallback(*this);
            return;
        }
}

// Reads the copy made by the last CollectValues, not the widgets. An Ok / Cancel dialog takes that
// copy before its Ok callback runs, and both kinds take it on closing. An unknown name is logged
// and gives an empty string.
std::string VorlakeDialog::GetAttributeValue(const std::string& inName) const
{
    if (const auto it = mValues.find(inName); it != mValues.end())
        return it->second;
    CLog::Write("gui", kLogError, KYV_LOG_HERE, "Attribute ", inName, " not found for dialog ",
                getName().toStdString());
    return {};
}

// All widgets share one map, keyed by component name. Where names clash the later group wins: a
// text field replaces a combo box, which replaces a toggle.
void VorlakeDialog::CollectValues()
{
    for (const Toggle& toggle : mToggles)
        mValues[toggle.mButton->getName().toStdString()] = toggle.mButton->getToggleState() ? "1" : "0";
    for (const auto& combo : mCombos)
        mValues[combo->getName().toStdString()] = combo->getText().toStdString();
    for (const TextField& field : mFields)
        mValues[field.mEditor->getName().toStdString()] = field.mEditor->getText().toStdString();
}

// -- Life cycle --------------------------------------------------------------------------

void VorlakeDialog::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    auto* parent = dynamic_cast<SmartComponent*>(getParentComponent());
    if (parent == nullptr)
        KYV_THROW("The parent component of toplevel ", getName().toStdString(), " should be a smartcomponent");
    // Remembered because opening moves the dialog into its window and TearDown needs the way back.
    // The panel joins the parent hidden, until ShowPanel brings it up.
    mParent = parent;
    parent->addChildComponent(*mPanel);
    // Shown in its own window only: in the editor it stays out of sight.
    setVisible(false);
}

void VorlakeDialog::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    if (mContent != nullptr)
        setSize(mRequestedWidth, mContent->getHeight() + mRequestedHeight);
    // Read after the content has set the size above, or the buttons would be placed for the old
    // one.
    const int width = getWidth();
    const int height = getHeight();
    const int count = static_cast<int>(mButtons.size());
    if (count > 0)
    {
        // Buttons that do not fit share the width: three in 300 pixels get slots of 100, each less
        // the gap. The loop gives the last button the rightmost slot, so adding another moves the
        // earlier ones to the left.
        const int buttonWidth = width < (kButtonGap + kButtonWidth) * count ? width / count - kButtonGap : kButtonWidth;
        for (int i = 0; i < count; ++i)
            mButtons[static_cast<std::size_t>(i)].mButton->setBounds(width - (buttonWidth + kButtonGap) * (count - i),
                                                                     height + kButtonMargin - kButtonRowHeight,
                                                                     buttonWidth, kButtonRowHeight - 2 * kButtonMargin);
    }
    // Fields stack 5 pixels apart: with the description's bottom at 35 the first starts at 40, and
    // if it is 25 high the next starts at 70. A field height of 0 or less, such as the XML default
    // of -1, keeps each editor's own height.
    int y = 5 + mDescription.getBottom();
    for (juce::TextEditor* editor : mFieldOrder)
    {
        const int fieldHeight = mFieldHeight > 0 ? mFieldHeight : editor->getHeight();
        editor->setBounds(mSideMargin, y, width - 2 * mSideMargin, fieldHeight);
        y += fieldHeight + 5;
    }
    if (mContent != nullptr)
        mContent->setTopLeftPosition(10, y);
    // In its window the dialog is the window's content, placed by the window.
    if (juce::Component* parent = getParentComponent(); parent != nullptr && parent != mWindow.get())
        setTopLeftPosition((parent->getWidth() - width) / 2, (parent->getHeight() - height) / 2);
}

// A modal dialog runs to its end inside this call and its result is dropped; a non-modal one is
// still open when the call returns.
void VorlakeDialog::OpenComponent()
{
    if (mModal)
        ShowTemporaryDialog();
    else
        ShowNonModalDialog();
}

// A dialog that did not go through UpdateAfterChildrenLoading, such as one made in code, has no
// parent to cover. The bounds are taken anew at each opening, since the parent may have been
// resized.
void VorlakeDialog::ShowPanel()
{
    if (mParent == nullptr)
        return;
    mPanel->setBounds(mParent->getLocalBounds());
    mPanel->setVisible(true);
    mPanel->toFront(false);
}

void VorlakeDialog::OpenWindow(juce::Colour inBackground)
{
    ShowPanel();
    // A window can remain from a non-modal run whose teardown message has not arrived yet. The
    // dialog is detached from it first, because the assignment below destroys it.
    if (mWindow != nullptr)
    {
        mWindow->removeComponentListener(this);
        mWindow->clearContentComponent();
    }
    mWindow = std::make_unique<TempDialog>(*this, inBackground);
    mWindow->setAlwaysOnTop(mAlwaysOnTop);
    // Through this a non-modal dialog learns that its window was hidden.
    mWindow->addComponentListener(this);
    setVisible(true);
    // Non-owned, because the window must not delete the dialog; true makes the window fit the
    // dialog's size. From here until TearDown the window is the dialog's parent.
    mWindow->setContentNonOwned(this, true);
    mWindow->setName(mWindowTitle);
    // Without a provider the window is a real desktop window; a provider
    // answers the dialog without one. Centring needs a screen to measure.
    if (Provider())
        return;
    // Without a component to centre on (an Ok / Cancel dialog made in code,
    // or one whose centre is gone) the toolkit centres on the active window
    // or the screen; skipped, the window would open at the screen's corner.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        mWindow->centreAroundComponent(mCentreOn.getComponent(), mWindow->getWidth(), mWindow->getHeight());
    mWindow->addToDesktop();
}

// The result is what EndModal was given: a button's index, or -1 from Close. It is also -1 when a
// provider returns without ending the dialog.
int VorlakeDialog::ShowTemporaryDialog()
{
    mModalResult = -1;
    OpenWindow(juce::Colour(0xFF27272D));
    mWindow->enterModalState(false);
    NotifyShownChanged(true);
    // The focus the dialog takes goes to its first field, so that what the
    // user types lands there rather than on a button.
    if (!mFieldOrder.empty())
        mFieldOrder.front()->grabKeyboardFocus();
    int result = -1;
    // Copied, so the function being run stays alive even if it installs another provider. Its
    // answer arrives through EndModal, which leaves it in mModalResult.
    if (const ModalProvider provider = Provider())
    {
        provider(*this);
        result = mModalResult;
    }
    else
    {
#if JUCE_MODAL_LOOPS_PERMITTED
        result = mWindow->runModalLoop();
#endif
    }
    // A provider may return with the dialog still open; the window has to leave its modal state
    // before TearDown destroys it.
    if (mWindow != nullptr && mWindow->isCurrentlyModal())
        mWindow->exitModalState(result);
    // Done before TearDown, so the values are in place when NotifyShownChanged reports the dialog
    // as gone.
    CollectValues();
    TearDown();
    return result;
}

// The end of this dialog comes later, through componentVisibilityChanged, once the window is
// hidden.
void VorlakeDialog::ShowNonModalDialog()
{
    OpenWindow(AColour::GetInstance()->GetColour("window-bg"));
    // Modal to the rest of the editor, without a loop of its own: clicks and
    // drops outside the window are held back until it goes.
    mWindow->enterModalState(false);
    mWindow->setVisible(true);
    mWindow->toFront(false);
    mWindow->setAlwaysOnTop(true);
    NotifyShownChanged(true);
    if (!mFieldOrder.empty())
        mFieldOrder.front()->grabKeyboardFocus();
}

// The listener goes first, so that the steps after it do not come back as window events. Clearing
// the content before the window is destroyed leaves the dialog without a parent, and the test
// further down then puts it back, hidden, under mParent if there is one.
void VorlakeDialog::TearDown()
{
    if (mWindow != nullptr)
    {
        mWindow->removeComponentListener(this);
        if (mWindow->isOnDesktop())
            mWindow->removeFromDesktop();
        mWindow->clearContentComponent();
    }
    mPanel->setVisible(false);
    setVisible(false);
    mWindow.reset();
    // Back among the parent's children, where the GUI declared it.
    if (mParent != nullptr && getParentComponent() != mParent.getComponent())
    {
        mParent->addChildComponent(*this);
        LayoutChildren();
    }
    NotifyShownChanged(false);
}

// Serves both modal paths: the stored number answers for a provider, and exitModalState ends a
// running loop with the same number. Removing the window is left to ShowTemporaryDialog.
void VorlakeDialog::EndModal(int inResult)
{
    mModalResult = inResult;
    if (mWindow != nullptr && mWindow->isCurrentlyModal())
        mWindow->exitModalState(inResult);
}

// The signal goes out first, before anything is hidden. A modal run then ends with -1, which no
// button index can be. In the other mode hiding the window leads through
// componentVisibilityChanged and a message to TearDown.
void VorlakeDialog::Close()
{
    mButtonClosePressed();
    setVisible(false);
    if (mModal)
        EndModal(-1);
    else if (mWindow != nullptr)
        mWindow->setVisible(false);
}

// Showing the window also arrives here and is ignored, and a modal dialog is left to
// ShowTemporaryDialog.
void VorlakeDialog::componentVisibilityChanged(juce::Component& ioComponent)
{
    if (&ioComponent != mWindow.get() || mModal || ioComponent.isVisible())
        return;
    // The editor takes input again as soon as the window is hidden, not
    // only once it is torn down on the next message.
    if (mWindow->isCurrentlyModal())
        mWindow->exitModalState(-1);
    CollectValues();
    // Posted rather than calling TearDown here, which would destroy the window while it is still
    // sending this notification.
    postMessage(new CloseNonModalMessage());
}

void VorlakeDialog::handleMessage(const juce::Message& inMessage)
{
    // The window test leaves a second message without effect, since TearDown has already reset
    // mWindow.
    if (dynamic_cast<const CloseNonModalMessage*>(&inMessage) != nullptr && mWindow != nullptr)
        TearDown();
}

// -- Events ------------------------------------------------------------------------------

int VorlakeDialog::IndexOfButton(const juce::Button* inButton) const
{
    for (std::size_t i = 0; i < mButtons.size(); ++i)
        if (mButtons[i].mButton.get() == inButton)
            return static_cast<int>(i);
    return -1;
}

// Needs a valid index, which buttonClicked checks. A button without a callback does nothing, not
// even close; a callback that returns false keeps the dialog open.
void VorlakeDialog::RunButton(int inIndex)
{
    const Callback& callback = mButtons[static_cast<std::size_t>(inIndex)].mCallback;
    if (callback && callback(*this))
        EndModal(inIndex);
}

// Toggles are buttons with the same listener, so they arrive here too and are looked up first.
// Their callback's result is dropped.
void VorlakeDialog::buttonClicked(juce::Button* inButton)
{
    for (const Toggle& toggle : mToggles)
        if (toggle.mButton.get() == inButton)
        {
            if (toggle.mCallback)
                toggle.mCallback(*this);
            return;
        }
    if (const int index = IndexOfButton(inButton); index >= 0)
        RunButton(index);
}

// Empty because a plain dialog reads its combo boxes in CollectValues; the Ok / Cancel variant
// validates at this point.
void VorlakeDialog::comboBoxChanged(juce::ComboBox* /*inCombo*/) {}

void VorlakeDialog::textEditorTextChanged(juce::TextEditor& ioEditor)
{
    OnTextEditorEvent(ioEditor);
}

void VorlakeDialog::textEditorReturnKeyPressed(juce::TextEditor& ioEditor)
{
    OnTextEditorEvent(ioEditor);
}

void VorlakeDialog::textEditorEscapeKeyPressed(juce::TextEditor& ioEditor)
{
    OnTextEditorEvent(ioEditor);
}

// -- Ok / Cancel -------------------------------------------------------------------------

OkCancelDialog::OkCancelDialog(const std::string& inName, const std::string& inDescription, Callback inOk,
                               const std::string& inOkText, const std::string& inCancelText, Callback inDontShow,
                               const std::string& inDontShowText, juce::Component* inCentreOn)
    : VorlakeDialog(inName, kWidth, kHeight, inCentreOn, true)
{
    SetDescription(inDescription, 50);
    // The order fixes results and places: this button is 0, Cancel 1 and Ok 2, with Ok at the far
    // right. Hidden, this one still counts in the layout, so showing it later moves nothing.
    AddButton(inDontShowText.empty() ? "Don't show this again" : inDontShowText, std::move(inDontShow))
        .setVisible(false);
    AddButton(inCancelText.empty() ? "Cancel" : inCancelText, [](VorlakeDialog&) { return true; });
    AddButton(inOkText.empty() ? "Ok" : inOkText, std::move(inOk));
}

// The height is fixed at 50 whatever is passed, which puts the label's bottom at 55 and the first
// field at 60. The margin has to be set before the layout that uses it.
void OkCancelDialog::SetDescription(const std::string& inText, int /*inHeight*/)
{
    mDescription.setText(inText, juce::dontSendNotification);
    mDescription.setBounds(10, 5, getWidth() - 20, 50);
    SetSideMargin(20);
    LayoutChildren();
}

// The field is 25 pixels high and takes at most 32 characters. The callback's true has no effect,
// as field results are dropped.
juce::TextEditor& OkCancelDialog::AddTextField(const std::string& inName, const std::string& inLabel,
                                               const std::string& inInitialText)
{
    return VorlakeDialog::AddTextField(inName, inLabel, inInitialText, 25, 32, [](VorlakeDialog&) { return true; });
}

void OkCancelDialog::ShowError(const std::string& inText, bool inEnableOk)
{
    VorlakeDialog::ShowError(inText);
    GetOkButton().setEnabled(inEnableOk);
}

// A refusal shows the reason and disables Ok. Success leaves the button as it is, so enabling it
// again is up to the handlers below.
bool OkCancelDialog::Validate(const std::string& inText)
{
    std::string message;
    if (ValidateName(inText, mMaxTextLength, message))
        return true;
    ShowError(message, false);
    return false;
}

// Stops at the first refusal, so one message is shown: fields in the order they were added, then
// combo boxes. Toggles are not checked.
bool OkCancelDialog::ValidateAll()
{
    for (const TextField& field : mFields)
        if (!field.mExcluded && !Validate(field.mEditor->getText().toStdString()))
            return false;
    for (const auto& combo : mCombos)
        if (!Validate(combo->getText().toStdString()))
            return false;
    return true;
}

void OkCancelDialog::buttonClicked(juce::Button* inButton)
{
    const bool ok = inButton == &GetOkButton();
    if (ok)
    {
        // Collected first, so the Ok callback can read the current texts with GetAttributeValue. A
        // refused text returns before the base class runs the button, which keeps the dialog open.
        CollectValues();
        if (!ValidateAll())
            return;
    }
    VorlakeDialog::buttonClicked(inButton);
    // Runs after the Ok callback, whether or not that closed the dialog; a refused text never gets
    // here.
    if (ok)
        RunContentCallback();
}

void OkCancelDialog::comboBoxChanged(juce::ComboBox* inCombo)
{
    if (Validate(inCombo->getText().toStdString()))
        GetOkButton().setEnabled(true);
}

void OkCancelDialog::textEditorTextChanged(juce::TextEditor& ioEditor)
{
    VorlakeDialog::textEditorTextChanged(ioEditor);
    // Typing gives Ok another chance after a refusal; the text is validated at the click, not
    // here. Emptying the field leaves the button as it was.
    if (!ioEditor.getText().isEmpty())
        GetOkButton().setEnabled(true);
}

void OkCancelDialog::textEditorReturnKeyPressed(juce::TextEditor& ioEditor)
{
    VorlakeDialog::textEditorReturnKeyPressed(ioEditor);
    if (ioEditor.getText().isEmpty())
        return;
    // A disabled button ignores triggerClick, so Ok is enabled first. The click still passes
    // through buttonClicked and its validation.
    GetOkButton().setEnabled(true);
    GetOkButton().triggerClick();
}

void OkCancelDialog::textEditorEscapeKeyPressed(juce::TextEditor& ioEditor)
{
    VorlakeDialog::textEditorEscapeKeyPressed(ioEditor);
    // This ends a modal run with Cancel's index, 1, while Escape handled by the window goes
    // through Close and gives -1.
    GetCancelButton().triggerClick();
}

// -- Factory -----------------------------------------------------------------------------

namespace
{
// A centre component set in the shared state wins over the builder's root component.
juce::Component* DialogCentre(UIBuilder& ioBuilder)
{
    if (juce::Component* centre = ioBuilder.GetShared().mDialogCentreComponent)
        return centre;
    return ioBuilder.GetRootComponent();
}
} // namespace

// Later calls register nothing again, and a second thread waits until the first has finished.
void RegisterDialogWidgets()
{
    static std::once_flag once;
    std::call_once(once, [] {
        UIBuilder::RegisterWidgetCreator("dialog", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                      const std::string& inTitle, bool& /*ioChildren*/) {
            auto& shared = ioBuilder.GetShared();
            const XmlNode* style = shared.GetStyleNode(inNode);
            const std::string title = XMLUtils::GetRequiredAttribute(shared, "window-title", &inNode, style);
            auto dialog =
                std::make_unique<VorlakeDialog>(inTitle, 0, 0, DialogCentre(ioBuilder), !shared.mNoAlwaysOnTopDialogs);
            dialog->SetWindowTitle(title);
            dialog->SetSideMargin(
                XMLUtils::GetAttributeWithMax<int>("padding-w", &inNode, style, 100, shared.mDoubleConstants));
            dialog->SetFieldHeight(
                XMLUtils::GetAttributeWithMax<int>("comp-h", &inNode, style, -1, shared.mDoubleConstants));
            dialog->SetMaxTextLength(
                XMLUtils::GetAttributeWithMax<int>("edit-length", &inNode, style, 128, shared.mDoubleConstants));
            dialog->SetDarkeningParent(XMLUtils::GetBoolAttribute("darkening-parent", &inNode, style, false));
            // Decides which way OpenComponent goes; without the attribute the dialog is modal.
            dialog->SetModal(XMLUtils::GetBoolAttribute("modal", &inNode, style, true));
            return dialog;
        });
        UIBuilder::RegisterWidgetCreator("okcanceldialog", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                              const std::string& inTitle, bool& /*ioChildren*/) {
            auto& shared = ioBuilder.GetShared();
            const XmlNode* style = shared.GetStyleNode(inNode);
            const std::string title = XMLUtils::GetRequiredAttribute(shared, "window-title", &inNode, style);
            // Becomes the dialog's description. Left out, the empty label still takes its 50
            // pixels.
            const std::string label = XMLUtils::GetStringAttribute("label", &inNode, style, "");
            // Each of its buttons closes it with its own index.
            const auto closes = [](VorlakeDialog&) { return true; };
            // Centred on the editor like a "dialog". Without a component the
            // toolkit centres on its active window, which an editor inside a
            // host's window is not, and then on the main screen: with the
            // editor on another screen the modal dialog would open out of
            // sight and leave the editor blocked without a sign why.
            auto dialog = std::make_unique<OkCancelDialog>(inTitle, label, closes, "Ok", "Cancel", closes,
                                                           "Don't show this again", DialogCentre(ioBuilder));
            dialog->SetWindowTitle(title);
            return dialog;
        });
    });
}

} // namespace Vorlake::JuceVorlakeLib
