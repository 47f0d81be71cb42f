/*
 * Lays out a component's children in a row or column with a juce::FlexBox, for the
 * "flex-horizontal" and "flex-vertical" nodes. ReadFlexAttributes fills the box's settings,
 * InitAfterAllGUILoaded unlocks layout, and from then on changes of size, scale, visibility or
 * children lead to PerformLayout, which rebuilds the items from the child records. When the
 * container adapts to its content, that pass also measures the result and resizes the container,
 * at once or through a timer animation. The container listens to its children, and mInLayout and
 * mAnimating stop the changes it causes itself from starting another layout.
 */
#include "widgets/Flex.h"

#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "actions/EasingCurve.h"
#include "graphics/RenderContext.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/Exception.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{
namespace
{
using FB = juce::FlexBox;

// Milliseconds of a steady clock, cut to 32 bits. The value wraps after about 49 days, so only
// differences between two readings are meaningful. It is the default mClock of the animation.
std::uint32_t SteadyMs()
{
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count() /
        1000000);
}

// The index of the value in its list; throws "NAME: 'VALUE' doesn't exist.".
template <std::size_t N>
int Lookup(std::string_view inName, const std::string& inValue, const std::array<const char*, N>& inValues)
{
    // The match is exact, case included, and the index returned is used in a table of enumerators
    // declared in the same order. Adding or moving a name means changing both lists.
    for (std::size_t i = 0; i < N; ++i)
        if (inValue == inValues[i])
            return static_cast<int>(i);
    KYV_THROW(inName, ": '", inValue, "' doesn't exist.");
}

bool IsRow(FB::Direction inDirection)
{
    return inDirection == FB::Direction::row || inDirection == FB::Direction::rowReverse;
}

// Says how the content length of one direction and wrap pair is measured. UpdateOrientationFlags
// copies the matching entry into the container.
struct Orientation
{
    FB::Direction mDirection;
    FB::Wrap mWrap;
    // For a container that does not wrap: whether the child farthest right or down is the last
    // item (true) or the first. In a reversed row the first item sits at the right end, so it is
    // the first.
    bool mItemsFromEnd;
    // Whether the length that adapts to the children is the height rather than the width. A plain
    // row adapts its width; once it wraps, its lines stack downwards and it adapts its height.
    bool mLengthIsHeight;
};

// Holds one entry for each of the twelve pairs of four directions and three wraps.
constexpr Orientation kOrientations[] = {
    {FB::Direction::row, FB::Wrap::noWrap, true, false},
    {FB::Direction::row, FB::Wrap::wrap, true, true},
    {FB::Direction::row, FB::Wrap::wrapReverse, false, true},
    {FB::Direction::column, FB::Wrap::noWrap, true, true},
    {FB::Direction::column, FB::Wrap::wrap, true, false},
    {FB::Direction::column, FB::Wrap::wrapReverse, false, false},
    {FB::Direction::rowReverse, FB::Wrap::noWrap, false, false},
    {FB::Direction::rowReverse, FB::Wrap::wrap, true, false},
    {FB::Direction::rowReverse, FB::Wrap::wrapReverse, false, true},
    {FB::Direction::columnReverse, FB::Wrap::noWrap, false, true},
    {FB::Direction::columnReverse, FB::Wrap::wrap, true, false},
    {FB::Direction::columnReverse, FB::Wrap::wrapReverse, false, false},
};

// -1 marks a value the node did not set, and it must pass through unscaled: JUCE reads a minimum
// or maximum size of -1 as unassigned, while -2, its double at a scale of 2, would count as a real
// limit.
float ScaledOrUnset(int inValue, float inScale)
{
    return inValue == -1 ? -1.0f : static_cast<float>(inValue) * inScale;
}
} // namespace

Flex::Flex(const std::string& inName)
    : SmartComponent(inName), ISmartComponentListener(inName + "_Listener"), mClock(SteadyMs)
{
    // Starting values, in force until ReadFlexAttributes runs. They differ from a node's defaults
    // in one place: alignItems starts as flexStart, while a node without "align-items" gets
    // stretch.
    mFlexBox.flexDirection = FB::Direction::row;
    mFlexBox.flexWrap = FB::Wrap::noWrap;
    mFlexBox.alignContent = FB::AlignContent::flexStart;
    mFlexBox.alignItems = FB::AlignItems::flexStart;
    mFlexBox.justifyContent = FB::JustifyContent::flexStart;
}

