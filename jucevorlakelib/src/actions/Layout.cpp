/*
 * Reads a layout element from XML into a LayoutConfig and stacks the children of its container
 * along one axis. PerformLayout shares the container's main length out among the items, while
 * ResizeLayout works the other way and fits the container to the lengths the children have now.
 * OnResized picks the pass by whether the container or a child changed. Setting bounds can report
 * back through OnResized, so mPlacing and mSelfResizing mark changes made by the passes
 * themselves. OnAllGUILoaded does the first placement, from sizes measured again at that point.
 */
#include "actions/Layout.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SignalConnector.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/UIBuilderUtils.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using DeclarativeUI::SmartComponent;
using DeclarativeUI::SShared;

namespace
{
bool ReadBool(std::string_view inName, const XmlNode& inNode, SShared& ioShared, bool inDefault)
{
    return DeclarativeUI::XMLUtils::GetBoolAttributeOrConstant(inName, &inNode, nullptr, inDefault,
                                                               ioShared.mDoubleConstants);
}

bool Has(std::string_view inName, const XmlNode& inNode)
{
    return DeclarativeUI::XMLUtils::GetAttribute(inName, &inNode, nullptr) != nullptr;
}

std::int32_t ReadLength(std::string_view inName, const XmlNode& inNode, SShared& ioShared, std::int32_t inDefault)
{
    return DeclarativeUI::XMLUtils::GetAttributeWithMax<int>(inName, &inNode, nullptr, inDefault,
                                                             ioShared.mDoubleConstants);
}

// Uses find rather than operator[], which would insert a null entry for an unknown title.
SmartComponent* FindRegistered(SShared& ioShared, const std::string& inTitle)
{
    const auto it = ioShared.mComponents.find(inTitle);
    return it == ioShared.mComponents.end() ? nullptr : it->second;
}
} // namespace

// -- Reading ------------------------------------------------------------------------------------

LayoutConfig Layout::ReadConfig(const XmlNode& inNode, SShared& ioShared, SmartComponent* inDefaultContainer)
{
    // A layout ignored in a host returns the default config: no container and no items. Both
    // passes return at once on a null container, so the resulting action does nothing.
    LayoutConfig config;
    if (ioShared.mHosted && ReadBool("ignore-if-hosted", inNode, ioShared, false))
        return config;

    config.mContainer = inDefaultContainer;
    if (const XmlAttribute* component = DeclarativeUI::XMLUtils::GetAttribute("component", &inNode, nullptr))
    {
        const std::string title = ioShared.ExpandBase(std::string(XmlValue(component)));
        // A named component replaces the default container even when the lookup fails, so a wrong
        // title throws instead of quietly laying out the current component.
        config.mContainer = FindRegistered(ioShared, title);
        if (config.mContainer == nullptr)
            KYV_THROW("The layout component ", title, " has not been found.");
    }
    if (const XmlAttribute* group = DeclarativeUI::XMLUtils::GetAttribute("tabbed-group", &inNode, nullptr))
    {
        const std::string title = ioShared.ExpandBase(std::string(XmlValue(group)));
        const auto it = ioShared.mActions.find(title);
        // An unknown title and an action that is not a TabbedGroup both leave the pointer null, so
        // one check below covers both.
        if (it != ioShared.mActions.end())
            config.mTabbedGroup = dynamic_cast<DeclarativeUI::TabbedGroup*>(it->second);
        if (config.mTabbedGroup == nullptr)
            KYV_THROW("The layout component ", title, " has not been found.");
    }
    config.mHorizontal = ReadBool("horizontal", inNode, ioShared, false);
    config.mListenComps = DeclarativeUI::XMLUtils::GetBoolAttribute("listen-comps", &inNode, nullptr, true);
    // The fixed length is the container's size at reading time, not a number from the XML. Without
    // the attribute the field stays at -1, which means the container wraps its children.
    if (ReadBool("fixed-height", inNode, ioShared, false) && config.mContainer != nullptr)
        config.mFixedHeight = config.mContainer->getHeight();
    if (ReadBool("fixed-width", inNode, ioShared, false) && config.mContainer != nullptr)
        config.mFixedWidth = config.mContainer->getWidth();

    // Children come last because ReadItem looks them up in mContainer and checks their attributes
    // against mHorizontal.
    DeclarativeUI::UIBuilderUtils::ForEachChildNode(
        &inNode, ioShared, [&](const XmlNode& inChild) { ReadItem(inChild, ioShared, config); }, 0);
    return config;
}

