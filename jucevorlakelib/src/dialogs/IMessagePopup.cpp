/*
 * Drives a popup whose parts come from GUI XML: finds them by name, fills them for a message type,
 * runs the button callbacks and fits the popup to its text. FindParts has to run first, as it
 * stores the part pointers the other methods use and measures the height around the message.
 * SetType then clears what the last message left, after which buttons, checkbox and text can be
 * set. A click goes through OnButtonClicked to RunButton, which runs the callbacks and decides on
 * closing.
 */
#include "dialogs/IMessagePopup.h"

#include "DeclarativeUI/SmartComponent.h"
#include "widgets/Button.h"
#include "widgets/toplevel/ATopLevelComponent.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using DeclarativeUI::SmartComponent;

IMessagePopup::IMessagePopup(std::string inKind)
    : ISmartComponentListener("MessagePopup_Listener"), mKind(std::move(inKind))
{
}

IMessagePopup::~IMessagePopup() = default;

const char* IMessagePopup::TypeTitle(int inType)
{
    switch (inType)
    {
        case 0:
            return "Save";
        case 1:
            return "Delete";
        case 4:
            return "Error";
        case 5:
            return "Warning";
        default:
            return "Info";
    }
}

std::string IMessagePopup::TypeGlyph(int inType)
{
    // Code points of the private use area, which show as icons only in a font that maps them.
    // Types 4 and 5 have titles of their own but share the last glyph with the remaining types.
    const juce::juce_wchar glyph = inType == 0 ? 0xEA1C : inType == 1 ? 0xEA0A : 0xE90E;
    return juce::String::charToString(glyph).toStdString();
}

void IMessagePopup::FindParts()
{
    SmartComponent& popup = GetComponent();
    const std::string name = popup.getName().toStdString();
    // The kind may stand anywhere in the name. Parts are searched by the full name plus a suffix:
    // "Main MessagePopup" needs a child "Main MessagePopup Title".
    if (name.find(mKind) == std::string::npos)
        KYV_THROW("Popup title must have the format \"<some optional string> ", mKind, "\"");
    const auto find = [&](const std::string& inSuffix) { return popup.FindChild(name + inSuffix, true); };
    mTitle = find(" Title");
    mTitleIcon = find(" Title Icon");
    mMessage = find(" Message");
    mSeparator = find(" Separator");
    // Icon, separator, checkbox and buttons may stay null, so later code has to check them before
    // use.
    if (mTitle == nullptr || mMessage == nullptr)
        KYV_THROW(kMissingPart);
    mCheckboxContainer = find(" Checkbox Container");
    // Without a container the checkbox stays null, and RunButton then leaves the checkbox callback
    // alone.
    if (mCheckboxContainer != nullptr)
    {
        mCheckbox = find(" Checkbox");
        mCheckboxText = find(" Checkbox Text");
    }
    for (int i = 0; i < kButtonCount; ++i)
    {
        ButtonSlot& slot = mButtons[static_cast<std::size_t>(i)];
        // Slots count from 0 and names from 1: slot 0 is the child whose name ends in " Buttons
        // 1".
        slot.mButton = find(" Buttons " + std::to_string(i + 1));
        if (slot.mButton != nullptr)
            slot.mButton->AddListener(this);
    }
    // Comes before SetType, which can resize the popup through SetMessageText and needs the
    // heights as they were declared.
    MeasureExtraHeight();
    SetType(6);
}

void IMessagePopup::MeasureExtraHeight()
{
    // Kept as lengths at render scale 1 (the GUI file's size): measured at one
    // editor size and applied at another, a message grew the popup by the
    // ratio of the two (twice its height at 100 % of a file at 200 %), and
    // its buttons left the place the user sees them at.
    const float scale = GetComponent().GetRenderScale() > 0.0f ? GetComponent().GetRenderScale() : 1.0f;
    const auto unscaled = [scale](int inLength) {
        return static_cast<int>(std::lround(static_cast<float>(inLength) / scale));
    };
    // All of the popup's height that is not message: at scale 2, a popup 400 high with a message
    // 100 high gives 300 / 2 = 150.
    mExtraHeight = unscaled(GetComponent().getHeight() - (mMessage != nullptr ? mMessage->getHeight() : 0));
    // Taken once, while it still is -1: later measurements may see a message that has already
    // grown.
    if (mDeclaredMessageHeight < 0 && mMessage != nullptr)
        mDeclaredMessageHeight = unscaled(mMessage->getHeight());
}

