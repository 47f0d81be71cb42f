/*
 * Draws the closed state of a combo box: its text and an optional drop-down glyph beside it.
 * SetComboboxViewAttributes reads the node and hands the glyph's settings to SetUpDropDown, and
 * SetDisplayedText then puts in each new text. The glyph's size and offsets are used twice:
 * LayoutDropDown narrows the text rectangle to leave room for it, and GetDropDownBounds places it
 * when PaintContent runs. They are kept unscaled and multiplied by the render scale at each use,
 * so a change of scale needs no new reading of the node.
 */
#include "widgets/Combobox.h"

#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"
#include "graphics/AFont.h"
#include "widgets/TextColourHover.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// The drop-down glyph of the icon font (U+E908).
constexpr const char* kDefaultDropDownIcon = "\xEE\xA4\x88";

// A colour that neither the node nor its style gives comes back as kUnsetColour, so that callers
// can test it with IsSet and fall back on another colour.
juce::Colour ReadColour(const char* inName, const XmlNode& inNode, const XmlNode* inStyle, SShared& ioShared)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inNode, inStyle);
    return attribute ? AColour::ColourFromAttribute(attribute, ioShared) : juce::Colour(SmartComponent::kUnsetColour);
}

// The marker is an ordinary ARGB value: a node that writes exactly that colour is treated as
// having written none.
bool IsSet(juce::Colour inColour)
{
    return inColour.getARGB() != SmartComponent::kUnsetColour;
}
} // namespace

ComboboxView::ComboboxView(const std::string& inName) : SmartComponent(inName) {}

// Shortens UTF-8 text to at most inMaxBytes bytes without splitting a character, so the result can
// be shorter than the limit. With a limit of 4, "abcé" has 5 bytes, as é takes two: index 4 is the
// second byte of é, the loop steps back to 3, and "abc" remains.
void ComboboxView::CutUtf8(std::string& ioText, std::size_t inMaxBytes)
{
    if (ioText.size() <= inMaxBytes)
        return;
    // The text is longer than the limit here, so ioText[cut] is a valid index. Continuation bytes
    // have the form 10xxxxxx, which the mask picks out.
    std::size_t cut = inMaxBytes;
    // Back to the first byte of the character the limit falls into.
    while (cut > 0 && (static_cast<unsigned char>(ioText[cut]) & 0xC0u) == 0x80u)
        --cut;
    ioText.resize(cut);
}

void ComboboxView::SetComboboxViewAttributes(const XmlNode& inNode, SShared& ioShared)
{
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    const ConstantTable& doubles = ioShared.mDoubleConstants;
    // -1 means no limit. The limit is applied in bytes by CutUtf8, so an accented letter uses up
    // more than one.
    mNbCharMax = XMLUtils::GetAttributeWithMax<std::int32_t>("nb-char-max", &inNode, style, -1, doubles);
    mDefaultText = ioShared.ExpandConstants(XMLUtils::GetStringAttribute("default-text", &inNode, style, ""));
    mTextDisplayed = XMLUtils::GetBoolAttribute("text-displayed", &inNode, style, true);
    // Without this attribute no other drop-down attribute is read and the glyph's members keep
    // their values. With it set to false they are still read, and the check for incompatible
    // attributes still runs.
    if (XMLUtils::GetAttribute("display-drop-down", &inNode, style) == nullptr)
        return;
    const bool display = XMLUtils::GetBoolAttribute("display-drop-down", &inNode, style, false);
    const std::string icon = ioShared.ExpandConstants(
        XMLUtils::GetStringAttribute("custom-dropdown-icon", &inNode, style, kDefaultDropDownIcon));
    const int offsetX = XMLUtils::GetAttributeWithMax<int>("dropdown-icon-offset-x", &inNode, style, 0, doubles);
    const int offsetY = XMLUtils::GetAttributeWithMax<int>("dropdown-icon-offset-y", &inNode, style, 0, doubles);
    const float size = XMLUtils::GetAttributeWithMax<float>("drop-down-size", &inNode, style, -1.0f, doubles);
    const std::string fontName =
        ioShared.ExpandConstants(XMLUtils::GetStringAttribute("drop-down-font", &inNode, style, "Vorlake.ttf"));
    const juce::Font font = AFont::GetInstance()->GetFont(fontName);
    const bool responsive = XMLUtils::GetBoolAttribute("responsive-drop-down", &inNode, style, false);
    const juce::Colour colour = ReadColour("drop-down-color", inNode, style, ioShared);
    const bool onLeft = XMLUtils::GetBoolAttribute("drop-down-on-left", &inNode, style, false);
    const juce::Colour hover = ReadColour("drop-down-hover-color", inNode, style, ioShared);
    if (IsSet(hover))
        SetRepaintOnMouseActivity(true);
    SetUpDropDown(display, colour, hover, font, icon, size, responsive, offsetX, offsetY, onLeft);
}

