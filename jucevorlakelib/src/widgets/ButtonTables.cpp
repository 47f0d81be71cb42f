// The attribute tables of the buttons ("button", "ibutton" and the composed
// ibutton kinds): what attribute slots and the widget editor read and write
// by name on a built button.
#include "widgets/Button.h"
#include "widgets/buttons/IButton.h"
#include "widgets/sliders/SliderReading.h"

#include <cctype>
#include <functional>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
using SliderReading::AddRow;
using SliderReading::CopyTable;

namespace
{
using K = AttributeKind;

// A row acting on the button class B through a getter and a setter.
template <class B>
AttributeAccessor& Row(AttributesTable& ioTable, std::string_view inName, AttributeKind inKind,
                       AttributeValue inDefault, std::function<AttributeValue(const B&)> inGet,
                       std::function<void(B&, const AttributeValue&)> inSet)
{
    // The reference points at the row inside the table, so the assignments below fill it in place.
    // The default is only recorded in the row; nothing here writes it to a button.
    AttributeAccessor& row = ioTable.AddAttribute(inName);
    row.mKind = inKind;
    row.mDefault = std::move(inDefault);
    // The callable is captured by value because the row outlives this call. The cast to a
    // reference throws std::bad_cast when the holder is not a B, so a row can't act on an object
    // of another class.
    row.mGetter = [inGet](const AttributesHolder& inHolder) { return inGet(dynamic_cast<const B&>(inHolder)); };
    row.mSetter = [inSet](AttributesHolder& ioHolder, const AttributeValue& inValue) {
        inSet(dynamic_cast<B&>(ioHolder), inValue);
    };
    // Plain assignment: the row ends with the writable flag alone, whatever flags it had before.
    row.mFlags = AttributeAccessor::kWritable;
    return row;
}

// A colour row over an ARGB value of the button.
template <class B>
void ColourRow(AttributesTable& ioTable, std::string_view inName, std::uint32_t inDefault,
               std::function<std::uint32_t(const B&)> inGet, std::function<void(B&, std::uint32_t)> inSet)
{
    // The table exchanges juce::Colour values while the button keeps 32-bit ARGB numbers, so both
    // directions convert here and the callers' lambdas deal in integers only.
    Row<B>(
        ioTable, inName, K::Colour, AttributeValue(juce::Colour(inDefault)),
        [inGet](const B& inButton) { return AttributeValue(juce::Colour(inGet(inButton))); },
        [inSet](B& ioButton, const AttributeValue& inValue) {
            inSet(ioButton, static_cast<juce::Colour>(inValue).getARGB());
        });
}

// Every attribute of a drawable's table under a prefix, acting on the
// drawable of the addressed button that inDrawable gives.
template <class B>
void AddPrefixedDrawable(AttributesTable& ioTable, const AttributesTable& inDrawableTable, const std::string& inPrefix,
                         std::function<IDrawable&(B&)> inDrawable)
{
    for (const auto& [name, source] : inDrawableTable.GetMap())
    {
        // The new name is the prefix followed by the drawable's own name: with "hover-active-",
        // the drawable's "bg-image" becomes "hover-active-bg-image".
        AttributeAccessor& row = ioTable.AddAttribute(inPrefix + name);
        // Copying the whole row brings over the drawable's kind, default and the rest. The getter
        // and setter must be replaced afterwards, since the copied ones expect a drawable as the
        // holder while this table is addressed with a button.
        row = source;
        // The name is copied into the lambda because the row is used long after the loop, and a
        // structured binding can't be captured by plain name in every language version. It is the
        // unprefixed name, which is what the drawable itself knows.
        row.mGetter = [inDrawable, name = name](const AttributesHolder& inHolder) {
            // inDrawable takes a mutable button so that one callable serves both getter and
            // setter. The const_cast exists for that signature; this path only reads.
            return inDrawable(const_cast<B&>(dynamic_cast<const B&>(inHolder))).GetAttributeValue(name);
        };
        row.mSetter = [inDrawable, name = name](AttributesHolder& ioHolder, const AttributeValue& inValue) {
            inDrawable(dynamic_cast<B&>(ioHolder)).SetAttributeValue(name, inValue);
        };
    }
}

// GetAttributes needs an object to be called on, so a default-built drawable stands in for one. It
// is static so that the reference returned does not hang on an object destroyed at the end of the
// call.
const AttributesTable& DrawableTable()
{
    static const ADrawable probe;
    return probe.GetAttributes();
}

// Same as DrawableTable, for drawables that carry text. The icon looks use this one, so their
// prefixed rows are those of a TextDrawable.
const AttributesTable& TextDrawableTable()
{
    static const TextDrawable probe;
    return probe.GetAttributes();
}

// A side written as text, read as the XML reads it ("l", "r", ...; a number
// is every side when 1, none otherwise).
AttributeValue ParseSide(const std::string& inText, const std::string& inOwner)
{
    return AttributeValue(ADrawable::GetSidesFromAttribute(inText, inOwner, 1));
}

// A composed kind's table: the ibutton rows, its constant "type", then the
// rows of its feature.
AttributesTable ComposedTable(const AttributesTable& inBase, const char* inType)
{
    // The copy gets a name of its own, for example "IButton_icon", and rows added to it later do
    // not reach the ibutton table or the other kinds.
    AttributesTable table = CopyTable(inBase, std::string("IButton_") + inType);
    table.SetAttributeValue("type", AttributeValue(std::string(inType)));
    return table;
}
} // namespace

