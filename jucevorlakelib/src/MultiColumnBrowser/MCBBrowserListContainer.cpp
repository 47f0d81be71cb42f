#include "MultiColumnBrowser/MCBBrowserListContainer.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "MultiColumnBrowser/IMCBBrowser.h"
#include "MultiColumnBrowser/MCBBrowserItem.h"
#include "graphics/IDrawable.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

MCBBrowserListContainer::MCBBrowserListContainer(const std::string& inName, SShared* inShared)
    : ZoomableComponent(inName, inName + "_viewport", false, false, false, false), mShared(inShared)
{
    // A column-wise flex box, though the column places every item and
    // separator itself: they are never handed to its layout.
    auto content = std::make_unique<Flex>(inName + "_viewport");
    content->GetFlexBox().flexDirection = juce::FlexBox::Direction::column;
    mContent = content.get();
    SetContentFirstBounds();
    addAndMakeVisible(mContent);
    AddSmartChild(content.release());
}

MCBBrowserListContainer::~MCBBrowserListContainer()
{
    DestroyItems();
}

std::unique_ptr<SmartComponent> MCBBrowserListContainer::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    auto column = std::make_unique<MCBBrowserListContainer>(inName, &shared);
    column->ReadAttributes(inNode, shared);
    // The content starts as wide as the column its element declares.
    column->SetContentFirstBounds();
    column->mItemsPerRow = XMLUtils::GetAttributeWithMax<std::uint32_t>("number-of-column", &inNode, nullptr, 1,
                                                                        shared.mDoubleConstants, 2147483647u);
    // No items per row would make the lazy window of EnsureItemsCreated
    // empty: the column would never show an entry.
    if (column->mItemsPerRow == 0)
        column->mItemsPerRow = 1;
    return column;
}

std::unique_ptr<MCBBrowserListContainer> MCBBrowserListContainer::Clone(const std::string& inName)
{
    auto copy = std::make_unique<MCBBrowserListContainer>(inName, mShared);
    copy->mContent = copy->GetRequiredChildAs<Flex>(inName + "_viewport", false);
    copy->mItemsPerRow = mItemsPerRow;
    copy->mXmlBounds = mXmlBounds;
    copy->SetRenderContext(GetRenderContext());
    copy->CopyLookFrom(*this);
    // The declared size and place, not the column's current (scaled) bounds:
    // the zoom scales the copy again.
    copy->setBounds(mXmlBounds.isEmpty() ? getBounds() : mXmlBounds);
    copy->SetContentFirstBounds();
    return copy;
}

void MCBBrowserListContainer::mouseEnter(const juce::MouseEvent& inEvent)
{
    if (mBrowser != nullptr)
        mBrowser->mouseEnter(inEvent.getEventRelativeTo(mBrowser));
    ZoomableComponent::mouseEnter(inEvent);
}

bool MCBBrowserListContainer::keyPressed(const juce::KeyPress& inKey)
{
    ZoomableComponent::keyPressed(inKey);
    return mBrowser != nullptr && mBrowser->keyPressed(inKey);
}

void MCBBrowserListContainer::UpdateAfterChildrenLoading()
{
    ZoomableComponent::UpdateAfterChildrenLoading();
    // The column sizes its content itself: neither its bounds nor the
    // children's sizes may change the view.
    mCheckBounds = false;
    SetAttributeValue("adapt-to-children-height", AttributeValue(false));
    SetAttributeValue("adapt-to-children-width", AttributeValue(false));
    // Opaque green where no item covers the column: a GUI file whose items
    // leave gaps shows them at once.
    mContent->SetLookColour(kBackgroundColour, kNormalLook, juce::Colour(0xFF008000u));
    GetViewport().setScrollBarsShown(true, false, true, false);
    DestroyItems();
    mSelectedIndex = -1;
    mPreSelectedIndex = -1;
}

void MCBBrowserListContainer::InitAfterAllGUILoaded(SShared& ioShared)
{
    ZoomableComponent::InitAfterAllGUILoaded(ioShared);
    if (mItemsPerRow > 1 && mBrowser != nullptr)
        mBrowser->SetKeyboardNavigationEnabled(false);
    if (mItemsPerRow > 1 && mContent != nullptr)
        mContent->GetFlexBox().flexWrap = juce::FlexBox::Wrap::wrap;
}

