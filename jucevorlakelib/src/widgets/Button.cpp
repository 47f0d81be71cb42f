/*
 * Builds a button from its node, keeps its on/off state and draws it with state pictures, an
 * optional glyph icon and an optional sliding knob. Create parses the node into plain option
 * structures, which the setters store and push into the looks. UpdateAfterChildrenLoading then
 * fills in missing state colours and turns icon pixels into fractions of the button, which
 * UpdateIcon works with at later layouts. Mouse handlers and slots change the state through
 * SetToggleState, which swaps texts, effects and colours before it flips the flag and fires the
 * signals.
 */
#include "widgets/Button.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "VorlakeImageManager.h"
#include "graphics/AColour.h"
#include "graphics/AFont.h"
#include "graphics/ComponentFX.h"

#include "basictools/Exception.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// Parses hexadecimal text, with or without 0x, as alpha, red, green and blue. Text that does not
// start with a number, or does not fit 32 bits, gives kUnsetArgb, so a colour slot fed such text
// ends up with no colour. Alpha must be written out: "FF0000" reads as 0x00FF0000, a fully
// transparent red, while "FFFF0000" is opaque.
std::uint32_t ArgbFromSlotText(const std::string& inText)
{
    const char* begin = inText.c_str();
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(begin, &end, 16);
    // ERANGE catches overflow where unsigned long has 32 bits, the comparison where it has 64.
    // Characters after the digits are ignored.
    if (end == begin || errno == ERANGE || value > 0xFFFFFFFFul)
        return kUnsetArgb;
    return static_cast<std::uint32_t>(value);
}

namespace
{
// Reads a colour from the node or its style. A missing attribute gives kUnsetArgb, so callers need
// no separate flag for whether the colour was given.
std::uint32_t ReadArgb(SShared& ioShared, std::string_view inName, const XmlNode& inNode, const XmlNode* inStyle)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inNode, inStyle);
    if (attribute == nullptr)
        return kUnsetArgb;
    // The colour parser resolves string constants itself, after looking the
    // text up as a colour constant: expanding first would refuse "${ACCENT}"
    // naming a colour constant in the braced syntax.
    const std::uint32_t colour = AColour::ColourFromAttribute(attribute, ioShared).getARGB();
    // Transparent white is how an absent colour is kept: it cannot be asked for.
    if (colour == kUnsetArgb)
        KYV_THROW("Cannot use transparentwhite colour for attribute ", inName, " on component ", XmlName(&inNode),
                  "as it is the default value");
    return colour;
}

bool IsSet(std::uint32_t inColour)
{
    return inColour != kUnsetArgb;
}

// The comparison is case-sensitive, so "a.SVG" counts as a bitmap path. The size test comes first
// because the subtraction would wrap around for a shorter path.
bool IsSvgPath(const std::string& inPath)
{
    return inPath.size() >= 4 && inPath.compare(inPath.size() - 4, 4, ".svg") == 0;
}
} // namespace

// The component's accessibility, announced as a button.
struct Button::ButtonAH : public juce::AccessibilityHandler
{
    // The press action keeps a reference to the button. It stays valid because a component owns
    // its accessibility handler, which therefore does not outlive it.
    explicit ButtonAH(Button& inButton)
        : juce::AccessibilityHandler(inButton, juce::AccessibilityRole::button,
                                     juce::AccessibilityActions().addAction(juce::AccessibilityActionType::press,
                                                                            [&inButton] { inButton.Press(); }))
    {
    }
};

std::unique_ptr<juce::AccessibilityHandler> Button::createAccessibilityHandler()
{
    return std::make_unique<ButtonAH>(*this);
}

// -- Construction and options -----------------------------------------------------------------

Button::Button(const std::string& inName, bool inIsToggle) : ButtonBase(inName), mIsToggle(inIsToggle)
{
    setWantsKeyboardFocus(true);
}

Button::~Button() = default;

// Collects the options without touching a button, so the result can set up a new one or restyle
// one in use. Later picture attributes override earlier ones, which makes their order count.
ToggleAttribute Button::GetToggleAttribute(const XmlNode& inNode, SShared& ioShared)
{
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    ToggleAttribute t;
    const auto text = [&](std::string_view inName) {
        return ioShared.ExpandConstants(XMLUtils::GetStringAttribute(inName, &inNode, style, ""));
    };
    const auto has = [&](std::string_view inName) { return XMLUtils::GetAttribute(inName, &inNode, style) != nullptr; };
    // A prefix the four usual file names are appended to, without separator:
    // "images/btn_" gives images/btn_On.png ... images/btn_HoverOff.png.
    if (has("img-path"))
    {
        const std::string prefix = text("img-path");
        // With no-hover-img the hover names equal the plain ones: the prefix "btn_" gives
        // btn_On.png for both mImgOn and mImgHoverOn.
        const std::string hover = XMLUtils::GetBoolAttribute("no-hover-img", &inNode, style, false) ? "" : "Hover";
        t.mImgOn = prefix + "On.png";
        t.mImgOff = prefix + "Off.png";
        t.mImgHoverOn = prefix + hover + "On.png";
        t.mImgHoverOff = prefix + hover + "Off.png";
    }
    // A plain picture also replaces the hover picture derived from img-path. The img-on and
    // img-off steps must therefore come before the hover attributes, which can then override them.
    // With img-on alone, hovering keeps the same picture.
    if (has("img-on"))
        t.mImgOn = t.mImgHoverOn = text("img-on");
    if (has("img-off"))
        t.mImgOff = t.mImgHoverOff = text("img-off");
    if (has("img-disable"))
        t.mImgDisable = text("img-disable");
    if (has("img-hover-off"))
        t.mImgHoverOff = text("img-hover-off");
    if (has("img-hover-on"))
        t.mImgHoverOn = text("img-hover-on");
    // "monostable" may name a string constant ("$MOMENTARY"): expanded first.
    if (has("monostable"))
        t.mIsToggle = !ParseBoolAttribute(text("monostable"), XmlName(&inNode), "monostable");
    t.mRightClickOnly = XMLUtils::GetBoolAttribute("right-click-only", &inNode, style, false);
    t.mLeftClickOnly = XMLUtils::GetBoolAttribute("left-click-only", &inNode, style, false);
    // The two flags together would refuse both kinds of click: IsClickAllowed wants the right
    // button for one and anything but the right button for the other.
    if (t.mRightClickOnly && t.mLeftClickOnly)
        KYV_THROW("Does not support both ", "left-click-only", " and ", "right-click-only", " used together.");
    // A momentary button triggers at the press unless the node says otherwise.
    t.mTrigOnMouseDown = XMLUtils::GetBoolAttribute("istrigonmousedown", &inNode, style, !t.mIsToggle);
    t.mTextActive = text("text-active");
    // Glyphs as written: an icon text is not run through the constants.
    t.mIconTextActive = XMLUtils::GetStringAttribute("icon-text-active", &inNode, style, "");
    t.mTextGlowActive = XMLUtils::GetBoolAttribute("text-glow-active", &inNode, style, false);
    // Colours not given stay kUnsetArgb. UpdateAfterChildrenLoading later fills in the active
    // text, background and border colours from the off state, while an unset hover colour goes on
    // meaning that hovering changes nothing.
    t.mTextColorActive = ReadArgb(ioShared, "text-color-active", inNode, style);
    t.mTextColorHover = ReadArgb(ioShared, "text-color-hover", inNode, style);
    t.mTextColorHoverActive = ReadArgb(ioShared, "text-color-hover-active", inNode, style);
    t.mHoverText = text("hover-text");
    t.mBgActiveColor = ReadArgb(ioShared, "bg-active-color", inNode, style);
    t.mBorderActiveColor = ReadArgb(ioShared, "border-active-color", inNode, style);
    t.mBorderHoverColor = ReadArgb(ioShared, "border-hover-color", inNode, style);
    t.mBorderHoverActiveColor = ReadArgb(ioShared, "border-hover-active-color", inNode, style);
    t.mHoverActiveColor = ReadArgb(ioShared, "hover-active-color", inNode, style);
    // Per effect: on in both states unless a state says otherwise.
    const auto flag = [&](const std::string& inName, bool inDefault) {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inNode, style);
        if (attribute == nullptr)
            return inDefault;
        return XMLUtils::ParseBoolAttributeWithConstants(attribute, inName, ioShared.mDoubleConstants,
                                                         ioShared.mStringConstants, ioShared.GetSyntaxVersion() >= 2);
    };
    // The numbering must have no gaps: the loop stops at the first fx name without a text, so fx1
    // and fx3 without fx2 give just fx1.
    for (int n = 1;; ++n)
    {
        const std::string name = "fx" + std::to_string(n);
        if (text(name).empty())
            break;
        // Each flag defaults to the one read before it. With fx1-on false the effect is off in
        // both states; fx1-on-state-off false has the same result, unless fx1-on-state-on is true
        // and brings it back for the on state.
        const bool on = flag(name + "-on", true);
        const bool off = flag(name + "-on-state-off", on);
        const bool act = flag(name + "-on-state-on", off);
        // Two entries per effect, off state first: counting from 0, effect i sits at 2i and 2i +
        // 1. ApplyFxStates indexes the list by this layout.
        t.mFxStates.push_back(off ? 1 : 0);
        t.mFxStates.push_back(act ? 1 : 0);
    }
    return t;
}