const AttributesTable& Button::GetAttributes() const
{
    // Built once, on the first call, and shared by all buttons afterwards. Row callables therefore
    // take the button as an argument and must not hold on to the one that happened to trigger the
    // build.
    static const AttributesTable table = [this] {
        AttributesTable t = CopyTable(SmartComponent::GetAttributes(), "button");
        // The loop variable points to a string literal, which lives as long as the program, so
        // capturing the pointer by value in the rows is enough.
        for (const char* image : {"img-on", "img-off", "img-disable", "img-hover-on", "img-hover-off"})
            Row<Button>(
                t, image, K::String, AttributeValue(std::string()),
                [image](const Button& inB) { return AttributeValue(inB.GetNamedImagePath(image)); },
                [image](Button& ioB, const AttributeValue& inV) {
                    ioB.LoadStateImage(image, static_cast<const std::string&>(inV));
                    ioB.repaint();
                });
        // The attribute is the inverse of the field: writing true makes mIsToggle false, and
        // reading negates it again. The default of false thus describes a button that toggles.
        Row<Button>(
            t, "monostable", K::Bool, AttributeValue(false),
            [](const Button& inB) { return AttributeValue(!inB.mIsToggle); },
            [](Button& ioB, const AttributeValue& inV) { ioB.mIsToggle = !static_cast<bool>(inV); });
        Row<Button>(
            t, "istrigonmousedown", K::Bool, AttributeValue(false),
            [](const Button& inB) { return AttributeValue(inB.mTrigOnMouseDown); },
            [](Button& ioB, const AttributeValue& inV) {
                // The field answers the getter and SetClickOnMouseDown passes the choice on. Both
                // change together, or the value read back would differ from the one handed on.
                ioB.mTrigOnMouseDown = static_cast<bool>(inV);
                ioB.SetClickOnMouseDown(ioB.mTrigOnMouseDown);
            });
        // One accessor serves for reading and writing, so it must return a reference to the field.
        // Without the "auto&" return type the lambda would give a copy, and a write could not
        // reach the button.
        AddRow<Button, bool>(
            t, "right-click-only", K::Bool, false, [](Button & ioB) -> auto& { return ioB.mRightClickOnly; });
        AddRow<Button, bool>(
            t, "left-click-only", K::Bool, false, [](Button & ioB) -> auto& { return ioB.mLeftClickOnly; });
        ColourRow<Button>(
            t, "text-color-active", kUnsetArgb, [](const Button& inB) { return inB.mActiveTextColour; },
            [](Button& ioB, std::uint32_t inC) {
                // The flag and the colour are stored before ApplyStateColours is called, so that
                // call finds the new values. Passing the current toggle state makes the change
                // apply at once instead of at the next click.
                ioB.mTextColoursSet = true;
                ioB.mActiveTextColour = inC;
                ioB.ApplyStateColours(ioB.mToggleState);
            });
        Row<Button>(
            t, "text-active", K::String, AttributeValue(std::string()),
            [](const Button& inB) { return AttributeValue(inB.mActiveText); },
            [](Button& ioB, const AttributeValue& inV) { ioB.SetActiveText(static_cast<const std::string&>(inV)); });
        // Colours that are only kept: they act from the next hover or state change.
        const auto stored = [&t](const char* inName, std::uint32_t Button::*inMember) {
            // The helper holds the table by reference, which is fine while the table is being
            // built. The rows outlive it, so they copy the member pointer instead.
            ColourRow<Button>(
                t, inName, kUnsetArgb, [inMember](const Button& inB) { return inB.*inMember; },
                [inMember](Button& ioB, std::uint32_t inC) { ioB.*inMember = inC; });
        };
        stored("text-color-hover", &Button::mHoverTextColour);
        stored("text-color-hover-active", &Button::mHoverActiveTextColour);
        ColourRow<Button>(
            t, "bg-active-color", kUnsetArgb, [](const Button& inB) { return inB.mActiveBackgroundColour; },
            [](Button& ioB, std::uint32_t inC) { ioB.SetOverrideColour(inC); });
        stored("border-hover-color", &Button::mBorderHoverColour);
        ColourRow<Button>(
            t, "border-active-color", kUnsetArgb, [](const Button& inB) { return inB.mActiveBorderColour; },
            [](Button& ioB, std::uint32_t inC) {
                // Border colours have a flag of their own, so setting one does not mark the text
                // colours as set. As with the active text colour, flag and value come before the
                // call that applies them.
                ioB.mBorderColoursSet = true;
                ioB.mActiveBorderColour = inC;
                ioB.ApplyBorderStateColours(ioB.mToggleState);
            });
        stored("border-hover-active-color", &Button::mBorderHoverActiveColour);
        stored("hover-active-color", &Button::mHoverActiveColour);
        AddRow<Button, std::string>(
            t, "hover-text", K::String, std::string(), [](Button & ioB) -> auto& { return ioB.mHoverText; });
        AddRow<Button, bool>(
            t, "is-icon", K::Bool, false, [](Button & ioB) -> auto& { return ioB.mIcon.mIsIcon; });
        Row<Button>(
            t, "icon-text", K::String, AttributeValue(std::string()),
            [](const Button& inB) { return AttributeValue(inB.mIcon.mText); },
            [](Button& ioB, const AttributeValue& inV) {
                // The order matters: the icon flag is derived from the text just stored. An empty
                // text switches the icon off, and any other text switches it on, overriding an
                // earlier write to "is-icon".
                ioB.mIcon.mText = static_cast<const std::string&>(inV);
                ioB.mIcon.mIsIcon = !ioB.mIcon.mText.empty();
                ioB.UpdateIcon();
            });
        AddRow<Button, std::string>(
            t, "icon-text-active", K::String, std::string(), [](Button & ioB) -> auto& { return ioB.mIconTextActive; });
        Row<Button>(
            t, "icon-font", K::String, AttributeValue(std::string()),
            [](const Button& inB) { return AttributeValue(inB.mIcon.mFontName); },
            [](Button& ioB, const AttributeValue& inV) { ioB.SetIconFontName(static_cast<const std::string&>(inV)); });
        // Sizes are read and written in pixels, kept as fractions of the width
        // once the button has one.
        Row<Button>(
            t, "icon-fontsize", K::Double, AttributeValue(14.0),
            [](const Button& inB) {
                // With a width of 200, a write of 14 is kept as 14 / 200 = 0.07 and reads back as
                // 14. If the button then grows to 400, the same fraction reads as 28. At width 0
                // the kept number is returned unscaled.
                const float w = static_cast<float>(inB.getWidth());
                return AttributeValue(w > 0.0f ? inB.mIcon.mRelativeFontSize * w : inB.mIcon.mRelativeFontSize);
            },
            [](Button& ioB, const AttributeValue& inV) {
                const float w = static_cast<float>(ioB.getWidth());
                const float value = static_cast<float>(inV);
                // The width test avoids a division by zero on a button that has not been laid out;
                // the number is then kept as given.
                ioB.mIcon.mRelativeFontSize = w > 0.0f ? value / w : value;
                ioB.UpdateIcon();
            });
        const auto margin = [&t](const char* inName, float IconAttribute::*inMember) {
            Row<Button>(
                t, inName, K::Double, AttributeValue(-1.0),
                [inMember](const Button& inB) {
                    // Scaling needs both conditions: the kept number is a fraction only when
                    // mMarginsRelative is set, and it can become pixels only with a width. A
                    // fraction of 0.05 on a width of 200 reads as 10.
                    const float w = static_cast<float>(inB.getWidth());
                    const float value = inB.mIcon.*inMember;
                    return AttributeValue(inB.mIcon.mMarginsRelative && w > 0.0f ? value * w : value);
                },
                [inMember](Button& ioB, const AttributeValue& inV) {
                    const float w = static_cast<float>(ioB.getWidth());
                    const float value = static_cast<float>(inV);
                    // The counterpart of the getter: 10 pixels on a width of 200 are kept as 0.05,
                    // so the margin follows later resizes.
                    if (ioB.mIcon.mMarginsRelative && w > 0.0f)
                        ioB.mIcon.*inMember = value / w;
                    else
                    {
                        // Pixels until the next layout makes them fractions.
                        ioB.mIcon.mMarginsRelative = false;
                        ioB.mIcon.*inMember = value;
                    }
                    ioB.UpdateIcon();
                });
        };
        margin("icon-margin-before", &IconAttribute::mMarginBefore);
        margin("icon-margin-after", &IconAttribute::mMarginAfter);
        const auto layoutFlag = [&t](const char* inName, bool IconAttribute::*inMember) {
            Row<Button>(
                t, inName, K::Bool, AttributeValue(false),
                [inMember](const Button& inB) { return AttributeValue(inB.mIcon.*inMember); },
                [inMember](Button& ioB, const AttributeValue& inV) {
                    // The flags decide how icon and text are arranged, so the icon is updated
                    // after the write; storing the flag alone would leave the old arrangement.
                    ioB.mIcon.*inMember = static_cast<bool>(inV);
                    ioB.UpdateIcon();
                });
        };
        layoutFlag("vertical-icon", &IconAttribute::mVertical);
        layoutFlag("text-before-icon", &IconAttribute::mTextBeforeIcon);
        // Written out in full because the colour sits inside mSwitch, and the helper above takes a
        // pointer to a direct member of Button.
        ColourRow<Button>(
            t, "switch-inactive-color", kUnsetArgb, [](const Button& inB) { return inB.mSwitch.mInactiveColour; },
            [](Button& ioB, std::uint32_t inC) { ioB.mSwitch.mInactiveColour = inC; });
        // The kind seen by the editor is Double while the field is a float; the template argument
        // must name the type of the field.
        AddRow<Button, float>(
            t, "switch-border-thickness", K::Double, 0.0f,
            [](Button & ioB) -> auto& { return ioB.mSwitch.mBorderThickness; });
        ColourRow<Button>(
            t, "switch-border-color", kUnsetArgb, [](const Button& inB) { return inB.mSwitch.mBorderColour; },
            [](Button& ioB, std::uint32_t inC) { ioB.mSwitch.mBorderColour = inC; });
        return t;
    }();
    return table;
}

