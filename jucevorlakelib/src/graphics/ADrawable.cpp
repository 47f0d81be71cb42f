/*
 * Implements a composite drawable made of a background fill, a border stroke, a text and a
 * foreground fill, plus own settings for corners, border sides, offset and text display.
 * InitFromXML fills the parts first and then the own settings, some of which are derived from what
 * the parts have read. The geometry methods turn bounds, corners and border into shapes, and Paint
 * draws the parts over one another with them. Parent, render context, repaint handler and
 * reference bounds are passed on to all four parts, which lets each part inherit from the same
 * part of a parent composite. Getters look up effective values, so that unset properties fall back
 * instead of counting as zero.
 */
#include "graphics/ADrawable.h"

#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AFont.h"
#include "graphics/DrawableGeometry.h"
#include "graphics/DrawableReading.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using DeclarativeUI::AttributeAccessor;
using DeclarativeUI::AttributeKind;
using DeclarativeUI::AttributesTable;
using DeclarativeUI::AttributeValue;

namespace
{
// A rectangle with either side at zero or below counts as no bounds at all; callers then use a
// fallback.
bool HasPositiveSize(juce::Rectangle<float> inBounds)
{
    return inBounds.getWidth() > 0 && inBounds.getHeight() > 0;
}

DrawableShape PathShape(juce::Path inPath, juce::Rectangle<float> inBounds)
{
    DrawableShape shape;
    shape.mKind = DrawableShape::kPath;
    // The path has to be measured here, before the next line moves it away. Its own bounds are
    // used only when the given ones have no area.
    shape.mBounds = HasPositiveSize(inBounds) ? inBounds : inPath.getBounds();
    shape.mPath = std::move(inPath);
    return shape;
}

// The sides of the mask as open sub-paths, in the order top, right, bottom,
// left; a side continues the previous one when that is drawn. Square ends
// without a neighbour reach half the thickness further, so that a lone side
// covers the whole edge.
juce::Path SidesOutline(float inL, float inT, float inW, float inH, float inCornerSize, int inCorners, int inSides,
                        float inThickness)
{
    // x and y are the right and bottom edges, while inL and inT are the left and top ones.
    const float x = inL + inW, y = inT + inH, half = inThickness / 2;
    // Each radius is capped at half the side, so that two rounded corners on one edge meet at most
    // in its middle: size 30 on a width of 40 gives m = 20. Width and height are capped
    // separately, so a corner can become elliptical.
    const float m = std::min(inCornerSize, inW / 2), n = std::min(inCornerSize, inH / 2);
    // Distance of the curve's control points from the corner. With m = 10 the curve leaves the
    // edge 10 before the corner and its control point lies 4.5 before it, which comes close to a
    // quarter circle.
    const float cm = 0.45f * m, cn = 0.45f * n;
    const bool top = (inSides & ADrawable::kTop) != 0, right = (inSides & ADrawable::kRight) != 0;
    const bool bottom = (inSides & ADrawable::kBottom) != 0, left = (inSides & ADrawable::kLeft) != 0;
    // One shared bit is enough to round a corner: 5 is bits 1 and 4, 9 is bits 1 and 8, so a mask
    // of 1 rounds both top left and top right, and a mask of 2 both bottom corners.
    const bool tl = (inCorners & 5) != 0, tr = (inCorners & 9) != 0;
    const bool bl = (inCorners & 6) != 0, br = (inCorners & 10) != 0;
    juce::Path path;
    // The sides run clockwise, and each one ends where the next begins. A corner's curve belongs
    // to the side that arrives at it and is drawn only if the following side is drawn too;
    // otherwise the line just stops short of the rounded corner.
    if (top)
    {
        path.startNewSubPath(tl ? inL + m : (left ? inL : inL - half), inT);
        if (tr)
        {
            path.lineTo(x - m, inT);
            if (right)
                path.cubicTo(x - cm, inT, x, inT + cn, x, inT + n);
        }
        else
            path.lineTo(right ? x : x + half, inT);
    }
    if (right)
    {
        // With the top drawn, the pen already stands at (x, inT + n) after a curve or at the
        // corner itself, so a new sub-path would break the join. Only a right side without a top
        // needs its own start.
        if (!top)
            path.startNewSubPath(x, tr ? inT + n : inT - half);
        if (br)
        {
            path.lineTo(x, y - n);
            if (bottom)
                path.cubicTo(x, y - cn, x - cm, y, x - m, y);
        }
        else
            path.lineTo(x, bottom ? y : y + half);
    }
    if (bottom)
    {
        if (!right)
            path.startNewSubPath(br ? x - m : x + half, y);
        if (bl)
        {
            path.lineTo(inL + m, y);
            if (left)
                path.cubicTo(inL + cm, y, inL, y - cn, inL, y - n);
        }
        else
            path.lineTo(left ? inL : inL - half, y);
    }
    // The left side comes last because its final curve, at the top left corner, ends at (inL + m,
    // inT), which is the point where the top side began.
    if (left)
    {
        if (!bottom)
            path.startNewSubPath(inL, bl ? y - n : y + half);
        if (tl)
        {
            path.lineTo(inL, inT + n);
            if (top)
                path.cubicTo(inL, inT + cn, inL + cm, inT, inL + m, inT);
        }
        else
            path.lineTo(inL, top ? inT : inT - half);
    }
    return path;
}

// The closing full stop is part of the result, so it belongs at the very end of a message.
std::string Quoted(const std::string& inText)
{
    return "\"" + inText + "\".";
}

// A plain function pointer that picks one part out of a drawable. Only lambdas without captures
// convert to it.
template <class Part>
using PartOf = const Part& (*)(const ADrawable&);
} // namespace

