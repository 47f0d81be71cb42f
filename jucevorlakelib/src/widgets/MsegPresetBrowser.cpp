/*
 * Builds the browser from its XML node, collects its child components by name and turns clicks on
 * them into scrolling or preset loads. The order matters: children are gathered first, the later
 * initialisation compares their number with the linked manager's presets, and from then on
 * UpdateDisplay places the buttons. Scrolling changes only mScrollOffset, which UpdateDisplay
 * turns into visibility, bounds and the enabled state of the scroll buttons. A button's position
 * in its list doubles as the preset index, while the bound parameter supplies the target that the
 * preset is loaded into.
 */
#include "widgets/MsegPresetBrowser.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "IUndoSystem.h"

#include "basictools/Exception.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// The builder's lasting getter: the undo steps outlive the builder.
IUndoSystemGetter* LastingUndoOf(UIBuilder& ioBuilder)
{
    // Yields null when the builder offers no undo access; LoadPresetAt then loads without
    // recording a step.
    auto* getter = dynamic_cast<IUndoSystemGetter*>(&ioBuilder);
    return getter != nullptr ? getter->GetLastingGetter() : nullptr;
}
} // namespace

MsegPresetBrowser::MsegPresetBrowser(const std::string& inName, IViewControllerGenerator* inGenerator, int inParamId,
                                     IUndoSystemGetter* inUndo)
    : SmartComponent(inName), IViewControlled(inGenerator, {inParamId}, this), ISmartComponentListener(inName),
      mUndo(inUndo)
{
    RegisterSignal<void()>("PresetLoaded", &mPresetLoadedSignal);
}

MsegPresetBrowser::~MsegPresetBrowser()
{
    // Walks a copy of the watched set, so a RemoveListener call that changes the set cannot
    // invalidate the loop.
    for (SmartComponent* watched :
         std::vector<SmartComponent*>(GetWatchedComponents().begin(), GetWatchedComponents().end()))
        watched->RemoveListener(this);
}

std::unique_ptr<SmartComponent> MsegPresetBrowser::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                          const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(inNode);
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    auto browser = std::make_unique<MsegPresetBrowser>(inName, &ioBuilder, record.mParamId, LastingUndoOf(ioBuilder));
    browser->mScrollStep =
        XMLUtils::GetAttributeWithMax<unsigned>("scroll-step", &inNode, style, 1u, shared.mDoubleConstants);
    browser->mIndexAtZero =
        XMLUtils::GetBoolAttributeOrConstant("index-at-zero", &inNode, style, false, shared.mDoubleConstants);
    FinishParameterWidget(inNode, inName, shared, record, *browser, *browser, false);
    return browser;
}

void MsegPresetBrowser::UpdateViewFromModel(int /*inParamId*/)
{
    const IBoundParameterController* controller = GetShownController();
    if (controller == nullptr)
        return;
    // Converts the parameter's discrete index to a zero-based target: index 3 becomes target 2 by
    // default and stays 3 with index-at-zero set.
    mCurrentIndex = controller->GetDiscreteIndex() - (mIndexAtZero ? 0 : 1);
}

// Both scroll buttons are mandatory and throw when absent. Slots and preset buttons are numbered
// from 1 without gaps, since each search stops at the first missing name: with _Slot1, _Slot2 and
// _Slot4 only two slots are found. Slots get no listener because they only lend their bounds to
// the buttons.
void MsegPresetBrowser::UpdateAfterChildrenLoading()
{
    const std::string name = getName().toStdString();
    mLeftScroll = FindChild(name + "_ScrollLeft", false);
    if (mLeftScroll == nullptr)
        KYV_THROW("Mseg Preset Browser : No left scroll button defined");
    mRightScroll = FindChild(name + "_ScrollRight", false);
    if (mRightScroll == nullptr)
        KYV_THROW("Mseg Preset Browser : No right scroll button defined");
    mLeftScroll->AddListener(this);
    mRightScroll->AddListener(this);
    mSlots.clear();
    for (int n = 1;; ++n)
    {
        SmartComponent* slot = FindChild(name + "_Slot" + std::to_string(n), false);
        if (slot == nullptr)
            break;
        mSlots.push_back(slot);
    }
    mPresetButtons.clear();
    for (int n = 1;; ++n)
    {
        SmartComponent* button = FindChild(name + "_Preset" + std::to_string(n), false);
        if (button == nullptr)
            break;
        button->AddListener(this);
        mPresetButtons.push_back(button);
    }
}

// The manager must be linked before this runs. Factory and user presets together must equal the
// buttons in number, because LoadPresetAt receives a button's position as its preset index.
void MsegPresetBrowser::InitAfterAllGUILoaded(SShared& ioShared)
{
    if (mLocalPresetManager == nullptr)
        KYV_THROW("Mseg Preset Browser : no manager linked.");
    const std::size_t presets =
        mLocalPresetManager->GetFactoryPresets().size() + mLocalPresetManager->GetUserPresets().size();
    if (presets != mPresetButtons.size())
        KYV_THROW("Mseg Preset Browser : Number of buttons and presets don't match.");
    mMessagePopup = &ioShared.GetRequiredComponentAs<MessagePopup>("MessagePopup", "msegpresetbrowser", {});
    UpdateDisplay();
}