SwitchAttribute Button::GetSwitchAttribute(const XmlNode& inNode, SShared& ioShared)
{
    SwitchAttribute s;
    GetSwitchAttribute(inNode, ioShared, s);
    return s;
}

// Fills the caller's structure in place. Colours, positions and the shadow radius keep the value
// they held when their attribute is missing, while width, height and border thickness go back to
// 0. A missing or false "switch" clears mOn and leaves the other members alone.
void Button::GetSwitchAttribute(const XmlNode& inNode, SShared& ioShared, SwitchAttribute& s)
{
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    const std::string tag(XmlName(&inNode));
    const XmlAttribute* on = XMLUtils::GetAttribute("switch", &inNode, style);
    if (on == nullptr)
    {
        s.mOn = false;
        return;
    }
    s.mOn = XMLUtils::ParseBoolAttributeWithConstants(on, "switch", ioShared.mDoubleConstants,
                                                      ioShared.mStringConstants, ioShared.GetSyntaxVersion() >= 2);
    if (!s.mOn)
        return;
    const float max = std::numeric_limits<float>::max();
    const auto number = [&](const char* inName, float inDefault) {
        return XMLUtils::GetAttributeWithMax<float>(inName, &inNode, style, inDefault, ioShared.mDoubleConstants, max);
    };
    const auto colour = [&](const char* inName, std::uint32_t& ioColour) {
        if (const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inNode, style))
        {
            ioColour = AColour::ColourFromAttribute(attribute, ioShared).getARGB();
            return true;
        }
        return false;
    };
    const auto side = [&](const char* inName, int& ioSide) {
        const std::string text = ioShared.ExpandConstants(XMLUtils::GetStringAttribute(inName, &inNode, style, ""));
        if (!text.empty())
            ioSide = ADrawable::GetSidesFromAttribute(text, tag, 2);
    };
    s.mWidth = number("switch-w", 0.0f);
    s.mHeight = number("switch-h", 0.0f);
    colour("switch-color", s.mColour);
    // The flag is needed because DrawSwitch uses the main colour in the off state when no inactive
    // colour was given.
    s.mHasInactiveColour = colour("switch-inactive-color", s.mInactiveColour);
    side("switch-position", s.mPosition);
    side("switch-position-active", s.mActivePosition);
    s.mShadowRadius = number("switch-shadow-radius", s.mShadowRadius);
    // Offsets and colour have no effect without a shadow, so they are read just for a positive
    // radius.
    if (s.mShadowRadius > 0.0f)
    {
        s.mShadowX = number("switch-shadow-x", 0.0f);
        s.mShadowY = number("switch-shadow-y", 0.0f);
        colour("switch-shadow-color", s.mShadowColour);
    }
    s.mBorderThickness = number("switch-border-thickness", 0.0f);
    if (s.mBorderThickness > 0.0f)
        colour("switch-border-color", s.mBorderColour);
}

// Can be applied to a button that is already on, so the state-dependent parts are set for the
// current mToggleState and not for the off state. Throws when a given picture cannot be loaded;
// those earlier in the list have been loaded by then.
void Button::SetToggleAttributes(const ToggleAttribute& inAttributes)
{
    const std::pair<const char*, const std::string*> images[] = {{"img-on", &inAttributes.mImgOn},
                                                                 {"img-off", &inAttributes.mImgOff},
                                                                 {"img-hover-on", &inAttributes.mImgHoverOn},
                                                                 {"img-hover-off", &inAttributes.mImgHoverOff},
                                                                 {"img-disable", &inAttributes.mImgDisable}};
    // An empty path means the picture was not given, and one loaded earlier stays in place.
    for (const auto& [name, path] : images)
        if (!path->empty() && !LoadStateImage(name, *path))
            KYV_THROW("Can't find image for button ", getName().toStdString());
    // Must follow the loading above, since the size comes from the picture. One zero side is
    // enough to take it.
    if (HasNamedImage("img-on") && (getWidth() == 0 || getHeight() == 0))
        SetSizeFromImage("img-on");
    mTrigOnMouseDown = inAttributes.mTrigOnMouseDown;
    SetClickOnMouseDown(mTrigOnMouseDown);
    // From here on the state colours drive the caption colour of the normal look, and
    // ApplyStateColours overwrites what the look held.
    mTextColoursSet = true;
    mActiveTextColour = inAttributes.mTextColorActive;
    ApplyStateColours(mToggleState);
    mHoverTextColour = inAttributes.mTextColorHover;
    mHoverActiveTextColour = inAttributes.mTextColorHoverActive;
    SetOverrideColour(inAttributes.mBgActiveColor);
    mBorderColoursSet = true;
    mActiveBorderColour = inAttributes.mBorderActiveColor;
    ApplyBorderStateColours(mToggleState);
    mBorderHoverColour = inAttributes.mBorderHoverColor;
    mBorderHoverActiveColour = inAttributes.mBorderHoverActiveColor;
    mActiveText = inAttributes.mTextActive;
    // Options without an active caption leave the caption alone: list and
    // browser entries are restyled while selected (on), and an empty active
    // text would blank the name they show.
    if (mToggleState && !mActiveText.empty())
        GetLook(kNormalLook).SetText(mActiveText);
    mRightClickOnly = inAttributes.mRightClickOnly;
    mLeftClickOnly = inAttributes.mLeftClickOnly;
    mHoverActiveColour = inAttributes.mHoverActiveColor;
    mIconTextActive = inAttributes.mIconTextActive;
    mTextGlowActive = inAttributes.mTextGlowActive;
    GetLook(kNormalLook).GetTextDrawable().SetGlow(mToggleState);
    mHoverText = inAttributes.mHoverText;
    mFxStates = inAttributes.mFxStates;
}