ADrawable::ADrawable(std::string inName) : IDrawable(std::move(inName)) {}

// -- Attribute table -----------------------------------------------------------

const AttributesTable& ADrawable::GetAttributes() const
{
    // Built on the first call and then shared by all drawables. This works because the rows hold
    // no drawable; each getter and setter is handed the one it should act on.
    static const AttributesTable table = [] {
        AttributesTable result("drawable");
        AddDrawableAttributes(result);
        return result;
    }();
    return table;
}

// Builds the rows in two steps: the parts' own tables are imported under a prefix, with a function
// that finds the part in a drawable, and then the rows follow that act on the drawable itself or
// need special handling of the text.
void ADrawable::AddDrawableAttributes(AttributesTable& ioTable)
{
    // Temporary parts, needed because GetAttributes is called on an object. The one fill serves
    // both the bg- and the fg- import.
    const FilledDrawable filled;
    const StrokeDrawable stroke;
    const TextDrawable text;
    DrawableRows::Import<ADrawable, FilledDrawable>(
        ioTable, "bg-", filled.GetAttributes(),
        PartOf<FilledDrawable>([](const ADrawable& inD) -> const FilledDrawable& { return inD.mBackground; }));
    DrawableRows::Import<ADrawable, FilledDrawable>(
        ioTable, "fg-", filled.GetAttributes(),
        PartOf<FilledDrawable>([](const ADrawable& inD) -> const FilledDrawable& { return inD.mForeground; }));
    DrawableRows::Import<ADrawable, TextDrawable>(
        ioTable, "", text.GetAttributes(),
        PartOf<TextDrawable>([](const ADrawable& inD) -> const TextDrawable& { return inD.mText; }));
    DrawableRows::Import<ADrawable, StrokeDrawable>(
        ioTable, "border-", stroke.GetAttributes(),
        PartOf<StrokeDrawable>([](const ADrawable& inD) -> const StrokeDrawable& { return inD.mBorder; }));

    // Supplies the two usual endings of a row, no parser of its own and plain kWritable, so that
    // only the exceptions below spell them out.
    const auto add = [&](const char* inName, AttributeKind inKind, AttributeValue inDefault,
                         std::function<AttributeValue(const ADrawable&)> inGet,
                         std::function<void(ADrawable&, const AttributeValue&)> inSet,
                         std::function<AttributeValue(const std::string&, const std::string&)> inParser = {},
                         std::uint32_t inFlags = AttributeAccessor::kWritable) {
        DrawableRows::Add<ADrawable>(ioTable, inName, inKind, std::move(inDefault), std::move(inGet), std::move(inSet),
                                     std::move(inParser), inFlags);
    };
    // The title is the drawable's name and the one row added here that also carries kNotCopied.
    add(
        "title", AttributeKind::String, std::string(),
        [](const ADrawable& inD) { return AttributeValue(inD.GetName()); },
        [](ADrawable& ioD, const AttributeValue& inV) { ioD.SetName(static_cast<const std::string&>(inV)); }, {},
        AttributeAccessor::kWritable | AttributeAccessor::kNotCopied);
    add(
        "border", AttributeKind::Bool, false,
        [](const ADrawable& inD) { return AttributeValue(inD.GetBorderEnabled()); },
        [](ADrawable& ioD, const AttributeValue& inV) { ioD.SetBorderEnabled(static_cast<bool>(inV)); });
    add(
        "border-style", AttributeKind::Int, kAllSides,
        [](const ADrawable& inD) { return AttributeValue(inD.GetBorderStyle()); },
        [](ADrawable& ioD, const AttributeValue& inV) { ioD.SetBorderStyle(static_cast<int>(inV)); });
    // The parser takes the same letters as InitFromXML, with the same limit of two, so both ways
    // of setting the corners read a text alike.
    add(
        "rounded-corners", AttributeKind::Int, 0,
        [](const ADrawable& inD) { return AttributeValue(inD.GetRoundedCorners()); },
        [](ADrawable& ioD, const AttributeValue& inV) { ioD.SetRoundedCorners(static_cast<int>(inV)); },
        [](const std::string& inText, const std::string& inName) {
            return AttributeValue(GetSidesFromAttribute(inText, inName, 2));
        });
    add(
        "rounded-corners-size", AttributeKind::Double, 0.0,
        [](const ADrawable& inD) { return AttributeValue(inD.GetRoundedCornersSize()); },
        [](ADrawable& ioD, const AttributeValue& inV) { ioD.SetRoundedCornersSize(static_cast<float>(inV)); });
    add(
        "border-offset", AttributeKind::Double, 0.0,
        [](const ADrawable& inD) { return AttributeValue(inD.GetBorderOffset()); },
        [](ADrawable& ioD, const AttributeValue& inV) { ioD.SetBorderOffset(static_cast<float>(inV)); });
    add(
        "text", AttributeKind::String, std::string(),
        [](const ADrawable& inD) { return AttributeValue(inD.GetText()); },
        [](ADrawable& ioD, const AttributeValue& inV) { ioD.SetText(static_cast<const std::string&>(inV)); });
    add(
        "ellipsize", AttributeKind::Bool, false,
        [](const ADrawable& inD) { return AttributeValue(inD.mText.GetEllipsize()); },
        [](ADrawable& ioD, const AttributeValue& inV) { ioD.mText.SetEllipsize(static_cast<bool>(inV)); });
    // One component of the text's draw bounds; the others stay.
    const auto addTextBound = [&](const char* inName, int inIndex) {
        // inIndex is captured by value because the stored getter and setter outlive the call of
        // addTextBound.
        add(
            inName, AttributeKind::Double, 0.0,
            [inIndex](const ADrawable& inD) {
                const juce::Rectangle<float> bounds = inD.mText.GetDrawBounds();
                const float values[] = {bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight()};
                return AttributeValue(values[inIndex]);
            },
            [inIndex](ADrawable& ioD, const AttributeValue& inV) {
                const juce::Rectangle<float> bounds = ioD.mText.GetDrawBounds();
                float values[] = {bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight()};
                values[inIndex] = static_cast<float>(inV);
                // All four components are written back, the other three as they are drawn now.
                // Negative sizes become zero: with bounds 10, 20, 100, 30 a text-w of -5 gives 10,
                // 20, 0, 30. Positions may be negative.
                ioD.mText.SetBounds({values[0], values[1], std::max(0.0f, values[2]), std::max(0.0f, values[3])});
            });
    };
    // The index is the position in the values arrays above, in the order x, y, width, height.
    addTextBound("text-x", 0);
    addTextBound("text-y", 1);
    addTextBound("text-w", 2);
    addTextBound("text-h", 3);
    add(
        "text-color", AttributeKind::Colour, juce::Colour(0xFF000000u),
        [](const ADrawable& inD) { return AttributeValue(inD.mText.GetTextColour()); },
        [](ADrawable& ioD, const AttributeValue& inV) { ioD.SetTextColour(static_cast<juce::Colour>(inV)); });
    add(
        "text-justify", AttributeKind::Int, 36,
        [](const ADrawable& inD) { return AttributeValue(inD.mText.GetJustification()); },
        [](ADrawable& ioD, const AttributeValue& inV) { ioD.mText.SetJustification(static_cast<int>(inV)); },
        [](const std::string& inText, const std::string& inName) {
            return AttributeValue(TextDrawable::GetJustificationFromAttribute(inText, inName));
        });
    add(
        "text-display", AttributeKind::Bool, true,
        [](const ADrawable& inD) { return AttributeValue(inD.GetTextDisplay()); },
        [](ADrawable& ioD, const AttributeValue& inV) { ioD.SetTextDisplay(static_cast<bool>(inV)); });
    add(
        "fitted-max-lines", AttributeKind::Int, 1000,
        [](const ADrawable& inD) { return AttributeValue(inD.mText.GetFittedMaxLines()); },
        [](ADrawable& ioD, const AttributeValue& inV) { ioD.mText.SetFittedMaxLines(static_cast<int>(inV)); });
    add(
        "fitted-horizontal-squeeze", AttributeKind::Double, 0.0,
        [](const ADrawable& inD) { return AttributeValue(inD.mText.GetFittedMaxAmount()); },
        [](ADrawable& ioD, const AttributeValue& inV) { ioD.mText.SetFittedMaxAmount(static_cast<float>(inV)); });
    add(
        "fontsize", AttributeKind::Double, 14.0,
        [](const ADrawable& inD) { return AttributeValue(inD.mText.GetFontSize()); },
        [](ADrawable& ioD, const AttributeValue& inV) { ioD.mText.SetFontSize(static_cast<float>(inV)); });
    // The text stores a font and not its name, so AFont translates in both directions.
    add(
        "font", AttributeKind::String, std::string("<Sans-Serif>"),
        [](const ADrawable& inD) { return AttributeValue(AFont::GetInstance()->GetFontName(inD.mText.GetBaseFont())); },
        [](ADrawable& ioD, const AttributeValue& inV) {
            ioD.mText.SetFont(AFont::GetInstance()->GetFont(static_cast<const std::string&>(inV)));
        });
    add(
        "underline", AttributeKind::Bool, false,
        [](const ADrawable& inD) { return AttributeValue(inD.mText.GetUnderline()); },
        [](ADrawable& ioD, const AttributeValue& inV) { ioD.mText.SetUnderline(static_cast<bool>(inV)); });
    // A yes-or-no view of the case mode; writing false sets kAsWritten, whatever mode was there
    // before.
    add(
        "uppercase", AttributeKind::Bool, false,
        [](const ADrawable& inD) { return AttributeValue(inD.mText.GetCaseMode() == TextDrawable::kUpperCase); },
        [](ADrawable& ioD, const AttributeValue& inV) {
            ioD.mText.SetCaseMode(static_cast<bool>(inV) ? TextDrawable::kUpperCase : TextDrawable::kAsWritten);
        });
}

