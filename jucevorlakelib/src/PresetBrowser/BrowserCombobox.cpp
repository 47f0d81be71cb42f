#include "PresetBrowser/BrowserCombobox.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "NameValidator.h"
#include "Preset/IPresetManager.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetLoaderComponent.h"
#include "Preset/PresetTaxonomy.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/PresetBrowserModel.h"
#include "widgets/Button.h"
#include "widgets/PopupMenuProvider.h"
#include "widgets/TextBox.h"

#include "basictools/Exception.h"

#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

BrowserCombobox::BrowserCombobox(const std::string& inName, IPresetManager* inManager, bool inFixedButtonWidth)
    : SmartComponent(inName), ISmartComponentListener(inName + "_Listener"), mFixedButtonWidth(inFixedButtonWidth),
      mManager(inManager)
{
    mController = inManager != nullptr ? inManager->FindPresetBrowserController() : nullptr;
    if (mController == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    RegisterSignal<void(int)>("TextIsEditable", &mTextIsEditable);
    RegisterSlot<void()>("SetEllipsis", [this] {
        if (mNarrowed || mTextBox == nullptr || !mTextBox->EllipsizeOn())
            return;
        mNarrowed = true;
        ResizeForButton(getHeight());
    });
    RegisterSlot<void()>("SetNoEllipsis", [this] {
        if (!mNarrowed || mTextBox == nullptr || !mTextBox->EllipsizeOn())
            return;
        mNarrowed = false;
        ResizeForButton(-getHeight());
    });
}

void BrowserCombobox::ResizeForButton(int inDelta)
{
    mTextBox->setSize(mTextBox->getWidth() - inDelta, mTextBox->getHeight());
    if (!mFixedButtonWidth && mButton != nullptr)
        mButton->setSize(getHeight(), mButton->getHeight());
}

BrowserCombobox::~BrowserCombobox()
{
    if (mTextBox != nullptr)
        mTextBox->RemoveListener(this);
    if (mButton != nullptr)
        mButton->RemoveListener(this);
    DisconnectIncomingConnections();
}

std::unique_ptr<SmartComponent> BrowserCombobox::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                        const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(inNode);
    const XmlAttribute* fixed = XMLUtils::GetAttribute("fixed-button-w", &inNode, style);
    const bool fixedWidth = fixed != nullptr && XMLUtils::ParseBoolAttributeWithConstants(
                                                    fixed, "fixed-button-w", shared.mDoubleConstants,
                                                    shared.mStringConstants, shared.GetSyntaxVersion() >= 2);
    const XmlAttribute* itemType = XMLUtils::GetAttribute("item-type", &inNode, style);
    if (itemType == nullptr)
        KYV_THROW("Attribute (", "item-type", ") required not defined");
    auto combobox = std::make_unique<BrowserCombobox>(inName, &GetBuilderPresetManager(ioBuilder), fixedWidth);
    const std::string type = shared.ExpandConstants(std::string(XmlValue(itemType)));
    combobox->mItemType = type == "Types" ? kTypes : type == "Packs" ? kPacks : kNone;
    return combobox;
}

void BrowserCombobox::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    for (juce::Component* child : getChildren())
    {
        const juce::String name = child->getName();
        if (name.contains("text"))
        {
            auto* textBox = dynamic_cast<TextBox*>(child);
            if (textBox == nullptr)
                KYV_THROW("[BrowserCombobox] Missing mandatory component <", "textbox", "> in BrowserCombobox");
            mTextBox = textBox;
            mTextBox->SetInputFilter(0, kFileNameCharacters);
            // A choice from the menu or enabling puts the box into edit mode
            // without taking the focus; the focus selects the text instead.
            mTextBox->SetSelectAllOnEdit(false);
            mTextBox->setEnabled(true);
            mTextBox->AddListener(this);
        }
        else if (name.contains("button"))
        {
            auto* button = dynamic_cast<SmartComponent*>(child);
            if (dynamic_cast<JuceVorlakeLib::ButtonBase*>(child) == nullptr)
                KYV_THROW("[BrowserCombobox] Missing mandatory component <button> or <ibutton> in BrowserCombobox");
            mButton = button;
            mButton->AddListener(this);
        }
    }
    if (mTextBox == nullptr)
        KYV_THROW("[BrowserCombobox] Missing mandatory component <", "textbox", "> in BrowserCombobox");
    if (mButton == nullptr)
        KYV_THROW("[BrowserCombobox] Missing mandatory component <button> or <ibutton> in BrowserCombobox");
    // Return reaches the listeners (a dialog validates on it) instead of
    // clicking, which would open the menu.
    SetClickOnReturnKey(false);
    mTextBox->SetClickOnReturnKey(false);
}