// Reads sizes and positions in pixels as written. They become fractions of the button later: the
// margins in UpdateIcon, the font size and the rectangle in UpdateAfterChildrenLoading. An icon is
// placed either by margins and automatic layout or by an explicit rectangle, and mixing the two
// throws.
IconAttribute Button::GetIconAttribute(const XmlNode& inNode, SShared& ioShared)
{
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    const std::string tag(XmlName(&inNode));
    const auto has = [&](const char* inName) { return XMLUtils::GetAttribute(inName, &inNode, style) != nullptr; };
    const auto number = [&](const char* inName, float inDefault) {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inNode, style);
        return attribute ? static_cast<float>(XMLUtils::Detail::Evaluate(attribute, ioShared.mDoubleConstants))
                         : inDefault;
    };
    const auto flag = [&](const char* inName) { return XMLUtils::GetBoolAttribute(inName, &inNode, style, false); };
    IconAttribute r;
    r.mFontName = "fontawesome-webfont.ttf";
    r.mIsIcon = true;
    if (has("icon-font"))
        r.mFontName = ioShared.ExpandConstants(XMLUtils::GetStringAttribute("icon-font", &inNode, style, ""));
    // A size of 0 means none was given, and the height of the caption's font is used instead.
    r.mFontSize = r.mRelativeFontSize = number("icon-fontsize", 0.0f);
    if (has("icon-text"))
        r.mText = ioShared.ExpandConstants(XMLUtils::GetStringAttribute("icon-text", &inNode, style, ""));
    // One of the four attributes is enough to select the explicit rectangle. The others then read
    // as 0, and a width or height of 0 later becomes the rest of the button.
    const bool explicitRectangle = has("icon-x") || has("icon-y") || has("icon-w") || has("icon-h");
    if (!explicitRectangle)
    {
        if (has("icon-margin"))
        {
            if (has("icon-margin-before") || has("icon-margin-after"))
                KYV_THROW(tag, ": Can't set ", "icon-margin", " if ", "icon-margin-before", " or ", "icon-margin-after",
                          " is set.");
            // Marks the margins as pixels, so that UpdateIcon divides them by the button width
            // once.
            r.mMarginsRelative = false;
            r.mMarginBefore = r.mMarginAfter = number("icon-margin", -1.0f);
        }
        else
        {
            if (has("icon-margin-before") || has("icon-margin-after"))
                r.mMarginsRelative = false;
            // The value -1 stands for a margin that was not given; UpdateIcon puts its own spacing
            // there.
            r.mMarginBefore = number("icon-margin-before", -1.0f);
            r.mMarginAfter = number("icon-margin-after", -1.0f);
            r.mTextMarginAfter = number("text-margin-after", 0.0f);
        }
        r.mVertical = flag("vertical-icon");
        r.mTextBeforeIcon = flag("text-before-icon");
    }
    else
    {
        if (has("icon-margin") || has("icon-margin-before") || has("icon-margin-after") || has("vertical-icon") ||
            has("text-before-icon"))
            KYV_THROW(tag, ": icon-[x/y/w/h] incompatible with ", "icon-margin", ", ", "vertical-icon", " and ",
                      "text-before-icon", ".");
        r.mAutoLayout = false;
        r.mX = number("icon-x", 0.0f);
        r.mY = number("icon-y", 0.0f);
        r.mW = number("icon-w", 0.0f);
        r.mH = number("icon-h", 0.0f);
    }
    // Degrees become radians: 90 * 3.1415927 * 0.0055555557 is about 1.5708, a quarter turn.
    r.mRotation =
        XMLUtils::GetAttributeWithMax<float>("icon-rotation", &inNode, style, 0.0f, ioShared.mDoubleConstants, 360.0f) *
        3.1415927f * 0.0055555557f;
    return r;
}

// Either the tag or a true is-icon attribute makes an icon button. The tag is checked first, so
// is-icon set to false does not undo it.
bool Button::IsIconNode(const XmlNode& inNode, SShared& ioShared, std::string_view inIconTag)
{
    if (XmlName(&inNode) == inIconTag)
        return true;
    const XmlAttribute* attribute = XMLUtils::GetAttribute("is-icon", &inNode, ioShared.GetStyleNode(inNode));
    return attribute != nullptr &&
           XMLUtils::ParseBoolAttributeWithConstants(attribute, "is-icon", ioShared.mDoubleConstants,
                                                     ioShared.mStringConstants, ioShared.GetSyntaxVersion() >= 2);
}

// Takes the height from mRelativeFontSize, which still holds pixels while the attributes are being
// applied, or from the caption's font when it is 0. The height is kept at 0.1 or more.
void Button::SetIconFontName(const std::string& inName)
{
    mIcon.mFontName = inName;
    juce::Font font = AFont::GetInstance()->GetFont(inName);
    const float height = mIcon.mRelativeFontSize > 0.0f ? mIcon.mRelativeFontSize
                                                        : GetLook(kNormalLook).GetTextDrawable().GetFont().getHeight();
    font.setHeight(std::max(height, 0.1f));
    mIcon.mFont = font;
    // The icon's box is as wide as its glyphs in this font.
    UpdateIcon();
}

// The structure is stored before the font name is applied, because SetIconFontName reads the
// relative size from it and lays the icon out. The look gets its four corners rounded, a black
// background and a translucent white hover. UpdateAfterChildrenLoading reads the background back
// from the look as the off-state colour.
void Button::SetIconAttributes(const IconAttribute& inIcon)
{
    mIcon = inIcon;
    SetIconFontName(mIcon.mFontName);
    ADrawable& look = GetLook(kNormalLook);
    if (look.GetRoundedCorners() != 15)
        look.SetRoundedCorners(15);
    SetHoverColour(kBackgroundColour, 0x44FFFFFFu);
    SetRepaintOnMouseActivity(true);
    SetNormalColour(kBackgroundColour, 0xFF000000u);
    mDisableColour = juce::Colour(0x80FFFFFFu);
}

// Places icon and caption for the current size. Icon positions are kept as fractions of the
// button, the caption's bounds in pixels. A button without a width returns early, because the
// width is a divisor below.
void Button::UpdateIcon()
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    if (!mIcon.mIsIcon || getWidth() == 0)
        return;
    if (mIconFontFollowsWidth)
    {
        // With the font tied to the width, a relative size of 0.1 on a 200 pixel wide button gives
        // a height of 20. The result is held between 0.1 and 10000, and the second comparison
        // avoids setting the same held value again at each layout.
        const float t = w * mIcon.mRelativeFontSize;
        if (mIcon.mFont.getHeight() != t)
        {
            const float d = t < 0.1f ? 0.1f : std::min(t, 10000.0f);
            if (mIcon.mFont.getHeight() != d)
                mIcon.mFont.setHeight(d);
        }
    }
    // Pixel margins are divided at the first layout that has a width: 10 on a 200 pixel wide
    // button becomes 0.05. The flag keeps later layouts from dividing again, and -1 is passed over
    // because it must stay exactly -1 to mean unset.
    if (!mIcon.mMarginsRelative)
    {
        if (mIcon.mMarginBefore != -1.0f)
            mIcon.mMarginBefore /= w;
        if (mIcon.mMarginAfter != -1.0f)
            mIcon.mMarginAfter /= w;
        mIcon.mMarginsRelative = true;
    }
    // An explicit rectangle keeps its place, and the caption keeps its bounds.
    if (!mIcon.mAutoLayout)
        return;
    mIcon.mX = 0.0f;
    mIcon.mY = 0.0f;
    mIcon.mH = 1.0f;
    TextDrawable& caption = GetLook(kNormalLook).GetTextDrawable();
    juce::Rectangle<float> text = caption.GetDrawBounds();
    const float iconWidth = std::ceil(mIcon.mFont.getStringWidthFloat(mIcon.mText));
    bool marginAfterText = false;
    // Without glyphs the caption runs from its present left edge to the right edge of the button.
    if (mIcon.mText.empty())
    {
        mIcon.mW = 0.0f;
        text.setWidth(w - text.getX());
        marginAfterText = true;
    }
    else if (GetLook(kNormalLook).GetText().empty())
    {
        // The icon alone: centred unless a margin places it.
        mIcon.mW = iconWidth / w;
        mIcon.mX = mIcon.mMarginBefore != -1.0f ? mIcon.mMarginBefore : (1.0f - mIcon.mW) / 2.0f;
    }
    else if (mIcon.mVertical)
    {
        // Icon and caption are stacked in two boxes of half the height that overlap a little. At
        // height 100 the icon takes 10 to 60 and the caption 45 to 95, and the two trade places
        // when the text comes first.
        mIcon.mW = iconWidth / w;
        mIcon.mH = 0.5f;
        mIcon.mX = (1.0f - mIcon.mW) / 2.0f;
        mIcon.mY = mIcon.mTextBeforeIcon ? 0.45f : 0.1f;
        text = {0.0f, (mIcon.mTextBeforeIcon ? 0.1f : 0.45f) * h, w, h / 2.0f};
    }
    else
    {
        // A side without a margin gets 8 pixels, expressed as a fraction like the given ones.
        const float before = mIcon.mMarginBefore != -1.0f ? mIcon.mMarginBefore : 8.0f / w;
        const float after = mIcon.mMarginAfter != -1.0f ? mIcon.mMarginAfter : 8.0f / w;
        const float f = iconWidth / w;
        if (mIcon.mTextBeforeIcon)
        {
            // At width 200, with a 20 pixel wide icon and the default margins, the icon starts at
            // 0.86 of the width, or 172, and ends at 192. The caption takes 0 to 164, which leaves
            // 8 pixels between them.
            mIcon.mX = 1.0f - f - after;
            mIcon.mW = f;
            text.setX(0.0f);
            text.setWidth((1.0f - f - after - before) * w);
        }
        else
        {
            // The glyphs are right-justified in a box that ends where the
            // caption's margin begins.
            mIcon.mW = f + std::min((1.0f - f) / 2.0f, before);
            // For the same button with the icon first, the box is 0.1 + 0.04 = 0.14 wide, so its
            // glyphs span 8 to 28 and the caption runs from 36 to 200. Capping the margin at half
            // the free width keeps a large one from pushing the box past the button.
            const float x = (mIcon.mW + mIcon.mX + after) * w;
            text.setX(x);
            text.setWidth(w - x);
            marginAfterText = true;
        }
    }
    // This margin is held unscaled, so the render scale is applied here. It counts in the cases
    // where the caption reaches the right edge.
    if (marginAfterText)
        text.setWidth(text.getWidth() - GetRenderScale() * mIcon.mTextMarginAfter);
    caption.SetBounds(text);
    // The hover and disabled looks have captions of their own. They follow the normal one, or the
    // text would jump when the look changes. The bounds are read back so that equal ones are
    // recognised and not set again.
    const juce::Rectangle<float> placed = caption.GetDrawBounds();
    for (const LookState state : {kHoverLook, kDisabledLook})
    {
        TextDrawable& other = GetLook(state).GetTextDrawable();
        if (other.GetDrawBounds() != placed)
            other.SetBounds(placed);
    }
}