Flex::~Flex()
{
    // The child records belong to the base class and are still there at this point. A child that
    // notified its listeners later would call into a Flex already destroyed, so each one lets go
    // of it first.
    for (const LayoutRecord& record : GetChildRecords())
        if (record.mChild != nullptr)
            record.mChild->RemoveListener(this);
    mFlexBox.items.clear();
    stopTimer();
}

std::unique_ptr<SmartComponent> Flex::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName,
                                             bool inHorizontal)
{
    SShared& shared = ioBuilder.GetShared();
    ReadParametersAttributes(&inNode, inName, shared);
    auto flex = std::make_unique<Flex>(inName);
    flex->ReadFlexAttributes(inNode, shared, shared.GetStyleNode(inNode), inHorizontal);
    return flex;
}

void Flex::ReadFlexAttributes(const XmlNode& inNode, SShared& ioShared, const XmlNode* inStyleNode, bool inHorizontal)
{
    auto text = [&](std::string_view inName, const char* inDefault) {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inNode, inStyleNode);
        return attribute != nullptr ? ioShared.ExpandConstants(std::string(XmlValue(attribute)))
                                    : std::string(inDefault);
    };
    auto flag = [&](std::string_view inName, bool inDefault) {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inNode, inStyleNode);
        if (attribute == nullptr)
            return inDefault;
        return XMLUtils::ParseBoolAttributeWithConstants(attribute, XmlName(&inNode), ioShared.mDoubleConstants,
                                                         ioShared.mStringConstants, ioShared.UsesBraceSyntax());
    };
    // Only the alignment attribute of the main axis is read here: a horizontal container does not
    // look at "vertical-align", nor a vertical one at "horizontal-align".
    const char* mainAxis = inHorizontal ? "horizontal-align" : "vertical-align";
    mJustify = Lookup(mainAxis, text(mainAxis, "flex-start"),
                      std::array{"flex-start", "flex-end", "center", "space-between", "space-around", "space-evenly"});
    // juce::FlexBox has no space-evenly, so the sixth name packs the items at the start. mJustify
    // remembers the real choice, and PerformLayout then calls ApplySpaceEvenly to spread them.
    static constexpr FB::JustifyContent kJustify[] = {FB::JustifyContent::flexStart,   FB::JustifyContent::flexEnd,
                                                      FB::JustifyContent::center,      FB::JustifyContent::spaceBetween,
                                                      FB::JustifyContent::spaceAround, FB::JustifyContent::flexStart};
    mFlexBox.justifyContent = kJustify[mJustify];
    static constexpr FB::AlignContent kContent[] = {FB::AlignContent::stretch,      FB::AlignContent::flexStart,
                                                    FB::AlignContent::flexEnd,      FB::AlignContent::center,
                                                    FB::AlignContent::spaceBetween, FB::AlignContent::spaceAround};
    mFlexBox.alignContent =
        kContent[Lookup("align-content", text("align-content", "flex-start"),
                        std::array{"stretch", "flex-start", "flex-end", "center", "space-between", "space-around"})];
    static constexpr FB::AlignItems kItems[] = {FB::AlignItems::stretch, FB::AlignItems::flexStart,
                                                FB::AlignItems::flexEnd, FB::AlignItems::center};
    mFlexBox.alignItems = kItems[Lookup("align-items", text("align-items", "stretch"),
                                        std::array{"stretch", "flex-start", "flex-end", "center"})];
    static constexpr FB::Wrap kWraps[] = {FB::Wrap::noWrap, FB::Wrap::wrap, FB::Wrap::wrapReverse};
    mFlexBox.flexWrap = kWraps[Lookup("wrap", text("wrap", "no-wrap"), std::array{"no-wrap", "wrap", "wrapReverse"})];
    mIgnoreVisibleState = flag("ignore-visible-state", false);
    mIgnoreOwnVisibleState = flag("ignore-own-visible-state", false);
    mForceScaleResize = flag("force-scale-resize", true);
    const bool reverse = flag("reverse", false);
    if (inHorizontal)
        mFlexBox.flexDirection = reverse ? FB::Direction::rowReverse : FB::Direction::row;
    else
        mFlexBox.flexDirection = reverse ? FB::Direction::columnReverse : FB::Direction::column;
    // Evaluated as an arithmetic expression, where any result other than 0 turns it on. Without
    // the attribute the member keeps the value it has.
    if (const XmlAttribute* adapt = XMLUtils::GetAttribute("adapt-to-children-length", &inNode, inStyleNode))
        mAdaptToChildrenLength = ::ArithmeticExpression::Evaluate(XmlValue(adapt), ioShared.mDoubleConstants) != 0.0;
    mAnimateResize = flag("animate-resize", false);
    mAnimationDuration =
        XMLUtils::GetAttributeWithMax<int>("animation-duration", &inNode, inStyleNode, 200, ioShared.mDoubleConstants);
    mEasingType = EasingCurve::FromName(text("easing-type", "OutCubic"));
    mAnimationFramesPerSecond = XMLUtils::GetAttributeWithMax<int>("animation-frames-per-second", &inNode, inStyleNode,
                                                                   1000, ioShared.mDoubleConstants);
}

