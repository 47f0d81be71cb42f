/*
 * Runs a combo box whose drop-down is a window found by name in the component tree. Create finds
 * that window and BindCustomComponent starts listening to it; after loading, one button per
 * parameter item is collected from the window's children. A press on the box opens the window, and
 * clicks on the buttons come back through the listener callbacks, which switch the parameter and
 * close the window. The box holds plain pointers to the window and its buttons, and the deletion
 * callback clears them together. Handling of clicks and layout depends on mOpen, which is also
 * cleared when the window reports that it is being hidden.
 */
#include "widgets/Combobox.h"

#include "widgets/Button.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// The attribute is an expression over the shared constants, and a result above zero counts as
// true: 0.5 gives true, 0 and -1 give false. inDefault applies only when the attribute is found on
// neither the node nor the style.
bool EvaluatesTrue(const char* inName, const XmlNode& inNode, const XmlNode* inStyle, SShared& ioShared, bool inDefault)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inNode, inStyle);
    return attribute ? XMLUtils::Detail::Evaluate(attribute, ioShared.mDoubleConstants) > 0.0 : inDefault;
}
} // namespace

// The window is kept as a plain pointer and is not owned. Listening starts in BindCustomComponent,
// so a box has to go through it before it can be opened.
ComboboxCustom::ComboboxCustom(const std::string& inName, IViewControllerGenerator* inGenerator, int inParamId,
                               SmartComponent* inWindow)
    : Combobox(inName, inGenerator, {inParamId}), ISmartComponentListener(inName + "_Listener"), mReferenceName(inName),
      mWindow(inWindow)
{
}

ComboboxCustom::~ComboboxCustom()
{
    // Runs while mCloseButton is still set, because ForgetItemButtons compares against it. After
    // the window has been deleted all these pointers are null or gone from the list, so nothing is
    // called on a dead component.
    ForgetItemButtons();
    if (mWindow != nullptr)
        mWindow->RemoveListener(this);
    if (mCloseButton != nullptr)
        mCloseButton->RemoveListener(this);
}

std::unique_ptr<SmartComponent> ComboboxCustom::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                       const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const XmlNode* style = shared.GetStyleNode(inNode);
    const XmlAttribute* custom = XMLUtils::GetAttribute("custom-comp", &inNode, style);
    if (custom == nullptr)
        XMLUtils::ThrowRequiredAttribute("custom-comp", {});
    const std::string windowName = shared.ExpandConstants(std::string(XmlValue(custom)));
    SmartComponent* root = ioBuilder.GetRootComponent();
    if (root == nullptr || root->GetNumNamedChildren() == 0)
        KYV_THROW("The RootComponent has not yet loaded its children so the custom component ", windowName,
                  " cannot be found. \nPlease move the custom component definition outside of this component");
    // The lookup happens while the box is being created, so the window must already exist in the
    // tree at this point.
    SmartComponent* window = ioBuilder.FindComponent(windowName);
    if (window == nullptr)
        KYV_THROW("The custom component ", windowName, " has not been found.");

    auto box = std::make_unique<ComboboxCustom>(inName, &ioBuilder, record.mParamId, window);
    // Comes before the container references are read, since binding registers the box itself as
    // its placement reference and the code below may replace that.
    box->BindCustomComponent();
    box->SetComboboxAttributes(inNode, shared, record, true);

    const std::vector<std::string> containers = shared.GetStringListAttribute("rf-container-ref", &inNode, style, ";");
    if (!containers.empty())
    {
        // Drops the box as reference so that a container can stand for it.
        ReferencePosition& position = box->mReferencePosition;
        position.mReferences.clear();
        box->mReferenceContainers = containers;
        for (const std::string& name : containers)
            if (SmartComponent* container = ioBuilder.FindComponent(name))
            {
                // Every container found is stored under the same key, so the last one wins: with
                // "A;B" and both present, B becomes the reference. Names that are not found are
                // skipped here but stay in mReferenceContainers.
                position.mReferences[inName] = container;
                box->mReferenceName = inName;
            }
        position.mReferenceName = box->mReferenceName;
    }
    box->mReferencePosition.ReadAttributes(&inNode, style, inName, shared);
    box->mCloseOnClick = EvaluatesTrue("close-on-click", inNode, style, shared, true);
    box->mSetItemText = XMLUtils::GetBoolAttribute("set-item-text", &inNode, style, false);
    box->mWindowText = shared.ExpandConstants(XMLUtils::GetStringAttribute("custom-comp-text", &inNode, style, ""));
    box->mCloseOnDoubleClick = EvaluatesTrue("close-on-double-click", inNode, style, shared, false);
    box->mItemUsesTextArray = XMLUtils::GetBoolAttribute("item-use-text-array", &inNode, style, false);
    return box;
}