// -- Reading -------------------------------------------------------------------

void ADrawable::InitFromXML(const XmlNode* inNode, const XmlNode* inStyleNode,
                            const DeclarativeUI::BasicShared& inShared, std::string_view inPrefix, bool inReadBounds)
{
    using namespace DrawableReading;
    namespace XMLUtils = DeclarativeUI::XMLUtils;
    // Parts are read before the drawable's own settings, because the border test further down asks
    // mBorder for its thickness. The copy into a std::string is needed to append the part names to
    // the prefix.
    const std::string prefix(inPrefix);
    // A part rereads itself only when the node speaks of it, so that a hover
    // look naming only bg-color keeps inheriting everything else.
    if (XMLUtils::HasAttributeWithPrefix(prefix + "bg-", inNode, inStyleNode))
        mBackground.InitFromXML(inNode, inStyleNode, inShared, prefix + "bg-", false);
    // border-offset and border-style begin with this prefix as well, so either of them also makes
    // the stroke reread itself, although the drawable keeps both values.
    if (XMLUtils::HasAttributeWithPrefix(prefix + "border-", inNode, inStyleNode))
        mBorder.InitFromXML(inNode, inStyleNode, inShared, prefix + "border-", false);
    // The prefix has no dash here, so that the plain text attribute counts too. The final true
    // lets the text read its own bounds; the other parts pass false.
    if (XMLUtils::HasAttributeWithPrefix(prefix + "text", inNode, inStyleNode))
        mText.InitFromXML(inNode, inStyleNode, inShared, prefix, true);
    if (XMLUtils::HasAttributeWithPrefix(prefix + "fg-", inNode, inStyleNode))
        mForeground.InitFromXML(inNode, inStyleNode, inShared, prefix + "fg-", false);

    // An absent or empty text leaves the present mask alone. The size, offset, border and
    // text-display values below are assigned in any case, so reading again without these
    // attributes clears them.
    if (const auto corners = ReadText("rounded-corners", prefix, inNode, inStyleNode, inShared);
        corners && !corners->empty())
        mRoundedCorners = GetSidesFromAttribute(*corners, GetName(), 2);
    mCornerSize = ReadFloat("rounded-corners-size", prefix, inNode, inStyleNode, inShared);
    // A corner size alone rounds every corner.
    if (mCornerSize && *mCornerSize > 0 && GetRoundedCorners() == 0)
        mRoundedCorners = kAllSides;
    mBorderOffset = ReadFloat("border-offset", prefix, inNode, inStyleNode, inShared);
    // Up to three letters fit, as in "tlr" for all but the bottom. All four sides are written as
    // "a" or "1", since "tblr" is too long.
    if (const auto style = ReadText("border-style", prefix, inNode, inStyleNode, inShared); style && !style->empty())
        mBorderStyle = GetSidesFromAttribute(*style, GetName(), 3);
    // An explicit false is a stored value and keeps the border off in spite of a thickness,
    // because the test below acts only when nothing was read. If the border is already on through
    // inheritance, no own value is stored either.
    mBorderEnabled = ReadBool("border", prefix, inNode, inStyleNode, inShared);
    // A border thickness alone turns the border on.
    if (mBorder.GetThickness() > 0 && !mBorderEnabled && !GetBorderEnabled())
        mBorderEnabled = true;
    mTextDisplay = ReadBool("text-display", prefix, inNode, inStyleNode, inShared);
    if (inReadBounds)
        ReadBoundsFromXML(inNode, inStyleNode, inShared, prefix);
    // The names read there carry no prefix, so a look read under a prefix must not pick them up
    // from the same node.
    if (prefix.empty())
        ReadOlderAttributes(inNode, inStyleNode, inShared);
}

