// The destination editor: the pop-up that opens under a modulation source
// handle and lists every destination that source modulates, one row per
// route (name, amount bar, optional on/off and sidechain widgets), so the
// routes are edited in place. Hovering a row's amount lights the
// destination's widgets through the linked source editor. Two layouts: slots
// per destination ("destination-editor-with-slots") and a dense matrix
// ("destination-editor-with-matrix").
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "widgets/modulation/ModulationEditor.h"
#include "widgets/modulation/ModulationParamControllers.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
// Forward declarations are enough here, since the header uses these types only through pointers
// and references; a source file that calls into them has to include their headers itself.
class UIBuilder;
}
class SoftBar;
class SourceEditorBase;
class ZoomableComponent;

// Kept apart from the widget class so that both layouts inherit the same set of attributes, filled
// from the XML node by the second constructor.
struct DestinationEditorAttributes
{
    int mOffsetXFromSource = 0;
    // Position in the vector is the destination index, so inserting a name in the middle renames
    // every destination after it.
    std::vector<std::string> mDestNames;
    std::string mSourceEditorName;

    DestinationEditorAttributes() = default;
    DestinationEditorAttributes(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
};

// The widgets of one row, as plain pointers that own nothing. Each starts as null, and the on/off
// and sidechain ones are optional, so test a pointer before using it.
struct DestinationRow
{
    DeclarativeUI::SmartComponent* mContainer = nullptr;
    DeclarativeUI::SmartComponent* mText = nullptr;
    SoftBar* mAmount = nullptr;
    DeclarativeUI::IViewControlled* mOnOff = nullptr;
    DeclarativeUI::IViewControlled* mSidechainSource = nullptr;
    SoftBar* mSidechainAmount = nullptr;
    DeclarativeUI::SmartComponent* mSidechainAmountBorder = nullptr;
};

// One route, described by parameter ids rather than by widgets. The amount id is unsigned and has
// no value for "none", while the on/off and sidechain ids are signed so that their default of -1
// can mark a parameter that is absent.
struct DisplayedDestination
{
    std::uint32_t mAmountParamId = 0;
    std::int32_t mActivatedParamId = -1;
    std::uint32_t mDestIndex = 0;
    std::string mName;
    std::int32_t mSidechainSourceParamId = -1;
    std::int32_t mSidechainAmountParamId = -1;
};

// Holds what the two layouts share; a layout supplies only the two pure virtual queries and its
// parameter controller. A ModulationDragSource drives the pop-up from outside: it becomes the
// owner on mouse enter, reports the end of the hover on mouse exit, and closes the editor when a
// drag starts.
class DestinationEditorBase : public IModulationEditor,
                              public DeclarativeUI::ISmartComponentListener,
                              public DestinationEditorAttributes
{
public:
    DestinationEditorBase(const XmlNode& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared);
    ~DestinationEditorBase() override;

    // Keeps the base independent of how routes are stored: slots or matrix, the answer comes back
    // as the same list of parameter ids.
    virtual std::vector<DisplayedDestination> GetDisplayedDestinations(std::uint32_t inSource) = 0;
    virtual int GetSourceActivatedParamId(std::uint32_t inSource) = 0;

    void setVisible(bool inVisible) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void Refresh() override;
    void timerCallback(int inTimerId) override;

    void OnMouseDoubleClick(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseEnter(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseExit(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseDrag(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    // Refers to the editor's own vector, so a caller should not hold an iterator or element
    // reference across a change of the rows.
    const std::vector<DestinationRow>& GetRows() const { return mRows; }
    const std::vector<DisplayedDestination>& GetDisplayed() const { return mDisplayed; }
    // Null as long as no source editor has been linked; callers have to check.
    SourceEditorBase* GetSourceEditor() const { return mSourceEditor; }
    const std::map<std::uint8_t, std::string>& GetGroupNames() const { return mGroupNames; }
    // Returns a reference, so even for a destination without groups the result must be a set that
    // outlives the call.
    const std::set<int>& GetGroupsOf(std::uint32_t inDest) const;
    // The name of a destination index: its declared name, else "Dest " + index.
    std::string DestName(std::uint32_t inDest) const;

private:
    void ReadGroups(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
    void HoverAmount(DeclarativeUI::SmartComponent* inComponent, int inOn);
    void UpdateSidechainLook(const DestinationRow& inRow);
    // A double click or a drag on a row's sidechain source widget.
    void SidechainSourceTouched(DeclarativeUI::SmartComponent* inComponent);
    void EmitGroups(int inOn);

    // A reference, so the shared state has to outlive the editor.
    DeclarativeUI::SShared& mShared;
    std::vector<DestinationRow> mRows;
    std::vector<DisplayedDestination> mDisplayed;
    DeclarativeUI::IViewControlled* mGlobalOnOff = nullptr;
    std::vector<ZoomableComponent*> mZoomables;
    SourceEditorBase* mSourceEditor = nullptr;
    // Ordered so the group signals come in id order.
    std::map<std::uint8_t, std::string> mGroupNames;
    // Keyed by destination index. The inner set drops duplicate group ids and iterates them in
    // ascending order.
    std::unordered_map<std::uint32_t, std::set<int>> mDestGroups;

    DeclarativeUI::SignalOf<void(int, int)> mAmountIsHovered;
    DeclarativeUI::SignalOf<void(int, int)> mDestIsEdited;
    DeclarativeUI::SignalOf<void(int, int)> mGroupIsEdited;
    DeclarativeUI::SignalOf<void(int, int)> mDestSwitchModId;
};

// Takes its parameters as a flat list of ids and answers the base's two queries through the slots
// controller it also inherits.
class DestinationEditorWithSlots : public DestinationEditorBase, public ModulationSlotsParamController
{
public:
    DestinationEditorWithSlots(const XmlNode& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared,
                               DeclarativeUI::IViewControllerGenerator* inGenerator, const std::vector<int>& inIds);
    // Has the three-argument shape that RegisterModulationDragWidgets adapts into a widget
    // creator; the caller receives ownership.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    std::vector<DisplayedDestination> GetDisplayedDestinations(std::uint32_t inSource) override;
    int GetSourceActivatedParamId(std::uint32_t inSource) override;
};

// Differs from the slot layout in its input, a parameter record instead of an id list, and in
// reading extra attributes of its own.
class DestinationEditorWithMatrix : public DestinationEditorBase, public ModulationMatrixParamController
{
public:
    DestinationEditorWithMatrix(const XmlNode& inNode, const std::string& inName, DeclarativeUI::SShared& ioShared,
                                DeclarativeUI::IViewControllerGenerator* inGenerator,
                                const DeclarativeUI::ParametersAttributes& inRecord);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);
    std::vector<DisplayedDestination> GetDisplayedDestinations(std::uint32_t inSource) override;
    int GetSourceActivatedParamId(std::uint32_t inSource) override;
    void ReadExtraAttributes(const XmlNode* inNode, const XmlNode* inStyleNode,
                             DeclarativeUI::SShared& ioShared) override;

    // Entries are 8 bits wide although destination indices are 32 bits elsewhere, so only
    // destinations 0 to 255 can be listed.
    std::vector<std::uint8_t> mHiddenDests;
};

} // namespace Vorlake::JuceVorlakeLib