// Turns one smartcomponent element into a LayoutItem, throwing when an attribute contradicts the
// layout's direction. Group and replace elements add no item; any other tag is an error.
void Layout::ReadItem(const XmlNode& inNode, SShared& ioShared, LayoutConfig& ioConfig)
{
    const std::string_view tag = XmlName(&inNode);
    if (tag == "group" || tag == "replace")
        return;
    if (tag != "smartcomponent")
        KYV_THROW("[LAYOUT] Unknown node ", tag);
    const std::string title = DeclarativeUI::XMLUtils::GetRequiredAttribute(ioShared, "title", &inNode, nullptr);
    SmartComponent* child = ioConfig.mContainer != nullptr ? ioConfig.mContainer->FindChild(title, false) : nullptr;
    if (child == nullptr)
        KYV_THROW("The layout child component ", title,
                  " has not been found. Must be a DIRECT child of layout component ",
                  ioConfig.mContainer != nullptr ? ioConfig.mContainer->getName().toStdString() : std::string());

    const bool horizontal = ioConfig.mHorizontal;
    LayoutItem item;
    item.mComponent = child;
    // The first attribute present wins: with fixed-length given, fixed-width and fixed-height are
    // neither read nor checked against the direction.
    if (Has("fixed-length", inNode))
        item.mFixed = ReadBool("fixed-length", inNode, ioShared, false);
    else if (Has("fixed-width", inNode))
    {
        if (!horizontal)
            KYV_THROW("Can't have items with fixed-width in a vertical layout. Prefer to use fixed-length instead "
                      "of fixed-width or fixed-height.");
        item.mFixed = ReadBool("fixed-width", inNode, ioShared, false);
    }
    else if (Has("fixed-height", inNode))
    {
        if (horizontal)
            KYV_THROW("Can't have items with fixed-height in an horizontal layout. Prefer to use fixed-length "
                      "instead of fixed-width or fixed-height.");
        item.mFixed = ReadBool("fixed-height", inNode, ioShared, false);
    }
    // These two flags only matter for fixed items, so they stay false on the others.
    if (item.mFixed)
    {
        item.mForceUpdate = ReadBool("force-update", inNode, ioShared, false);
        item.mNeverResize = ReadBool("never-resize", inNode, ioShared, false);
    }
    item.mMinimum = ReadLength("min-length", inNode, ioShared, 0);
    item.mMaximum = ReadLength("max-length", inNode, ioShared, INT_MAX);
    // The directional minimums are consulted only when max-length is absent, and then they
    // overwrite the value from min-length.
    if (!Has("max-length", inNode))
    {
        if (Has("min-width", inNode))
        {
            if (!horizontal)
                KYV_THROW("Can't have items with min-width in a vertical layout. Prefer to use min-length instead "
                          "of min-width or min-height.");
            item.mMinimum = ReadLength("min-width", inNode, ioShared, 0);
        }
        else if (Has("min-height", inNode))
        {
            if (horizontal)
                KYV_THROW("Can't have items with min-height in an horizontal layout. Prefer to use min-length "
                          "instead of min-width or min-height.");
            item.mMinimum = ReadLength("min-height", inNode, ioShared, 0);
        }
    }
    item.mKeepRatio = ReadBool("keep-ratio", inNode, ioShared, false);
    // A ratio item takes its length from the container's cross length alone, which leaves no room
    // for a fixed length or a minimum.
    if (item.mKeepRatio && (item.mFixed || item.mMinimum > 0))
        KYV_THROW("Layout item  ", title, ": can't have both \"keep-ratio\" and (\"fixed-length\" or \"min-length\")");
    // A first measure only; OnAllGUILoaded takes it again before the first placement.
    item.mSize = static_cast<float>(horizontal ? child->getWidth() : child->getHeight());
    ioConfig.mItems.push_back(item);
}

