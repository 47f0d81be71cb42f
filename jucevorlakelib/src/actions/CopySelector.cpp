/*
 * Runs a copy and paste by clicks on a row of icons. The first click selects a source and fires
 * "TrigCopy"; clicks after that select a destination and fire "TrigPaste", until the "PasteDone"
 * slot returns the selector to its copy state. The copying itself is left to whatever is connected
 * to these signals, which learns the slots from the parameters that SetSelection writes. Click,
 * SetSelection and RefreshIcons all depend on mState, 0 for copy and 1 for paste, so the order in
 * which it changes matters.
 */
#include "actions/CopySelector.h"

#include "widgets/display/CopyIcon.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "IUndoSystem.h"

#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// One flag can be passed through several calls: a single missing attribute turns it false and
// later hits don't turn it back.
std::string Raw(const XmlNode& inNode, const char* inName, bool& ioFound)
{
    const XmlAttribute* attribute = inNode.first_attribute(inName);
    ioFound = ioFound && attribute != nullptr;
    return attribute != nullptr ? std::string(XmlValue(attribute)) : std::string();
}
} // namespace

std::unique_ptr<CopySelector> CopySelector::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                   const std::string& inTitle)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes params = ReadParametersAttributes(&inNode, inTitle, shared);
    Settings settings;
    bool found = true;
    if (const XmlAttribute* count = inNode.first_attribute("nb-components"))
        settings.mSlots = std::atoi(std::string(XmlValue(count)).c_str());
    if (const XmlAttribute* show = inNode.first_attribute("show-on-copy"))
        settings.mShowOnCopy = std::atoi(std::string(XmlValue(show)).c_str()) == 1;
    settings.mTransactionName = Raw(inNode, "transaction_name", found);
    // The transaction name is optional, so its result is dropped before the three texts are read.
    // Those count only as a set: if one is missing, none of them replaces its default.
    found = true;
    const std::string copy = Raw(inNode, "copy-text", found);
    const std::string copied = Raw(inNode, "copied-text", found);
    const std::string paste = Raw(inNode, "paste-text", found);
    if (found)
    {
        settings.mCopyText = copy;
        settings.mCopiedText = copied;
        settings.mPasteText = paste;
    }
    // Slot 0 plus one lit parameter per icon is the least the action writes.
    if (params.mParamIds.empty())
        KYV_THROW("[Copy Selector] ", inTitle, " : no parameter declared.");
    // The cast gives null when the builder offers no undo system; Click and OnPasteDone then work
    // without a transaction.
    auto selector = std::make_unique<CopySelector>(inTitle, &ioBuilder, params.mParamIds, std::move(settings),
                                                   dynamic_cast<IUndoSystemGetter*>(&ioBuilder));
    for (const XmlNode* child = inNode.first_node("component"); child != nullptr;
         child = child->next_sibling("component"))
    {
        const XmlAttribute* nameAttribute = child->first_attribute("name");
        if (nameAttribute == nullptr)
            KYV_THROW("[Copy Selector] ", inTitle, " : a component has no name.");
        const std::string name(XmlValue(nameAttribute));
        const auto registered = shared.mComponents.find(name);
        if (registered == shared.mComponents.end() || registered->second == nullptr)
            KYV_THROW("[Copy Selector] Component ", name, " does not exist.");
        auto* icon = dynamic_cast<CopyIcon*>(registered->second);
        if (icon == nullptr)
            KYV_THROW("[Copy Selector] Component ", name, " is not an CopyIcon.");
        // Parameter 0 holds the selection, so an icon with index 3 needs at least four parameters.
        // A negative index becomes a huge unsigned value and is refused here too.
        if (static_cast<std::size_t>(icon->GetIndex()) >= params.mParamIds.size())
            KYV_THROW("[Copy Selector] ", inTitle, " : icon ", name, " has no parameter of its own.");
        selector->AddIcon(icon);
    }
    if (const XmlAttribute* reset = inNode.first_attribute("reset-to-first-index"))
        selector->mSettings.mResetToFirstIndex = XMLUtils::ParseBoolAttributeWithConstants(
            reset, inTitle, shared.mDoubleConstants, shared.mStringConstants, shared.UsesBraceSyntax());
    return selector;
}