void IMessagePopup::SetButtonSlot(int inIndex, const std::string& inText,
                                  std::function<bool(SmartComponent*)> inCallback, bool inCloses)
{
    if (inIndex < 0 || inIndex >= kButtonCount)
        return;
    ButtonSlot& slot = mButtons[static_cast<std::size_t>(inIndex)];
    // Stored even when the popup has no such button, since RunButton goes by the index and not by
    // the component.
    slot.mCallback = std::move(inCallback);
    slot.mCloses = inCloses;
    if (slot.mButton == nullptr)
        return;
    slot.mButton->SetText(inText);
    slot.mButton->OpenComponent();
    slot.mButton->setVisible(true);
}

void IMessagePopup::HideButton(int inIndex)
{
    if (inIndex < 0 || inIndex >= kButtonCount)
        return;
    // Only the component closes. The slot keeps its callback, and SetButtonSlot opens the button
    // again.
    if (SmartComponent* button = mButtons[static_cast<std::size_t>(inIndex)].mButton)
        button->CloseComponent();
}

void IMessagePopup::SetIconText(const std::string& inGlyph)
{
    if (mTitleIcon != nullptr)
        mTitleIcon->SetText(inGlyph);
}

void IMessagePopup::SetType(int inType)
{
    if (mTitle != nullptr)
    {
        mTitle->SetText(TypeTitle(inType));
        if (mTitleIcon != nullptr)
            mTitleIcon->SetText(TypeGlyph(inType));
    }
    if (mMessage != nullptr)
    {
        // The message part is left hidden and empty: SetMessageText only sizes it and does not
        // show it again.
        mMessage->setVisible(false);
        mMessage->SetText({});
    }
    SetMessageText({});
    // This opens all the slots while replacing their callbacks, so the extra buttons can only be
    // hidden after it.
    for (int i = 0; i < kButtonCount; ++i)
        SetButtonSlot(
            i, i == 0 ? "Ok" : "", [](SmartComponent*) { return true; }, true);
    mCheckboxEnabled = false;
    if (mCheckboxContainer != nullptr)
        mCheckboxContainer->setVisible(false);
    if (mCheckboxText != nullptr)
        mCheckboxText->SetText({});
    mCheckboxCallback = [] {};
    mCheckboxButtons.clear();
    mClicksOutsideClose = false;
    // A fresh popup shows one "Ok"; no callback of an earlier message survives.
    for (int i = 1; i < kButtonCount; ++i)
        HideButton(i);
}

void IMessagePopup::EnableCheckbox(const std::string& inText, std::function<void()> inCallback,
                                   std::vector<int> inButtons)
{
    mCheckboxEnabled = true;
    if (mCheckboxContainer != nullptr)
        mCheckboxContainer->setVisible(true);
    if (mCheckboxText != nullptr)
        mCheckboxText->SetText(inText);
    mCheckboxCallback = std::move(inCallback);
    // Slot indices whose click may run the callback; RunButton looks up the index it was given in
    // this list.
    mCheckboxButtons = std::move(inButtons);
}

void IMessagePopup::OnButtonClicked(SmartComponent* inComponent)
{
    int index = kOutside;
    // Missing buttons are skipped, as a null component would otherwise match the first empty slot.
    for (int i = 0; i < kButtonCount; ++i)
        if (mButtons[static_cast<std::size_t>(i)].mButton != nullptr &&
            mButtons[static_cast<std::size_t>(i)].mButton == inComponent)
            index = i;
    RunButton(index, inComponent);
}

void IMessagePopup::RunButton(int inIndex, SmartComponent* inComponent)
{
    bool close = !mClicksOutsideClose;
    if (inIndex >= 0 && inIndex < kButtonCount)
    {
        // A copy: the callback may set the slot again.
        const auto callback = mButtons[static_cast<std::size_t>(inIndex)].mCallback;
        // A slot without a callback counts as not accepted, so its button leaves the popup open.
        const bool accepted = callback ? callback(inComponent) : false;
        // mCloses is read after the callback, so a callback that sets the slot again decides with
        // the new value.
        close = mButtons[static_cast<std::size_t>(inIndex)].mCloses && accepted;
    }
    // Runs after the button's own callback and whatever that one returned. A checkbox part that is
    // no ButtonBase has no toggle state and counts as not ticked.
    const auto* box = dynamic_cast<const ButtonBase*>(mCheckbox);
    if (mCheckboxEnabled && box != nullptr && box->GetToggleState() &&
        std::find(mCheckboxButtons.begin(), mCheckboxButtons.end(), inIndex) != mCheckboxButtons.end() &&
        mCheckboxCallback)
        mCheckboxCallback();
    if (close && inIndex != kOutside)
        ClosePopup();
}

