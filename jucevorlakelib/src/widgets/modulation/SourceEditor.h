// The source editor: the pop-up that opens under a modulation destination
// and shows one knob per source that modulates it, coloured with the source's
// colour, with an optional sidechain knob under each. While a source is
// dragged over the destination it previews the new assignment, and its
// sidechain drop zones take a dragged source as the sidechain of a knob's
// route. How entries are stored in parameters is left to the variants
// (SourceEditorVariants.h).
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "widgets/modulation/ModulationEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class SoftKnob;
class SourceEditorBase;
class ModulationDragDest;

struct SourceEditorAttributes
{
    int mKnobSize = 60;
    int mSidechainKnobSize = 30;
    int mSpaceBetweenKnobs = 0;
    std::uint8_t mMaxKnobsPerRow = 4;
    float mBackgroundBorderThickness = 0.0f;
    float mBackgroundCornerSize = 0.0f;
    int mBackgroundMargin = 15;
    int mMargin = 10;
    std::vector<juce::Colour> mSourceColours;
    std::vector<std::string> mSourceTooltips;
    std::vector<std::uint8_t> mDisplayedSources;
    std::vector<bool> mBipolarSources;
    juce::Colour mSidechainZoneColour{0xFF2B2B2Bu};

    SourceEditorAttributes() = default;
    // Throws for a colour count other than the source count, a tooltip count
    // other than zero or the source count, a bipolar index out of range, a
    // "max-knob-per-row" of 0 (the grid divides by it), and a source count or
    // source limit above 255 (sources are indexed with 8 bits).
    SourceEditorAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared, int inSourceCount,
                           std::uint32_t inSourceLimit);
};

// One knob's worth of modulation.
struct ModulationEntry
{
    std::uint32_t mAmountParam = 0;
    std::optional<std::uint32_t> mActivationParam;
    std::uint8_t mSidechainSource = 0;
    std::uint32_t mSidechainAmountParam = 0;
    std::optional<std::uint32_t> mSidechainActivationParam;
    bool mHasSidechain = false;
    std::uint8_t mSource = 0;
    juce::Colour mColour;
    juce::Colour mSidechainColour{0xFF0000FFu};
    bool mFocused = false;
};

// A parameter assignment made for a drag preview.
struct FocusedParam
{
    std::uint32_t mParamId = 0;
    bool mActive = false;
};

// The circle under a sidechain knob that takes a dragged source as the
// sidechain of the route shown above it.
class SidechainDropZone : public DeclarativeUI::SmartComponent, public juce::DragAndDropTarget
{
public:
    SidechainDropZone(const std::string& inName, SourceEditorBase& ioEditor, int inKnobSize, juce::Colour inBackground,
                      const std::vector<juce::Colour>& inSourceColours);

    void setVisible(bool inVisible) override;
    bool isInterestedInDragSource(const SourceDetails& inDetails) override;
    void itemDragEnter(const SourceDetails& inDetails) override;
    void itemDragMove(const SourceDetails& /*inDetails*/) override {}
    void itemDragExit(const SourceDetails& inDetails) override;
    void itemDropped(const SourceDetails& inDetails) override;
    bool shouldDrawDragImageWhenOver() override { return true; }

    DeclarativeUI::SmartComponent* GetZone() const { return mZone; }

    SourceEditorBase& mSourceEditor;
    std::uint8_t mZoneSource = 0;
    int mKnobSize;
    juce::Colour mBackgroundColour;
    const std::vector<juce::Colour>& mSourceColours;
    std::optional<std::int32_t> mZoneKey;

private:
    DeclarativeUI::SmartComponent* mZone = nullptr;
};