// Turns the stored fractions back into pixels of the current size, so the box follows a resize.
juce::Rectangle<float> Button::GetIconBounds() const
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    return {w * mIcon.mX, h * mIcon.mY, w * mIcon.mW, h * mIcon.mH};
}

// Draws the glyphs in the caption's colour, changed for hover or disabled. An explicit or vertical
// layout centres them; otherwise they are right-justified, which the box width from UpdateIcon
// counts on to leave the margin at the left. The saved graphics state undoes the rotation on
// return.
void Button::DrawIconText(juce::Graphics& ioGraphics)
{
    if (!mIcon.mIsIcon || mIcon.mText.empty())
        return;
    juce::Graphics::ScopedSaveState state(ioGraphics);
    juce::Colour c = GetLookColour(kTextColour, kNormalLook);
    if (isEnabled())
    {
        // The active colour wins over the hover colour: the latter applies while the button is
        // off, or when state text colours are not in use.
        if (IsSet(mHoverTextColour) && IsHovered() && (!mTextColoursSet || !mToggleState))
            c = juce::Colour(mHoverTextColour);
    }
    else
    {
        const juce::Colour b = GetLookColour(kTextColour, kDisabledLook);
        // The disabled look's colour is taken when it is set, the normal one otherwise.
        // mDisableColour is laid over either, so the icon changes even without a disabled colour.
        c = (IsSet(b.getARGB()) ? b : c).overlaidWith(mDisableColour);
    }
    const juce::Justification justification =
        !mIcon.mAutoLayout || mIcon.mVertical ? juce::Justification::centred : juce::Justification::centredRight;
    const juce::Rectangle<float> area = GetIconBounds();
    if (mIcon.mRotation > 0.0f)
        ioGraphics.addTransform(juce::AffineTransform::rotation(mIcon.mRotation, area.getCentreX(), area.getCentreY()));
    if (GetLook(kNormalLook).GetTextDrawable().GetGlow())
    {
        // The glow needs outlines, not drawn text: the glyphs are laid out at the origin, moved
        // into the box by the justification and joined into one path that can be stroked.
        juce::GlyphArrangement glyphs;
        glyphs.addCurtailedLineOfText(mIcon.mFont, mIcon.mText, 0.0f, 0.0f, area.getWidth(), false);
        glyphs.justifyGlyphs(0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                             justification);
        juce::Path outline;
        glyphs.createPath(outline);
        // A soft halo: strokes from wide and faint to narrow, each adding the
        // share of a gaussian the ones before left.
        const float radius = static_cast<float>(getHeight()) / 2.0f;
        const int steps = static_cast<int>(radius);
        // The factor makes the widest stroke fall where the gaussian is down to about exp(-4).
        // With a zero height it is 0 instead of a division by zero, and the single pass for i = 0
        // remains.
        const float k = radius > 0.0f ? 2.0f / radius : 0.0f;
        float sum = 0.0f;
        for (int i = steps; i >= 0; --i)
        {
            // Here e is the total wanted at this width and g the share still missing, so sum
            // equals e after each pass. At height 20 the radius is 10: i = 10 gives e = 0.018 and
            // a rounded alpha of 0, while i = 0 gives g = 1 and alpha 18, the strongest single
            // stroke.
            const float e = std::exp(-(k * static_cast<float>(i)) * (k * static_cast<float>(i)));
            const float g = sum < 1.0f ? (e - sum) / (1.0f - sum) : 0.0f;
            ioGraphics.setColour(
                c.withAlpha(static_cast<juce::uint8>(std::min(255, static_cast<int>(std::nearbyint(18.0f * g))))));
            juce::Path stroked;
            juce::PathStrokeType(static_cast<float>(i + 1), juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
                .createStrokedPath(stroked, outline);
            ioGraphics.fillPath(stroked);
            sum += (1.0f - sum) * g;
        }
        // The sharp glyphs go on last, over the halo.
        ioGraphics.setColour(c);
        ioGraphics.fillPath(outline);
        return;
    }
    ioGraphics.setColour(c);
    ioGraphics.setFont(mIcon.mFont);
    // The box's edges are truncated, as the caption's are.
    const juce::Rectangle<int> box(static_cast<int>(area.getX()), static_cast<int>(area.getY()),
                                   static_cast<int>(area.getWidth()), static_cast<int>(area.getHeight()));
    ioGraphics.drawText(mIcon.mText, box, justification, false);
}

// UpdateIcon reads and rewrites the caption's bounds, so it must come after the base class's
// layout to have the last word on them.
void Button::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    UpdateIcon();
}

// Switches the effects to the given state. The loop ends with the shorter of the two lists, so an
// effect without a full pair of entries keeps its present setting.
void Button::ApplyFxStates(bool inOn)
{
    ComponentFXList* effects = GetComponentFX();
    if (effects == nullptr)
        return;
    for (std::size_t i = 0; i < effects->size() && 2 * i + 1 < mFxStates.size(); ++i)
    {
        IComponentFX& effect = *(*effects)[i];
        const bool enabled = mFxStates[2 * i + (inOn ? 1 : 0)] != 0;
        // An effect coming back is rendered anew.
        if (enabled && !effect.IsEnabled())
            effect.DropCache();
        effect.SetEnabled(enabled);
    }
}

// The toggle options are parsed first because the constructor needs to know whether the button
// toggles or is momentary. The icon comes after them, so its background and hover colours are the
// ones left in the looks.
std::unique_ptr<SmartComponent> Button::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ToggleAttribute t = GetToggleAttribute(inNode, shared);
    auto button = std::make_unique<Button>(inName, t.mIsToggle);
    button->SetToggleAttributes(t);
    if (IsIconNode(inNode, shared, "icon-button"))
        button->SetIconAttributes(GetIconAttribute(inNode, shared));
    button->SetSwitch(GetSwitchAttribute(inNode, shared));
    return button;
}

// -- State --------------------------------------------------------------------------------------

void Button::SetInactiveText(const std::string& inText)
{
    mInactiveText = inText;
    if (!mToggleState)
        GetLook(kNormalLook).SetText(inText);
}

// The text is stored in either state but shown at once just while the button is on; otherwise
// SetToggleState puts it up when the button goes on. At that change an empty active text leaves
// the caption as it is.
void Button::SetActiveText(const std::string& inText)
{
    mActiveText = inText;
    if (mToggleState)
        GetLook(kNormalLook).SetText(inText);
}

void Button::SetNormalColour(LookColour inWhich, std::uint32_t inColour)
{
    SetLookColour(inWhich, kNormalLook, juce::Colour(inColour));
}

void Button::SetHoverColour(LookColour inWhich, std::uint32_t inColour)
{
    SetLookColour(inWhich, kHoverLook, juce::Colour(inColour));
}