void MCBBrowserListContainer::SetContentFirstBounds()
{
    if (mContent == nullptr)
        return;
    mContent->setBounds(0, 0, getWidth(), 100);
    // Its layout record too: the column's layout would give it back the
    // size it had when the column had none.
    UpdateLayoutRecord(mContent, 0, 0, getWidth(), 100);
}

void MCBBrowserListContainer::DestroyItems()
{
    // The slots only point at the items: the content owns them and the
    // separators as its named children.
    mSlots.clear();
    if (mContent != nullptr)
        mContent->DeleteAllSmartChildren();
}

void MCBBrowserListContainer::Close()
{
    DestroyItems();
    mSelectedIndex = -1;
    mPreSelectedIndex = -1;
    setVisible(false);
}

int MCBBrowserListContainer::GetItemHeight() const
{
    if (mItemTemplate == nullptr)
        return 0;
    return static_cast<int>(std::floor(mItemTemplate->getHeight() * GetRenderScale()));
}

int MCBBrowserListContainer::GetSeparatorHeight() const
{
    if (mRowSeparatorTemplate == nullptr)
        return 0;
    return static_cast<int>(std::floor(mRowSeparatorTemplate->getHeight() * GetRenderScale()));
}

int MCBBrowserListContainer::RowsPerPage() const
{
    const int h = GetItemHeight() + GetSeparatorHeight();
    return h > 0 ? std::max(1, getHeight() / h) : 1;
}

void MCBBrowserListContainer::SetSeparatorTemplate(std::unique_ptr<MCBSeparator> inTemplate, bool inVertical)
{
    (inVertical ? mColumnSeparatorTemplate : mRowSeparatorTemplate) = std::move(inTemplate);
}

IMCBBrowserItem* MCBBrowserListContainer::GetItem(std::int64_t inIndex) const
{
    return HasSlot(inIndex) ? mSlots[static_cast<std::size_t>(inIndex)] : nullptr;
}

void MCBBrowserListContainer::SetItemCount(std::int64_t inCount)
{
    if (inCount != 0)
        setVisible(true);
    std::int64_t count = inCount;
    if (count == kOneLess)
        count = std::max<std::int64_t>(0, GetSlotCount() - 1);
    if (count < 0)
        count = 0;
    DestroyItems();
    mSelectedIndex = -1;
    mPreSelectedIndex = -1;
    const double s = GetRenderScale();
    std::int64_t height = count * GetItemHeight();
    std::int64_t width =
        mItemTemplate != nullptr ? static_cast<std::int64_t>(std::floor(mItemTemplate->getWidth() * s)) : 0;
    if (mRowSeparatorTemplate != nullptr && count > 1)
        height += GetSeparatorHeight() * (count - 1);
    if (mItemsPerRow > 1)
    {
        if (mColumnSeparatorTemplate != nullptr)
            width +=
                static_cast<std::int64_t>(std::floor(mColumnSeparatorTemplate->getWidth() * s)) * (mItemsPerRow - 1);
        width *= mItemsPerRow;
        // Rows, not items, decide the height.
        const std::int64_t rows = (count + mItemsPerRow - 1) / mItemsPerRow;
        height = rows * (GetItemHeight() + GetSeparatorHeight());
    }
    if (mContent != nullptr)
    {
        const int w = static_cast<int>(width);
        mContent->setBounds(0, 0, w, static_cast<int>(height));
        // The content is laid out by the column, never by its own flex pass:
        // its background follows the new size here.
        mContent->UpdateReferenceBounds();
        UpdateLayoutRecord(mContent, 0, 0, w, static_cast<int>(height));
    }
    mSlots.assign(static_cast<std::size_t>(count), nullptr);
    EnsureItemsCreated(0);
    repaint();
}

void MCBBrowserListContainer::EnsureItemsCreated(std::int64_t inIndex)
{
    if (mItemTemplate == nullptr || mSlots.empty())
        return;
    const std::int64_t perRow = std::max<std::uint32_t>(1, mItemsPerRow);
    const std::int64_t page = RowsPerPage() * perRow;
    const std::int64_t start = std::max<std::int64_t>(0, inIndex - page);
    // Every visible row exists, whatever the number of rows per line.
    const std::int64_t end = std::min<std::int64_t>(GetSlotCount(), start + 3 * page * perRow);
    for (std::int64_t slot = start; slot < end; ++slot)
    {
        if (mSlots[static_cast<std::size_t>(slot)] != nullptr)
            continue;
        // Either kind of separator counts: a grid with column separators only
        // still gets its lines between the items of a row.
        if ((mRowSeparatorTemplate != nullptr || mColumnSeparatorTemplate != nullptr) && slot > 0)
            CreateSeparatorAfter(slot - 1);
        CreateItem(slot);
    }
}