const AttributesTable& ButtonControlled::GetAttributes() const
{
    // Adds no rows, but the copy carries its own table name. The copied rows cast the holder to
    // Button, which works because this class derives from it.
    static const AttributesTable table = CopyTable(Button::GetAttributes(), "buttoncontrolled");
    return table;
}

const AttributesTable& IButton::GetAttributes() const
{
    static const AttributesTable table = [this] {
        // Starts from the common component rows and not from the "button" table, so rows such as
        // "icon-text" above are not part of an ibutton.
        AttributesTable t = CopyTable(SmartComponent::GetAttributes(), "ibutton");
        AddPrefixedAttributes(t, "active-", [](IButton& ioB) -> ADrawable& { return ioB.mActiveDrawable; });
        AddPrefixedAttributes(t, "hover-active-", [](IButton& ioB) -> ADrawable& { return ioB.mHoverActiveDrawable; });
        AddPrefixedAttributes(t, "disable-active-",
                              [](IButton& ioB) -> ADrawable& { return ioB.mDisableActiveDrawable; });
        // Stored as named here, whereas the "button" table keeps the inverse in mIsToggle.
        AddRow<IButton, bool>(
            t, "monostable", K::Bool, false, [](IButton & ioB) -> auto& { return ioB.mMonostable; }, false);
        t.AddImageAttribute("active-bg-image");
        t.AddImageAttribute("hover-active-bg-image");
        t.AddImageAttribute("disable-active-bg-image");
        // Spelled differently from the "istrigonmousedown" row of "button", but the setter takes
        // the same two steps.
        Row<IButton>(
            t, "trig-on-mouse-down", K::Bool, AttributeValue(false),
            [](const IButton& inB) { return AttributeValue(inB.mTrigOnMouseDown); },
            [](IButton& ioB, const AttributeValue& inV) {
                ioB.mTrigOnMouseDown = static_cast<bool>(inV);
                ioB.SetClickOnMouseDown(ioB.mTrigOnMouseDown);
            });
        return t;
    }();
    return table;
}