// Reads unprefixed attributes straight into the background and the text. It runs at the end of
// InitFromXML, so what it finds replaces what the parts have read themselves; absent attributes
// change nothing.
void ADrawable::ReadOlderAttributes(const XmlNode* inNode, const XmlNode* inStyleNode,
                                    const DeclarativeUI::BasicShared& inShared)
{
    using namespace DrawableReading;
    if (Gradient::HasAttributes(inNode, inStyleNode, ""))
    {
        Gradient gradient;
        gradient.ReadType(inNode, inStyleNode, inShared, GetName(), "");
        mBackground.SetGradient(gradient);
    }
    if (const auto font = ReadText("font", "", inNode, inStyleNode, inShared); font && !font->empty())
        mText.SetFont(AFont::GetInstance()->GetFont(*font));
    if (const auto size = ReadFloat("fontsize", "", inNode, inStyleNode, inShared))
        mText.SetFontSize(*size);
    if (const auto ellipsize = ReadBool("ellipsize", "", inNode, inStyleNode, inShared))
        mText.SetEllipsize(*ellipsize);
    // The fitted limits are read only in this layout mode, so the mode must already be known when
    // this runs. InitFromXML ensures that by reading the text part first.
    if (mText.GetLayoutMode() == TextDrawable::kFitted)
    {
        if (const auto lines = ReadInt("fitted-max-lines", "", inNode, inStyleNode, inShared))
            mText.SetFittedMaxLines(*lines);
        if (const auto squeeze = ReadFloat("fitted-horizontal-squeeze", "", inNode, inStyleNode, inShared))
            mText.SetFittedMaxAmount(*squeeze);
    }
    // The value is read as a number, and anything other than zero switches underlining on. The
    // same holds for uppercase, where an explicit 0 goes back to kAsWritten.
    if (const auto underline = ReadFloat("underline", "", inNode, inStyleNode, inShared))
        mText.SetUnderline(*underline != 0);
    if (const auto upper = ReadFloat("uppercase", "", inNode, inStyleNode, inShared))
        mText.SetCaseMode(*upper != 0 ? TextDrawable::kUpperCase : TextDrawable::kAsWritten);
    if (const auto spacing = ReadFloat("text-spacing", "", inNode, inStyleNode, inShared))
        mText.SetCharSpacing(*spacing);
}