// -- Life cycle ---------------------------------------------------------------------------------

Layout::Layout(const std::string& inTitle, LayoutConfig inConfig)
    : ISmartComponentListener(inTitle), mHorizontal(inConfig.mHorizontal), mFixedHeight(inConfig.mFixedHeight),
      mFixedWidth(inConfig.mFixedWidth), mListenComps(inConfig.mListenComps), mContainer(inConfig.mContainer),
      mItems(std::move(inConfig.mItems)), mTabbedGroup(inConfig.mTabbedGroup)
{
    // Each item's mComponent is dereferenced without a check. ReadItem guarantees this by throwing
    // before it could append an item without a child.
    for (LayoutItem& item : mItems)
    {
        // The layout places the child: its parent's own child layout must not.
        item.mComponent->SetScaleMode(SmartComponent::kFixed);
        item.mComponent->AddListener(this);
    }
    if (mContainer != nullptr)
        mContainer->AddListener(this);
    RegisterSlot<void()>("resizelayout", [this] { ResizeLayout(mContainer); });
    // The index comes from a signal, so it is checked against both ends. After
    // OnSmartComponentDeleted has emptied mItems, every index fails the check.
    RegisterSlot<void(int)>("resize-end", [this](int inIndex) {
        if (inIndex >= 0 && static_cast<std::size_t>(inIndex) < mItems.size())
            ResizeLayout(mItems[static_cast<std::size_t>(inIndex)].mComponent);
    });
}

Layout::~Layout()
{
    // The listener base leaves every watched component.
    DisconnectIncomingConnections();
}

// Connects the tabbed group, measures the children, gives the container its main length and then
// runs both passes. ResizeLayout settles the container's cross length first, so that
// PerformLayout(true) can stretch the children to it.
void Layout::OnAllGUILoaded()
{
    mInitialPlacement = true;
    if (mTabbedGroup != nullptr)
    {
        DeclarativeUI::SignalConnector connector(mTabbedGroup, this);
        if (!connector.Connect("ChangeFinishedForComponent", "resize-end"))
        {
            // The flag is lowered before throwing, so a failed connection does not leave the
            // layout marked as being in its initial placement.
            mInitialPlacement = false;
            KYV_THROW("Cannot connect signal ", "ChangeFinishedForComponent", " from TabbedGroup to slot ",
                      "resize-end", " from Layout");
        }
    }
    for (LayoutItem& item : mItems)
        item.mSize = static_cast<float>(MainLength(*item.mComponent));
    if (mContainer != nullptr)
    {
        // Only a positive fixed length is applied. Both -1 (none) and 0 fall back to the sum of
        // the visible children.
        const std::int32_t fixed = FixedMain();
        SetContainerMainLength(fixed > 0 ? fixed : static_cast<int>(VisibleSizeSum()));
        ResizeLayout(mContainer);
        PerformLayout(true);
    }
    mInitialPlacement = false;
}

// -- Helpers ------------------------------------------------------------------------------------

int Layout::MainLength(const SmartComponent& inComponent) const
{
    return mHorizontal ? inComponent.getWidth() : inComponent.getHeight();
}

int Layout::CrossLength(const SmartComponent& inComponent) const
{
    return mHorizontal ? inComponent.getHeight() : inComponent.getWidth();
}

// The declared length is scaled afresh on each call, so repeated passes do not pile up rounding:
// 40 declared at scale 1.5 gives 60 every time. A never-resize item reports whatever length it has
// now.
float Layout::FixedItemLength(const LayoutItem& inItem) const
{
    const SmartComponent& child = *inItem.mComponent;
    if (inItem.mNeverResize)
        return static_cast<float>(MainLength(child));
    const int declared = mHorizontal ? child.mXmlBounds.getWidth() : child.mXmlBounds.getHeight();
    return static_cast<float>(declared) * child.GetRenderScale();
}

// Hidden items keep their mSize, so they can come back with it, but they take no space in this
// sum.
float Layout::VisibleSizeSum() const
{
    float sum = 0.0f;
    for (const LayoutItem& item : mItems)
        if (item.mComponent->GetRequestedVisible())
            sum += item.mSize;
    return sum;
}

