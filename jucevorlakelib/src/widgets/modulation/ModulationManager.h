// The "modulationmanager" action: turns ordinary widgets into an editor of a
// rectangular block of modulation parameters (sources x destinations). It
// owns no parameter; it rebinds entries of the widgets' parameter lists to the
// parameter of the right (source, destination) pair whenever the current or
// hovered source or destination changes.
//
// Every per-pair block is laid out destination-major: the parameter of source
// s and destination d is base + d * S + s.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/ParamList.h"
#include "DeclarativeUI/SignalSignatures.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include "basictools/XmlTools.h"

#include <juce_events/juce_events.h>

#include <climits>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class SShared;
class SmartComponent;
class UIBuilder;
} // namespace DeclarativeUI

class ButtonControlled;
class ModulationManagerDest;
class SignalDispatcher;

struct ModulationManagerAttributes
{
    static constexpr std::int32_t kNoGroup = INT_MAX;
    static constexpr std::uint32_t kTransparentWhite = 0x00FFFFFFu;

    struct DestinationEntry
    {
        std::uint64_t mIndex = 0;
        DeclarativeUI::SmartComponent* mComponent = nullptr;
        DeclarativeUI::IViewControlled* mView = nullptr;
        ModulationManagerDest* mDest = nullptr;
        bool mOnlyOneSrc = false;
        std::int32_t mGroups[3] = {0, 0, 0};
    };
    struct SelectEntry
    {
        std::uint64_t mIndex = 0;
        DeclarativeUI::SmartComponent* mComponent = nullptr;
    };
    struct SourceTitleEntry
    {
        std::uint64_t mIndex = 0;
        ButtonControlled* mButton = nullptr;
        std::int32_t mGroup = kNoGroup;
    };
    struct SourceControlEntry
    {
        std::uint64_t mIndex = 0;
        DeclarativeUI::SmartComponent* mComponent = nullptr;
        DeclarativeUI::IViewControlled* mView = nullptr;
    };
    struct SidechainAmountEntry
    {
        std::uint64_t mIndex = 0;
        DeclarativeUI::IViewControlled* mView = nullptr;
        std::int32_t mListIndex = kNoGroup;
    };
    struct SourceGroupsEntry
    {
        std::uint64_t mIndex = 0;
        std::vector<std::int32_t> mGroups;
    };
    struct MiscTitleEntry
    {
        std::int32_t mGroup = kNoGroup;
        DeclarativeUI::SmartComponent* mComponent = nullptr;
    };

    // Keyed by component (one entry per component), kept in declaration order
    // so that every walk over them is the same from run to run. A list keeps
    // the entries in place for the destination lookup.
    DestinationEntry* FindDestination(const DeclarativeUI::SmartComponent* inComponent);
    SelectEntry* FindSelect(const DeclarativeUI::SmartComponent* inComponent);

    bool mHoverOnSrc = false;
    bool mSignalAssignedToDst = false;
    std::list<DestinationEntry> mDestinations;
    std::list<SelectEntry> mSelects;
    std::vector<SourceTitleEntry> mSourceTitles;
    std::vector<SourceControlEntry> mSourceAmounts;
    std::vector<SourceControlEntry> mSidechains;
    std::vector<SidechainAmountEntry> mSidechainAmounts;
    std::vector<SourceControlEntry> mActivateds;
    std::vector<SourceGroupsEntry> mGroupRestrictions;
    std::vector<MiscTitleEntry> mMiscTitles;
    std::uint64_t mDestinationCount = 0;
    std::uint64_t mSourceCount = 0;
    std::uint32_t mSrcColourAssigned = kTransparentWhite;
    std::uint32_t mSrcColourDefault = kTransparentWhite;
    bool mColourSources = false;
    bool mAllowRmPopup = false;
};