// Reports kUnsetArgb when repainting on mouse activity is off, because SetHoverBackground uses
// that flag to record whether there is a hover colour. A hover look that merely repeats the normal
// background is thus not taken for a colour of its own.
std::uint32_t Button::CurrentHoverBackground() const
{
    const juce::Colour own = GetLook(kHoverLook).GetBackground().GetColour();
    return GetRepaintOnMouseActivity() ? own.getARGB() : kUnsetArgb;
}

void Button::SetHoverBackground(std::uint32_t inColour)
{
    // Without a hover colour the hover look takes the normal background again:
    // storing transparent white there would paint no background while hovered.
    if (IsSet(inColour))
        SetHoverColour(kBackgroundColour, inColour);
    else
        GetLook(kHoverLook).GetBackground().ClearColour();
    // Must agree with the colour stored above, as CurrentHoverBackground relies on this flag.
    SetRepaintOnMouseActivity(IsSet(inColour));
}

// Sets the caption colours for the state passed in and does not read mToggleState, because
// SetToggleState calls it before the flag flips. Without a hover text colour the hover look is
// left alone. Otherwise it takes the hover-active colour when on and enabled, then the active
// colour when on with state colours in use, keeps what it has when disabled, and takes the hover
// colour in the remaining case.
void Button::ApplyStateColours(bool inOn)
{
    if (mTextColoursSet)
        SetNormalColour(kTextColour, inOn ? mActiveTextColour : mInactiveTextColour);
    if (!IsSet(mHoverTextColour))
        return;
    std::uint32_t c;
    if (IsSet(mHoverActiveTextColour) && isEnabled() && inOn)
        c = mHoverActiveTextColour;
    else if (mTextColoursSet && inOn)
        c = mActiveTextColour;
    else if (!isEnabled())
        return;
    else
        c = mHoverTextColour;
    SetHoverColour(kTextColour, c);
}

// Hands the border over to the state colours: from this call on the normal look's border is
// overwritten at each state change.
void Button::SetStateBorderColours(std::uint32_t inOn, std::uint32_t inHover)
{
    mBorderColoursSet = true;
    mActiveBorderColour = inOn;
    mBorderHoverColour = inHover;
    ApplyBorderStateColours(mToggleState);
}

void Button::SetBorderHoverColour(std::uint32_t inHover)
{
    mBorderHoverColour = inHover;
    ApplyBorderStateColours(mToggleState);
}

// Follows the order of ApplyStateColours for the border. An enabled button that is on, with a red
// active border and a blue hover border but no hover-active one, stays red under the mouse.
void Button::ApplyBorderStateColours(bool inOn)
{
    if (mBorderColoursSet)
        SetNormalColour(kBorderColour, inOn ? mActiveBorderColour : mInactiveBorderColour);
    if (!IsSet(mBorderHoverColour))
        return;
    std::uint32_t c;
    if (IsSet(mBorderHoverActiveColour) && isEnabled() && inOn)
        c = mBorderHoverActiveColour;
    else if (mBorderColoursSet && inOn)
        c = mActiveBorderColour;
    else if (!isEnabled())
        return;
    else
        c = mBorderHoverColour;
    SetHoverColour(kBorderColour, c);
}

// Answers for a state that need not be the current one. Without a colour of its own it returns the
// normal look's, which is the colour showing now.
juce::Colour Button::GetStateTextColour(bool inOn) const
{
    const std::uint32_t own = inOn ? mActiveTextColour : mInactiveTextColour;
    return mTextColoursSet && IsSet(own) ? juce::Colour(own) : GetLookColour(kTextColour, kNormalLook);
}

juce::Colour Button::GetStateBackgroundColour(bool inOn) const
{
    if (!mBackgroundColoursSet)
        return GetLookColour(kBackgroundColour, kNormalLook);
    return juce::Colour(inOn ? mActiveBackgroundColour : mInactiveBackgroundColour);
}

// Marks the backgrounds as state-driven even while the button is on, so that going off later
// paints this colour.
void Button::SetInactiveBackgroundColour(std::uint32_t inColour)
{
    mBackgroundColoursSet = true;
    mInactiveBackgroundColour = inColour;
    if (!mToggleState)
        SetNormalColour(kBackgroundColour, inColour);
}

// Sets the on-state background. While the button is off the colour is just stored. While it is on
// it is painted at once, and the hover background follows it unless a hover-active colour is set.
void Button::SetOverrideColour(std::uint32_t inColour)
{
    mBackgroundColoursSet = true;
    mActiveBackgroundColour = inColour;
    if (!mToggleState)
        return;
    SetNormalColour(kBackgroundColour, inColour);
    SetHoverBackground(IsSet(mHoverActiveColour) ? mHoverActiveColour : inColour);
}

// Going on saves the icon text shown so far in ioSaved, and going off brings it back. Calls must
// therefore alternate: a second one with true would save the active text as the off text.
// SetToggleState sees to this by calling it on a real change.
void Button::SwapIconText(bool inOn, const std::string& inActive, std::string& ioSaved)
{
    if (inOn)
    {
        ioSaved = mIcon.mText;
        mIcon.mText = inActive;
    }
    else
        mIcon.mText = ioSaved;
    ShowIconText(mIcon.mText);
}

// An empty text switches the icon off as a whole: UpdateIcon then returns at once and DrawIconText
// draws nothing.
void Button::ShowIconText(const std::string& inText)
{
    mIcon.mText = inText;
    mIcon.mIsIcon = !mIcon.mText.empty();
    UpdateIcon();
}

// Works in a fixed order: texts and effects are swapped on a change, the looks are recoloured on
// each call, and the flag flips before the change signals go out. Calling it with the current
// state re-applies the colours and sends the status signals, but no change signals.
void Button::SetToggleState(bool inOn)
{
    if (inOn != mToggleState)
    {
        if (inOn)
            mOffIconText = mIcon.mText;
        ApplyFxStates(inOn);
        // The caption shown while off comes back when the button goes off.
        const auto swapCaption = [&] {
            ADrawable& look = GetLook(kNormalLook);
            if (inOn)
            {
                mInactiveText = look.GetText();
                look.SetText(mActiveText);
            }
            else
                look.SetText(mInactiveText);
        };
        // Which text changes depends on what was given. With an active icon text the icon changes,
        // and the caption too if it has an active text. With an active caption text alone, an icon
        // button changes its icon and a plain one its caption.
        if (!mIconTextActive.empty())
        {
            if (!mActiveText.empty())
                swapCaption();
            if (mIcon.mIsIcon)
                SwapIconText(inOn, mIconTextActive, mSavedIconText);
        }
        else if (!mActiveText.empty())
        {
            // With an icon the active text replaces the icon text instead.
            if (mIcon.mIsIcon)
                SwapIconText(inOn, mActiveText, mInactiveText);
            else
                swapCaption();
        }
    }
    ApplyStateColours(inOn);
    ApplyBorderStateColours(inOn);
    if (mBackgroundColoursSet)
    {
        SetNormalColour(kBackgroundColour, inOn ? mActiveBackgroundColour : mInactiveBackgroundColour);
        // The off-state hover background is saved once, before the call below first overwrites it.
        // Saving it again later could pick up the on-state colour and keep it after the button
        // goes off.
        if (!mHoverBackgroundSaved)
        {
            mSavedHoverBackgroundColour = CurrentHoverBackground();
            mHoverBackgroundSaved = true;
        }
        // While on, hovering shows the hover-active colour or, without one, the active background,
        // so the off-state hover does not show through. While off, the saved value comes back; if
        // that is unset, the hover colour is removed.
        const std::uint32_t c = inOn ? (IsSet(mHoverActiveColour) ? mHoverActiveColour : mActiveBackgroundColour)
                                     : mSavedHoverBackgroundColour;
        SetHoverBackground(c);
    }
    if (mTextGlowActive)
        GetLook(kNormalLook).GetTextDrawable().SetGlow(inOn);
    if (inOn != mToggleState)
    {
        // Set before the signals, so a slot that asks for the state sees the new one, and a slot
        // that sets the same state again causes no second round of change signals.
        mToggleState = inOn;
        if (mToggleStateChanged)
            (*mToggleStateChanged)(inOn ? 1 : 0);
        if (mToggleStateChangedInverted)
            (*mToggleStateChangedInverted)(inOn ? 0 : 1);
        if (inOn && mToggleOn)
            (*mToggleOn)();
        if (!inOn && mToggleOff)
            (*mToggleOff)();
        NotifyListeners([this](ISmartComponentListener& ioListener) { ioListener.OnToggleStateChanged(this); });
        repaint();
    }
    // Sent on each call, changed or not. The value comes from mToggleState and not from inOn: if a
    // slot above has set another state in a nested call, the value sent last is still the final
    // one.
    if (mToggleStatus)
        (*mToggleStatus)(mToggleState ? 1 : 0);
    if (mToggleStatusInverted)
        (*mToggleStatusInverted)(mToggleState ? 0 : 1);
}