// Requires a container: callers check mContainer for null first.
void Layout::SetContainerMainLength(int inLength)
{
    if (mHorizontal)
        mContainer->setSize(inLength, mContainer->getHeight());
    else
        mContainer->setSize(mContainer->getWidth(), inLength);
}

// -- Passes -------------------------------------------------------------------------------------

void Layout::PerformLayout(bool inFillCross)
{
    if (mContainer == nullptr)
        return;
    // Children resized below may report to OnResized, which ignores them while this is set;
    // otherwise one pass would start another.
    mPlacing = true;
    const float main = static_cast<float>(MainLength(*mContainer));
    const float cross = static_cast<float>(CrossLength(*mContainer));
    // Positive when the visible items are too long for the container, negative when there is space
    // to hand out.
    float excess = VisibleSizeSum() - main;

    float flexTotal = 0.0f;
    for (LayoutItem& item : mItems)
    {
        SmartComponent& child = *item.mComponent;
        const bool visible = child.GetRequestedVisible();
        if (item.mKeepRatio)
        {
            const float childCross = static_cast<float>(CrossLength(child));
            float size = item.mSize;
            // The length follows the cross length: an item 50 long and 20 across in a container 40
            // across becomes 50 * 40 / 20 = 100. The test on childCross avoids a division by 0.
            if (cross != childCross)
            {
                if (cross != 0.0f)
                    size *= cross;
                if (childCross != 0.0f)
                    size /= childCross;
            }
            // The sum behind excess used the old length, so the growth is added here and the
            // flexible items give way for it. A hidden item gets its new length without costing
            // the others anything.
            if (visible)
                excess += size - item.mSize;
            item.mSize = size;
        }
        else if (item.mFixed)
            item.mSize = FixedItemLength(item);
        else if (visible)
            flexTotal += item.mSize;
    }

    // The flexible items absorb the whole excess but never go below 0 together. With a fixed item
    // of 100 and flexible ones of 150 and 50 in a container of 400, excess is -100 and target is
    // 200 + 100 = 300. In a container of 260, excess is 40 and target is 160.
    const float target = std::max(0.0f, flexTotal - std::min(flexTotal, excess));
    for (LayoutItem& item : mItems)
    {
        if (item.mFixed || item.mKeepRatio)
            continue;
        // Sizes act as weights: 150 and 50 scaled from 200 to 300 become 225 and 75. With no pixel
        // to share, they are reduced to fractions, here 0.75 and 0.25, instead of 0. That
        // preserves their proportions, so a later pass with a target of 200 gives 150 and 50
        // again.
        if (flexTotal >= 1.0f)
            item.mSize = target >= 1.0f ? item.mSize * target * (1.0f / flexTotal) : item.mSize * (1.0f / flexTotal);
        else if (target >= 1.0f)
            item.mSize *= target;
    }

    // position is where the next child starts in real pixels, running is where it would start with
    // the unrounded sizes, and carry is the difference.
    float position = 0.0f;
    float running = 0.0f;
    float carry = 0.0f;
    for (LayoutItem& item : mItems)
    {
        SmartComponent& child = *item.mComponent;
        float length = 0.0f;
        if (item.mFixed)
        {
            item.mSize = FixedItemLength(item);
            length = item.mSize;
        }
        else if (item.mKeepRatio)
            length = item.mSize;
        else
        {
            // The carry keeps the placed lengths summing to the fractional ones.
            const float rounded = std::round(item.mSize + carry);
            const float scale = child.GetRenderScale();
            // Limits are given unscaled and so need the render scale: a minimum of 20 at scale 1.5
            // holds the child at 30 pixels.
            const float lower = static_cast<float>(item.mMinimum) * scale;
            const float upper = static_cast<float>(item.mMaximum) * scale;
            const float atLeast = rounded > lower ? rounded : lower;
            // The upper limit is applied last, so it wins when the minimum is the larger of the
            // two.
            length = std::trunc(atLeast < upper ? atLeast : upper);
            // Otherwise mSize stays fractional, so that rounding does not distort the weights over
            // many passes.
            if (mFixedHeight == 0 && mFixedWidth == 0)
                item.mSize = length;
        }
        const int crossLength = inFillCross ? static_cast<int>(cross) : CrossLength(child);
        const int at = static_cast<int>(position);
        const int extent = static_cast<int>(length);
        const juce::Rectangle<int> bounds = mHorizontal ? juce::Rectangle<int>(at, 0, extent, crossLength)
                                                        : juce::Rectangle<int>(0, at, crossLength, extent);
        mContainer->UpdateLayoutRecord(&child, bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
        SetComponentBounds(&child, bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
        // A hidden child gets bounds too but does not advance the position, so the next visible
        // child starts at the same place.
        if (child.GetRequestedVisible())
        {
            running += item.mSize;
            // Reads the length back from the child, so the next one starts where this one really
            // ends, even if it did not take the requested length.
            position += static_cast<float>(MainLength(child));
            carry = running - position;
        }
    }
    mPlacing = false;
}

// Lines the children up at their present main lengths and sizes the container to match. The
// argument is only tested for null; whichever component is passed, the whole layout is processed.
void Layout::ResizeLayout(SmartComponent* inComponent)
{
    if (mContainer == nullptr || inComponent == nullptr)
        return;
    // The old value is restored at the end rather than false, because this can run inside another
    // resize that still needs the flag.
    const bool wasResizing = mSelfResizing;
    mSelfResizing = true;
    const int total = mHorizontal ? GetTotalWidth() : GetTotalHeight();
    int cross = 0;
    for (const LayoutItem& item : mItems)
        if (item.mComponent->isVisible())
            cross = std::max(cross, CrossLength(*item.mComponent));
    // With no visible child, or only ones of cross length 0, the container keeps its cross length
    // instead of collapsing.
    if (cross == 0)
        cross = CrossLength(*mContainer);
    if (mHorizontal)
        mContainer->SetReferenceBounds(
            juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(total), static_cast<float>(cross)));
    else
        mContainer->SetReferenceBounds(
            juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(cross), static_cast<float>(total)));
    int position = 0;
    for (const LayoutItem& item : mItems)
    {
        SmartComponent& child = *item.mComponent;
        // The cross length is the container's before the resize at the end of this method. If that
        // resize reaches OnResized, PerformLayout(true) stretches the children to the new one.
        const juce::Rectangle<int> bounds =
            mHorizontal ? juce::Rectangle<int>(position, 0, child.getWidth(), mContainer->getHeight())
                        : juce::Rectangle<int>(0, position, mContainer->getWidth(), child.getHeight());
        mContainer->UpdateLayoutRecord(&child, bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
        SetComponentBounds(&child, bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
        if (child.GetRequestedVisible())
        {
            position += MainLength(child);
            CLog::Write("gui", kLogInfo, mHorizontal ? "update width of layout " : "update height of layout ", position,
                        " by adding component ", child.getName().toStdString());
        }
    }
    if (mHorizontal)
        SetContainerSize(total, cross);
    else
        SetContainerSize(cross, total);
    mSelfResizing = wasResizing;
}

void Layout::SetComponentBounds(SmartComponent* inChild, int inX, int inY, int inWidth, int inHeight)
{
    inChild->setBounds(inX, inY, inWidth, inHeight);
}

// A vertical layout with a positive fixed height leaves the container as it is. A horizontal one
// may pass, since with a fixed width the total it receives is that same width.
void Layout::SetContainerSize(int inWidth, int inHeight)
{
    if (mContainer != nullptr && (mHorizontal || mFixedHeight <= 0))
        mContainer->setSize(inWidth, inHeight);
}

std::int32_t Layout::TotalLength(bool inWidth) const
{
    const std::int32_t fixed = inWidth ? mFixedWidth : mFixedHeight;
    // Here 0 counts as a fixed length; only a negative value means that the children are measured.
    if (fixed >= 0)
        return fixed;
    const auto length = [inWidth](const LayoutItem& inItem) {
        return inWidth ? inItem.mComponent->getWidth() : inItem.mComponent->getHeight();
    };
    int total = 0;
    // Along the main axis the visible children add up; across it the widest counts.
    if (inWidth == mHorizontal)
    {
        for (const LayoutItem& item : mItems)
            if (item.mComponent->GetRequestedVisible())
                total += length(item);
        // At least 1, so a container whose children are all hidden does not shrink to nothing.
        // Widths of 100, 50 (hidden) and 30 in a horizontal layout give 130.
        return std::max(total, 1);
    }
    for (const LayoutItem& item : mItems)
        total = std::max(total, length(item));
    return total;
}

std::int32_t Layout::GetTotalWidth()
{
    return TotalLength(true);
}

std::int32_t Layout::GetTotalHeight()
{
    return TotalLength(false);
}

// -- Hooks --------------------------------------------------------------------------------------

void Layout::OnResized(SmartComponent* inComponent)
{
    if (!mListenComps || mContainer == nullptr)
        return;
    // Fixed lengths are refreshed before any sum is taken, since the render scale or the child's
    // own length may have changed since the last pass.
    for (LayoutItem& item : mItems)
        if (item.mFixed)
            item.mSize = (item.mForceUpdate || item.mNeverResize) ? static_cast<float>(MainLength(*item.mComponent))
                                                                  : FixedItemLength(item);
    if (inComponent == mContainer)
    {
        PerformLayout(true);
        if (FixedMain() >= 0)
        {
            (mHorizontal ? mFixedWidth : mFixedHeight) = MainLength(*mContainer);
            return;
        }
        // Wrapping the container can call this method again. The flag lets that inner call place
        // the children but stops it from wrapping once more.
        if (!mSelfResizing)
        {
            mSelfResizing = true;
            SetContainerMainLength(static_cast<int>(VisibleSizeSum()));
            mSelfResizing = false;
        }
        return;
    }
    if (mPlacing || mSelfResizing)
        return;
    const auto it = std::find_if(mItems.begin(), mItems.end(),
                                 [&](const LayoutItem& inItem) { return inItem.mComponent == inComponent; });
    if (it == mItems.end())
        return;
    const float newLength = static_cast<float>(MainLength(*inComponent));
    if (FixedMain() < 0)
    {
        it->mSize = newLength;
        ResizeLayout(inComponent);
        return;
    }
    float total = 0.0f;
    for (const LayoutItem& item : mItems)
        total += item.mSize;
    // Leaves at least 1 pixel for the rest. The negated comparison below also turns a NaN into 0,
    // which a plain test for negative values would miss.
    float target = std::min(newLength, total - 1.0f);
    if (!(target > 0.0f))
        target = 0.0f;
    const float old = it->mSize;
    const float delta = target - old;
    it->mSize += delta;
    // The others pay in proportion to their sizes. With three flexible items of 100, growing one
    // to 160 gives a delta of 60 against 200, so each of the others loses 100 * 60 / 200 = 30 and
    // the sum stays 300.
    const float others = total - old;
    // When the resized item held the whole length there is nothing to share
    // out: dividing by 0 would turn every other size into a NaN or infinity.
    for (LayoutItem& item : mItems)
        if (&item != &*it && !item.mFixed && others != 0.0f)
            item.mSize -= item.mSize * delta / others;
    PerformLayout(false);
    ResizeLayout(inComponent);
}

// Never refuses the change; the hook is used only as an occasion to lay out again. With a tabbed
// group the layout instead waits for its signal on the resize-end slot.
bool Layout::CanChangeVisibility(SmartComponent* inComponent, bool /*inVisible*/)
{
    if (mTabbedGroup == nullptr && mListenComps)
        OnResized(inComponent);
    return true;
}

// Losing any one watched component shuts the whole layout down, because the items hold raw
// pointers. The slots stay registered but become harmless: resizelayout passes a null container,
// and resize-end finds no item.
void Layout::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    const bool watched = inComponent == mContainer ||
                         std::any_of(mItems.begin(), mItems.end(),
                                     [&](const LayoutItem& inItem) { return inItem.mComponent == inComponent; });
    if (!watched)
        return;
    // The other children stay watched by the listener base, which leaves them
    // when the layout goes; the passes do nothing from now on.
    mItems.clear();
    mContainer = nullptr;
}

} // namespace Vorlake::JuceVorlakeLib
