// The attribute table of SmartComponent (the XML names, read and written at
// run time by slots, copies and tools) and the three looks behind it.
#include "DeclarativeUI/SmartComponent.h"

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

namespace
{
SmartComponent& Component(AttributesHolder& ioHolder)
{
    return static_cast<SmartComponent&>(ioHolder);
}
const SmartComponent& Component(const AttributesHolder& inHolder)
{
    return static_cast<const SmartComponent&>(inHolder);
}

AttributeAccessor& Add(AttributesTable& ioTable, std::string_view inName, AttributeKind inKind,
                       AttributeValue inDefault, std::function<AttributeValue(const SmartComponent&)> inGetter,
                       std::function<void(SmartComponent&, const AttributeValue&)> inSetter,
                       std::uint32_t inFlags = AttributeAccessor::kWritable)
{
    AttributeAccessor& accessor = ioTable.AddAttribute(inName);
    accessor.mKind = inKind;
    accessor.mDefault = std::move(inDefault);
    accessor.mGetter = [inGetter](const AttributesHolder& inHolder) { return inGetter(Component(inHolder)); };
    accessor.mSetter = [inSetter](AttributesHolder& ioHolder, const AttributeValue& inValue) {
        inSetter(Component(ioHolder), inValue);
    };
    accessor.mFlags = inFlags;
    return accessor;
}

// A plain field of the component: the setter repaints when the value changes.
template <typename T, typename Field>
void AddMember(AttributesTable& ioTable, std::string_view inName, AttributeKind inKind, T inDefault, Field inField)
{
    Add(
        ioTable, inName, inKind, AttributeValue(inDefault),
        [inField](const SmartComponent& inComponent) { return AttributeValue(static_cast<T>(inField(inComponent))); },
        [inField](SmartComponent& ioComponent, const AttributeValue& inValue) {
            const auto value = static_cast<T>(inValue);
            auto& field = inField(ioComponent);
            if (field == value)
                return;
            field = value;
            ioComponent.repaint();
        });
}

template <typename T, typename Field>
void AddBool(AttributesTable& ioTable, std::string_view inName, bool inDefault, Field inField)
{
    Add(
        ioTable, inName, AttributeKind::Bool, AttributeValue(inDefault),
        [inField](const SmartComponent& inComponent) {
            return AttributeValue(static_cast<bool>(inField(inComponent)));
        },
        [inField](SmartComponent& ioComponent, const AttributeValue& inValue) {
            const bool value = static_cast<bool>(inValue);
            auto& field = inField(ioComponent);
            if (field == value)
                return;
            field = value;
            ioComponent.repaint();
        });
}

void AddLookColour(AttributesTable& ioTable, std::string_view inName, SmartComponent::LookColour inWhich,
                   SmartComponent::LookState inState)
{
    Add(
        ioTable, inName, AttributeKind::Colour, AttributeValue(juce::Colour(SmartComponent::kUnsetColour)),
        [inWhich, inState](const SmartComponent& inComponent) {
            return AttributeValue(inComponent.GetLookColour(inWhich, inState));
        },
        [inWhich, inState](SmartComponent& ioComponent, const AttributeValue& inValue) {
            ioComponent.SetLookColour(inWhich, inState, static_cast<juce::Colour>(inValue));
        });
}

void AddNamedImage(AttributesTable& ioTable, const std::string& inName)
{
    Add(
        ioTable, inName, AttributeKind::String, AttributeValue(std::string()),
        [inName](const SmartComponent& inComponent) { return AttributeValue(inComponent.GetNamedImagePath(inName)); },
        [inName](SmartComponent& ioComponent, const AttributeValue& inValue) {
            ioComponent.LoadNamedImage(inName, static_cast<const std::string&>(inValue), true);
            ioComponent.repaint();
        });
}

// Entries of the hover or disabled look: prefix + the drawable's name, acting
// on that look through the drawable's own accessor.
void AddPrefixedLook(AttributesTable& ioTable, const AttributesTable& inDrawable, const std::string& inPrefix,
                     SmartComponent::LookState inState)
{
    for (const auto& [name, source] : inDrawable.GetMap())
    {
        AttributeAccessor& accessor = ioTable.AddAttribute(inPrefix + name);
        accessor = source;
        accessor.mGetter = [inState, name = name](const AttributesHolder& inHolder) {
            return Component(inHolder).GetLook(inState).GetAttributeValue(name);
        };
        accessor.mSetter = [inState, name = name](AttributesHolder& ioHolder, const AttributeValue& inValue) {
            Component(ioHolder).GetLook(inState).SetAttributeValue(name, inValue);
        };
    }
}

AttributesTable BuildTable()
{
    AttributesTable table("SmartComponent");
    // The normal look's attributes act on the component's own drawable.
    const ADrawable probe;
    const AttributesTable& drawable = probe.GetAttributes();
    for (const auto& [name, accessor] : drawable.GetMap())
        table.AddAttribute(name) = accessor;
    AddPrefixedLook(table, drawable, "hover-", SmartComponent::kHoverLook);
    AddPrefixedLook(table, drawable, "disable-", SmartComponent::kDisabledLook);
    using K = AttributeKind;
    using C = SmartComponent;
    Add(
        table, "title", K::String, AttributeValue(std::string()),
        [](const C& inC) { return AttributeValue(inC.getName().toStdString()); },
        [](C& ioC, const AttributeValue& inV) {
            // The drawable base carries the title too: its messages name the component.
            const std::string& title = static_cast<const std::string&>(inV);
            ioC.setName(juce::String(title));
            ioC.SetName(title);
        },
        AttributeAccessor::kWritable | AttributeAccessor::kNotCopied);
    Add(
        table, "x", K::Int, AttributeValue(0), [](const C& inC) { return AttributeValue(inC.getX()); },
        [](C& ioC, const AttributeValue& inV) {
            ioC.setBounds(static_cast<int>(inV), ioC.getY(), ioC.getWidth(), ioC.getHeight());
        });
    Add(
        table, "y", K::Int, AttributeValue(0), [](const C& inC) { return AttributeValue(inC.getY()); },
        [](C& ioC, const AttributeValue& inV) {
            ioC.setBounds(ioC.getX(), static_cast<int>(inV), ioC.getWidth(), ioC.getHeight());
        });
    Add(
        table, "w", K::Int, AttributeValue(0), [](const C& inC) { return AttributeValue(inC.getWidth()); },
        [](C& ioC, const AttributeValue& inV) { ioC.SetComponentWidth(static_cast<int>(inV)); });
    Add(
        table, "h", K::Int, AttributeValue(0), [](const C& inC) { return AttributeValue(inC.getHeight()); },
        [](C& ioC, const AttributeValue& inV) { ioC.SetComponentHeight(static_cast<int>(inV)); });
    AddNamedImage(table, "bg-image");
    AddNamedImage(table, "bg-image-hover");
    AddNamedImage(table, "disable-bg-image");
    AddMember<float>(
        table, "bg-image-margin-x", K::Double, 0.0f, [](auto& ioC) -> auto& { return ioC.mBackgroundImageMarginX; });
    AddMember<float>(
        table, "bg-image-margin-y", K::Double, 0.0f, [](auto& ioC) -> auto& { return ioC.mBackgroundImageMarginY; });
    AddBool<bool>(
        table, "bg-image-corners", false, [](auto& ioC) -> auto& { return ioC.mBackgroundImageCorners; });
    Add(
        table, "hover-color", K::Colour, AttributeValue(juce::Colour(C::kUnsetColour)),
        [](const C& inC) { return AttributeValue(inC.GetLookColour(C::kBackgroundColour, C::kHoverLook)); },
        [](C& ioC, const AttributeValue& inV) {
            // The unset colour clears the hover look's own colour: stored, it
            // would paint the hovered component transparent.
            const auto colour = static_cast<juce::Colour>(inV);
            if (colour.getARGB() == C::kUnsetColour)
                ioC.GetLook(C::kHoverLook).ClearBackgroundColour();
            else
                ioC.SetLookColour(C::kBackgroundColour, C::kHoverLook, colour);
            ioC.SetRepaintOnMouseActivity(colour.getARGB() != C::kUnsetColour);
        });
    Add(
        table, "disable", K::Bool, AttributeValue(false), [](const C& inC) { return AttributeValue(!inC.isEnabled()); },
        [](C& ioC, const AttributeValue& inV) { ioC.setEnabled(!static_cast<bool>(inV)); });
    Add(
        table, "tooltip", K::String, AttributeValue(std::string()),
        [](const C& inC) { return AttributeValue(inC.mTooltip); },
        [](C& ioC, const AttributeValue& inV) {
            const auto& text = static_cast<const std::string&>(inV);
            if (ioC.mTooltip != text)
            {
                ioC.mTooltip = text;
                ioC.repaint();
            }
        });
    AddBool<bool>(
        table, "react-to-mouse-when-disabled", false, [](auto& ioC) -> auto& { return ioC.mReactToMouseWhenDisabled; });
    AddLookColour(table, "bg-disable-color", C::kBackgroundColour, C::kDisabledLook);
    AddLookColour(table, "text-disable-color", C::kTextColour, C::kDisabledLook);
    AddLookColour(table, "border-disable-color", C::kBorderColour, C::kDisabledLook);
    Add(
        table, "url", K::String, AttributeValue(std::string()),
        [](const C& inC) { return AttributeValue(inC.GetURL()); },
        [](C& ioC, const AttributeValue& inV) { ioC.SetURL(static_cast<const std::string&>(inV)); });
    AddMember<int>(
        table, "tooltip-delay-ms", K::Int, 350, [](auto& ioC) -> auto& { return ioC.mTooltipDelayMs; });
    AddBool<bool>(
        table, "check-bounds", true, [](auto& ioC) -> auto& { return ioC.mCheckBounds; });
    Add(
        table, "should-save-bounds", K::Bool, AttributeValue(true),
        [](const C& inC) { return AttributeValue(inC.GetShouldSaveBounds()); },
        [](C& ioC, const AttributeValue& inV) { ioC.SetShouldSaveBounds(static_cast<bool>(inV)); });
    Add(
        table, "alpha-hit-test", K::Bool, AttributeValue(true),
        [](const C& inC) { return AttributeValue(!inC.mAlphaHitTestOff); },
        [](C& ioC, const AttributeValue& inV) { ioC.mAlphaHitTestOff = !static_cast<bool>(inV); });
    AddMember<float>(
        table, "alpha-hit-test-threshold", K::Double, 64.0f / 255.0f,
        [](auto& ioC) -> auto& { return ioC.mAlphaHitTestThreshold; });
    Add(
        table, "intercept-mouse", K::Bool, AttributeValue(true),
        [](const C& inC) {
            bool self = false;
            bool children = false;
            inC.getInterceptsMouseClicks(self, children);
            return AttributeValue(self);
        },
        [](C& ioC, const AttributeValue& inV) {
            bool self = false;
            bool children = false;
            ioC.getInterceptsMouseClicks(self, children);
            ioC.setInterceptsMouseClicks(static_cast<bool>(inV), children);
        });
    Add(
        table, "allow-click-on-children", K::Bool, AttributeValue(false),
        [](const C& inC) {
            bool self = false;
            bool children = false;
            inC.getInterceptsMouseClicks(self, children);
            return AttributeValue(children);
        },
        [](C& ioC, const AttributeValue& inV) {
            bool self = false;
            bool children = false;
            ioC.getInterceptsMouseClicks(self, children);
            ioC.setInterceptsMouseClicks(self, static_cast<bool>(inV));
        });
    Add(
        table, "hide", K::Bool, AttributeValue(false), [](const C& inC) { return AttributeValue(!inC.isVisible()); },
        [](C& ioC, const AttributeValue& inV) { ioC.CloseOrOpen(static_cast<int>(inV)); });
    Add(
        table, "is-resizing", K::Bool, AttributeValue(true),
        [](const C& inC) { return AttributeValue(inC.GetScaleMode() != C::kFixed); },
        [](C& ioC, const AttributeValue& inV) {
            ioC.SetScaleMode(static_cast<bool>(inV) ? C::kProportional : C::kFixed);
        });
    Add(
        table, "using-scale", K::Bool, AttributeValue(false),
        [](const C& inC) { return AttributeValue(inC.GetScaleMode() == C::kUsingScale); },
        [](C& ioC, const AttributeValue& inV) {
            if (static_cast<bool>(inV))
                ioC.SetScaleMode(C::kUsingScale);
        });
    Add(
        table, "using-desktop-scale", K::Bool, AttributeValue(false),
        [](const C& inC) { return AttributeValue(inC.GetScaleMode() == C::kUsingDesktopScale); },
        [](C& ioC, const AttributeValue& inV) {
            if (static_cast<bool>(inV))
                ioC.SetScaleMode(C::kUsingDesktopScale);
        });
    Add(
        table, "save-buffer-to-image", K::Bool, AttributeValue(false),
        [](const C& inC) { return AttributeValue(inC.getCachedComponentImage() != nullptr); },
        [](C& ioC, const AttributeValue& inV) { ioC.setBufferedToImage(static_cast<bool>(inV)); });
    Add(
        table, "is-opaque", K::Bool, AttributeValue(false), [](const C& inC) { return AttributeValue(inC.isOpaque()); },
        [](C& ioC, const AttributeValue& inV) { ioC.setOpaque(static_cast<bool>(inV)); });
    Add(
        table, "fit-height-to-text", K::Bool, AttributeValue(false),
        [](const C& inC) { return AttributeValue(inC.mFitHeightToText); },
        [](C& ioC, const AttributeValue& inV) {
            ioC.mFitHeightToText = static_cast<bool>(inV);
            if (ioC.mFitHeightToText)
                ioC.mFitWidthToText = false;
        });
    Add(
        table, "fit-width-to-text", K::Bool, AttributeValue(false),
        [](const C& inC) { return AttributeValue(inC.mFitWidthToText); },
        [](C& ioC, const AttributeValue& inV) {
            ioC.mFitWidthToText = static_cast<bool>(inV);
            if (ioC.mFitWidthToText)
                ioC.mFitHeightToText = false;
        });
    AddMember<int>(
        table, "padding-for-fit-to-text", K::Int, 0, [](auto& ioC) -> auto& { return ioC.mFitToTextMargin; });
    AddMember<int>(
        table, "flex", K::Int, -1, [](auto& ioC) -> auto& { return ioC.mFlexItem.mFlex; });
    AddMember<int>(
        table, "flex-order", K::Int, 0, [](auto& ioC) -> auto& { return ioC.mFlexItem.mOrder; });
    AddMember<int>(
        table, "flex-margin-left", K::Int, 0, [](auto& ioC) -> auto& { return ioC.mFlexItem.mMarginLeft; });
    AddMember<int>(
        table, "flex-margin-right", K::Int, 0, [](auto& ioC) -> auto& { return ioC.mFlexItem.mMarginRight; });
    AddMember<int>(
        table, "flex-margin-top", K::Int, 0, [](auto& ioC) -> auto& { return ioC.mFlexItem.mMarginTop; });
    AddMember<int>(
        table, "flex-margin-bottom", K::Int, 0, [](auto& ioC) -> auto& { return ioC.mFlexItem.mMarginBottom; });
    AddMember<int>(
        table, "min-width", K::Int, 0, [](auto& ioC) -> auto& { return ioC.mFlexItem.mMinWidth; });
    AddMember<int>(
        table, "max-width", K::Int, -1, [](auto& ioC) -> auto& { return ioC.mFlexItem.mMaxWidth; });
    AddMember<int>(
        table, "min-height", K::Int, 0, [](auto& ioC) -> auto& { return ioC.mFlexItem.mMinHeight; });
    AddMember<int>(
        table, "max-height", K::Int, -1, [](auto& ioC) -> auto& { return ioC.mFlexItem.mMaxHeight; });
    AddMember<int>(
        table, "align-self", K::Int, 0, [](auto& ioC) -> auto& { return ioC.mFlexItem.mAlignSelf; });
    AddBool<bool>(
        table, "force-scale-resize", true, [](auto& ioC) -> auto& { return ioC.mFlexItem.mForceScaleResize; });
    Add(
        table, "bring-to-front-on-click", K::Bool, AttributeValue(false),
        [](const C& inC) { return AttributeValue(inC.isBroughtToFrontOnMouseClick()); },
        [](C& ioC, const AttributeValue& inV) { ioC.setBroughtToFrontOnMouseClick(static_cast<bool>(inV)); });
    Add(
        table, "juceRepaintOnMouseActivity", K::Bool, AttributeValue(false),
        [](const C& inC) { return AttributeValue(inC.GetRepaintOnMouseActivity()); },
        [](C& ioC, const AttributeValue& inV) { ioC.SetRepaintOnMouseActivity(static_cast<bool>(inV)); });
    return table;
}
} // namespace