// -- Signals and slots ----------------------------------------------------------------------------

bool Button::RegisterSignalImpl(const std::string& inName)
{
    const auto intSignal = [&](const char* inSignal, std::unique_ptr<SignalOf<void(int)>>& ioHolder) {
        return ProvideNamedSignal(*this, inName, inSignal, ioHolder);
    };
    const auto voidSignal = [&](const char* inSignal, std::unique_ptr<SignalOf<void()>>& ioHolder) {
        return ProvideNamedSignal(*this, inName, inSignal, ioHolder);
    };
    // The chain stops at the first call that returns true, and the base class gets the names that
    // none of these accept.
    return intSignal("ToggleStateChanged", mToggleStateChanged) ||
           intSignal("ToggleStateChangedInverted", mToggleStateChangedInverted) || voidSignal("ToggleOn", mToggleOn) ||
           voidSignal("ToggleOff", mToggleOff) || intSignal("ToggleStatus", mToggleStatus) ||
           intSignal("ToggleStatusInverted", mToggleStatusInverted) || SmartComponent::RegisterSignalImpl(inName);
}

// Registers the slot with the given name and returns true; a name that matches nothing runs down
// the chain to the base class. The helpers copy the callable into the slot, because the objects
// built here are gone when the slot is called later.
bool Button::RegisterSlotImpl(const std::string& inName)
{
    // Every slot ends with a repaint of the button.
    const auto voidSlot = [&](const char* inSlot, std::function<void()> inCall) {
        if (inName != inSlot)
            return false;
        RegisterSlot<void()>(inName, [this, inCall] {
            inCall();
            repaint();
        });
        return true;
    };
    const auto intSlot = [&](const char* inSlot, std::function<void(int)> inCall) {
        if (inName != inSlot)
            return false;
        RegisterSlot<void(int)>(inName, [this, inCall](int inValue) {
            inCall(inValue);
            repaint();
        });
        return true;
    };
    const auto textSlot = [&](const char* inSlot, std::function<void(const std::string&)> inCall) {
        if (inName != inSlot)
            return false;
        RegisterSlot<void(const std::string&)>(inName, [this, inCall](const std::string& inText) {
            inCall(inText);
            repaint();
        });
        return true;
    };
    const auto colourSlot = [&](const char* inSlot, std::function<void(std::uint32_t)> inCall) {
        // Colours arrive as hexadecimal text: "FF00FF00" sets opaque green, and unreadable text
        // sets kUnsetArgb.
        return textSlot(inSlot, [inCall](const std::string& inText) { inCall(ArgbFromSlotText(inText)); });
    };
    if (inName == "ChangeToggleStateBasedOnMiddle")
    {
        RegisterSlot<void(double)>(inName, [this](double inValue) {
            // The value must be above the middle: 0.5 gives off, 0.51 gives on.
            SetToggleState(inValue > 0.5);
            repaint();
        });
        return true;
    }
    // The integer slots count anything but 0 as on, negative values included, and the reversed one
    // takes 0 as on.
    return voidSlot("SwitchOn", [this] { SetToggleState(true); }) ||
           voidSlot("SwitchOff", [this] { SetToggleState(false); }) ||
           colourSlot("SetSwitchColor", [this](std::uint32_t c) { mSwitch.mColour = c; }) ||
           voidSlot("InverseToggleState", [this] { SetToggleState(!mToggleState); }) ||
           intSlot("ChangeToggleState", [this](int v) { SetToggleState(v != 0); }) ||
           intSlot("ChangeToggleStateReversed", [this](int v) { SetToggleState(v == 0); }) ||
           textSlot("SetTextInactive", [this](const std::string& t) { SetInactiveText(t); }) ||
           textSlot("SetTextActive", [this](const std::string& t) { SetActiveText(t); }) ||
           colourSlot("SetTextColorInactive",
                      [this](std::uint32_t c) {
                          // The colour is stored for the off state but applied for the current
                          // one, so a change made while the button is on is first seen when it
                          // goes off.
                          mTextColoursSet = true;
                          mInactiveTextColour = c;
                          ApplyStateColours(mToggleState);
                      }) ||
           colourSlot("SetTextColorActive",
                      [this](std::uint32_t c) {
                          mTextColoursSet = true;
                          mActiveTextColour = c;
                          ApplyStateColours(mToggleState);
                      }) ||
           colourSlot("SetTextColorHover", [this](std::uint32_t c) { mHoverTextColour = c; }) ||
           colourSlot("SetBackgroundColorInactive", [this](std::uint32_t c) { SetInactiveBackgroundColour(c); }) ||
           colourSlot("SetBackgroundColorActive", [this](std::uint32_t c) { SetOverrideColour(c); }) ||
           colourSlot("SetBackgroundColorHover",
                      [this](std::uint32_t c) {
                          // Shown at once, and also kept as the colour to return to, because
                          // SetToggleState restores the saved hover background whenever it sets
                          // the off state.
                          SetHoverBackground(c);
                          mSavedHoverBackgroundColour = c;
                      }) ||
           colourSlot("SetBorderColorInactive",
                      [this](std::uint32_t c) {
                          mBorderColoursSet = true;
                          mInactiveBorderColour = c;
                          ApplyBorderStateColours(mToggleState);
                      }) ||
           colourSlot("SetBorderColorActive",
                      [this](std::uint32_t c) {
                          mBorderColoursSet = true;
                          mActiveBorderColour = c;
                          ApplyBorderStateColours(mToggleState);
                      }) ||
           intSlot("DisplayHoverImage", [this](int v) { mForcedHover = v > 0; }) ||
           textSlot("SetIconText",
                    [this](const std::string& t) {
                        // An empty text removes the icon, as in ShowIconText.
                        mIcon.mText = t;
                        mIcon.mIsIcon = !t.empty();
                        UpdateIcon();
                    }) ||
           SmartComponent::RegisterSlotImpl(inName);
}

// -- Mouse ----------------------------------------------------------------------------------------

bool Button::IsInteractive() const
{
    return isEnabled() || mReactToMouseWhenDisabled;
}

bool Button::IsClickAllowed(const juce::MouseEvent& inEvent) const
{
    // This works for releases too, since JUCE's mouse-up event still tells which button was held
    // just before. The middle button is not the right one, so left-click-only lets it through.
    const bool right = inEvent.mods.isRightButtonDown();
    return (!mRightClickOnly || right) && (!mLeftClickOnly || !right);
}

// Buttons that trigger at the press change state here; a momentary one goes on now and off in
// mouseUp. The change comes before the base class handles the press, so what that sets off finds
// the new state.
void Button::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!IsInteractive())
        return;
    if (mTrigOnMouseDown && IsClickAllowed(inEvent))
        SetToggleState(!mToggleState);
    SmartComponent::mouseDown(inEvent);
}

void Button::mouseUp(const juce::MouseEvent& inEvent)
{
    if (!IsInteractive())
        return;
    // Done before the position test, so a momentary button goes off even when the mouse is
    // released elsewhere.
    if (!mIsToggle)
        SetToggleState(false);
    // Over the button: the release point lies in its bounds, or it shows hovered.
    // The hover test alone reads the real mouse, so the clicks the browser makes
    // for a key (Return on a combo box, the favourite key) would never toggle.
    const bool over = getLocalBounds().contains(inEvent.getPosition()) || IsHovered();
    // A mouse release away from the button ends here, without a toggle and without the base
    // class's handling. A touch release goes on wherever the finger lifts.
    if (!over && !inEvent.source.isTouch())
        return;
    // The click flags set Alt and Shift clicks apart: such a click does not toggle the button but
    // still reaches the base class.
    const bool toolSkips =
        (mClickFlags[0] && inEvent.mods.isAltDown()) || (mClickFlags[1] && inEvent.mods.isShiftDown());
    // A button that already toggled at the press must not toggle again at the release, or one
    // click would undo itself.
    if (!mTrigOnMouseDown && mIsToggle && !toolSkips && IsClickAllowed(inEvent))
        SetToggleState(!mToggleState);
    SmartComponent::mouseUp(inEvent);
}

