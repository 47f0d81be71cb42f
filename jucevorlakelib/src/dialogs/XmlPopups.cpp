/*
 * Binds popups to children loaded from XML and carries the user's answer back to their owner
 * through callbacks. UpdateAfterChildrenLoading finds the parts by name, throws when a mandatory
 * one is missing and fills the button slots, so it has to run before a popup is used. In the two
 * popups that take text, opening starts a one-shot timer that puts the text box in edit mode, and
 * closing stops it. Ok and Return take separate paths there, but both reach mOnValidate. The free
 * functions at the top turn XML attributes into option bits.
 */
#include "dialogs/XmlPopups.h"

#include "DeclarativeUI/Builder/PopupRoutines.h"
#include "DeclarativeUI/XMLUtils.h"
#include "PresetBrowser/BrowserCombobox.h"
#include "widgets/TextBox.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

namespace Vorlake::JuceVorlakeLib
{
using DeclarativeUI::ATopLevelComponent;
using DeclarativeUI::SmartComponent;

namespace
{
constexpr int kEditDelayMs = 500;

// The first text box at or below the component.
TextBox* FindTextBox(SmartComponent* inComponent)
{
    if (inComponent == nullptr)
        return nullptr;
    if (auto* box = dynamic_cast<TextBox*>(inComponent))
        return box;
    // Depth first, in child order. A child that is not a SmartComponent casts to null and ends
    // that branch, so a text box nested under a plain juce::Component is not found.
    for (juce::Component* child : inComponent->getChildren())
        if (TextBox* box = FindTextBox(dynamic_cast<SmartComponent*>(child)))
            return box;
    return nullptr;
}

bool NoModifier(const juce::KeyPress& inKey)
{
    const juce::ModifierKeys modifiers = inKey.getModifiers();
    return !modifiers.isShiftDown() && !modifiers.isCtrlDown() && !modifiers.isAltDown();
}
} // namespace

bool ReadTopLevelBool(std::string_view inName, const XmlNode& inNode, const XmlNode* inStyleNode, bool inDefault,
                      DeclarativeUI::SShared& ioShared)
{
    const XmlAttribute* attribute = DeclarativeUI::XMLUtils::GetAttribute(inName, &inNode, inStyleNode);
    if (attribute == nullptr)
        return inDefault;
    return DeclarativeUI::XMLUtils::ParseBoolAttributeWithConstants(
        attribute, XmlName(&inNode), ioShared.mDoubleConstants, ioShared.mStringConstants, ioShared.UsesBraceSyntax());
}

int ReadTopLevelOptions(const XmlNode& inNode, const XmlNode* inStyleNode, int inOptions,
                        DeclarativeUI::SShared& ioShared)
{
    // Example: inOptions holding only kDarkeningParent, with close-on-click="1" and
    // darkening-parent="false" in the node, comes back holding only kCloseOnClick.
    const std::pair<const char*, int> flags[] = {{"close-on-click", ATopLevelComponent::kCloseOnClick},
                                                 {"close-on-escape", ATopLevelComponent::kCloseOnEscape},
                                                 {"darkening-parent", ATopLevelComponent::kDarkeningParent},
                                                 {"center-on-opening", ATopLevelComponent::kCenterOnOpening},
                                                 {"capture-all-keys", ATopLevelComponent::kCaptureAllKeys}};
    for (const auto& [name, bit] : flags)
    {
        // Presence is tested apart from the value, because ReadTopLevelBool gives the default,
        // here false, for an absent attribute. Without this test an absent flag would clear a bit
        // the caller had set.
        if (inNode.first_attribute(name) == nullptr &&
            (inStyleNode == nullptr || inStyleNode->first_attribute(name) == nullptr))
            continue;
        if (ReadTopLevelBool(name, inNode, inStyleNode, false, ioShared))
            inOptions |= bit;
        else
            inOptions &= ~bit;
    }
    return inOptions;
}

// -- Text input --------------------------------------------------------------------------

TextInputPopup::TextInputPopup(const std::string& inTitle, int inOptions)
    : ATopLevelComponent(inTitle, inOptions), IMessagePopup("TextInputPopup")
{
}

TextInputPopup::~TextInputPopup()
{
    stopTimer();
}

void TextInputPopup::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    // Closed until its owner opens it.
    setVisible(false);
    Init();
    mTextEntry = dynamic_cast<TextBox*>(FindChild(kEntryName, true));
    // The Ok handler below dereferences mTextEntry without a check, so loading has to fail here
    // when the entry is missing.
    if (mTextEntry == nullptr)
        KYV_THROW("Missing mandatory TextBox in TextInputPopup");
    // The handler captures the popup and reads mOnValidate at click time, so an owner may assign
    // or change the callback after loading.
    SetButtonSlot(
        0, "Ok",
        [this](SmartComponent*) { return DeclarativeUI::OnTextInputPopupOk(mTextEntry->GetText(), mOnValidate); },
        true);
    SetButtonSlot(
        1, "Cancel", [](SmartComponent*) { return true; }, true);
    mTextEntry->AddListener(this);
}