void IButton::AddPrefixedAttributes(AttributesTable& ioTable, const std::string& inPrefix,
                                    std::function<ADrawable&(IButton&)> inDrawable)
{
    // The wrapper returns the ADrawable as the IDrawable that the shared helper works with. It
    // copies inDrawable because the rows keep calling it after this function has returned.
    AddPrefixedDrawable<IButton>(ioTable, DrawableTable(), inPrefix,
                                 [inDrawable](IButton& ioB) -> IDrawable& { return inDrawable(ioB); });
}

const AttributesTable& MouseGroupButton::GetAttributes() const
{
    // Only the table name and the constant "type" differ from the ibutton table.
    static const AttributesTable table = ComposedTable(IButton::GetAttributes(), "mousegroup");
    return table;
}

const AttributesTable& ToggleSwitchButton::GetAttributes() const
{
    static const AttributesTable table = [this] {
        AttributesTable t = ComposedTable(IButton::GetAttributes(), "toggle-switch");
        // The position in this array is the index into mKnobs, so "switch-active-" at 3 addresses
        // mKnobs[3]. Keep the order equal to that of the knobs. If kKnobLookCount grew without a
        // new prefix here, the last entries would be null pointers and building the std::string
        // from them would fail.
        static const char* const kPrefixes[kKnobLookCount] = {
            "switch-",        "switch-hover-",        "switch-disable-",
            "switch-active-", "switch-hover-active-", "switch-disable-active-"};
        for (int look = 0; look < kKnobLookCount; ++look)
            AddPrefixedDrawable<ToggleSwitchButton>(
                t, DrawableTable(), kPrefixes[look],
                [look](ToggleSwitchButton& ioB) -> IDrawable& { return ioB.mKnobs[look]; });
        // The row holds an int, and the parser lets the side also be written as text such as "l".
        // AddRow returns the row, which is why the parser can be attached in the same statement.
        AddRow<ToggleSwitchButton, int>(
            t, "switch-pos", K::Int, 4, [](ToggleSwitchButton & ioB) -> auto& { return ioB.mSwitchPos; }, false)
            .mParser = ParseSide;
        AddRow<ToggleSwitchButton, int>(
            t, "switch-active-pos", K::Int, 8, [](ToggleSwitchButton & ioB) -> auto& { return ioB.mSwitchActivePos; },
            false)
            .mParser = ParseSide;
        return t;
    }();
    return table;
}