// Tells whether hovering changes the off picture, which decides on a repaint. GetToggleAttribute
// gives both the same path when just img-off is set, and comparing the paths then spares the
// repaint.
bool Button::HasDistinctHoverImage() const
{
    if (IsSvgHoverImage())
        return true;
    // One path is one cached image.
    return HasNamedImage("img-hover-off") && GetNamedImagePath("img-hover-off") != GetNamedImagePath("img-off");
}

// An svg counts when the image manager can supply its drawable, which is what gets painted.
bool Button::IsSvgHoverImage() const
{
    return IsSvgPath(GetNamedImagePath("img-hover-off")) &&
           VorlakeImageManager::GetInstance()->GetDrawable(GetNamedImagePath("img-hover-off")) != nullptr;
}

void Button::mouseEnter(const juce::MouseEvent& inEvent)
{
    // Only what the hover changes is repainted.
    bool changed = false;
    // The colours are applied again on entry because the SetTextColorHover slot merely stores its
    // colour; this is where it can first reach the hover look.
    if ((!mToggleState && IsSet(mHoverTextColour)) || (mToggleState && IsSet(mHoverActiveTextColour)))
    {
        ApplyStateColours(mToggleState);
        changed = true;
    }
    if ((!mToggleState && IsSet(mBorderHoverColour)) || (mToggleState && IsSet(mBorderHoverActiveColour)))
    {
        ApplyBorderStateColours(mToggleState);
        changed = true;
    }
    changed = changed || HasDistinctHoverImage();
    if (!mHoverText.empty())
    {
        GetLook(kHoverLook).SetText(mHoverText);
        changed = true;
    }
    if (changed)
        repaint();
    SmartComponent::mouseEnter(inEvent);
}

void Button::mouseExit(const juce::MouseEvent& inEvent)
{
    // The hover background is part of the test on exit, because it has to be painted away even
    // when no text or border colour changes.
    const bool hoverColours = mToggleState ? IsSet(mHoverActiveTextColour) || IsSet(mBorderHoverActiveColour)
                                           : IsSet(mHoverTextColour) || IsSet(mBorderHoverColour);
    if (hoverColours || IsSet(CurrentHoverBackground()) || HasDistinctHoverImage())
        repaint();
    if (!mHoverText.empty())
    {
        // Puts the caption of the current state back into the normal look. An empty one is passed
        // over, as it would blank the caption.
        const std::string& text = mToggleState ? mActiveText : mInactiveText;
        if (!text.empty())
            GetLook(kNormalLook).SetText(text);
        repaint();
    }
    SmartComponent::mouseExit(inEvent);
}

// Makes the visible part of the picture react to the mouse rather than the whole rectangle. With
// mAlphaHitTestOff, a point the component accepts counts without a look at picture or background.
bool Button::hitTest(int inX, int inY)
{
    const bool hit = juce::Component::hitTest(inX, inY);
    if (mAlphaHitTestOff && hit)
        return true;
    const std::string path = GetNamedImagePath(mToggleState ? "img-on" : "img-off");
    const juce::Image image = IsSvgPath(path) ? juce::Image() : FindNamedImage(mToggleState ? "img-on" : "img-off");
    if (image.isValid() && getWidth() > 0 && getHeight() > 0)
    {
        // Maps the point from button to picture: with an image 100 pixels wide on a button 50
        // wide, x = 10 looks at column 20. A point outside the image counts as alpha 0. Pixels
        // below the threshold let the mouse through, and one exactly at it is still a hit.
        const int ix = static_cast<int>(static_cast<double>(image.getWidth()) / getWidth() * inX);
        const int iy = static_cast<int>(static_cast<double>(image.getHeight()) / getHeight() * inY);
        const bool inside = ix >= 0 && iy >= 0 && ix < image.getWidth() && iy < image.getHeight();
        const float alpha = inside ? image.getPixelAt(ix, iy).getFloatAlpha() : 0.0f;
        return alpha < mAlphaHitTestThreshold ? false : hit;
    }
    // Without a bitmap for the state, which includes an svg, the background decides: a fully
    // transparent one takes no clicks.
    if (GetLookColour(kBackgroundColour, kNormalLook).getAlpha() == 0)
        return false;
    return hit;
}

void Button::enablementChanged()
{
    SmartComponent::enablementChanged();
    repaint();
    // Without a picture for the state, the foreground shows the enablement.
    if (HasNamedImage(GetStateImageName(mToggleState)))
        return;
    SetNormalColour(kForegroundColour, isEnabled() ? mEnabledForegroundColour : mDisableColour.getARGB());
    repaint();
}

// -- Life cycle and drawing -----------------------------------------------------------------------

void Button::UpdateAfterChildrenLoading()
{
    // Takes the off-state colours from the normal look and uses them for active colours that are
    // not set, so such a button looks the same on as off. This has to happen once and while the
    // button is off: when it is on, the look holds the active colours, and a second run would
    // divide the icon sizes below again.
    const std::uint32_t text = GetLookColour(kTextColour, kNormalLook).getARGB();
    // Buttons built in code (list rows, browser items, close buttons) give
    // their off-state text colour through SetStateTextColours before their
    // children load: taking the drawable's colour over it would lose it.
    if (!mTextColoursSet || !IsSet(mInactiveTextColour))
        mInactiveTextColour = text;
    if (!IsSet(mActiveTextColour))
        mActiveTextColour = mInactiveTextColour;
    mInactiveBackgroundColour = GetLookColour(kBackgroundColour, kNormalLook).getARGB();
    if (!IsSet(mActiveBackgroundColour))
        mActiveBackgroundColour = mInactiveBackgroundColour;
    mInactiveBorderColour = GetLookColour(kBorderColour, kNormalLook).getARGB();
    if (!IsSet(mActiveBorderColour))
        mActiveBorderColour = mInactiveBorderColour;
    if (IsSet(mEnabledForegroundColour))
        mEnabledForegroundColour = GetLookColour(kForegroundColour, kNormalLook).getARGB();
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // Pixels as read become fractions of the laid-out button; a button
    // without a size yet keeps them (a division by 0 would leave infinities
    // that no later layout undoes).
    if (mIcon.mIsIcon && w > 0.0f && h > 0.0f)
    {
        // A 20 pixel font on a 200 pixel wide button becomes 0.1. Without a size of its own the
        // icon takes the height of the caption's font.
        mIcon.mRelativeFontSize =
            (mIcon.mRelativeFontSize > 0.0f ? mIcon.mRelativeFontSize
                                            : GetLook(kNormalLook).GetTextDrawable().GetFont().getHeight()) /
            w;
        if (!mIcon.mAutoLayout)
        {
            // The position is divided before the size, because a missing size is computed from the
            // finished fraction. On a button of 200 by 50, icon-x 20 without icon-w gives 0.1 and
            // 0.9, while icon-y 5 with icon-h 40 gives 0.1 and 0.8.
            mIcon.mX /= w;
            mIcon.mW = mIcon.mW != 0.0f ? mIcon.mW / w : 1.0f - mIcon.mX;
            mIcon.mY /= h;
            mIcon.mH = mIcon.mH != 0.0f ? mIcon.mH / h : 1.0f - mIcon.mY;
        }
    }
    UpdateIcon();
}

void Button::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    // Sends the starting state without a toggle, so that receivers already connected begin in step
    // with the button.
    if (mToggleStatus)
        (*mToggleStatus)(mToggleState ? 1 : 0);
    if (mToggleStatusInverted)
        (*mToggleStatusInverted)(mToggleState ? 0 : 1);
}

// A momentary button that is held down shows the normal look, where SetToggleState has put the
// active colours. The hover look could hide them, since the mouse is usually over the button then.
ADrawable& Button::GetCurrentDrawable()
{
    if (!mIsToggle && mToggleState)
        return GetLook(kNormalLook);
    return SmartComponent::GetCurrentDrawable();
}