// Turns a flag text into a mask of sides. The drawable's name is used only in the messages, and
// inMaxLetters limits the letter form but not the numeric one.
int ADrawable::GetSidesFromAttribute(const std::string& inText, const std::string& inDrawableName, int inMaxLetters)
{
    char* end = nullptr;
    // When no number can be read, end stays at the start of the text; that tells "0" from letters.
    // Base 0 also accepts hexadecimal, so "0x1" counts as 1. The number is a switch and not a
    // mask: 1 means all sides, any other number none.
    const long number = std::strtol(inText.c_str(), &end, 0);
    if (end != inText.c_str())
        return number == 1 ? kAllSides : 0;
    // An empty text gets past the number test too and is refused here.
    if (inText.empty() || static_cast<int>(inText.size()) > inMaxLetters)
        KYV_THROW("Bad corner flag for drawable ", inDrawableName, ": ", Quoted(inText));
    int mask = 0;
    // Letters are combined, so their order and repetition do not matter: "tl" and "LT" both give
    // kTop | kLeft, and "tt" is just kTop.
    for (const char character : inText)
    {
        // The cast matters because std::tolower is undefined for negative values, which a plain
        // char can hold for non-ASCII text.
        switch (std::tolower(static_cast<unsigned char>(character)))
        {
            case 'a':
                mask |= kAllSides;
                break;
            case 't':
                mask |= kTop;
                break;
            case 'b':
                mask |= kBottom;
                break;
            case 'l':
                mask |= kLeft;
                break;
            case 'r':
                mask |= kRight;
                break;
            default:
                KYV_THROW("Unknown Corner flag '", std::string(1, character), "' for drawable ", inDrawableName, ": ",
                          Quoted(inText));
        }
    }
    return mask;
}

// -- Geometry ------------------------------------------------------------------