// Must run after each change of direction or wrap, since PerformLayout and MeasureContentLength
// pick the adapted axis and the item to measure from these flags. The values set first would serve
// a pair missing from the table.
void Flex::UpdateOrientationFlags()
{
    mItemsFromEnd = true;
    mLengthIsHeight = false;
    mOrientationKey = {static_cast<int>(mFlexBox.flexDirection), static_cast<int>(mFlexBox.flexWrap)};
    for (const Orientation& entry : kOrientations)
        if (entry.mDirection == mFlexBox.flexDirection && entry.mWrap == mFlexBox.flexWrap)
        {
            mItemsFromEnd = entry.mItemsFromEnd;
            mLengthIsHeight = entry.mLengthIsHeight;
            return;
        }
}

// -- Run-time attributes ------------------------------------------------------------------------

namespace
{
// An integer row over an enumeration or an int of the container; inChanged
// runs after a write.
AttributeAccessor& FlexIntRow(AttributesTable& ioTable, std::string_view inName, int inDefault,
                              std::function<int(const Flex&)> inGet, std::function<void(Flex&, int)> inSet)
{
    // Both casts are to a reference, so using a row on a holder that is not a Flex throws
    // std::bad_cast rather than touching the wrong object.
    AttributeAccessor& row = ioTable.AddAttribute(inName);
    row.mKind = AttributeKind::Int;
    row.mDefault = AttributeValue(inDefault);
    row.mGetter = [inGet](const AttributesHolder& inHolder) {
        return AttributeValue(inGet(dynamic_cast<const Flex&>(inHolder)));
    };
    row.mSetter = [inSet](AttributesHolder& ioHolder, const AttributeValue& inValue) {
        inSet(dynamic_cast<Flex&>(ioHolder), static_cast<int>(inValue));
    };
    row.mFlags = AttributeAccessor::kWritable;
    return row;
}
} // namespace

const AttributesTable& Flex::GetAttributes() const
{
    // Built once, at the first call, and shared by all containers. The rows therefore reach the
    // instance through their argument and must not capture this.
    static const AttributesTable table = [this] {
        using SliderReading::AddRow;
        AttributesTable t = SliderReading::CopyTable(
            SmartComponent::GetAttributes(), IsRow(mFlexBox.flexDirection) ? "flex-horizontal" : "flex-vertical");
        FlexIntRow(
            t, "direction", 0, [](const Flex& inF) { return static_cast<int>(inF.mFlexBox.flexDirection); },
            [](Flex& ioF, int inV) {
                // An integer outside the clamped range would become an enumerator that does not
                // exist. The flags are refreshed because they depend on the direction. The setters
                // of this table store the value and do not lay out the container themselves.
                ioF.mFlexBox.flexDirection = static_cast<FB::Direction>(std::clamp(inV, 0, 3));
                ioF.UpdateOrientationFlags();
            });
        FlexIntRow(
            t, "wrap", 0, [](const Flex& inF) { return static_cast<int>(inF.mFlexBox.flexWrap); },
            [](Flex& ioF, int inV) {
                ioF.mFlexBox.flexWrap = static_cast<FB::Wrap>(std::clamp(inV, 0, 2));
                ioF.UpdateOrientationFlags();
            });
        FlexIntRow(
            t, "vertical-align", 0, [](const Flex& inF) { return static_cast<int>(inF.mFlexBox.alignContent); },
            [](Flex& ioF, int inV) {
                ioF.mFlexBox.alignContent = static_cast<FB::AlignContent>(std::clamp(inV, 0, 5));
            });
        FlexIntRow(
            t, "align-items", 0, [](const Flex& inF) { return static_cast<int>(inF.mFlexBox.alignItems); },
            [](Flex& ioF, int inV) { ioF.mFlexBox.alignItems = static_cast<FB::AlignItems>(std::clamp(inV, 0, 3)); });
        FlexIntRow(
            t, "horizontal-align", 0, [](const Flex& inF) { return inF.mJustify; },
            [](Flex& ioF, int inV) {
                // The same split as in ReadFlexAttributes: mJustify holds the choice, and the box
                // gets flexStart for the one value it has no enumerator for.
                ioF.mJustify = std::clamp(inV, 0, 5);
                ioF.mFlexBox.justifyContent = ioF.mJustify == kSpaceEvenly
                                                  ? FB::JustifyContent::flexStart
                                                  : static_cast<FB::JustifyContent>(ioF.mJustify);
            });
        AddRow<Flex, bool>(
            t, "ignore-visible-state", AttributeKind::Bool, false,
            [](Flex & ioF) -> auto& { return ioF.mIgnoreVisibleState; });
        AddRow<Flex, bool>(
            t, "ignore-own-visible-state", AttributeKind::Bool, false,
            [](Flex & ioF) -> auto& { return ioF.mIgnoreOwnVisibleState; });
        AddRow<Flex, bool>(
            t, "force-scale-resize", AttributeKind::Bool, true,
            [](Flex & ioF) -> auto& { return ioF.mForceScaleResize; });
        AddRow<Flex, bool>(
            t, "adapt-to-children-length", AttributeKind::Bool, false,
            [](Flex & ioF) -> auto& { return ioF.mAdaptToChildrenLength; });
        AddRow<Flex, bool>(
            t, "animate-resize", AttributeKind::Bool, false, [](Flex & ioF) -> auto& { return ioF.mAnimateResize; });
        AddRow<Flex, int>(
            t, "animation-duration", AttributeKind::Int, 500,
            [](Flex & ioF) -> auto& { return ioF.mAnimationDuration; });
        AddRow<Flex, int>(
            t, "easing-type", AttributeKind::Int, 2, [](Flex & ioF) -> auto& { return ioF.mEasingType; });
        AddRow<Flex, int>(
            t, "animation-frames-per-second", AttributeKind::Int, 1000,
            [](Flex & ioF) -> auto& { return ioF.mAnimationFramesPerSecond; });
        return t;
    }();
    return table;
}