// mFlags takes its size from mSettings, which therefore has to be declared before it. A negative
// slot count gives an empty list.
CopySelector::CopySelector(const std::string& inTitle, IViewControllerGenerator* inGenerator,
                           const std::vector<int>& inParamIds, Settings inSettings, IUndoSystemGetter* inUndo)
    : ISmartComponentListener(inTitle), IViewControlled(inGenerator, inParamIds, nullptr), mParamIds(inParamIds),
      mSettings(std::move(inSettings)), mUndo(inUndo),
      mFlags(static_cast<std::size_t>(std::max(mSettings.mSlots, 0)), false)
{
    RegisterSignal<void()>("TrigCopy", &mTrigCopy);
    RegisterSignal<void()>("TrigPaste", &mTrigPaste);
    RegisterSlot<void()>("PasteDone", [this] { OnPasteDone(); });
}

CopySelector::~CopySelector()
{
    // Icons that outlive the selector must not call back into it. If they went first,
    // OnSmartComponentDeleted has already emptied the list.
    for (CopyIcon* icon : mIcons)
        icon->RemoveListener(this);
    DisconnectIncomingConnections();
}

void CopySelector::AddIcon(CopyIcon* inIcon)
{
    mIcons.push_back(inIcon);
    inIcon->AddListener(this);
    // The selector's texts are the icons' (empty unless all three are given).
    inIcon->SetText(mSettings.mCopyText);
}

// Slots count from 1. Slot 0, meaning no selection, and slots past the end read as not flagged.
bool CopySelector::Flag(int inSlot) const
{
    return inSlot >= 1 && static_cast<std::size_t>(inSlot) <= mFlags.size() &&
           mFlags[static_cast<std::size_t>(inSlot - 1)];
}

// Writes the index to parameter 0, then one lit value per icon to the parameters after it.
// mParamIds must not be empty, which Create makes sure of.
void CopySelector::SetSelection(int inIndex)
{
    IBoundParameterController& slot = GetParameterController(mParamIds[0]);
    const int count = slot.GetDiscreteValueCount();
    SetParamNormalizedValue(mParamIds[0], NormalisedOfItem(inIndex, count), true);
    mSelected = inIndex;
    for (std::size_t i = 1; i <= mIcons.size() && i < mParamIds.size(); ++i)
    {
        const int slotIndex = static_cast<int>(i);
        // In copy state only the chosen slot lights up. In paste state a flagged destination
        // stands for all flagged slots: with 1 and 3 flagged, pasting on 3 lights both, while
        // pasting on 2 lights 2 alone. Index 0 in copy state matches no slot and so clears them
        // all.
        const bool lit = mState == 0 ? slotIndex == inIndex
                                     : (Flag(inIndex) && Flag(slotIndex)) || (!Flag(inIndex) && slotIndex == inIndex);
        SetParamNormalizedValue(mParamIds[i], lit ? 1.0f : 0.0f, true);
    }
}

// Has to run after mState and mSelected are up to date, since the texts are chosen from both.
void CopySelector::RefreshIcons()
{
    for (CopyIcon* icon : mIcons)
    {
        icon->SetCopyState(mState == 0 ? 0 : 1);
        // In paste state the source says it was copied, the others offer the paste.
        icon->SetText(mState == 0                     ? mSettings.mCopyText
                      : icon->GetIndex() == mSelected ? mSettings.mCopiedText
                                                      : mSettings.mPasteText);
        icon->repaint();
    }
}

// Does nothing unless show-on-copy is set, as the icons were then not revealed by the copy click.
void CopySelector::HideIfNotSource(CopyIcon* inIcon)
{
    if (mSettings.mShowOnCopy && inIcon->GetStatus() != CopyIcon::kCopySource)
        inIcon->setVisible(false);
}