DrawableShape ADrawable::GetShapePath(std::optional<juce::Rectangle<float>> inBounds) const
{
    // Gives the shape that the background and the foreground fill. Rounding needs both a corner
    // mask and a positive size; with only one of them the result is the plain rectangle at the
    // end.
    const juce::Rectangle<float> bounds = inBounds.value_or(GetDrawBounds());
    const float size = GetRoundedCornersSize();
    const int corners = GetRoundedCorners();
    const float offset = GetBorderOffset();
    if (corners != 0 && size > 0)
        return PathShape(
            DrawableGeometry::ShapePath(bounds, size, corners, offset, IsBorderVisible(), mBorder.GetThickness()),
            bounds);
    DrawableShape shape;
    // The offset moves every edge inwards: at offset 2 a width of 100 starts 2 further right and
    // shrinks to 96. A negative offset enlarges the shape, and a size that would fall below zero
    // stops at zero.
    shape.mBounds = {bounds.getX() + offset, bounds.getY() + offset, std::max(0.0f, bounds.getWidth() - 2 * offset),
                     std::max(0.0f, bounds.getHeight() - 2 * offset)};
    return shape;
}

// Tells whether stroking would leave any mark, so that PaintBorder can skip the work. GetShapePath
// hands the answer on to the rounded fill path as well.
bool ADrawable::IsBorderVisible() const
{
    if (!GetBorderEnabled() || GetBorderStyle() == 0 || !(std::max(0.1f, mBorder.GetThickness()) > 0))
        return false;
    const juce::Colour colour = mBorder.GetColour();
    if (!mBorder.GetGradientEnabled())
        return colour.getAlpha() != 0;
    const std::vector<Gradient::Stop>& stops = mBorder.GetGradient().mStops;
    // With a gradient, one stop that is not fully transparent is enough. The solid colour counts
    // only beside a single stop, and a gradient without stops is treated as invisible.
    return std::any_of(stops.begin(), stops.end(),
                       [](const Gradient::Stop& inStop) { return inStop.mColour.getAlpha() != 0; }) ||
           (stops.size() == 1 && colour.getAlpha() != 0);
}

DrawableShape ADrawable::GetInnerShape() const
{
    return InsideBorder(GetShape());
}

// Shrinks a shape by the border's thickness. It asks whether the border is enabled, not whether it
// is visible, so a fully transparent border still takes up its room.
DrawableShape ADrawable::InsideBorder(DrawableShape inShape) const
{
    DrawableShape shape = std::move(inShape);
    if (!GetBorderEnabled())
        return shape;
    float thickness = mBorder.GetThickness();
    // A thin border counts as at least 0.1, the same floor as in GetBorderOutline, while zero
    // stays zero and leaves the shape untouched.
    if (thickness > 0)
        thickness = std::max(0.1f, thickness);
    if (thickness == 0)
        return shape;
    if (shape.mKind == DrawableShape::kPath)
    {
        // A path is shrunk by scaling and shifting: for a shape at the origin, 100 wide, with
        // thickness 2, sx is 0.96 and the sides land at 2 and 98. The floor of 1 keeps an empty
        // shape from causing a division by zero.
        const float sx = 1 - 2 * thickness / std::max(1.0f, shape.mBounds.getWidth());
        const float sy = 1 - 2 * thickness / std::max(1.0f, shape.mBounds.getHeight());
        shape.mPath.applyTransform(juce::AffineTransform::scale(sx, sy).translated(thickness, thickness));
        // The path has changed, so its bounds must be measured anew after the transform.
        shape.mBounds = shape.mPath.getBounds();
        return shape;
    }
    const juce::Rectangle<float> b = shape.mBounds;
    shape.mBounds = {b.getX() + thickness, b.getY() + thickness, std::max(0.0f, b.getWidth() - 2 * thickness),
                     std::max(0.0f, b.getHeight() - 2 * thickness)};
    return shape;
}

// Gives the line along which the border is stroked. A thickness from the caller is used exactly as
// given, while the border's own is raised to at least 0.1. The border offset plays no part here;
// it goes into the fill's shape in GetShapePath.
DrawableShape ADrawable::GetBorderOutline(std::optional<juce::Rectangle<float>> inBounds,
                                          std::optional<float> inThickness) const
{
    const juce::Rectangle<float> bounds = inBounds.value_or(GetDrawBounds());
    const float size = GetRoundedCornersSize();
    const int corners = GetRoundedCorners();
    float thickness = inThickness.value_or(mBorder.GetThickness());
    if (!inThickness && thickness > 0)
        thickness = std::max(0.1f, thickness);
    const int style = GetBorderStyle();
    if (style == kAllSides)
        return PathShape(DrawableGeometry::BorderOutline(bounds, size, corners, thickness), bounds);
    // A stroke spreads to both sides of its line, so the line runs half a thickness inside the
    // bounds. With width 100 and thickness 4 it goes from 2 to 98, and the stroke reaches from 0
    // to 100.
    const float left = bounds.getX() + thickness / 2, top = bounds.getY() + thickness / 2;
    const float width = std::max(0.0f, bounds.getWidth() - thickness);
    const float height = std::max(0.0f, bounds.getHeight() - thickness);
    return PathShape(SidesOutline(left, top, width, height, size, corners, style, thickness), bounds);
}