void TextInputPopup::LayoutChildren()
{
    if (IsLayoutInProgress())
        return;
    ATopLevelComponent::LayoutChildren();
    MeasureExtraHeight();
}

void TextInputPopup::SetCancelCallback(std::function<void()> inCancel)
{
    mOnCancel = std::move(inCancel);
    // Takes over slot 1, which UpdateAfterChildrenLoading fills with a handler that just closes.
    // Call this after loading, or loading will put the plain handler back.
    SetButtonSlot(
        1, "Cancel", [this](SmartComponent*) { return DeclarativeUI::OnTextInputRequestCancel(mOnCancel); }, true);
}

void TextInputPopup::OpenComponent()
{
    ATopLevelComponent::OpenComponent();
    if (mTextEntry != nullptr)
        startTimer(kEditDelayMs);
}

void TextInputPopup::CloseComponent()
{
    // A popup closed within the 500 ms delay would otherwise get its entry put in edit mode after
    // it was closed.
    stopTimer();
    ATopLevelComponent::CloseComponent();
    if (mTextEntry != nullptr)
        mTextEntry->SetEditing(false);
}

void TextInputPopup::timerCallback()
{
    // A juce::Timer repeats until stopped. Without this, the entry would be put back in edit mode
    // and its selection reset every 500 ms while the user types.
    stopTimer();
    if (mTextEntry == nullptr)
        return;
    mTextEntry->SetEditing(true);
    if (mSelectTextOnEdit)
        mTextEntry->GetEditor().selectAll();
    else
        mTextEntry->DeselectText();
}

void TextInputPopup::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    // Clicks in the entry only place the caret or select text, so they are kept away from the
    // button handling.
    if (inComponent != mTextEntry)
        OnButtonClicked(inComponent);
}

void TextInputPopup::OnReturnKey(SmartComponent* inComponent)
{
    // The null test matters before loading, when mTextEntry is null too: a null component would
    // then compare equal and be dereferenced below.
    if (inComponent == nullptr || inComponent != mTextEntry)
        return;
    // Return hands the text on as typed; only Ok trims it.
    const std::string text = mTextEntry->GetText();
    // With no callback set, Return simply closes. A callback that answers false keeps the popup
    // open with the text in place.
    if (!mOnValidate || mOnValidate(text))
        CloseComponent();
}

bool TextInputPopup::OnEscapeKey(SmartComponent* /*inComponent*/)
{
    CloseComponent();
    return true;
}

void TextInputPopup::OnTextBoxStateChanged(SmartComponent* inComponent, bool inValidated)
{
    // The entry reports Return as a validation and Escape as its refusal; a
    // loss of focus validates too (a click on Cancel), which answers nothing.
    if (inValidated)
    {
        const auto* box = dynamic_cast<TextBox*>(inComponent);
        if (box == nullptr || box->IsValidatingByReturn())
            OnReturnKey(inComponent);
    }
    else if (inComponent == mTextEntry)
        OnEscapeKey(inComponent);
}