std::uint64_t MCBBrowserListContainer::ItemGaps() const
{
    const auto horizontalGap = static_cast<std::uint32_t>(
        mColumnSeparatorTemplate != nullptr ? std::floor(mColumnSeparatorTemplate->getWidth() * GetRenderScale()) : 0);
    const auto verticalGap = static_cast<std::uint32_t>(std::max(0, GetSeparatorHeight()));
    return IMCBBrowserItem::PackGaps(horizontalGap, verticalGap);
}

void MCBBrowserListContainer::CreateItem(std::int64_t inIndex)
{
    if (mContent == nullptr)
        return;
    const MCBItemInfo info = mBrowser != nullptr ? mBrowser->GetItemInfo(mColumnIndex, inIndex) : MCBItemInfo{};
    std::unique_ptr<IMCBBrowserItem> item = mItemTemplate->Clone(mItemTemplate->getName().toStdString());
    item->SetRenderContext(GetRenderContext());
    item->SetColumn(this);
    item->SetIndex(inIndex);
    item->SetReadOnly(info.mReadOnly);
    // The items of a grid row are spaced by the column separator's width:
    // that is the width SetItemCount gives the content and where
    // CreateSeparatorAfter puts the separators. The row separator spans the
    // whole row: spaced by its width, every item after the first of a grid
    // row would lie past the content's right edge and never be shown.
    const std::uint64_t gaps = ItemGaps();
    item->SetupFromTemplate(*mItemTemplate, inIndex, gaps);
    item->SetItemText(info.mDisplayName);
    item->CreateIcons(mItemTemplate.get(), info.mIsLeaf, info.mDeletable);
    if (mBrowser != nullptr)
    {
        const bool leaf = info.mIsLeaf;
        const std::string& text = leaf ? mBrowser->GetLeafIconText(false) : mBrowser->GetNodeIconText(false);
        const std::string& active = leaf ? mBrowser->GetLeafIconText(true) : mBrowser->GetNodeIconText(true);
        if (!text.empty())
        {
            item->SetIconText(text);
            item->SetAttributeValue("icon-text", AttributeValue(text));
            item->UpdateIcon();
        }
        if (!active.empty())
            item->SetAttributeValue("icon-text-active", AttributeValue(active));
    }
    IMCBBrowserItem* raw = item.get();
    mSlots[static_cast<std::size_t>(inIndex)] = raw;
    mContent->addAndMakeVisible(raw);
    mContent->AddSmartChild(item.release());
    // Placed once more now that it has a parent: its icons exist by now and
    // take their scaled places too.
    raw->PlaceFromTemplate(*mItemTemplate, inIndex, gaps);
    const bool selected = inIndex == mSelectedIndex;
    const bool preSelected = inIndex == mPreSelectedIndex;
    if (selected || preSelected)
        raw->ApplyState(mItemTemplate.get(), selected && preSelected ? IMCBBrowserItem::kSelectedAndPreSelected
                                             : selected              ? IMCBBrowserItem::kSelected
                                                                     : IMCBBrowserItem::kPreSelected);
}

void MCBBrowserListContainer::CreateSeparatorAfter(std::int64_t inIndex)
{
    const std::uint32_t perRow = std::max<std::uint32_t>(1, mItemsPerRow);
    MCBSeparator* source = mRowSeparatorTemplate.get();
    if (perRow > 1 && static_cast<std::uint32_t>(inIndex % perRow) + 1 != perRow)
        source = mColumnSeparatorTemplate.get();
    if (source == nullptr)
        return;
    std::unique_ptr<MCBSeparator> separator = source->Clone(source->getName().toStdString());
    separator->SetRenderContext(GetRenderContext());
    separator->SetItemIndex(static_cast<std::uint64_t>(inIndex));
    separator->CopyStyleFrom(*source, true);
    const int itemWidth =
        mItemTemplate != nullptr ? static_cast<int>(std::floor(mItemTemplate->getWidth() * GetRenderScale())) : 0;
    const double itemLeft = mItemTemplate != nullptr ? mItemTemplate->getX() * GetRenderScale() : 0.0;
    const std::uint64_t gaps = ItemGaps();
    separator->Place(*source, GetItemHeight(), itemWidth, perRow, itemLeft, gaps);
    if (mContent == nullptr)
        return;
    const juce::String name = separator->getName();
    mContent->addAndMakeVisible(separator.get());
    mContent->AddSmartChild(separator.release());
    if (auto* added = dynamic_cast<MCBSeparator*>(mContent->FindChild(name.toStdString(), false)))
    {
        added->Place(*source, GetItemHeight(), itemWidth, perRow, itemLeft, gaps);
        added->setVisible(true);
    }
}