class SourceEditorBase : public IModulationEditor,
                         public SourceEditorAttributes,
                         public DeclarativeUI::ISmartComponentListener,
                         public juce::DragAndDropTarget
{
public:
    enum TimerId
    {
        kEnterTimer = 2,
        kLeaveTimer = 3,
        kKnobTimer = 4,
    };
    static constexpr int kHoverFeedbackMs = 100;
    static constexpr float kNoModulation = 0.5f;

    SourceEditorBase(const XmlNode& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared);
    ~SourceEditorBase() override;

    // -- The parameter layout (variants) --------------------------------------------
    virtual std::vector<ModulationEntry> GetEntries(std::uint32_t inDestination) = 0;
    virtual bool IsAmountActivated(std::uint8_t /*inSource*/, std::uint32_t /*inDestination*/) { return true; }
    virtual bool IsSourceFree(std::uint8_t inSource);
    virtual std::string GetSourceTooltip(std::uint8_t inSource) const;
    virtual bool IsSidechainActivated(std::uint8_t /*inSource*/, std::uint32_t /*inDestination*/) { return true; }
    virtual std::pair<std::uint32_t, bool> AddAssignment(std::uint8_t inSource, std::uint32_t inDestination) = 0;
    virtual std::pair<std::uint32_t, bool> AssignSidechain(std::uint8_t inSource, std::uint32_t inDestination,
                                                           std::uint8_t inSidechainSource) = 0;
    virtual void RemoveAssignment(std::uint32_t inAmountParam) = 0;
    virtual void ClearParam(std::uint32_t inParam) = 0;
    virtual void CleanupSidechain(std::uint8_t inSource, std::uint32_t inDestination) = 0;
    virtual void ShowEntryOnOwner(const ModulationEntry& inEntry);
    virtual void HideOnOwner();

    // -- Used by the destination editors and the drop targets ---------------------
    void ShowSourceOnDestinations(std::uint32_t inDestination, std::uint8_t inSource, std::uint32_t inParamId);
    void HideOnDestinations(std::uint32_t inDestination);
    void RegisterDestination(ModulationDragDest& ioDestination, std::uint32_t inIndex);
    void RestoreColours();
    void RebuildEntries();
    // Whether the sidechain knob, amount knob and drop zone lists are equally long.
    bool ListsMatch() const;

    // -- SmartComponent and toolkit ---------------------------------------------------
    void Refresh() override;
    void UpdateAfterChildrenLoading() override;
    void setVisible(bool inVisible) override;
    void CloseComponent() override;
    void GroupEntered(const juce::MouseEvent& inEvent) override;
    void GroupExited(const juce::MouseEvent& inEvent) override;
    void timerCallback(int inTimerId) override;
    void OnMouseEnter(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseExit(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    bool isInterestedInDragSource(const SourceDetails& inDetails) override;
    void itemDragEnter(const SourceDetails& /*inDetails*/) override {}
    void itemDragMove(const SourceDetails& /*inDetails*/) override {}
    void itemDragExit(const SourceDetails& inDetails) override;
    void itemDropped(const SourceDetails& inDetails) override;
    bool shouldDrawDragImageWhenOver() override { return true; }

    const std::vector<ModulationEntry>& GetCurrentEntries() const { return mEntries; }
    const std::vector<SoftKnob*>& GetAmountKnobs() const { return mAmountKnobs; }
    const std::vector<SoftKnob*>& GetSidechainKnobs() const { return mSidechainKnobs; }
    const std::vector<SidechainDropZone*>& GetDropZones() const { return mDropZones; }
    DeclarativeUI::SmartComponent* GetBackground() const { return mBackground; }
    bool IsBipolar(std::uint8_t inSource) const;

    // Drag preview state, written by the drop targets.
    FocusedParam mFocusedAmount;
    FocusedParam mFocusedSidechain;
    bool mDragPreview = false;
    bool mKeepLayout = false;
    std::uint8_t mDraggedSource = 0;
    // Set by the matrix variant while a current source or destination is selected.
    bool mSuppressed = false;

protected:
    DeclarativeUI::SShared& mShared;

private:
    struct Scaled
    {
        int mKnob, mSidechain, mGap, mMargin, mBackgroundMargin;
    };
    Scaled ScaledSizes() const;
    void PlaceItem(std::size_t inIndex, int inX, int inY, const Scaled& inSizes,
                   const std::vector<DeclarativeUI::SmartComponent*>& inPlaceholders);
    void PlaceDropZone(const ModulationEntry& inEntry, SidechainDropZone& ioZone, int inX, int inY,
                       const Scaled& inSizes);
    static void SetKnobColour(bool inHighlighted, juce::Colour inColour, SoftKnob& ioKnob);
    void EmitSourceHighlights();
    void CleanupSidechains();
    bool IsFocused(const ModulationEntry& inEntry) const;
    static void Hide(juce::Component* inComponent);

    std::vector<SidechainDropZone*> mDropZones;
    std::vector<SoftKnob*> mAmountKnobs;
    std::vector<SoftKnob*> mSidechainKnobs;
    std::vector<DeclarativeUI::SmartComponent*> mPlaceholders;
    std::vector<ModulationEntry> mEntries;
    std::optional<std::uint8_t> mHoveredKnob;
    std::uint8_t mHoveredSource = 0;
    std::uint8_t mHoveredSidechainSource = 0;
    bool mHoveredHasSidechain = true;
    DeclarativeUI::SmartComponent* mBackground = nullptr;
    std::unordered_map<std::uint32_t, std::vector<ModulationDragDest*>> mDestinations;

    DeclarativeUI::SignalOf<void(int, int)> mSrcAssignedToCurrentDst;
    DeclarativeUI::SignalOf<void(int)> mOneAmountIsHovered;
    DeclarativeUI::SignalOf<void(int, int)> mSrcIsEdited;
    DeclarativeUI::SignalOf<void(int, int)> mEditedModAmountId;
    DeclarativeUI::SignalOf<void(int, int)> mEditedModAmountDestId;
    DeclarativeUI::SignalOf<void(int)> mEditedModAmountSrc;
};

} // namespace Vorlake::JuceVorlakeLib