const AttributesTable& IconButton::GetAttributes() const
{
    static const AttributesTable table = [this] {
        AttributesTable t = ComposedTable(IButton::GetAttributes(), "icon");
        // Pairs by index with mIcons in the same way as the knob prefixes above: entry 1,
        // "icon-hover-", addresses mIcons[1].
        static const char* const kPrefixes[kIconLookCount] = {
            "icon-", "icon-hover-", "icon-disable-", "icon-active-", "icon-hover-active-", "icon-disable-active-"};
        for (int look = 0; look < kIconLookCount; ++look)
            AddPrefixedDrawable<IconButton>(t, TextDrawableTable(), kPrefixes[look],
                                            [look](IconButton& ioB) -> IDrawable& { return ioB.mIcons[look]; });
        // The recorded default is true, unlike the other Bool rows of the ibutton base.
        AddRow<IconButton, bool>(
            t, "icon-linked-text-colors", K::Bool, true,
            [](IconButton & ioB) -> auto& { return ioB.mLinkedTextColours; }, false);
        AddRow<IconButton, int>(
            t, "icon-auto-position", K::Int, 4, [](IconButton & ioB) -> auto& { return ioB.mAutoPosition; }, false)
            .mParser = ParseSide;
        AddRow<IconButton, float>(
            t, "icon-auto-position-padding", K::Double, 10.0f,
            [](IconButton & ioB) -> auto& { return ioB.mAutoPositionPadding; }, false);
        return t;
    }();
    return table;
}

const AttributesTable& IncrementButton::GetAttributes() const
{
    static const AttributesTable table = [this] {
        // Takes the ibutton rows first and adds the two of this kind, whose recorded defaults are
        // a step of 1 and wrapping switched on.
        AttributesTable t = ComposedTable(IButton::GetAttributes(), "increment");
        AddRow<IncrementButton, int>(
            t, "increment", K::Int, 1, [](IncrementButton & ioB) -> auto& { return ioB.mIncrement; }, false);
        AddRow<IncrementButton, bool>(
            t, "wrap", K::Bool, true, [](IncrementButton & ioB) -> auto& { return ioB.mWrap; }, false);
        return t;
    }();
    return table;
}

} // namespace Vorlake::JuceVorlakeLib