// -- Painting ------------------------------------------------------------------

void ADrawable::Paint(juce::Graphics& ioGraphics) const
{
    // The order decides what covers what: the border is drawn over the text, and the foreground
    // over everything else.
    PaintBackground(ioGraphics);
    PaintText(ioGraphics);
    PaintBorder(ioGraphics);
    PaintForeground(ioGraphics);
}

void ADrawable::PaintBackground(juce::Graphics& ioGraphics) const
{
    mBackground.FillShape(ioGraphics, GetShapePath(std::nullopt));
}

void ADrawable::PaintText(juce::Graphics& ioGraphics) const
{
    if (!GetTextDisplay() || mText.HasNothingToDraw())
        return;
    // The text's bounds are local to this drawable's draw bounds.
    const juce::Rectangle<float> bounds = GetDrawBounds();
    // At the origin no shift is needed, which saves storing and restoring the graphics state.
    if (bounds.getX() == 0 && bounds.getY() == 0)
    {
        mText.Paint(ioGraphics);
        return;
    }
    // The saved state ends the translation with this scope. Without it the border and foreground
    // painted afterwards would be shifted as well.
    juce::Graphics::ScopedSaveState state(ioGraphics);
    ioGraphics.addTransform(juce::AffineTransform::translation(bounds.getX(), bounds.getY()));
    mText.Paint(ioGraphics);
}

void ADrawable::PaintBorder(juce::Graphics& ioGraphics) const
{
    // Two empty arguments select the draw bounds and the border's own thickness.
    if (IsBorderVisible())
        mBorder.StrokeShape(ioGraphics, GetBorderOutline(std::nullopt, std::nullopt));
}

void ADrawable::PaintForeground(juce::Graphics& ioGraphics) const
{
    // The same shape as for the background, so both fills cover the same area.
    mForeground.FillShape(ioGraphics, GetShapePath(std::nullopt));
}

void ADrawable::FillWithColour(juce::Graphics& ioGraphics, juce::Colour inColour) const
{
    if (inColour.getAlpha() == 0)
        return;
    const DrawableShape shape = GetShape();
    // Keeps the colour set below from leaking into later drawing by the caller.
    juce::Graphics::ScopedSaveState state(ioGraphics);
    ioGraphics.setColour(inColour);
    if (shape.mKind == DrawableShape::kRectangle)
    {
        ioGraphics.fillRect(shape.mBounds);
        return;
    }
    const juce::Path path = shape.ToPath();
    // An empty path or an empty clip region leaves nothing to fill, so the path is not handed
    // over.
    if (!path.isEmpty() && !ioGraphics.getClipBounds().isEmpty())
        ioGraphics.fillPath(path);
}

// Strokes the outline in another colour and thickness without changing mBorder. Neither
// IsBorderVisible nor the enabled flag is asked, so the caller decides whether to draw; corners
// and border sides still come from this drawable.
void ADrawable::PaintBorderWithColour(juce::Graphics& ioGraphics, juce::Colour inColour, float inThickness,
                                      juce::Rectangle<float> inBounds) const
{
    // Gradient and dashes come from the border by inheritance.
    StrokeDrawable stroke;
    // The cast is needed because this method is const while SetParentDrawable takes a non-const
    // pointer.
    stroke.SetParentDrawable(const_cast<StrokeDrawable*>(&mBorder));
    stroke.SetColour(inColour);
    stroke.SetThickness(inThickness);
    // Bounds without area mean that the caller has none, and GetBorderOutline then takes the draw
    // bounds.
    const std::optional<juce::Rectangle<float>> bounds =
        HasPositiveSize(inBounds) ? std::optional<juce::Rectangle<float>>(inBounds) : std::nullopt;
    stroke.StrokeShape(ioGraphics, GetBorderOutline(bounds, inThickness));
}

void ADrawable::SetFont(const juce::Font& inFont, bool inSetSize)
{
    // The text keeps its size apart from the font, so without inSetSize the new font appears at
    // the size set before.
    mText.SetFont(inFont);
    if (inSetSize)
        mText.SetFontSize(inFont.getHeightInPoints());
}

// -- Propagation -----------------------------------------------------------------