void MCBBrowserListContainer::Select(std::int64_t inIndex, bool inAlsoPreSelect)
{
    const IMCBBrowserItem* tpl = mItemTemplate.get();
    if (IMCBBrowserItem* previous = GetItem(mSelectedIndex))
    {
        previous->SetSelected(false, false);
        previous->ApplyState(tpl, IMCBBrowserItem::kPlain);
    }
    if (inAlsoPreSelect)
        if (IMCBBrowserItem* previous = GetItem(mPreSelectedIndex))
            previous->ApplyState(tpl, IMCBBrowserItem::kPlain);
    mSelectedIndex = inIndex;
    if (inAlsoPreSelect)
        mPreSelectedIndex = inIndex;
    if (!HasSlot(inIndex))
        return;
    if (mSlots[static_cast<std::size_t>(inIndex)] == nullptr)
        EnsureItemsCreated(inIndex);
    IMCBBrowserItem* item = GetItem(inIndex);
    if (item == nullptr)
        return;
    item->SetSelected(true, false);
    item->ApplyState(tpl, inIndex == mPreSelectedIndex ? IMCBBrowserItem::kSelectedAndPreSelected
                                                       : IMCBBrowserItem::kSelected);
    if (mSelectedItemText != nullptr)
        (*mSelectedItemText)(item->GetText());
}

void MCBBrowserListContainer::PreSelect(std::int64_t inIndex)
{
    const IMCBBrowserItem* tpl = mItemTemplate.get();
    if (IMCBBrowserItem* previous = GetItem(mPreSelectedIndex))
        previous->ApplyState(tpl, IMCBBrowserItem::kPlain);
    mPreSelectedIndex = inIndex;
    // An index whose row is not made yet gets it now: scrolling to the
    // pre-selected row needs its top, so a cursor moved past the made rows
    // would otherwise leave the view where it is, the row out of sight.
    if (HasSlot(inIndex) && mSlots[static_cast<std::size_t>(inIndex)] == nullptr)
        EnsureItemsCreated(inIndex);
    if (IMCBBrowserItem* item = GetItem(inIndex))
    {
        item->ApplyState(tpl, inIndex == mSelectedIndex ? IMCBBrowserItem::kSelectedAndPreSelected
                                                        : IMCBBrowserItem::kPreSelected);
        item->OnPreSelected();
        if (mPreSelectedItemText != nullptr)
            (*mPreSelectedItemText)(item->GetText());
    }
    if (IMCBBrowserItem* selected = GetItem(mSelectedIndex))
        selected->ApplyState(tpl, mSelectedIndex == mPreSelectedIndex ? IMCBBrowserItem::kSelectedAndPreSelected
                                                                      : IMCBBrowserItem::kSelected);
}

void MCBBrowserListContainer::RepaintItems()
{
    for (IMCBBrowserItem* item : mSlots)
        if (item != nullptr)
            item->repaint();
    if (mContent != nullptr)
        mContent->repaint();
}

void MCBBrowserListContainer::ScrollToPosition(int inX, int inY, int inViewHeight)
{
    VorlakeViewport& viewport = GetViewport();
    const int top = viewport.getViewPositionY();
    const int height = inViewHeight > 0 ? inViewHeight : viewport.getHeight();
    int y = top;
    if (inY > top + height)
        y = inY - height;
    else if (inY < top)
        y = inY;
    viewport.setViewPosition(inX, y);
    const int rowHeight = GetItemHeight() + GetSeparatorHeight();
    if (rowHeight > 0)
        EnsureItemsCreated(static_cast<std::int64_t>(viewport.getViewPositionY() / rowHeight) *
                           std::max<std::uint32_t>(1, mItemsPerRow));
}