// -- Pack name -----------------------------------------------------------------------------

BrowserComboboxMessagePopup::BrowserComboboxMessagePopup(const std::string& inTitle, int inOptions)
    : ATopLevelComponent(inTitle, inOptions), IMessagePopup("BrowserComboboxMessagePopup")
{
    // Lets the popup itself hold the focus, so that keyPressed can receive Return and Escape when
    // no child has it.
    setWantsKeyboardFocus(true);
}

BrowserComboboxMessagePopup::~BrowserComboboxMessagePopup()
{
    stopTimer();
    if (mPackSelector != nullptr)
        mPackSelector->RemoveListener(this);
}

bool BrowserComboboxMessagePopup::IsAcceptedPackName(const std::string& inName)
{
    // Only the first character counts: "my.pack" and "" pass, ".pack" and ".." do not.
    return inName.empty() || inName.front() != '.';
}

void BrowserComboboxMessagePopup::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    // Closed until its owner opens it.
    setVisible(false);
    Init();
    // Only the preset dialogs' combo box gives the pack list menu.
    mPackSelector = dynamic_cast<BrowserCombobox*>(FindChild(kSelectorName, true));
    if (mPackSelector == nullptr)
        KYV_THROW("Missing mandatory BrowserCombobox in BrowserComboboxMessagePopup");
    mPackTextBox = FindTextBox(mPackSelector);
    SetButtonSlot(
        0, "Ok", [this](SmartComponent*) { return Validate(); }, true);
    SetButtonSlot(
        1, "Cancel", [](SmartComponent*) { return true; }, true);
    mPackSelector->AddListener(this);
    // FindTextBox starts at the selector itself, so it may return that same component. The
    // comparison avoids registering this listener on it twice.
    if (mPackTextBox != nullptr && mPackTextBox != mPackSelector)
        mPackTextBox->AddListener(this);
    // The filter limits length and characters but lets dots through, so the leading dot still has
    // to be checked in Validate.
    if (mPackTextBox != nullptr)
        mPackTextBox->SetInputFilter(kMaxNameLength, kAllowedCharacters);
}

void BrowserComboboxMessagePopup::LayoutChildren()
{
    if (IsLayoutInProgress())
        return;
    ATopLevelComponent::LayoutChildren();
    MeasureExtraHeight();
}

void BrowserComboboxMessagePopup::OpenComponent()
{
    ATopLevelComponent::OpenComponent();
    if (mPackSelector != nullptr)
        startTimer(kEditDelayMs);
}

void BrowserComboboxMessagePopup::CloseComponent()
{
    stopTimer();
    ATopLevelComponent::CloseComponent();
}

void BrowserComboboxMessagePopup::timerCallback()
{
    stopTimer();
    if (mPackTextBox != nullptr)
        mPackTextBox->SetEditing(true);
    // JUCE expects a component to be on screen when it grabs the focus, and the popup may be
    // hidden by the time the timer fires.
    if (isShowing())
        grabKeyboardFocus();
}

bool BrowserComboboxMessagePopup::Validate()
{
    const std::string text = mPackTextBox != nullptr ? mPackTextBox->GetText() : std::string();
    // The name that will really be used is the one checked: with an empty box and a default of
    // ".x", the default is refused just as if it had been typed.
    const std::string name = text.empty() ? mDefaultText : text;
    if (!IsAcceptedPackName(name))
    {
        CLog::Write("gui", kLogWarning, "[BrowserComboboxMessagePopup] pack name refused: \"", name, "\"");
        // The popup stays open: its message says why, or the user would be
        // left clicking an "Ok" that does nothing.
        if (SmartComponent* message = GetMessagePart())
        {
            message->SetText(kRefusedPackText);
            SetMessageText(kRefusedPackText);
        }
        return false;
    }
    if (!mOnValidate)
        CLog::Write("gui", kLogError, "[BrowserComboboxMessagePopup] ", getName().toStdString(),
                    " validated without a callback; closed");
    // The raw text and the default are passed on separately rather than the name worked out above.
    // The result decides whether the popup closes, both for the Ok button and for OnReturnKey.
    return DeclarativeUI::OnComboBoxPopupOk(text, mDefaultText, mOnValidate);
}