void ComboboxCustom::BindCustomComponent()
{
    const std::string name = getName().toStdString();
    if (mWindow == nullptr)
        KYV_THROW("The window associated to ComboboxCustom ", name,
                  " has not been found. It needs to be defined in the root XML");
    // A box that fails below is destroyed, and its destructor stops listening.
    mWindow->AddListener(this);
    // Kept so that OpenCustomComp can write the placement without another cast. Once bound, the
    // handler is non-null whenever mWindow is, and both are cleared together.
    mWindowHandler = dynamic_cast<ReferencePositionHandler*>(mWindow);
    if (mWindowHandler == nullptr)
        KYV_THROW("The window associated to ComboboxCustom ", name, " needs to be a ReferencePositionHandler.");
    mReferencePosition.mReferences[name] = this;
    mReferencePosition.mReferenceName = name;
    mReferenceName = name;
    // The close button is optional and is found by name: a window called "Menu" needs a button
    // child called "Menu_Close".
    if (auto* close = dynamic_cast<JuceVorlakeLib::ButtonBase*>(
            mWindow->FindChild(mWindow->getName().toStdString() + "_Close", true)))
    {
        mCloseButton = close;
        mCloseButton->AddListener(this);
    }
    // The text argument is ignored; this slot and the one without an argument do the same thing.
    RegisterSlot<void(const std::string&)>("OpenCustomComp", [this](const std::string&) { OpenCustomComp(); });
    RegisterSlot<void()>("OpenCustomCompVoid", [this] { OpenCustomComp(); });
    RegisterSlot<void()>("CloseCustomComp", [this] { CloseCustomComp(); });
}

// -- Item buttons --------------------------------------------------------------------------------

void ComboboxCustom::ForgetItemButtons()
{
    // The close button keeps its registration even if it is also listed as an item, because its
    // clicks are still needed.
    for (JuceVorlakeLib::ButtonBase* button : mItemButtons)
        if (button != nullptr && button != mCloseButton)
            button->RemoveListener(this);
    mItemButtons.clear();
}

// Rebuilds the list so that position k holds the button of parameter index k. For a window "Menu"
// with items "Saw" and "Sine", the children looked up are "Menu_Item1" and "Menu_Item2", or
// "Menu_Saw" and "Menu_Sine" with mItemUsesTextArray.
void ComboboxCustom::CollectItemButtons()
{
    ForgetItemButtons();
    if (mWindow == nullptr)
        return;
    const std::string windowName = mWindow->getName().toStdString();
    const std::vector<std::string> names = ItemNames();
    for (std::size_t k = 0; k < names.size(); ++k)
    {
        const std::string childName =
            mItemUsesTextArray ? windowName + "_" + names[k] : windowName + "_Item" + std::to_string(k + 1);
        auto* button = dynamic_cast<JuceVorlakeLib::ButtonBase*>(mWindow->FindChild(childName, true));
        if (button != nullptr)
            button->AddListener(this);
        // A missing button is stored as null rather than skipped; otherwise later buttons would
        // shift and select the wrong item.
        mItemButtons.push_back(button);
    }
}

// Returns the parameter index of the button, or -1 for a component that is no item. Skipping null
// entries also keeps a null argument from matching a missing button.
int ComboboxCustom::ItemButtonIndex(const SmartComponent* inComponent) const
{
    for (std::size_t k = 0; k < mItemButtons.size(); ++k)
        if (mItemButtons[k] != nullptr && mItemButtons[k] == inComponent)
            return static_cast<int>(k);
    return -1;
}