// -- Layout ---------------------------------------------------------------------------------------

bool Flex::IsAdmitted(const SmartComponent* inChild) const
{
    // Hidden children take up no room, unless the container ignores visibility; then they keep
    // their place. Records without a child are skipped in both cases.
    return inChild != nullptr && (mIgnoreVisibleState || inChild->isVisible());
}

// Picks the width by the first rule that applies: the full container, a scaled fixed size, or a
// share of the container. A relative width within 0.0001 of 1 counts as full, so rounding in the
// stored ratio does not leave a one-pixel gap.
int Flex::GetItemWidth(const LayoutRecord& inRecord) const
{
    const SmartComponent& child = *inRecord.mChild;
    if (mFillWidth || std::abs(inRecord.mRelW - 1.0) < 0.0001)
        return getWidth();
    // Adding 0.5 before the cut rounds to the nearest pixel: an unscaled width of 33 at a scale of
    // 1.5 is 49.5 and gives 50.
    if ((mForceScaleResize && child.mFlexItem.mForceScaleResize) || child.GetScaleMode() == kUsingScale)
        return static_cast<int>(GetRenderScale() * inRecord.mUnscaledW + 0.5);
    if (child.GetScaleMode() == kUsingDesktopScale)
    {
        const RenderContext* context = GetRenderContext();
        const double r = context != nullptr ? context->GetDesktopScale() : 1.0;
        return static_cast<int>((r * inRecord.mUnscaledW + 1.0) * 0.5);
    }
    // The share follows the container's present width: a ratio of 0.25 in a container 300 wide
    // gives 75.
    return static_cast<int>(getWidth() * inRecord.mRelW + 0.5);
}

// Applies the rules of GetItemWidth to the height. A change to one of them most likely belongs in
// the other too, or a child would scale differently on its two axes.
int Flex::GetItemHeight(const LayoutRecord& inRecord) const
{
    const SmartComponent& child = *inRecord.mChild;
    if (mFillHeight || std::abs(inRecord.mRelH - 1.0) < 0.0001)
        return getHeight();
    if ((mForceScaleResize && child.mFlexItem.mForceScaleResize) || child.GetScaleMode() == kUsingScale)
        return static_cast<int>(GetRenderScale() * inRecord.mUnscaledH + 0.5);
    if (child.GetScaleMode() == kUsingDesktopScale)
    {
        const RenderContext* context = GetRenderContext();
        const double r = context != nullptr ? context->GetDesktopScale() : 1.0;
        return static_cast<int>((r * inRecord.mUnscaledH + 1.0) * 0.5);
    }
    return static_cast<int>(getHeight() * inRecord.mRelH + 0.5);
}