void BrowserComboboxMessagePopup::OnReturnKey(SmartComponent* inComponent)
{
    if (inComponent == nullptr)
        return;
    // Names are compared: the selector may rebuild its text box.
    const juce::String name = inComponent->getName();
    // Accepts Return from the popup itself, which is how keyPressed calls this, or from the pack's
    // text box. Return from another named component is ignored.
    if (name != getName() && (mPackTextBox == nullptr || name != mPackTextBox->getName()))
        return;
    if (Validate())
        CloseComponent();
}

void BrowserComboboxMessagePopup::OnTextBoxStateChanged(SmartComponent* inComponent, bool inValidated)
{
    if (inValidated)
        OnReturnKey(inComponent);
}

bool BrowserComboboxMessagePopup::keyPressed(const juce::KeyPress& inKey)
{
    if (inKey.getKeyCode() == juce::KeyPress::returnKey && NoModifier(inKey))
    {
        OnReturnKey(this);
        return true;
    }
    // Without kCloseOnEscape, or with a modifier held, Escape falls through to the base class like
    // other keys.
    if (inKey.getKeyCode() == juce::KeyPress::escapeKey && NoModifier(inKey) && (GetOptions() & kCloseOnEscape) != 0)
    {
        CloseComponent();
        return true;
    }
    const bool handled = ATopLevelComponent::keyPressed(inKey);
    // The base class gets the key first in either case. With kCaptureAllKeys the key is then
    // reported as used even if nothing handled it, so JUCE does not offer it to the parent
    // components.
    return (GetOptions() & kCaptureAllKeys) != 0 || handled;
}

void BrowserComboboxMessagePopup::onSmartComponentClicked(SmartComponent* inComponent,
                                                          const juce::MouseEvent& /*inEvent*/)
{
    // A slot's button pointer may be null, so a null component is ruled out first, or it would
    // match an empty slot.
    if (inComponent != nullptr && (inComponent == GetButtonSlot(0).mButton || inComponent == GetButtonSlot(1).mButton))
        OnButtonClicked(inComponent);
}

// -- Progress ------------------------------------------------------------------------------

ProgressBarPopup::ProgressBarPopup(const std::string& inTitle, int inOptions)
    : ATopLevelComponent(inTitle, inOptions), IMessagePopup("ProgressBarPopup")
{
}

void ProgressBarPopup::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    // Closed until its owner opens it.
    setVisible(false);
    Init();
    // The bar's name depends on the popup's own: a popup named "Export" looks for a child named
    // "Export ProgressBar". Renaming the popup in the XML means renaming the bar as well.
    mProgressBar = dynamic_cast<IStatusBar*>(FindChild(getName().toStdString() + " ProgressBar", true));
    if (mProgressBar == nullptr)
        KYV_THROW("Missing mandatory ProgressBar in ProgressBarPopup");
    // The callback closes the popup itself.
    SetButtonSlot(
        0, "Cancel",
        [this](SmartComponent*) {
            // Set before the callback runs, so code reached from mOnCancel already sees the task
            // as cancelled.
            mCancelled = true;
            if (mOnCancel)
                mOnCancel();
            CloseComponent();
            return true;
        },
        false);
}

void ProgressBarPopup::LayoutChildren()
{
    if (IsLayoutInProgress())
        return;
    ATopLevelComponent::LayoutChildren();
    MeasureExtraHeight();
}

} // namespace Vorlake::JuceVorlakeLib