std::string BrowserCombobox::GetTextBoxText() const
{
    return mTextBox != nullptr ? mTextBox->GetText() : std::string();
}

void BrowserCombobox::SetText(const std::string& inText)
{
    // The text lives in the text box alone: the combobox keeps no text of
    // its own (no second text, no text signals, no fitting to it).
    if (mTextBox != nullptr)
        mTextBox->SetText(inText);
    repaint();
}

void BrowserCombobox::FillItems()
{
    if (mItemType == kTypes)
    {
        mItems.clear();
        for (const auto& [type, subtypes] : GetSubtypesByType(kKyvInstrumentId))
            mItems.push_back(type);
    }
    else if (mItemType == kPacks)
        mItems = mManager->IsSoundDesignMode()
                     ? mController->GetPackNamesOfPresets(2, PresetBrowserController::kAnyMode, kKyvInstrumentId)
                     : mController->GetPackNames(1);
}

void BrowserCombobox::SetTextEditable(bool inEditable)
{
    if (mTextBox == nullptr)
        return;
    if (!inEditable)
    {
        mTextBox->CommitText();
        mTextBox->SetEditing(false);
    }
    mTextEditable = inEditable;
    mTextBox->GetEditor().setEnabled(inEditable);
    mTextBox->GetEditor().setReadOnly(!inEditable);
    mTextBox->repaint();
    mTextIsEditable(inEditable ? 1 : 0);
    if (inEditable && mItemType == kTypes)
    {
        mTextBox->SetEditing(true);
        mTextBox->SelectAllText();
    }
}

void BrowserCombobox::ChooseText(const std::string& inText)
{
    mTextBox->SetText(inText);
    mTextBox->NotifyValidated(true);
}

void BrowserCombobox::ChooseFromPacks()
{
    juce::PopupMenu menu;
    const std::string current = GetTextBoxText();
    for (std::size_t i = 0; i < mItems.size(); ++i)
        menu.addItem(static_cast<int>(i) + 1, juce::String::fromUTF8(mItems[i].c_str()), true, mItems[i] == current);
    const int chosen = ShowPopupMenu(
        menu,
        juce::PopupMenu::Options().withTargetComponent(this).withMinimumWidth(getWidth()).withMaximumNumColumns(1));
    if (chosen <= 0 || chosen > static_cast<int>(mItems.size()))
        return;
    mSelectedIndex = chosen - 1;
    ChooseText(mItems[static_cast<std::size_t>(mSelectedIndex)]);
}

void BrowserCombobox::ChooseFromTypes()
{
    mSubtypeEntries.clear();
    std::vector<std::vector<std::string>> subtypesByType;
    PresetBrowserModel* model = mController->GetUsableModel();
    for (const std::string& type : mItems)
    {
        subtypesByType.push_back(model != nullptr ? model->GetSubtypeNames(type, kKyvInstrumentId)
                                                  : std::vector<std::string>());
        mSubtypeEntries.insert(mSubtypeEntries.end(), subtypesByType.back().begin(), subtypesByType.back().end());
    }
    // Subtype ids run across all types first, then one " + New" per type.
    std::vector<juce::PopupMenu> submenus(mItems.size());
    std::vector<std::string> typeOfId(1);
    for (std::size_t t = 0; t < mItems.size(); ++t)
        for (const std::string& subtype : subtypesByType[t])
        {
            typeOfId.push_back(mItems[t]);
            submenus[t].addItem(static_cast<int>(typeOfId.size()) - 1, juce::String::fromUTF8(subtype.c_str()));
        }
    const int firstNew = static_cast<int>(typeOfId.size());
    for (std::size_t t = 0; t < mItems.size(); ++t)
        submenus[t].addItem(firstNew + static_cast<int>(t), kNewEntry);
    juce::PopupMenu menu;
    for (std::size_t t = 0; t < mItems.size(); ++t)
        menu.addSubMenu(juce::String::fromUTF8(mItems[t].c_str()), submenus[t]);
    // The combobox's look (its own, else its nearest parent's, as JUCE resolves it).
    menu.setLookAndFeel(&getLookAndFeel());
    const int chosen = ShowPopupMenu(
        menu,
        juce::PopupMenu::Options().withTargetComponent(this).withMinimumWidth(getWidth()).withMaximumNumColumns(1));
    if (chosen <= 0)
        return;
    if (chosen < firstNew)
    {
        mNewSubtypeMode = false;
        mCurrentType = typeOfId[static_cast<std::size_t>(chosen)];
        ChooseText(mSubtypeEntries[static_cast<std::size_t>(chosen) - 1]);
        return;
    }
    const auto typeIndex = static_cast<std::size_t>(chosen - firstNew);
    if (typeIndex >= mItems.size())
        return;
    mPreviousType = mCurrentType;
    mCurrentType = mItems[typeIndex];
    mTextBox->SetText({});
    SetTextEditable(true);
    mNewSubtypeMode = true;
}