// Turns a child's record and its flex properties into an item for one layout pass. The item refers
// to the child component, so it must not outlive it; PerformLayout builds the items afresh each
// time.
juce::FlexItem Flex::MakeFlexItem(const LayoutRecord& inRecord) const
{
    SmartComponent& child = *inRecord.mChild;
    const FlexItemRecord& props = child.mFlexItem;
    juce::FlexItem item(child);
    item.flexGrow = 0.0f;
    item.flexShrink = 1.0f;
    item.flexBasis = 0.0f;
    item.alignSelf = juce::FlexItem::AlignSelf::stretch;
    item.order = props.mOrder;
    // A flex of 0 or more leaves the main length to the box and fixes the cross length alone. Two
    // children with flex 1 and 3 in a row 400 wide, without margins or limits, get 100 and 300. A
    // negative flex means that both lengths come from the record.
    if (props.mFlex >= 0)
    {
        item.flexGrow = static_cast<float>(props.mFlex);
        if (IsRow(mFlexBox.flexDirection))
            item.height = static_cast<float>(GetItemHeight(inRecord));
        else
            item.width = static_cast<float>(GetItemWidth(inRecord));
    }
    else
    {
        item.width = static_cast<float>(GetItemWidth(inRecord));
        item.height = static_cast<float>(GetItemHeight(inRecord));
    }
    // Limits and margins must be scaled by the rule that fits the child's own size, or a limit
    // would bite at one scale and not at another. Children that use neither scale keep them as
    // written.
    float s = 1.0f;
    if ((mForceScaleResize && props.mForceScaleResize) || child.GetScaleMode() == kUsingScale)
        s = GetRenderScale();
    else if (child.GetScaleMode() == kUsingDesktopScale)
        s = getDesktopScaleFactor();
    item.minWidth = ScaledOrUnset(props.mMinWidth, s);
    item.maxWidth = ScaledOrUnset(props.mMaxWidth, s);
    item.minHeight = ScaledOrUnset(props.mMinHeight, s);
    item.maxHeight = ScaledOrUnset(props.mMaxHeight, s);
    item.margin = juce::FlexItem::Margin(ScaledOrUnset(props.mMarginTop, s), ScaledOrUnset(props.mMarginRight, s),
                                         ScaledOrUnset(props.mMarginBottom, s), ScaledOrUnset(props.mMarginLeft, s));
    static constexpr juce::FlexItem::AlignSelf kAlign[] = {
        juce::FlexItem::AlignSelf::autoAlign, juce::FlexItem::AlignSelf::flexStart, juce::FlexItem::AlignSelf::flexEnd,
        juce::FlexItem::AlignSelf::center, juce::FlexItem::AlignSelf::stretch};
    // The clamp keeps the index inside the table for any stored value. Its order is auto, start,
    // end, center, stretch.
    item.alignSelf = kAlign[std::clamp(props.mAlignSelf, 0, 4)];
    return item;
}

void Flex::ApplySpaceEvenly()
{
    // The items were packed at the start: split each line's free space in
    // (items + 1) equal gaps, one before every item and one after the last.
    const bool row = IsRow(mFlexBox.flexDirection);
    const float length = static_cast<float>(row ? getWidth() : getHeight());
    auto start = [row](const juce::FlexItem& inItem) {
        return row ? inItem.currentBounds.getX() : inItem.currentBounds.getY();
    };
    std::vector<juce::FlexItem*> line;
    // Spreads the collected line, then empties it for the next. Three items 50 wide in a length of
    // 300 leave 150 free, so the gap is 150 / 4 = 37.5 and they start at 37.5, 125 and 212.5. A
    // line with no free space stays as it was packed.
    auto place = [&] {
        if (line.empty())
            return;
        // Reversed directions place the first item at the far end, so the order of the items is
        // not their order on screen. Positions are handed out from the start, which needs the
        // screen order.
        std::sort(line.begin(), line.end(), [&](auto* a, auto* b) { return start(*a) < start(*b); });
        float used = 0.0f;
        for (const juce::FlexItem* item : line)
            used += row ? item->currentBounds.getWidth() + item->margin.left + item->margin.right
                        : item->currentBounds.getHeight() + item->margin.top + item->margin.bottom;
        const float free = length - used;
        if (free > 0.0f)
        {
            const float gap = free / static_cast<float>(std::max<std::size_t>(line.size() + 1, 1));
            float position = gap;
            for (juce::FlexItem* item : line)
            {
                juce::Rectangle<float>& bounds = item->currentBounds;
                if (row)
                {
                    bounds.setX(position + item->margin.left);
                    position += item->margin.left + bounds.getWidth() + item->margin.right + gap;
                }
                else
                {
                    bounds.setY(position + item->margin.top);
                    position += item->margin.top + bounds.getHeight() + item->margin.bottom + gap;
                }
                // The box has already moved the component to its packed place, so the new bounds
                // must be applied again. They are widened to whole pixels: 37.5 to 87.5 becomes 37
                // to 88.
                if (item->associatedComponent != nullptr)
                    item->associatedComponent->setBounds(bounds.getSmallestIntegerContainer());
            }
        }
        line.clear();
    };
    // A wrapped line starts where the cross position changes.
    float lineCross = 0.0f;
    for (juce::FlexItem& item : mFlexBox.items)
    {
        // The margin is taken off so that items of one line with different margins still compare
        // as equal. The half-pixel tolerance below absorbs rounding.
        const float cross =
            row ? item.currentBounds.getY() - item.margin.top : item.currentBounds.getX() - item.margin.left;
        if (!line.empty() && mFlexBox.flexWrap != FB::Wrap::noWrap && std::abs(cross - lineCross) > 0.5f)
            place();
        if (line.empty())
            lineCross = cross;
        line.push_back(&item);
    }
    // The last line has no following item to close it.
    place();
}