void ComboboxView::SetUpDropDown(bool inDisplay, juce::Colour inColour, juce::Colour inHoverColour,
                                 const juce::Font& inFont, const std::string& inIcon, float inSize, bool inResponsive,
                                 int inOffsetX, int inOffsetY, bool inOnLeft)
{
    mDisplayDropDown = inDisplay;
    mDropDownColour = inColour;
    mDropDownHoverColour = inHoverColour;
    mDropDownFont = inFont;
    mDropDownIcon = inIcon;
    mDropDownSize = inSize;
    mResponsiveDropDown = inResponsive;
    mDropDownOffsetX = inOffsetX;
    mDropDownOffsetY = inOffsetY;
    mDropDownOnLeft = inOnLeft;
    if (inDisplay)
    {
        // A long text ends in an ellipsis before the glyph.
        GetTextDrawable().SetEllipsize(true);
        GetTextDrawable().NotifyChanged();
    }
    // A responsive glyph takes its horizontal place from the text, so a fixed horizontal offset is
    // refused, even when the glyph is not displayed. The members are already written when this
    // throws.
    if (inResponsive && inOffsetX != 0)
        KYV_THROW("Incompatible attributes ('dropdown-icon-offset-x' and 'responsive-drop-down') on component ",
                  getName().toStdString());
}

// Cuts ioText in place, so the caller gets the shortened text back. A default text, when there is
// one, is shown instead of the value, but kTextChanged carries the cut value in either case, and
// also when the text is not displayed.
void ComboboxView::SetDisplayedText(std::string& ioText)
{
    if (mNbCharMax >= 0)
        CutUtf8(ioText, static_cast<std::size_t>(mNbCharMax));
    if (mTextDisplayed)
        SetText(mDefaultText.empty() ? ioText : mDefaultText);
    LayoutDropDown();
    Emit(kTextChanged, ioText);
    repaint();
}

// Takes the glyph's room off the text rectangle. Say the declared rectangle starts at x 5 in a box
// of 100 by 20, and the box grows to 200 by 40 with no glyph size or offset: x becomes 10, 40
// pixels are reserved, and the text gets 200 - 40 - 10 = 150. With the glyph on the left, the text
// starts at 50 and keeps that width.
void ComboboxView::LayoutDropDown()
{
    if (!mDisplayDropDown)
        return;
    TextDrawable& text = GetTextDrawable();
    const int w = getWidth();
    const int h = getHeight();
    // Before the box has a size there is nothing to lay out, and the text
    // rectangle must stay as the node declares it.
    if (w <= 0 || h <= 0)
        return;
    if (!mHasTextBase)
    {
        // Captured once, at the first layout with a real size, because SetBounds below overwrites
        // the declared rectangle. The size stored with it cannot be zero, so the divisions below
        // are defined.
        mTextBase = text.GetDrawBounds();
        mTextBaseSize = {w, h};
        mHasTextBase = true;
    }
    // The declared rectangle follows the box's size.
    const float sx = static_cast<float>(w) / static_cast<float>(mTextBaseSize.x);
    const float sy = static_cast<float>(h) / static_cast<float>(mTextBaseSize.y);
    const juce::Rectangle<float> base(mTextBase.getX() * sx, mTextBase.getY() * sy, mTextBase.getWidth() * sx,
                                      mTextBase.getHeight() * sy);
    const float scale = GetRenderScale();
    // A negative glyph size means the glyph is as tall as the box, and its room is then the box's
    // height.
    const float reserved = mDropDownSize < 0.0f ? static_cast<float>(h) + scale * static_cast<float>(mDropDownOffsetX)
                                                : scale * (static_cast<float>(mDropDownOffsetX) + mDropDownSize);
    const int reservedPixels = static_cast<int>(reserved);
    const float width = std::max(0.0f, static_cast<float>(w - reservedPixels) - base.getX());
    // Moved from the declared position, so repeated layouts do not add up.
    const float x = mDropDownOnLeft ? base.getX() + static_cast<float>(reservedPixels) : base.getX();
    text.SetBounds({x, base.getY(), width, base.getHeight()});
}