void IMessagePopup::ClosePopup()
{
    GetComponent().CloseComponent();
}

void IMessagePopup::SetMessageText(const std::string& inText)
{
    if (!mAutoResize || mMessage == nullptr)
        return;
    // Set until the end of the method, so that a layout step can tell these half-changed sizes
    // from a real resize. A return added in between would leave it set.
    mLayoutInProgress = true;
    SmartComponent& popup = GetComponent();
    int justification = mMessage->GetTextDrawable().GetJustification();
    if (justification == 0)
        justification = juce::Justification::centred;
    juce::AttributedString text;
    text.setText(juce::String::fromUTF8(inText.c_str()));
    text.setFont(mMessage->GetTextFont());
    text.setJustification(juce::Justification(justification));
    juce::TextLayout layout;
    // Wrapped at the message's present width; the minimum of 1 covers a message that has no width
    // yet.
    layout.createLayout(text, static_cast<float>(std::max(1, mMessage->getWidth())));
    const float scale = popup.GetRenderScale() > 0.0f ? popup.GetRenderScale() : 1.0f;
    const int extraHeight = static_cast<int>(std::lround(static_cast<float>(mExtraHeight) * scale));
    // The text gets 15 % of the extra height as air: an extra height of 200 and a text 60 high
    // give 30 + 60 = 90, and the popup becomes 90 + 200 = 290 high.
    int messageHeight = static_cast<int>(0.15f * static_cast<float>(extraHeight) + layout.getHeight());
    if (mGrowOnly)
        messageHeight =
            std::max(messageHeight, static_cast<int>(std::lround(static_cast<float>(mDeclaredMessageHeight) * scale)));
    // The font needs no second application: the text drawable reads it at
    // paint time, whatever the message's size.
    mMessage->setSize(mMessage->getWidth(), messageHeight);
    // The buttons stay as far from the bottom edge as they were.
    std::array<int, kButtonCount> fromBottom{};
    // Has to be read before the popup's height changes: at height 200 a button at y 160 is 40 from
    // the bottom, so at height 290 it moves to 250.
    for (std::size_t i = 0; i < mButtons.size(); ++i)
        if (mButtons[i].mButton != nullptr)
            fromBottom[i] = popup.getHeight() - mButtons[i].mButton->getY();
    popup.SetComponentHeight(messageHeight + extraHeight);
    // A popup placed by its references or centred in its parent places
    // itself again for its new height.
    if (auto* topLevel = dynamic_cast<DeclarativeUI::ATopLevelComponent*>(&popup))
        topLevel->UpdatePosition();
    for (std::size_t i = 0; i < mButtons.size(); ++i)
        if (SmartComponent* button = mButtons[i].mButton)
            button->setTopLeftPosition(button->getX(), popup.getHeight() - fromBottom[i]);
    // Later layouts keep the new sizes: they are recorded where the layout
    // reads them, for the parts and for every other child of the popup,
    // against the popup's new size.
    popup.UpdateReferenceBounds();
    popup.UpdateLayoutRecordInParent();
    for (juce::Component* child : popup.getChildren())
        if (auto* smart = dynamic_cast<SmartComponent*>(child))
            popup.UpdateLayoutRecord(smart, smart->getX(), smart->getY(), smart->getWidth(), smart->getHeight());
    // The loop above covers direct children only; parts nested deeper are recorded here. The slots
    // are listed by hand, so a larger kButtonCount needs another entry.
    for (SmartComponent* part :
         {mTitle, mSeparator, mMessage, mButtons[0].mButton, mButtons[1].mButton, mButtons[2].mButton})
        if (part != nullptr)
            part->UpdateLayoutRecordInParent();
    mLayoutInProgress = false;
    popup.repaint();
}

} // namespace Vorlake::JuceVorlakeLib