void MCBBrowserListContainer::ScrollToPreSelected(bool inCentre, bool inUpward)
{
    IMCBBrowserItem* item = GetItem(mPreSelectedIndex);
    if (item == nullptr)
        return;
    const int h = GetItemHeight() + GetSeparatorHeight();
    const int rows = RowsPerPage();
    const int offset = inCentre ? rows / 2 + 1 : inUpward ? -(rows / 4) : rows / 4 + 1;
    // No border: the view reaches the point at once, above or below it, and
    // comes back to the left edge. The speed is the content's height, or its
    // width when that is larger: limited to the height, a column whose rows
    // are wider than the content is tall, scrolled sideways by more than that
    // height, would stop short of the left edge and leave the start of the
    // pre-selected row (its text) out of sight, which the jump is there to show.
    const int speed = mContent != nullptr ? std::max(mContent->getHeight(), mContent->getWidth()) : 0;
    AutoScroll(0, item->getY() + h * offset, 0, speed);
    repaint();
}

void MCBBrowserListContainer::AutoScroll(int inX, int inY, int inDistanceFromEdge, int inMaxSpeed)
{
    const int rowHeight = (mItemTemplate != nullptr ? mItemTemplate->getHeight() : 0) +
                          (mRowSeparatorTemplate != nullptr ? mRowSeparatorTemplate->getHeight() : 0);
    if (rowHeight > 0)
        EnsureItemsCreated(static_cast<std::int64_t>(GetViewport().getViewPositionY() / rowHeight) /
                           std::max<std::uint32_t>(1, mItemsPerRow));
    ZoomableComponent::AutoScroll(inX, inY, inDistanceFromEdge, inMaxSpeed);
}

void MCBBrowserListContainer::OnViewportAreaChanged(const juce::Rectangle<int>& inNewArea)
{
    if (inNewArea.getWidth() != getWidth() || inNewArea.getHeight() != getHeight())
        ZoomableComponent::OnViewportAreaChanged(inNewArea);
    const int rowHeight = GetItemHeight() + GetSeparatorHeight();
    if (rowHeight > 0)
        EnsureItemsCreated(static_cast<std::int64_t>(inNewArea.getY() / rowHeight) *
                           std::max<std::uint32_t>(1, mItemsPerRow));
}

void MCBBrowserListContainer::SetItemsActiveBackgroundColour(std::uint32_t inColour)
{
    if (mItemTemplate != nullptr)
        mItemTemplate->SetActiveBackgroundColour(inColour);
    for (IMCBBrowserItem* item : mSlots)
        if (item != nullptr)
            item->SetActiveBackgroundColour(inColour);
}

std::uint32_t MCBBrowserListContainer::ParseActiveColourText(const std::string& inText)
{
    return ColourFromHexText(inText).getARGB();
}

bool MCBBrowserListContainer::RegisterSignalImpl(const std::string& inName)
{
    if (inName == "SelectedItemText" || inName == "PreSelectedItemText")
    {
        auto& holder = inName == "SelectedItemText" ? mSelectedItemText : mPreSelectedItemText;
        if (holder == nullptr)
        {
            holder = std::make_unique<SignalOf<void(const std::string&)>>();
            RegisterSignal<void(const std::string&)>(inName, holder.get());
        }
        return true;
    }
    return ZoomableComponent::RegisterSignalImpl(inName);
}

bool MCBBrowserListContainer::RegisterSlotImpl(const std::string& inName)
{
    if (inName == "SetItemsBGActiveColor")
    {
        RegisterSlot<void(const std::string&)>(inName, [this](const std::string& inText) {
            SetItemsActiveBackgroundColour(ParseActiveColourText(inText));
            RepaintItems();
        });
        return true;
    }
    return ZoomableComponent::RegisterSlotImpl(inName);
}

void RegisterMultiColumnBrowserWidgets()
{
    UIBuilder::RegisterWidgetCreator(
        "MCBBrowsertextitem", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                                 bool& /*ioChildren*/) { return MCBBrowserItem::Create(ioBuilder, inNode, inTitle); });
    UIBuilder::RegisterWidgetCreator("MCBBrowserlistcontainer", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                   const std::string& inTitle, bool& /*ioChildren*/) {
        return MCBBrowserListContainer::Create(ioBuilder, inNode, inTitle);
    });
    UIBuilder::RegisterWidgetCreator(
        "MCBItemseparator", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                               bool& /*ioChildren*/) { return MCBSeparator::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