// Does nothing before InitAfterAllGUILoaded, while a pass is already running, while the container
// is hidden (unless told to ignore that) or during an animation. Callers can therefore ask for a
// layout at any time; a caller that must have one during an animation stops the animation first.
void Flex::PerformLayout()
{
    if (!mInitialised || mInLayout || !(mIgnoreOwnVisibleState || isVisible()) || mAnimating)
        return;
    // Placing the children can bring resize notifications back to OnResized, and resizing the
    // container can call LayoutChildren. Both end up here again and must find the flag set, or the
    // layout would recurse.
    mInLayout = true;
    mFlexBox.items.clear();
    for (const LayoutRecord& record : GetChildRecords())
        if (IsAdmitted(record.mChild.get()))
            mFlexBox.items.add(MakeFlexItem(record));
    juce::Rectangle<float> area(0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight()));
    // The adapted axis gets the measuring length instead of the container's present one, so the
    // room offered to the items does not depend on the result of the previous pass.
    if (mAdaptToChildrenLength)
    {
        if (mLengthIsHeight)
            area.setHeight(static_cast<float>(mMeasuringLength));
        else
            area.setWidth(static_cast<float>(mMeasuringLength));
    }
    mFlexBox.performLayout(area);
    if (mJustify == kSpaceEvenly)
        ApplySpaceEvenly();
    if (mAdaptToChildrenLength)
    {
        const int measured = MeasureContentLength();
        const int current = mLengthIsHeight ? getHeight() : getWidth();
        // Resizing only on a real difference lets repeated layouts settle instead of setting the
        // same length again.
        if (measured != current)
        {
            // The animation needs the top view, which tells whether the resolution is changing.
            // During such a change, or without a top view, the length jumps to its new value.
            if (mAnimateResize && mTopView != nullptr && !mTopView->IsInResolutionChange())
                StartAnimation(measured, current);
            else
                SetAdaptedLength(measured);
        }
    }
    // The background, border and text paint inside the reference bounds: they
    // follow the size the layout gave, not the size the XML gave.
    UpdateReferenceBounds();
    SetRotation(GetRotation());
    // Both signals go out after each completed pass, even if the size stayed the same. mInLayout
    // is still set, so a handler that asks this container for another layout gets none.
    if (auto* height = GetSignalHolder<void(int)>(kHeightChanged))
        (*height)(getHeight());
    if (auto* width = GetSignalHolder<void(int)>(kWidthChanged))
        (*width)(getWidth());
    mInLayout = false;
}