void MsegPresetBrowser::LayoutChildren()
{
    // The base layout goes first, as UpdateDisplay copies the slots' bounds onto the buttons.
    SmartComponent::LayoutChildren();
    if (!mSlots.empty() && !mPresetButtons.empty() && mLeftScroll != nullptr && mRightScroll != nullptr)
        UpdateDisplay();
}

// Shows the window of buttons that starts at mScrollOffset and hides the rest. With offset 2 and 4
// slots, buttons 2 to 5 are visible and button 3 takes the bounds of slot 1, counting from zero.
void MsegPresetBrowser::UpdateDisplay()
{
    const std::size_t slots = mSlots.size();
    for (std::size_t i = 0; i < mPresetButtons.size(); ++i)
    {
        SmartComponent* button = mPresetButtons[i];
        if (i >= mScrollOffset && i < mScrollOffset + slots)
        {
            button->setVisible(true);
            button->toFront(false);
            button->setBounds(mSlots[i - mScrollOffset]->getBounds());
        }
        else
        {
            button->setVisible(false);
            button->toBack();
        }
    }
    if (mLeftScroll != nullptr)
        mLeftScroll->setEnabled(mScrollOffset != 0);
    if (mRightScroll != nullptr)
        mRightScroll->setEnabled(mScrollOffset + slots != mPresetButtons.size());
}

void MsegPresetBrowser::ScrollLeft()
{
    if (mScrollOffset == 0)
        return;
    // The comparison comes before the subtraction because the values are unsigned: offset 2 with
    // step 3 must give 0, not wrap round.
    mScrollOffset = mScrollStep >= mScrollOffset ? 0 : mScrollOffset - mScrollStep;
    UpdateDisplay();
}

void MsegPresetBrowser::ScrollRight()
{
    const std::size_t slots = mSlots.size();
    const std::size_t buttons = mPresetButtons.size();
    if (mScrollOffset + slots == buttons)
        return;
    // More slots than buttons leaves nothing to scroll to.
    const std::size_t last = buttons > slots ? buttons - slots : 0;
    // Stops at the last full window: with 10 buttons and 4 slots the limit is 6, so offset 5 with
    // step 3 goes to 6.
    mScrollOffset = std::min<std::size_t>(mScrollOffset + mScrollStep, last);
    UpdateDisplay();
}

// Loads the preset into the current target, emitting the signal on success or opening the error
// popup on failure.
void MsegPresetBrowser::LoadPresetAt(std::size_t inIndex)
{
    if (mLocalPresetManager == nullptr)
        return;
    IUndoSystem* undo = mUndo != nullptr ? mUndo->GetUndoSystem() : nullptr;
    // A transaction already under way belongs to the caller, so this method neither nests a new
    // one nor ends that one.
    const bool opened = undo != nullptr && !undo->IsInTransaction();
    if (opened)
    {
        undo->BeginTransaction(kUndoName, false);
        // The history outlives the editor: a step walked after the browser
        // is gone does nothing.
        const juce::Component::SafePointer<MsegPresetBrowser> self(this);
        const auto refresh = [self] {
            if (self != nullptr)
                self->mPresetLoadedSignal();
            return true;
        };
        // The same callback serves undo and redo, so listeners of PresetLoaded refresh in both
        // directions.
        undo->AddLambdaChange(refresh, refresh, kUndoName);
    }
    bool loaded = false;
    try
    {
        loaded = mLocalPresetManager->LoadPreset(inIndex, static_cast<std::uint64_t>(mCurrentIndex));
    }
    catch (...)
    {
        // Closes the transaction before rethrowing; left open, it would make the next load take it
        // for a caller's and record no step of its own.
        if (opened)
            undo->EndTransaction(false);
        throw;
    }
    if (loaded)
        mPresetLoadedSignal();
    else if (mMessagePopup != nullptr)
    {
        mMessagePopup->SetType(MessagePopup::kErrorType);
        mMessagePopup->SetMessageText(mLocalPresetManager->GetErrorText());
        mMessagePopup->SetButton(
            0, "Ok", [] { return true; }, true);
        mMessagePopup->Open();
    }
    if (opened)
        undo->EndTransaction(false);
}

void MsegPresetBrowser::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (inComponent == nullptr)
        return;
    if (inComponent == mLeftScroll)
    {
        ScrollLeft();
        return;
    }
    if (inComponent == mRightScroll)
    {
        ScrollRight();
        return;
    }
    // The button's position in the list is the preset index; a component that is not in the list
    // is ignored.
    const auto it = std::find(mPresetButtons.begin(), mPresetButtons.end(), inComponent);
    if (it != mPresetButtons.end())
        LoadPresetAt(static_cast<std::size_t>(it - mPresetButtons.begin()));
}

void MsegPresetBrowser::OnSmartComponentDeleted(SmartComponent* /*inComponent*/)
{
    // The listener base keeps the set of watched components; the browser only
    // stops reaching (and laying out) the parts it knew.
    mPresetButtons.clear();
    mLeftScroll = mRightScroll = nullptr;
}

void RegisterMsegPresetBrowserWidget()
{
    // Ties the XML node name to Create, so the registration has to precede the building of a GUI
    // that uses this node.
    UIBuilder::RegisterWidgetCreator("msegpresetbrowser", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                             const std::string& inTitle, bool& /*ioChildren*/) {
        return MsegPresetBrowser::Create(ioBuilder, inNode, inTitle);
    });
}

} // namespace Vorlake::JuceVorlakeLib