void ADrawable::SetParentDrawable(IDrawable* inParent)
{
    IDrawable::SetParentDrawable(inParent);
    // Only a composite has parts to inherit from; anything else leaves the
    // parts without a parent rather than pointing them at the wrong class.
    ADrawable* parent = dynamic_cast<ADrawable*>(inParent);
    // Each part is tied to its counterpart inside the parent, so the parent must stay alive and in
    // place while the link exists. A null parent also arrives here as null, because dynamic_cast
    // passes null through, and so unlinks the parts.
    mBackground.SetParentDrawable(parent != nullptr ? &parent->mBackground : nullptr);
    mBorder.SetParentDrawable(parent != nullptr ? &parent->mBorder : nullptr);
    mText.SetParentDrawable(parent != nullptr ? &parent->mText : nullptr);
    mForeground.SetParentDrawable(parent != nullptr ? &parent->mForeground : nullptr);
}

// Hands the context to the base and to every part. A part added to the class has to be included
// here, in SetParentDrawable, in SetRepaintHandler and in PropagateReferenceToParts.
void ADrawable::SetRenderContext(RenderContext* inContext)
{
    IDrawable::SetRenderContext(inContext);
    mBackground.SetRenderContext(inContext);
    mBorder.SetRenderContext(inContext);
    mText.SetRenderContext(inContext);
    mForeground.SetRenderContext(inContext);
}

void ADrawable::SetRepaintHandler(RepaintHandler* inHandler)
{
    IDrawable::SetRepaintHandler(inHandler);
    mBackground.SetRepaintHandler(inHandler);
    mBorder.SetRepaintHandler(inHandler);
    mText.SetRepaintHandler(inHandler);
    mForeground.SetRepaintHandler(inHandler);
}

void ADrawable::SetReferenceBounds(juce::Rectangle<float> inBounds)
{
    // The base is updated first, because GetDrawBounds is asked afterwards and should answer for
    // the new reference. The parts receive the drawable's own draw bounds, not the outer
    // reference.
    IDrawable::SetReferenceBounds(inBounds);
    PropagateReferenceToParts(GetDrawBounds());
}

void ADrawable::SetBounds(juce::Rectangle<float> inBounds)
{
    IDrawable::SetBounds(inBounds);
    // Explicit bounds become the parts' reference at once, so the parts follow without a further
    // call to SetReferenceBounds.
    PropagateReferenceToParts(inBounds);
}

void ADrawable::PropagateReferenceToParts(juce::Rectangle<float> inReference)
{
    mBackground.SetReferenceBounds(inReference);
    mBorder.SetReferenceBounds(inReference);
    mText.SetReferenceBounds(inReference);
    mForeground.SetReferenceBounds(inReference);
}

// -- Own properties --------------------------------------------------------------

float ADrawable::GetRoundedCornersSize() const
{
    // Corner size and border offset go through the scaled helpers, so getters and setters deal in
    // rendered sizes. Masks and flags use the unscaled ones.
    return EffectiveScaled(this, &ADrawable::mCornerSize, 0.0f);
}
void ADrawable::SetRoundedCornersSize(float inRenderedSize)
{
    AssignScaled(mCornerSize, inRenderedSize);
}
int ADrawable::GetRoundedCorners() const
{
    // The fallback of 0 means square corners, and InitFromXML relies on it when a corner size
    // comes without a mask.
    return Effective(this, &ADrawable::mRoundedCorners, 0);
}
void ADrawable::SetRoundedCorners(int inMask)
{
    Assign(mRoundedCorners, inMask);
}
bool ADrawable::GetBorderEnabled() const
{
    return Effective(this, &ADrawable::mBorderEnabled, false);
}
void ADrawable::SetBorderEnabled(bool inEnabled)
{
    Assign(mBorderEnabled, inEnabled);
}
bool ADrawable::GetTextDisplay() const
{
    // Text is shown unless something switches it off, whereas the border falls back to off.
    return Effective(this, &ADrawable::mTextDisplay, true);
}
void ADrawable::SetTextDisplay(bool inDisplay)
{
    Assign(mTextDisplay, inDisplay);
}
float ADrawable::GetBorderOffset() const
{
    return EffectiveScaled(this, &ADrawable::mBorderOffset, 0.0f);
}
void ADrawable::SetBorderOffset(float inRenderedOffset)
{
    AssignScaled(mBorderOffset, inRenderedOffset);
}
int ADrawable::GetBorderStyle() const
{
    // With no style set, every side is drawn, which sends GetBorderOutline down its branch for the
    // full outline.
    return Effective(this, &ADrawable::mBorderStyle, static_cast<int>(kAllSides));
}
void ADrawable::SetBorderStyle(int inMask)
{
    Assign(mBorderStyle, inMask);
}

} // namespace Vorlake::JuceVorlakeLib