class ModulationManager : public ModulationManagerAttributes,
                          public DeclarativeUI::ISmartComponentListener,
                          public DeclarativeUI::IViewControlledWithParamList,
                          public DeclarativeUI::IViewControlled,
                          public DeclarativeUI::Signals,
                          public DeclarativeUI::Slots,
                          public juce::MultiTimer
{
public:
    // The roles of the manager's parameter list, in list order.
    enum Role
    {
        kFirstAmount = 0,
        kCurrentSrc,
        kCurrentDest,
        kFirstActivated,
        kFirstDestAssigned,
        kFirstSidechain,
        kFirstSidechainAmount,
        kFirstSidechainActivated,
        kRoleCount
    };
    static const char* const kRoleNames[kRoleCount];
    enum Timer
    {
        kTimerFocusedSource = 0,
        kTimerDestination = 1,
        kTimerSourceOnDestination = 2
    };
    static constexpr int kHoverDelayMs = 50;

    static std::unique_ptr<ModulationManager> Create(DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode,
                                                     const std::string& inName);
    ModulationManager(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator,
                      const std::vector<int>& inParamIds, const DeclarativeUI::ParamList& inList,
                      ModulationManagerAttributes inAttributes);
    ~ModulationManager() override;

    // base + d * S + s; -1 for a base of -1 or a pair out of range (logged).
    std::int32_t GetModParamId(std::int32_t inBase, std::uint64_t inSource, std::uint64_t inDestination) const;

    // -- IViewControlled: reacts to the two selector parameters ---------------------------------
    void UpdateViewFromModel(int inParamId) override;
    // Keeps the list's ids in step with the entries as the cursors move.
    void OnParameterMappingChanged(int inIndex, int inParamId) override;

    // -- ISmartComponentListener --------------------------------------------------------------------
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseEnter(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseExit(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;
    // The hover reactions by component, for callers without a mouse event.
    void HoverEntered(const DeclarativeUI::SmartComponent* inComponent);
    void HoverExited(const DeclarativeUI::SmartComponent* inComponent);

    void timerCallback(int inTimerId) override;

    // -- Selection and display ----------------------------------------------------------------------
    void ShowSourceOnDestinations(std::int64_t inSource, std::int64_t inDestinationFilter);
    void ShowDestination(std::int64_t inDestination);
    void EmitAssignedSources(std::uint64_t inDestination, float inNeutral);
    float GetAmountValue(std::uint64_t inSource, std::uint64_t inDestination);
    bool CanAssignSource(std::uint64_t inSource, const DestinationEntry& inEntry);
    void OnSourceAmountChanged(int inParamId, float inValue);
    void OnSidechainChanged(std::int32_t inBase, int inParamId);
    void LockSource(int inSource, int inLocked);
    // The right-click menu of a destination select; the chosen item id (0 when dismissed).
    int ShowDestinationMenu(const SelectEntry& inSelect);

    // -- Declared slots and signals -----------------------------------------------------------------
    void ReadSlotDeclaration(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    void ReadSignalDeclaration(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    // Kind 0 void, 1 int, 2 string.
    void DeclareSlot(const std::string& inName, const std::vector<std::int32_t>& inGroups,
                     const std::string& inMemberSlot, int inKind);
    void DeclareSignal(const std::string& inName, const std::vector<std::int32_t>& inGroups,
                       const std::string& inMemberSignal, const std::string& inCombine);

    // -- State (for tools and tests) ------------------------------------------------------------------
    std::int64_t GetCurrentSource() const { return mCurrentSource; }
    std::int64_t GetCurrentDestination() const { return mCurrentDestination; }
    std::int64_t GetHoveredSource() const { return mHoveredSource; }
    std::int64_t GetHoveredDestination() const { return mHoveredDestination; }
    bool AreRestrictionsActive() const { return mRestrictionsActive; }
    std::int32_t GetAmountBase() const { return mAmountBase; }
    const std::string& GetName() const { return mName; }
    // The names of the parameter list: the eight role names, then the node's titles.
    const DeclarativeUI::ParamList& GetParamList() const { return mParamList; }
    const std::vector<DestinationEntry*>& GetDestinationLookup() const { return mDestinationLookup; }

private:
    // The members of the groups: source titles, destination titles, misc titles.
    std::vector<DeclarativeUI::SmartComponent*> GroupMembers(const std::vector<std::int32_t>& inGroups) const;
    int RoleId(Role inRole) const { return GetParamIdFromIdx(inRole); }
    bool HasRole(Role inRole) const { return RoleId(inRole) != -1; }
    // From the stored bases: a cursor entry holds -1 after a refused pair and
    // must not switch the rule off for the next destination.
    bool HasSidechainRule() const { return mSidechainBase != -1 && mSidechainAmountBase != -1; }
    // The controller of one of the manager's entries (null when unbound).
    DeclarativeUI::IBoundParameterController* Entry(int inIndex) const;
    // Rebinds one of the manager's cursor entries to a pair and returns its controller.
    DeclarativeUI::IBoundParameterController* Cursor(Role inRole, std::int32_t inBase, std::uint64_t inSource,
                                                     std::uint64_t inDestination);
    void SetCursorValue(Role inRole, std::int32_t inBase, std::uint64_t inSource, std::uint64_t inDestination,
                        float inValue);
    void SetSelector(Role inRole, float inValue);
    std::int64_t DecodeSelector(Role inRole) const;
    float NeutralOf(std::uint64_t inDestination) const;
    void SetTitleOffColour(std::uint64_t inSource, bool inAssigned);
    void RemoveSource(std::uint64_t inSource, std::uint64_t inDestination, float inNeutral);
    static void Rebind(DeclarativeUI::IViewControlled& ioView, int inIndex, int inParamId);
    static void Enable(DeclarativeUI::SmartComponent* inComponent, bool inEnabled);
    bool IsSourceTitle(const DeclarativeUI::SmartComponent* inComponent, std::uint64_t& outIndex) const;
    bool IsSourceAmount(const DeclarativeUI::SmartComponent* inComponent, std::uint64_t& outIndex) const;

    std::string mName;
    DeclarativeUI::ParamList mParamList;
    std::int32_t mAmountBase = -1;
    std::int32_t mActivatedBase = -1;
    std::int32_t mSidechainBase = -1;
    std::int32_t mSidechainAmountBase = -1;
    std::int32_t mSidechainActivatedBase = -1;
    std::int64_t mHoveredSource = -1;
    std::int64_t mPendingHoveredSource = -1;
    std::int64_t mHoveredDestination = -1;
    std::int64_t mCurrentSource = -1;
    std::int64_t mCurrentDestination = -1;
    std::vector<DestinationEntry*> mDestinationLookup;
    std::vector<std::uint8_t> mSourceLocks;
    bool mRestrictionsActive = false;
    std::vector<DeclarativeUI::SmartComponent*> mListened;

    DeclarativeUI::SignalOf<void(int)> mFocusedSrc;
    DeclarativeUI::SignalOf<void(int)> mHoveredDest;
    DeclarativeUI::SignalOf<void(int, int)> mSrcAssignedToCurrentDst;
    DeclarativeUI::SignalOf<void(int)> mAtLeastOneSrcAssignedToCurrentDst;

    // Declared slots and signals: one dispatcher per declaration, and the
    // signals through which the manager's declared slots reach their dispatcher.
    std::deque<std::unique_ptr<SignalDispatcher>> mDispatchers;
    std::unordered_map<std::string, std::unique_ptr<DeclarativeUI::SignalOf<void(int)>>> mDeclaredSignals;
    // The signals outlive the registries that name them.
    std::vector<std::unique_ptr<boost::signals2::signal_base>> mSlotCallerSignals;
    std::vector<std::unique_ptr<DeclarativeUI::Signals>> mSlotCallers;
};

} // namespace Vorlake::JuceVorlakeLib