// Finds where the content ends on the adapted axis, in the container's coordinates. It reads the
// bounds the children were just given, so it is only meaningful after the box has performed its
// layout. With no items the length is 1, not 0.
int Flex::MeasureContentLength() const
{
    if (mFlexBox.items.isEmpty())
        return 1;
    // With wrapping, the farthest child can be in any line, so all admitted children are compared.
    if (mFlexBox.flexWrap != FB::Wrap::noWrap)
    {
        int longest = 0;
        for (const LayoutRecord& record : GetChildRecords())
        {
            const SmartComponent* child = record.mChild.get();
            if (!IsAdmitted(child))
                continue;
            const int end = mLengthIsHeight ? child->getBottom() + child->mFlexItem.mMarginBottom
                                            : child->getRight() + child->mFlexItem.mMarginRight;
            longest = std::max(longest, end);
        }
        return longest + 1;
    }
    // In a single line the farthest child is at one end of the item list. If it ends at 150 with a
    // margin of 10 after it, the length is 161.
    const juce::FlexItem& item =
        mItemsFromEnd ? mFlexBox.items.getReference(mFlexBox.items.size() - 1) : mFlexBox.items.getReference(0);
    const juce::Component* component = item.associatedComponent;
    if (component == nullptr)
        return 1;
    return mLengthIsHeight ? component->getBottom() + static_cast<int>(item.margin.bottom) + 1
                           : component->getRight() + static_cast<int>(item.margin.right) + 1;
}

// Stores the new length in the parent's record before resizing, so a parent layout set off by the
// resize would already read the new value. Used for the immediate change and for each step of the
// animation.
void Flex::SetAdaptedLength(int inLength)
{
    // Only the adapted axis of the ancestor's record: its position and other
    // length stay as its own layout keeps them (rewriting them from the
    // current bounds would move the container on the ancestor's next layout
    // whenever the ancestor's reference size differs from its current size).
    if (SmartComponent* parent = GetSmartParent())
        parent->UpdateLayoutRecordLength(this, mLengthIsHeight, inLength);
    if (mLengthIsHeight)
        SetComponentHeight(inLength);
    else
        SetComponentWidth(inLength);
}

// -- Animation ----------------------------------------------------------------------------------

void Flex::StartAnimation(int inMeasured, int inCurrent)
{
    mProgress = 0.0;
    mLengthDelta = inMeasured - inCurrent;
    mTargetLength = inMeasured;
    mStartLength = inCurrent;
    mLastTick = mClock();
    mGrowing = inMeasured > inCurrent;
    // A duration of 0 or less ends the animation at its first step; dividing
    // by it would make the progress infinite or negative and never reach 1.
    mProgressPerMs = 1.0 / static_cast<double>(std::max(mAnimationDuration, 1));
    // From here until StopAnimation, PerformLayout returns at once, so the size changes of the
    // steps do not start new measurements.
    mAnimating = true;
    // The interval is in whole milliseconds: 60 frames per second give 16. More than 1000 would
    // divide down to 0, hence the minimum of 1.
    if (mAnimationFramesPerSecond > 0)
        startTimer(std::max(1, 1000 / mAnimationFramesPerSecond));
    else
        stopTimer();
}

// Leaves the container at the length it has reached and does not jump to the target. A
// PerformLayout that follows measures again and can start a new run from there.
void Flex::StopAnimation()
{
    if (!mAnimating)
        return;
    mAnimating = false;
    stopTimer();
}

void Flex::timerCallback()
{
    Guarded("Flex::timerCallback", [this] {
        const std::uint32_t now = mClock();
        // The unsigned subtraction stays right when the clock wraps between two ticks: from
        // 4294967290 to 4 it gives 10.
        const auto elapsed = static_cast<std::int32_t>(now - mLastTick);
        mLastTick = now;
        // Progress follows the time that passed, not the number of ticks, so late or merged timer
        // calls do not make the animation longer.
        mProgress = std::min(1.0, mProgress + static_cast<double>(elapsed) * mProgressPerMs);
        const float eased = EasingCurve::Evaluate(static_cast<float>(mProgress), mEasingType);
        // Counted from the start length each time, so rounding does not add up over the steps.
        // From 100 with a delta of 80, an eased value of 0.5 gives 140.
        const int length = static_cast<int>(eased * static_cast<float>(mLengthDelta)) + mStartLength;
        SetAdaptedLength(length);
        // The length decides the end, not the progress: a curve that reaches or passes the target
        // early stops there.
        if ((mGrowing && length >= mTargetLength) || (!mGrowing && length <= mTargetLength))
            StopAnimation();
    });
}

// -- Triggers -------------------------------------------------------------------------------------

void Flex::setVisible(bool inVisible)
{
    // Read before the base class changes it. Showing the container makes up for layouts skipped
    // while it was hidden; on hiding, PerformLayout returns early unless the container ignores its
    // own visibility.
    const bool was = isVisible();
    SmartComponent::setVisible(inVisible);
    if (inVisible != was)
        PerformLayout();
}

void Flex::UpdateAfterChildrenLoading()
{
    PerformLayout();
}