void BrowserCombobox::OpenMenu()
{
    FillItems();
    if (mItemType == kTypes)
        ChooseFromTypes();
    else
        ChooseFromPacks();
}

void BrowserCombobox::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    // The release goes through the combobox itself first, so its own
    // listeners see a click on the combobox.
    SmartComponent::mouseUp(inEvent.getEventRelativeTo(this));
    const bool fromButton = inComponent == mButton;
    const bool fromText = inComponent == mTextBox;
    if (fromButton || (fromText && mItemType == kTypes && !mNewSubtypeMode))
        OpenMenu();
    else if (fromText && mItemType == kTypes && mNewSubtypeMode)
        SetTextEditable(true);
}

void BrowserCombobox::OnMouseDoubleClick(SmartComponent* /*inComponent*/, const juce::MouseEvent& inEvent)
{
    NotifyListeners([this, &inEvent](ISmartComponentListener& ioListener) {
        ioListener.OnMouseDoubleClick(this, inEvent.getEventRelativeTo(this));
    });
}

void BrowserCombobox::PassEditingEnded(bool inValidated)
{
    NotifyListeners([this, inValidated](ISmartComponentListener& ioListener) {
        ioListener.OnTextBoxStateChanged(this, inValidated);
    });
}

void BrowserCombobox::OnTextBoxStateChanged(SmartComponent* inComponent, bool inValidated)
{
    if (inComponent != mTextBox)
        return;
    if (mItemType == kTypes && GetTextBoxText().empty() && !mPreviousType.empty())
        mCurrentType = mPreviousType;
    PassEditingEnded(inValidated);
    if (mItemType == kTypes)
        SetTextEditable(false);
}

void BrowserCombobox::OnReturnKey(SmartComponent* /*inComponent*/)
{
    NotifyListeners([this](ISmartComponentListener& ioListener) { ioListener.OnReturnKey(this); });
}

bool BrowserCombobox::OnUpDownKey(SmartComponent* inComponent, bool inUp)
{
    if (inComponent != mButton || inUp)
        return false;
    ClickButton();
    return true;
}

void BrowserCombobox::ClickButton()
{
    // A press and a release on the button: what it does on a click (its
    // look, its signals, the menu through this listener) happens as for the mouse.
    const juce::MouseEvent event = MakeSyntheticMouseEvent(*mButton);
    mButton->mouseDown(event);
    mButton->mouseUp(event);
}

bool BrowserCombobox::keyPressed(const juce::KeyPress& inKey)
{
    if (inKey.getKeyCode() == juce::KeyPress::downKey && !inKey.getModifiers().isAnyModifierKeyDown() &&
        mButton != nullptr)
    {
        ClickButton();
        return true;
    }
    return SmartComponent::keyPressed(inKey);
}

void BrowserCombobox::focusGained(FocusChangeType inCause)
{
    if (mTextBox != nullptr)
        mTextBox->SelectAllText();
    SmartComponent::focusGained(inCause);
}

void BrowserCombobox::focusLost(FocusChangeType inCause)
{
    if (mTextBox != nullptr)
        mTextBox->EndEditingIfFocusLeft();
    SmartComponent::focusLost(inCause);
}

void BrowserCombobox::enablementChanged()
{
    if (mTextBox != nullptr && mButton != nullptr)
    {
        if (!isEnabled())
        {
            mTextBox->setEnabled(false);
            mTextBox->SetEditing(false);
            mButton->setEnabled(false);
            mButton->setVisible(false);
        }
        else
        {
            SetTextEditable(mItemType != kTypes);
            mTextBox->setEnabled(true);
            mTextBox->SetEditing(true);
            mButton->setEnabled(true);
            mButton->setVisible(true);
        }
        // A long name gets the hidden button's room back, and gives it up
        // again when the button returns.
        if (mTextBox->EllipsizeOn())
        {
            ResizeForButton(isEnabled() ? getHeight() : -getHeight());
            mNarrowed = mTextBox->IsTextShortened();
        }
    }
    SmartComponent::enablementChanged();
    repaint();
}

} // namespace Vorlake::JuceVorlakeLib