void ComboboxCustom::RefreshItemButtons()
{
    if (mWindow != nullptr && !mWindowText.empty())
        mWindow->SetText(mWindowText);
    // With no item displayed this is -1, which equals no k, so the loop switches all the buttons
    // off.
    const int active = GetParamIdxDisplayed();
    const std::vector<std::string> names = ItemNames();
    for (std::size_t k = 0; k < mItemButtons.size(); ++k)
    {
        JuceVorlakeLib::ButtonBase* button = mItemButtons[k];
        if (button == nullptr)
            continue;
        button->SetToggleState(static_cast<int>(k) == active);
        // The disabled flags are kept per parameter index, as the buttons are.
        button->setEnabled(!IsItemDisabled(static_cast<int>(k)));
        // An entry of -1 marks an item left out of the display order. Its button is hidden but
        // stays in the list, which keeps the indexes aligned.
        const bool excluded = k < mParamToDisplay.size() && mParamToDisplay[k] == -1;
        button->setVisible(!excluded);
        if (mSetItemText && k < names.size())
            button->SetText(names[k]);
    }
    // Repeated after the loop so that the active button's state is the last one written.
    if (active != -1 && static_cast<std::size_t>(active) < mItemButtons.size() &&
        mItemButtons[static_cast<std::size_t>(active)] != nullptr)
        mItemButtons[static_cast<std::size_t>(active)]->SetToggleState(true);
}

// -- Opening and closing -------------------------------------------------------------------------

void ComboboxCustom::OpenCustomComp()
{
    // Set before the window is shown, since the click callbacks ignore everything while it is
    // false.
    mOpen = true;
    // Missing buttons count as null entries, so this collects again only when the number of items
    // has changed, not each time a child is absent.
    if (mItemButtons.size() != static_cast<std::size_t>(ItemCount()))
        CollectItemButtons();
    RefreshItemButtons();
    if (mWindow == nullptr)
        return;
    // The window places itself against this box (or the container that
    // stands for it), and takes the containers the placement must respect.
    ReferencePosition& windowPosition = mWindowHandler->mReferencePosition;
    // Copies the whole placement first; the two assignments after it override single fields and
    // would be lost if they came earlier.
    windowPosition = mReferencePosition;
    windowPosition.mReferenceName = mReferenceName;
    windowPosition.mContainerRefs = mReferenceContainers;
    // Relative coordinates are fractions of the parent's size, cut to whole pixels: 0.25 and 0.5
    // in a parent of 800 by 600 give (200, 300).
    if (juce::Component* parent = mWindow->getParentComponent();
        parent != nullptr && mReferencePosition.mChangeCompPos && mReferencePosition.mRelativeX >= 0.0f &&
        mReferencePosition.mRelativeY >= 0.0f)
        mWindow->setTopLeftPosition(
            static_cast<int>(static_cast<float>(parent->getWidth()) * mReferencePosition.mRelativeX),
            static_cast<int>(static_cast<float>(parent->getHeight()) * mReferencePosition.mRelativeY));
    mWindow->OpenComponent();
    // False brings the window to the front without giving it keyboard focus.
    mWindow->toFront(false);
}

void ComboboxCustom::CloseWindow()
{
    if (mWindow != nullptr)
        mWindow->CloseComponent();
    mOpen = false;
}

void ComboboxCustom::CloseCustomComp()
{
    // The open flag is cleared when the window reports that it is hidden.
    if (mWindow != nullptr)
        mWindow->CloseComponent();
}

void ComboboxCustom::UpdateAfterChildrenLoading()
{
    // Must precede UpdateViewFromModel, which refreshes the buttons only if the list is not empty.
    CollectItemButtons();
    // A box not laid out yet has no height; its ratio is set on a later pass.
    if (mItemHeight > 0 && getHeight() > 0)
        mItemHeightRatio = static_cast<float>(mItemHeight) / static_cast<float>(getHeight());
    LayoutDropDown();
    UpdateViewFromModel(-1);
    if (mWindow != nullptr)
        mReferencePosition.InitRefPosition(*mWindow);
}

