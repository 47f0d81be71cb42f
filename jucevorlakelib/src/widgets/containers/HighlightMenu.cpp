/*
 * Three bound parameters, addressed by ParamIndex, hold the state of this button: tips shown, tip
 * editing, hover. A press opens the menu, whose ticks come from the first two, and the chosen
 * entry writes them back through SetRole. Removal instead goes through the shared confirmation
 * popup and ends in a signal. Independently of the menu, the listener callbacks turn events of the
 * watched button into values of the hover parameter. InitAfterAllGUILoaded has to run first,
 * because it resolves both the watched button and the popup.
 */
#include "widgets/containers/HighlightMenu.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "widgets/PopupMenuProvider.h"

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

const std::vector<std::string>& HighlightMenu::RoleNames()
{
    // The order has to match ParamIndex, since RoleValue uses that enum directly as an index into
    // the entries: "highlight-edit" stands at 1, as kEdit does.
    static const std::vector<std::string> names{"highlight-on", "highlight-edit", "highlight-hover"};
    return names;
}

HighlightMenu::HighlightMenu(const std::string& inName, const ToggleAttribute& inToggle,
                             IViewControllerGenerator* inGenerator, const ParametersAttributes& inRecord,
                             const std::string& inWatchedName)
    : Button(inName, inToggle.mIsToggle), ViewControlledWithParamList(inGenerator, this, RoleNames(), inRecord),
      ISmartComponentListener(inName), mWatchedButtonName(inWatchedName)
{
    SetToggleAttributes(inToggle);
    RegisterSignal<void()>("RemoveAll", &mRemoveAllSignal);
    // The binding's value signals: the hover of the watched button is sent as
    // "DiscreteParameterValueChanged".
    RegisterNamedSignals(*this);
    CheckRequiredParameter(kOn);
    CheckRequiredParameter(kEdit);
    CheckRequiredParameter(kHover);
}

HighlightMenu::~HighlightMenu() = default;

std::unique_ptr<SmartComponent> HighlightMenu::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                      const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ToggleAttribute toggle = Button::GetToggleAttribute(inNode, shared);
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    // Just the name is taken here; the component itself is looked up in InitAfterAllGUILoaded, so
    // the watched button may stand later in the GUI description than this one.
    const std::string watched =
        XMLUtils::GetRequiredAttribute(shared, "button", &inNode, shared.GetStyleNode(inNode), inName);
    return std::make_unique<HighlightMenu>(inName, toggle, &ioBuilder, record, watched);
}

float HighlightMenu::RoleValue(ParamIndex inIndex)
{
    // There is no range or null test, so the index has to be one of ParamIndex and its entry needs
    // a controller.
    return GetEntries()[static_cast<std::size_t>(inIndex)].mController->GetNormalizedValue();
}

void HighlightMenu::SetRole(ParamIndex inIndex, float inValue)
{
    SetParamNormalizedValue(GetParamIdFromIdx(inIndex), inValue, true);
}

void HighlightMenu::InitAfterAllGUILoaded(SShared& ioShared)
{
    Button::InitAfterAllGUILoaded(ioShared);
    // A find instead of operator[], so an unknown name adds no empty entry to the shared map. The
    // pointer is then null and the hover callbacks ignore every event.
    const auto found = ioShared.mComponents.find(mWatchedButtonName);
    mWatchedButton = found != ioShared.mComponents.end() ? found->second : nullptr;
    if (mWatchedButton != nullptr)
        mWatchedButton->AddListener(this);
    mConfirmationPopup = &ioShared.GetRequiredComponentAs<MessagePopup>("MessagePopup", "highlightmenu", {});
}

void HighlightMenu::mouseDown(const juce::MouseEvent& inEvent)
{
    Button::mouseDown(inEvent);
    ShowMenu();
}

void HighlightMenu::ShowMenu()
{
    // Both values are read before the menu opens and the choice is judged by them, so a click
    // inverts the tick the user saw. Above 0.5 counts as on: 1.0 shows a tick and choosing the
    // entry writes 0.0.
    const float shown = RoleValue(kOn);
    const float editing = RoleValue(kEdit);
    juce::PopupMenu menu;
    menu.addSectionHeader("Sound Design Tips");
    menu.addItem(kShowTips, "Show Tips", true, shown > 0.5f);
    menu.addItem(kEditTips, "(Advanced) Edit Tips", true, editing > 0.5f);
    menu.addSeparator();
    menu.addItem(kRemoveAll, "Remove All", true, false);
    // The item ids start at 1 because JUCE keeps 0 for a menu closed without a choice; that result
    // ends in the default branch and changes nothing.
    switch (ShowPopupMenu(menu, juce::PopupMenu::Options().withTargetComponent(this)))
    {
        case kShowTips:
            SetRole(kOn, shown > 0.5f ? 0.0f : 1.0f);
            break;
        case kEditTips:
            // Switching the editing off leaves kOn alone, so tips that were visible stay visible.
            if (editing > 0.5f)
                SetRole(kEdit, 0.0f);
            else
            {
                // Editing the tips shows them.
                SetRole(kEdit, 1.0f);
                SetRole(kOn, 1.0f);
            }
            break;
        case kRemoveAll:
            AskRemoveAll();
            break;
        default:
            break;
    }
}

void HighlightMenu::AskRemoveAll()
{
    if (mConfirmationPopup == nullptr)
        return;
    // The shared popup is reset first (as a removal: "Delete" title and
    // icon), so no third button or checkbox of an earlier use stays on it.
    mConfirmationPopup->SetType(1);
    mConfirmationPopup->SetMessageText(kConfirmation);
    // Confirming does not touch the tips here: it emits the signal registered as "RemoveAll", and
    // the work is left to whatever is connected to it.
    mConfirmationPopup->SetButton(
        0, "Ok",
        [this] {
            mRemoveAllSignal();
            return true;
        },
        true);
    mConfirmationPopup->SetButton(
        1, "Cancel", [] { return true; }, true);
    // The popup is shared: a button left disabled by an earlier use would
    // make the removal impossible to confirm or to cancel.
    for (const int index : {0, 1})
        if (SmartComponent* part = mConfirmationPopup->GetButtonSlot(index).mButton)
            part->setEnabled(true);
    mConfirmationPopup->Open();
}

void HighlightMenu::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    // A click sets the hover back to the state of kOn while the mouse may still be over the
    // button: with the tips off it falls from 1 to 0, with the tips on it stays 1.
    if (inComponent != nullptr && inComponent == mWatchedButton)
        SetRole(kHover, RoleValue(kOn));
}

void HighlightMenu::OnMouseEnter(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    // The null test is needed on its own: with no watched button, a null component would compare
    // equal to mWatchedButton and pass as a match.
    if (inComponent == nullptr || inComponent != mWatchedButton)
        return;
    SetRole(kHover, 1.0f);
    EmitDiscreteValueChanged(1);
}

void HighlightMenu::OnMouseExit(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (inComponent == nullptr || inComponent != mWatchedButton)
        return;
    SetRole(kHover, 0.0f);
    EmitDiscreteValueChanged(0);
}

void HighlightMenu::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    // Forgetting the pointer also keeps a later component at the same address from being taken for
    // the watched one.
    if (inComponent == mWatchedButton)
        mWatchedButton = nullptr;
}

void RegisterHighlightMenuWidget()
{
    UIBuilder::RegisterWidgetCreator(
        "highlightmenu", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                            bool& /*ioChildren*/) { return HighlightMenu::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