void CopySelector::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (auto* icon = dynamic_cast<CopyIcon*>(inComponent))
        Click(icon->GetIndex());
}

void CopySelector::Click(int inIndex)
{
    // The parameters are written before either signal fires, so receivers find the new selection
    // in place. mState is also still 0 on a first click, which makes the source light up by the
    // copy rule.
    SetSelection(inIndex);
    if (mState == 0)
    {
        mTrigCopy();
        mState = 1;
        for (CopyIcon* icon : mIcons)
        {
            if (mSettings.mShowOnCopy)
                icon->setVisible(true);
            if (icon->GetIndex() == inIndex)
                icon->StartPulse();
        }
        RefreshIcons();
        return;
    }
    // A paste clicked again before "PasteDone" came back keeps the
    // transaction it opened: forgetting it would leave the history open, and
    // every later edit would join the paste's undo step.
    IUndoSystem* undo = mUndo != nullptr ? mUndo->GetUndoSystem() : nullptr;
    // A transaction that someone else has open is left alone, and the paste is recorded inside it.
    // mTransactionOpen is true only for one begun here, so OnPasteDone doesn't end a foreign one.
    if (!mTransactionOpen && undo != nullptr && !undo->IsInTransaction())
    {
        std::string name = mSettings.mTransactionName;
        if (name.empty())
            name = GetListenerName();
        else if (const auto at = name.find('@'); at != std::string::npos)
            name.replace(at, 1, std::to_string(inIndex));
        undo->BeginTransaction(name, true);
        // Set before the signal, because "PasteDone" may come back while mTrigPaste is still
        // running.
        mTransactionOpen = true;
    }
    mTrigPaste();
}

// Closes the paste: ends its own transaction, pulses the icons that were written to and goes back
// to copy state.
void CopySelector::OnPasteDone()
{
    IUndoSystem* undo = mUndo != nullptr ? mUndo->GetUndoSystem() : nullptr;
    if (undo != nullptr && mTransactionOpen)
    {
        undo->EndTransaction(false);
        mTransactionOpen = false;
    }
    const int destination = mSelected;
    for (std::size_t k = 0; k < mIcons.size(); ++k)
    {
        // Picks the same slots that SetSelection lit for the paste. Icons are matched by position
        // here, mIcons[k] being slot k + 1, so they need to be added in the order of their
        // indices.
        const bool flash = Flag(destination) ? Flag(static_cast<int>(k) + 1) : static_cast<int>(k) + 1 == destination;
        if (flash)
            mIcons[k]->StartPulse();
        else
            HideIfNotSource(mIcons[k]);
    }
    // The state goes back first, so that SetSelection(0) uses the copy rule and RefreshIcons shows
    // the copy text.
    mState = 0;
    if (mSettings.mResetToFirstIndex)
        SetSelection(0);
    RefreshIcons();
}

// Parameters after the lit ones carry the flags of the slots. With mSlots at 4, parameters 1 to 4
// are the lit values and position 5 belongs to slot 1, stored in mFlags[0]; any value above 0
// counts as flagged. Positions beyond the last flag are ignored.
void CopySelector::UpdateViewFromModel(int inParamId)
{
    for (std::size_t p = 0; p < mParamIds.size(); ++p)
        if (mParamIds[p] == inParamId && static_cast<int>(p) > mSettings.mSlots)
        {
            const auto slot = p - static_cast<std::size_t>(mSettings.mSlots);
            if (slot <= mFlags.size())
                mFlags[slot - 1] = GetParameterController(inParamId).GetNormalizedValue() > 0.0f;
        }
}

// The first deletion drops the whole list, so a "PasteDone" that arrives later still ends its
// transaction but touches no icon.
void CopySelector::OnSmartComponentDeleted(SmartComponent* /*inComponent*/)
{
    // The icons go with their row: none is left to drive or to unregister from.
    mIcons.clear();
}

} // namespace Vorlake::JuceVorlakeLib