// Gives the font and size shared by painting and placing the glyph. The width is at least the
// height, so a narrow glyph still gets a square cell.
juce::Font ComboboxView::GlyphFont(float& outHeight, float& outWidth) const
{
    outHeight = mDropDownSize < 0.0f ? static_cast<float>(getHeight()) : GetRenderScale() * mDropDownSize;
    const juce::Font font = mDropDownFont.withPointHeight(outHeight);
    outWidth = std::max(outHeight, font.getStringWidthFloat(juce::String::fromUTF8(mDropDownIcon.c_str())));
    return font;
}

juce::Rectangle<int> ComboboxView::GetDropDownBounds() const
{
    if (!mDisplayDropDown)
        return {};
    float height = 0.0f;
    float iconWidth = 0.0f;
    GlyphFont(height, iconWidth);
    const float scale = GetRenderScale();
    // With a box 200 wide, a scale of 1, an offset of 4 and a glyph 20 wide, a glyph on the right
    // starts at 176.
    int x = mDropDownOnLeft ? static_cast<int>(scale * static_cast<float>(mDropDownOffsetX))
                            : getWidth() - static_cast<int>(scale * static_cast<float>(mDropDownOffsetX) + iconWidth);
    // The glyph moves next to the text, half its own width away, but not past the fixed place
    // found above. In the same example, a text ending at 60 puts it at 70, while one ending at 190
    // leaves it at 176.
    if (mResponsiveDropDown)
    {
        const TextDrawable& text = GetTextDrawable();
        const juce::Rectangle<float> measured = text.MeasureText(text.GetText(), text.GetEllipsize());
        if (mDropDownOnLeft)
            x = std::max(x, static_cast<int>(measured.getX() - 1.5f * iconWidth));
        else
            x = std::min(x, static_cast<int>(measured.getRight() + 0.5f * iconWidth));
    }
    return {x, static_cast<int>(scale * static_cast<float>(mDropDownOffsetY)), static_cast<int>(iconWidth),
            getHeight()};
}

void ComboboxView::PaintContent(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintContent(ioGraphics);
    if (mDisplayDropDown)
    {
        float height = 0.0f;
        float iconWidth = 0.0f;
        const juce::Font font = GlyphFont(height, iconWidth);
        // The box's own text colour: a hover or disabled look's text colour
        // is not the icon's (it has "drop-down-hover-color" for the hover).
        juce::Colour colour = GetTextDrawable().GetTextColour();
        // The hover colour wins over the glyph's own colour, which wins over the text colour.
        if (IsHovered() && IsSet(mDropDownHoverColour))
            colour = mDropDownHoverColour;
        else if (IsSet(mDropDownColour))
            colour = mDropDownColour;
        ioGraphics.setColour(colour);
        ioGraphics.setFont(font);
        ioGraphics.drawText(juce::String::fromUTF8(mDropDownIcon.c_str()), GetDropDownBounds(),
                            juce::Justification::left, false);
    }
    // Painted after the glyph, so that the overlay and the disabled veil cover it too.
    PaintOverlay(ioGraphics);
    // A disabled box is veiled with the disabled colour, as other components are.
    PaintDisabledOverlay(ioGraphics);
}

void ComboboxView::mouseEnter(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseEnter(inEvent);
    if (IsSet(mDropDownHoverColour))
        repaint();
}

void ComboboxView::mouseExit(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseExit(inEvent);
    if (IsSet(mDropDownHoverColour) && IsEnabledForMouse())
        repaint();
}

void ComboboxView::UpdateAfterChildrenLoading()
{
    LayoutDropDown();
}

void ComboboxView::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    LayoutDropDown();
}

void ComboboxView::ReadExtraAttributes(const XmlNode* inNode, const XmlNode* inStyleNode, SShared& ioShared)
{
    SmartComponent::ReadExtraAttributes(inNode, inStyleNode, ioShared);
    ReadTextColourHover(*this, inNode, inStyleNode, ioShared, juce::Colour(kUnsetColour));
}

} // namespace Vorlake::JuceVorlakeLib
