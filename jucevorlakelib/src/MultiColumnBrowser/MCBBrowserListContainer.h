// One column of a multi-column browser ("MCBBrowserlistcontainer"): a
// zoomable, vertically scrolling container whose content holds the rows of
// one tree level. It creates its rows lazily around the index asked for,
// places separators between them, and keeps its selected and pre-selected
// index (-1 for none). The browser owns the row of columns, gives each its
// templates and level, and answers its questions about each entry.
//
// Message thread only.
#pragma once

#include "MultiColumnBrowser/IMCBBrowserItem.h"
#include "MultiColumnBrowser/MCBSeparator.h"
#include "widgets/Flex.h"
#include "widgets/zoomable/ZoomableComponent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class SShared;
class UIBuilder;
} // namespace DeclarativeUI
class IMCBBrowser;

class MCBBrowserListContainer : public ZoomableComponent
{
public:
    // SetItemCount's value for "one less than the current number of slots".
    static constexpr std::int64_t kOneLess = -3;

    MCBBrowserListContainer(const std::string& inName, DeclarativeUI::SShared* inShared);
    ~MCBBrowserListContainer() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    // -- Overrides, in this order ------------------------------------------------------
    void mouseEnter(const juce::MouseEvent& inEvent) override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    virtual void Close();
    void AutoScroll(int inX, int inY, int inDistanceFromEdge, int inMaxSpeed) override;
    // A new column with that name, the same build context and this column's
    // XML bounds and looks.
    virtual std::unique_ptr<MCBBrowserListContainer> Clone(const std::string& inName);
    void OnViewportAreaChanged(const juce::Rectangle<int>& inNewArea) override;

    // -- What the browser asks -----------------------------------------------------------
    // Any count but 0 shows the column (0 leaves it as it is); kOneLess
    // stands for one less than now, and another negative count makes no slot.
    void SetItemCount(std::int64_t inCount);
    // Selects the index (with inAlsoPreSelect it becomes the pre-selected one too).
    void Select(std::int64_t inIndex, bool inAlsoPreSelect);
    // Selects the index without touching the pre-selected one.
    void SelectOnly(std::int64_t inIndex) { Select(inIndex, false); }
    void PreSelect(std::int64_t inIndex);
    void EnsureItemsCreated(std::int64_t inIndex);
    // Repaints every created item, then the content.
    void RepaintItems();
    // Scrolls the content so that (inX, inY) is the top left of the view;
    // inViewHeight is the height the caller takes the view to have.
    virtual void ScrollToPosition(int inX, int inY, int inViewHeight);
    void ScrollToPreSelected(bool inCentre, bool inUpward);
    void SetItemsActiveBackgroundColour(std::uint32_t inColour);
    // A hexadecimal ARGB text read as the drawing primitives read colours
    // ("0x" and leading blanks allowed); transparent white when it is no number.
    static std::uint32_t ParseActiveColourText(const std::string& inText);

    int GetItemHeight() const;
    int GetSeparatorHeight() const;
    int GetItemGap() const { return GetSeparatorHeight(); }
    std::int64_t GetSlotCount() const { return static_cast<std::int64_t>(mSlots.size()); }
    // The item at that slot; null when it is not created or out of range.
    IMCBBrowserItem* GetItem(std::int64_t inIndex) const;
    bool HasSlot(std::int64_t inIndex) const { return inIndex >= 0 && inIndex < GetSlotCount(); }
    std::int64_t GetSelectedIndex() const { return mSelectedIndex; }
    std::int64_t GetPreSelectedIndex() const { return mPreSelectedIndex; }
    std::uint32_t GetItemsPerRow() const { return mItemsPerRow; }

    void SetBrowser(IMCBBrowser* inBrowser) { mBrowser = inBrowser; }
    IMCBBrowser* GetBrowser() const { return mBrowser; }
    void SetColumnIndex(std::uint64_t inIndex) { mColumnIndex = inIndex; }
    std::uint64_t GetColumnIndex() const { return mColumnIndex; }
    void SetItemTemplate(std::unique_ptr<IMCBBrowserItem> inTemplate) { mItemTemplate = std::move(inTemplate); }
    IMCBBrowserItem* GetItemTemplate() const { return mItemTemplate.get(); }
    void SetSeparatorTemplate(std::unique_ptr<MCBSeparator> inTemplate, bool inVertical);
    MCBSeparator* GetSeparatorTemplate(bool inVertical) const
    {
        return inVertical ? mColumnSeparatorTemplate.get() : mRowSeparatorTemplate.get();
    }
    DeclarativeUI::SmartComponent* GetContent() const { return mContent; }
    // Clones made from the list template are the browser's; declared ones the GUI's.
    bool IsDeclared() const { return mDeclared; }
    void SetDeclared(bool inDeclared) { mDeclared = inDeclared; }

protected:
    bool RegisterSignalImpl(const std::string& inName) override;
    bool RegisterSlotImpl(const std::string& inName) override;

private:
    void DestroyItems();
    // The content's bounds before any count: (0, 0, column width, 100).
    void SetContentFirstBounds();
    // The spacing of the items, packed as IMCBBrowserItem::PackGaps: the
    // column separator's width across a row, the row separator's height down.
    std::uint64_t ItemGaps() const;
    void CreateItem(std::int64_t inIndex);
    void CreateSeparatorAfter(std::int64_t inIndex);
    int RowsPerPage() const;

    IMCBBrowser* mBrowser = nullptr;
    DeclarativeUI::SShared* mShared;
    std::uint64_t mColumnIndex = 0;
    std::unique_ptr<IMCBBrowserItem> mItemTemplate;
    std::unique_ptr<MCBSeparator> mRowSeparatorTemplate;
    std::unique_ptr<MCBSeparator> mColumnSeparatorTemplate;
    std::uint32_t mItemsPerRow = 1;
    // One slot per child of the shown node, not owning: the content owns the
    // created items (and the separators) as its named children.
    std::vector<IMCBBrowserItem*> mSlots;
    std::int64_t mSelectedIndex = -1;
    std::int64_t mPreSelectedIndex = -1;
    DeclarativeUI::Flex* mContent = nullptr;
    bool mDeclared = false;
    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>> mSelectedItemText;
    std::unique_ptr<DeclarativeUI::SignalOf<void(const std::string&)>> mPreSelectedItemText;
};

void RegisterMultiColumnBrowserWidgets();

} // namespace Vorlake::JuceVorlakeLib