juce::Image Button::GetStateImage(bool inOn) const
{
    // An svg state image is no bitmap: it is drawn by DrawStateImage.
    const std::string name = GetStateImageName(inOn);
    // The empty image returned here sends DrawStateImage into its svg branch.
    if (IsSvgPath(GetNamedImagePath(name)))
        return {};
    return FindNamedImage(name);
}

bool Button::LoadStateImage(const std::string& inName, const std::string& inPath)
{
    // A monochrome svg is kept by path and drawn in the caption's colour.
    return LoadNamedImage(inName, inPath, true);
}

// Chooses by priority: disabled, then hover, then plain. The plain name comes back even when no
// such picture is loaded, so callers have to allow for that.
std::string Button::GetStateImageName(bool inOn) const
{
    if (!isEnabled() && HasNamedImage("img-disable"))
        return "img-disable";
    // A button given no hover picture (one built in code with only its on
    // and off pictures) keeps its plain picture while hovered: the missing
    // hover name would make the picture vanish under the mouse.
    const bool hover = IsHovered();
    if (inOn)
        return hover && HasNamedImage("img-hover-on") ? "img-hover-on" : "img-on";
    return hover && HasNamedImage("img-hover-off") ? "img-hover-off" : "img-off";
}

// Paints from back to front: the picture with its hover or disabled tint, the base class's
// content, the icon and last the switch knob.
void Button::DrawStateImage(juce::Graphics& ioGraphics, const juce::Image& inImage)
{
    const auto area = getLocalBounds().toFloat();
    if (inImage.isValid())
    {
        ioGraphics.drawImage(inImage, area);
        // The hover tint is left out while a mouse button is held on the component, so that a
        // press can be told from hovering.
        const bool pressed = isMouseButtonDown(false);
        if (isEnabled() && IsHovered() && !pressed)
        {
            const juce::Colour hover(CurrentHoverBackground());
            if (hover.getAlpha() > 0)
            {
                ioGraphics.setColour(hover);
                // The tint is painted through the picture's alpha, so transparent parts stay
                // clear. An image reported as empty has no shape to follow, and the whole area is
                // filled instead.
                if (VorlakeImageManager::IsImageEmpty(inImage))
                    ioGraphics.fillRect(area);
                else
                    ioGraphics.drawImage(inImage, area, juce::RectanglePlacement::stretchToFit, true);
            }
        }
        if (!isEnabled())
        {
            ioGraphics.setColour(mDisableColour);
            ioGraphics.drawImage(inImage, area);
            // With the last argument true the image serves as a mask for the current colour, so
            // mDisableColour tints just the visible parts of the picture.
            ioGraphics.drawImage(inImage, area, juce::RectanglePlacement::stretchToFit, true);
        }
    }
    else
    {
        const std::string name = isEnabled() ? GetStateImageName(mToggleState) : "img-disable";
        const std::string path = GetNamedImagePath(name);
        juce::Drawable* drawable = IsSvgPath(path) ? VorlakeImageManager::GetInstance()->GetDrawable(path) : nullptr;
        if (drawable != nullptr)
        {
            // The shared drawable is recoloured for this paint only.
            const juce::Colour c = GetLookColour(kTextColour, kNormalLook);
            const juce::Colour black(0xFF000000u);
            ioGraphics.setColour(c);
            // Black parts take the caption's colour and other colours stay. The second replacement
            // must follow the drawing, because the same drawable serves other users of this path.
            drawable->replaceColour(black, c);
            drawable->drawWithin(ioGraphics, area, juce::RectanglePlacement::centred, 1.0f);
            drawable->replaceColour(c, black);
        }
    }
    SmartComponent::PaintContent(ioGraphics);
    DrawIconText(ioGraphics);
    DrawSwitch(ioGraphics);
}

void Button::PaintContent(juce::Graphics& ioGraphics)
{
    DrawStateImage(ioGraphics, GetStateImage(mToggleState));
    PaintDisabledOverlay(ioGraphics);
}

// Covers the current look with the disable colour when no bitmap is shown. DrawStateImage has
// already tinted a bitmap, and a second layer here would tint it twice.
void Button::PaintDisabledOverlay(juce::Graphics& ioGraphics)
{
    if (GetStateImage(mToggleState).isValid() || isEnabled() || mDisableColour.getARGB() == kUnsetArgb)
        return;
    GetCurrentDrawable().FillWithColour(ioGraphics, mDisableColour);
}

// The positions are side bits: 1 top, 2 bottom, 4 left, 8 right. The smaller of the two centring
// gaps serves as margin on both axes. A 20 by 20 knob on a 50 by 24 button at scale 1 has gaps of
// 15 and 2, so the margin is 2 and the knob moves from x = 2 at the left to x = 28 at the right.
juce::Rectangle<float> Button::GetSwitchKnobBounds(bool inOn) const
{
    const float scale = GetRenderScale();
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float sw = scale * mSwitch.mWidth;
    const float sh = scale * mSwitch.mHeight;
    const float m = std::min((w - sw) / 2.0f, (h - sh) / 2.0f);
    switch (inOn ? mSwitch.mActivePosition : mSwitch.mPosition)
    {
        case 1:
        case 4:
            return {m, m, sw, sh};
        case 2:
            return {m, h - sh - m, sw, sh};
        case 8:
            return {w - sw - m, m, sw, sh};
        // Other values, combined sides included, put the knob at the button's origin without a
        // margin.
        default:
            return {0.0f, 0.0f, sw, sh};
    }
}

void Button::DrawSwitch(juce::Graphics& ioGraphics)
{
    if (!mSwitch.mOn)
        return;
    const float scale = GetRenderScale();
    const juce::Rectangle<float> knob = GetSwitchKnobBounds(mToggleState);
    const float thickness = scale * mSwitch.mBorderThickness;
    const juce::Colour fill(mSwitch.mHasInactiveColour && !mToggleState ? mSwitch.mInactiveColour : mSwitch.mColour);
    const ADrawable& look = GetLook(kNormalLook);
    const int corners = look.GetRoundedCorners();
    juce::Path shape;
    float cornerSize = 0.0f;
    if (corners != 0)
    {
        cornerSize = look.GetRoundedCornersSize();
        // A corner is rounded when one of its two sides is set: 5 is top or left, 9 top or right,
        // 6 bottom or left, 10 bottom or right. The value 15 rounds the four corners, and 1 rounds
        // just the upper two.
        shape.addRoundedRectangle(knob.getX(), knob.getY(), knob.getWidth(), knob.getHeight(), cornerSize, cornerSize,
                                  (corners & 5) != 0, (corners & 9) != 0, (corners & 6) != 0, (corners & 10) != 0);
    }
    else
        shape.addRectangle(knob);
    if (mSwitch.mShadowRadius > 0.0f)
    {
        // A drop shadow needs a radius above 0, and the cast would turn a scaled radius such as
        // 0.6 into 0, hence the minimum of 1.
        const juce::DropShadow shadow(
            juce::Colour(mSwitch.mShadowColour), std::max(1, static_cast<int>(mSwitch.mShadowRadius * scale)),
            {static_cast<int>(scale * mSwitch.mShadowX), static_cast<int>(scale * mSwitch.mShadowY)});
        if (corners == 0)
            shadow.drawForRectangle(ioGraphics, knob.toNearestInt());
        else if (knob.getWidth() == knob.getHeight() && 2.0f * cornerSize >= knob.getWidth())
        {
            // A square knob whose corners reach half its side reads as a
            // circle: it casts a circle's shadow even when only some of its
            // corners are rounded.
            juce::Path circle;
            circle.addEllipse(knob);
            shadow.drawForPath(ioGraphics, circle);
        }
        else
            shadow.drawForPath(ioGraphics, shape);
    }
    // The fill follows the shadow, so the knob covers the part beneath it, and the border goes on
    // last along the knob's edge.
    ioGraphics.setColour(fill);
    ioGraphics.fillPath(shape);
    if (thickness > 0.0f)
    {
        ioGraphics.setColour(juce::Colour(mSwitch.mBorderColour));
        if (corners != 0)
            ioGraphics.drawRoundedRectangle(knob, cornerSize, thickness);
        else
            ioGraphics.drawRect(knob, thickness);
    }
}

} // namespace Vorlake::JuceVorlakeLib