const AttributesTable& SmartComponent::GetAttributes() const
{
    static const AttributesTable table = BuildTable();
    return table;
}

// -- Looks ---------------------------------------------------------------------------------------

void SmartComponent::SetLookColour(LookColour inWhich, LookState inState, juce::Colour inColour)
{
    ADrawable& look = GetLook(inState);
    switch (inWhich)
    {
        case kBackgroundColour:
            look.SetBackgroundColour(inColour);
            break;
        case kBorderColour:
            look.SetBorderColour(inColour);
            break;
        case kTextColour:
            look.SetTextColour(inColour);
            break;
        case kForegroundColour:
            look.SetForegroundColour(inColour);
            break;
    }
}

juce::Colour SmartComponent::GetLookColour(LookColour inWhich, LookState inState) const
{
    const ADrawable& look = GetLook(inState);
    switch (inWhich)
    {
        case kBackgroundColour:
            return look.GetBackground().GetColour();
        case kBorderColour:
            return look.GetBorder().GetColour();
        case kTextColour:
            return look.GetTextDrawable().GetTextColour();
        case kForegroundColour:
            return look.GetForeground().GetColour();
    }
    return juce::Colours::transparentBlack;
}

void SmartComponent::SetLookBorderDisplayed(bool inDisplayed)
{
    SetBorderEnabled(inDisplayed);
}

void SmartComponent::SetLookTextUnderlined(bool inUnderlined)
{
    GetTextDrawable().SetUnderline(inUnderlined);
}

SmartComponent::LookState SmartComponent::GetCurrentLookState() const
{
    if (!isEnabled())
        return kDisabledLook;
    return IsHovered() ? kHoverLook : kNormalLook;
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