void ComboboxCustom::LayoutChildren()
{
    Combobox::LayoutChildren();
    if (!mOpen || mWindow == nullptr || !mReferencePosition.mChangeCompPos)
        return;
    // Coordinates of -1 mean "not given": multiplying them would throw the
    // window out of its parent, so only given coordinates move it.
    if (juce::Component* parent = mWindow->getParentComponent();
        parent != nullptr && mReferencePosition.mRelativeX >= 0.0f && mReferencePosition.mRelativeY >= 0.0f)
        mWindow->setTopLeftPosition(
            static_cast<int>(static_cast<float>(parent->getWidth()) * mReferencePosition.mRelativeX),
            static_cast<int>(static_cast<float>(parent->getHeight()) * mReferencePosition.mRelativeY));
}

void ComboboxCustom::UpdateViewFromModel(int inParamId)
{
    Combobox::UpdateViewFromModel(inParamId);
    // Changes that arrive while the window is hidden are not applied to the buttons;
    // OpenCustomComp refreshes them at the next opening.
    if (!mItemButtons.empty() && mWindow != nullptr && mWindow->isVisible())
        RefreshItemButtons();
}

void ComboboxCustom::mouseDown(const juce::MouseEvent& inEvent)
{
    // The controller is offered the press first. If it takes it, the window stays closed and
    // nothing is logged.
    const bool taken = OfferPressToController(inEvent.mods.isRightButtonDown());
    const bool reacts = IsEnabledForMouse();
    if (taken)
        return;
    if (reacts && HasController() && !ItemNames().empty())
    {
        SmartComponent::mouseDown(inEvent);
        OpenCustomComp();
        return;
    }
    // Also reached with both values at 1, when the parameter has no items.
    CLog::Write("parameters", kLogError,
                std::string("\n[LOG] ## isMouseEnabled() = ") + (reacts ? "1" : "0") +
                    "\n[LOG] ## GetParameterController().IsValid() = " + (HasController() ? "1" : "0"));
}

// -- Listener ------------------------------------------------------------------------------------

void ComboboxCustom::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (!mOpen)
        return;
    if ((inComponent == mWindow && mCloseOnClick) || (mCloseButton != nullptr && inComponent == mCloseButton))
    {
        CloseWindow();
        return;
    }
    const int k = ItemButtonIndex(inComponent);
    if (k < 0)
        return;
    // The button's position is the parameter index, whatever the display order, so it is passed on
    // without conversion.
    SwitchToIdx(k);
    // When a double click is what closes the window, a single click only selects, and the refresh
    // moves the mark to the new item.
    if (mCloseOnDoubleClick)
        RefreshItemButtons();
    else
        CloseWindow();
    // Sent after the switch, so receivers find the new item already selected. The argument is a
    // parameter index, not a display index.
    if (mClickOnItem)
        (*mClickOnItem)(k);
}

void ComboboxCustom::OnMouseDoubleClick(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (!mOpen || !mCloseOnDoubleClick)
        return;
    const int k = ItemButtonIndex(inComponent);
    if (k < 0)
        return;
    SwitchToIdx(k);
    CloseWindow();
    if (mClickOnItem)
        (*mClickOnItem)(k);
}

// Used as a notification and never refuses the change. It keeps mOpen right when the window is
// hidden by something other than CloseWindow.
bool ComboboxCustom::CanChangeVisibility(SmartComponent* inComponent, bool inVisible)
{
    if (mOpen && inComponent == mWindow && !inVisible)
        mOpen = false;
    return true;
}

void ComboboxCustom::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    // The window and its buttons belong to the root: forget them all, as the
    // window takes its buttons with it.
    if (inComponent == mWindow || inComponent == mCloseButton || ItemButtonIndex(inComponent) >= 0)
    {
        // Losing any one of these components makes the box give up the whole window. The component
        // being deleted is skipped, and the others stop reporting to this box before their
        // pointers are dropped.
        for (JuceVorlakeLib::ButtonBase*& button : mItemButtons)
            if (button != nullptr && button != inComponent)
                button->RemoveListener(this);
        mItemButtons.clear();
        if (mCloseButton != nullptr && mCloseButton != inComponent)
            mCloseButton->RemoveListener(this);
        if (mWindow != nullptr && mWindow != inComponent)
            mWindow->RemoveListener(this);
        mCloseButton = nullptr;
        mWindow = nullptr;
        mWindowHandler = nullptr;
        mOpen = false;
    }
}

} // namespace Vorlake::JuceVorlakeLib