void Flex::InitAfterAllGUILoaded(SShared& ioShared)
{
    // The flags must be ready before the first layout that is let through, because an adapting
    // container measures with them.
    UpdateOrientationFlags();
    mInitialised = true;
    auto* shared = dynamic_cast<BuilderShared*>(&ioShared);
    // Stays null when the shared data or the root component is of another type. The container then
    // works as usual but changes its length without animation.
    mTopView = shared != nullptr ? dynamic_cast<ViewComp*>(shared->mRootComponent) : nullptr;
    PerformLayout();
}

void Flex::InitAsynchronouslyAtTheEnd()
{
    PerformLayout();
}

void Flex::LayoutChildren()
{
    PerformLayout();
}

void Flex::NotifyShownChanged(bool inShown)
{
    // Only a change of whether the container shows needs a new layout (and its
    // two size signals).
    const bool wasShowing = isShowing();
    SmartComponent::NotifyShownChanged(inShown);
    if (inShown != wasShowing)
        PerformLayout();
}

void Flex::RefreshLayout()
{
    // The container goes first, so the children lay themselves out inside their new bounds.
    PerformLayout();
    // Every named child lays itself out again, each by its own rule.
    SmartComponent::RefreshLayout();
}

void Flex::NotifyScaleChanged()
{
    // Item sizes, limits and margins may depend on the render scale, so they are worked out again
    // before the base class handles the change.
    PerformLayout();
    SmartComponent::NotifyScaleChanged();
}

void Flex::OnResized(SmartComponent* /*inComponent*/)
{
    // The target was measured with the child's old size. Stopping must come first, since
    // PerformLayout does nothing while an animation runs.
    StopAnimation();
    PerformLayout();
}

void Flex::OnSmartComponentDeleted(SmartComponent* /*inComponent*/)
{
    StopAnimation();
    PerformLayout();
}

void Flex::OnShownChanged(SmartComponent* /*inComponent*/, bool /*inShown*/)
{
    // With visibility ignored, a hidden child keeps its place, so the layout would come out the
    // same and a running animation can go on.
    if (mIgnoreVisibleState)
        return;
    StopAnimation();
    PerformLayout();
}

// -- Children -------------------------------------------------------------------------------------

void Flex::AddSmartChild(SmartComponent* inChild)
{
    // Listening is what makes the container react when a child is resized, shown, hidden or
    // deleted. Each way a child can leave, below, has to undo it.
    if (inChild != nullptr)
        inChild->AddListener(this);
    SmartComponent::AddSmartChild(inChild);
}

void Flex::ForgetSmartChild(SmartComponent* inChild)
{
    // Done while the pointer is still known to be good; the base class gets the call afterwards,
    // null included.
    if (inChild != nullptr)
        inChild->RemoveListener(this);
    SmartComponent::ForgetSmartChild(inChild);
}

SmartComponent* Flex::ReleaseSmartChild(const std::string& inName)
{
    // The base class is given only a name, so the child is looked up here to stop listening. Each
    // record with that name is handled, as the loop does not end at the first.
    for (const LayoutRecord& record : GetChildRecords())
        if (record.mName == inName && record.mChild != nullptr)
            record.mChild->RemoveListener(this);
    return SmartComponent::ReleaseSmartChild(inName);
}

void Flex::DeleteSmartChild(SmartComponent* inChild)
{
    // Must precede the deletion, after which inChild can no longer be used. It also keeps this
    // container from being called back about a deletion it is carrying out itself.
    if (inChild != nullptr)
        inChild->RemoveListener(this);
    SmartComponent::DeleteSmartChild(inChild);
}

// Goes through DeleteSmartChild so that each child loses its listener first. The first child is
// taken each time because the list shrinks; the loop ends only if each deletion removes its child
// from the named ones.
void Flex::DeleteAllSmartChildren()
{
    while (GetNumNamedChildren() > 0)
    {
        SmartComponent* child = GetNamedChildAt(0);
        // An empty entry cannot be deleted by pointer and would keep the loop at the same place,
        // so the base class clears whatever is left.
        if (child == nullptr)
        {
            SmartComponent::DeleteAllSmartChildren();
            return;
        }
        DeleteSmartChild(child);
    }
}

void RegisterFlexWidgets()
{
    // Both names create the same class; the last argument of Create picks the initial main axis
    // and the alignment attribute that goes with it.
    UIBuilder::RegisterWidgetCreator(
        "flex-horizontal", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                              bool& /*ioChildren*/) { return Flex::Create(ioBuilder, inNode, inTitle, true); });
    UIBuilder::RegisterWidgetCreator(
        "flex-vertical", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                            bool& /*ioChildren*/) { return Flex::Create(ioBuilder, inNode, inTitle, false); });
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
