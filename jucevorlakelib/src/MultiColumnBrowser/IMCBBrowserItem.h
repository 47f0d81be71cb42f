// One row of a column of the multi-column browser: a button that shows one
// tree node. Rows are never declared one by one: the GUI file declares item
// templates inside the browser, the browser gives every column a copy, and
// the column clones that copy for each index it shows. This base decides the
// template attributes, how a clone copies and places itself, the four visual
// states (with the pre-selected colours), the optional sub-menu and delete
// icons, and how mouse actions reach the browser through the column.
//
// Message thread only.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "widgets/Button.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class SShared;
}
class MCBBrowserListContainer;

class IMCBBrowserItem : public Button, public DeclarativeUI::ISmartComponentListener
{
public:
    // The visual states ApplyState takes.
    enum State
    {
        kPlain = 0,
        kPreSelected = 1,
        kSelected = 2,
        kSelectedAndPreSelected = 3
    };
    // The index of a template: SetupFromTemplate then keeps the template's name.
    static constexpr std::int64_t kNoIndex = -1;

    IMCBBrowserItem(const std::string& inName, DeclarativeUI::SShared* inShared);
    ~IMCBBrowserItem() override;

    // -- Operations of the item, in this order -------------------------------------
    virtual void SetSelected(bool inSelected, bool inNotify);
    // A new item of the concrete class, named inName.
    virtual std::unique_ptr<IMCBBrowserItem> Clone(const std::string& inName) = 0;
    // inTemplate is the column's item template (its pre-selected colours count).
    virtual void ApplyState(const IMCBBrowserItem* inTemplate, int inState);
    virtual void SetItemText(const std::string& inText) = 0;
    virtual void CreateIcons(const IMCBBrowserItem* inTemplate, bool inIsLeaf, bool inDeletable);
    // Called by the browser on the item it pre-selects.
    virtual void OnPreSelected() {}
    virtual void ReadItemAttributes(const XmlNode& inNode);
    // Hooks of the concrete items that nothing here calls.
    virtual void OnItemShown() = 0;
    virtual void OnItemHidden() = 0;

    // -- Cloning ---------------------------------------------------------------------
    // Looks, toggle attributes, the active background as override colour, the
    // icon and the icon templates of the template.
    void CopyFrom(const IMCBBrowserItem& inTemplate);
    // Places the item from the template's bounds for its index (inGaps: the
    // horizontal gap in the low 32 bits, the vertical one in the high 32 bits),
    // names it "<template>_<index>" (the template's name for kNoIndex), then CopyFrom.
    void SetupFromTemplate(const IMCBBrowserItem& inTemplate, std::int64_t inIndex, std::uint64_t inGaps);
    // The placement alone: the item's bounds for its index and its icons at
    // their templates' reference rectangles, all scaled by the render scale.
    void PlaceFromTemplate(const IMCBBrowserItem& inTemplate, std::int64_t inIndex, std::uint64_t inGaps);
    // The top-left corner of entry inIndex of a column: items inWidth x inHeight
    // (scaled) from x inLeft, inPerRow to a row, spaced by the packed gaps.
    // The separators between the items of a row are placed from it too.
    static juce::Point<double> CellOrigin(double inLeft, double inWidth, double inHeight, std::int64_t inIndex,
                                          std::uint32_t inPerRow, std::uint64_t inGaps);
    static std::uint64_t PackGaps(std::uint32_t inHorizontal, std::uint32_t inVertical)
    {
        return static_cast<std::uint64_t>(inHorizontal) | (static_cast<std::uint64_t>(inVertical) << 32);
    }

    // -- Toolkit and component overrides --------------------------------------------
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    void mouseExit(const juce::MouseEvent& inEvent) override;
    void mouseDown(const juce::MouseEvent& inEvent) override;
    void mouseUp(const juce::MouseEvent& inEvent) override;
    void mouseDoubleClick(const juce::MouseEvent& inEvent) override;
    void UpdateAfterChildrenLoading() override;
    const DeclarativeUI::AttributesTable& GetAttributes() const override;
    // The delete icon was clicked, entered or left.
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseEnter(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnMouseExit(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    // -- State -------------------------------------------------------------------------
    std::int64_t GetIndex() const { return mIndex; }
    void SetIndex(std::int64_t inIndex) { mIndex = inIndex; }
    MCBBrowserListContainer* GetColumn() const { return mColumn; }
    void SetColumn(MCBBrowserListContainer* inColumn) { mColumn = inColumn; }
    bool IsSelected() const { return mSelected; }
    bool IsReadOnly() const { return mReadOnly; }
    void SetReadOnly(bool inReadOnly) { mReadOnly = inReadOnly; }
    const std::vector<std::string>& GetListNames() const { return mListNames; }
    bool HasPreSelectedColours() const { return mHasPreSelectedColours; }
    const ToggleAttribute& GetToggleAttributes() const { return mToggleAttributes; }
    // The toggled-on background colour of the item and of the template it
    // hands to its clones (the "SetItemsBGActiveColor" slot of the browser).
    void SetActiveBackgroundColour(std::uint32_t inColour);
    DeclarativeUI::SmartComponent* GetDeleteIcon() const { return mDeleteIcon; }
    DeclarativeUI::SmartComponent* GetSubMenuIcon() const { return mSubMenuIcon; }
    DeclarativeUI::SShared* GetShared() const { return mShared; }
    // Whether the authoring marker lets a read-only item offer its delete icon.
    static bool SoundDesignerMarkerAllowsDelete();

    std::uint32_t mPreSelectedTextColour = kUnsetArgb;
    std::uint32_t mPreSelectedBackgroundColour = kUnsetArgb;
    std::uint32_t mPreSelectedBorderColour = kUnsetArgb;

protected:
    void UpdatePreSelectedFlag();
    // A plain component made after the icon template child, named after this
    // item with the suffix, owned as a named child and hidden.
    DeclarativeUI::SmartComponent* MakeIcon(const DeclarativeUI::SmartComponent& inTemplate,
                                            const std::string& inSuffix);
    bool MayShowDeleteIcon() const;

    std::int64_t mIndex = kNoIndex;
    MCBBrowserListContainer* mColumn = nullptr;
    std::string mNameCopy;
    DeclarativeUI::SShared* mShared;
    bool mSelected = false;
    // State 1 put the plain icon glyphs in place of the active ones.
    bool mShowsInactiveIcon = false;
    DeclarativeUI::SmartComponent* mDeleteIcon = nullptr;
    DeclarativeUI::SmartComponent* mSubMenuIcon = nullptr;
    // Children of the declared item (or of the template it was copied from).
    const DeclarativeUI::SmartComponent* mSubMenuIconTemplate = nullptr;
    const DeclarativeUI::SmartComponent* mDeleteIconTemplate = nullptr;
    ToggleAttribute mToggleAttributes;
    bool mHasPreSelectedColours = false;
    bool mReadOnly = true;
    std::vector<std::string> mListNames;
    // The icon attributes when the declared item shows an icon.
    bool mHasIcon = false;
    IconAttribute mIconAttributes;
    // The pointer is over the delete icon.
    bool mDeleteIconHovered = false;
};

} // namespace Vorlake::JuceVorlakeLib
