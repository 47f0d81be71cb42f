/*
 * Reads a gradient from XML attributes, turns it into a JUCE fill for a given area, and writes it
 * back as text. Parsing fills the stops, size, mirror flag, direction and type. The direction is
 * kept as fractions of the area, so one gradient fits any rectangle. ToColourGradient places it
 * and works out the final stops, and MakeFill uses that result directly or samples it into an
 * image for the angular type. The comparison tells callers whether the paint would change.
 */
#include "graphics/Gradient.h"

#include "DeclarativeUI/BasicShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"

#include "basictools/Exception.h"
#include "basictools/StringUtils.h"
#include "basictools/XmlReader.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

namespace Vorlake::JuceVorlakeLib
{
using DeclarativeUI::BasicShared;
namespace XMLUtils = DeclarativeUI::XMLUtils;

// Returns x0, y0, x1, y1 as fractions of the area with y pointing down, so "up" runs from (0, 1)
// at the bottom to (0, 0) at the top. Other text must split into four expressions, for example
// "0,0,1,1" for the diagonal; any other count throws. No named constants are available to them
// here.
std::array<float, 4> Gradient::ReadDirection(std::string_view inText, std::string_view inComponentName)
{
    if (inText == "up")
        return {0, 1, 0, 0};
    if (inText == "down")
        return {0, 0, 0, 1};
    if (inText == "left")
        return {1, 0, 0, 0};
    if (inText == "right")
        return {0, 0, 1, 0};
    std::vector<std::string> pieces;
    SplitString(inText, pieces, ",", false);
    if (pieces.size() != 4)
        KYV_THROW("[Gradient] GradientDirection must explicit x0, y0, x1 & y1 coordinates for component ",
                  inComponentName);
    static const std::map<std::string, double, std::less<>> kNoConstants;
    std::array<float, 4> result{};
    for (std::size_t i = 0; i < 4; ++i)
        result[i] = static_cast<float>(ArithmeticExpression::Evaluate(pieces[i], kNoConstants));
    return result;
}

namespace
{
// Colour expressions need the shared context; without one the text must be a colour that AColour
// reads by itself.
juce::Colour ReadStopColour(std::string_view inText, const BasicShared* inContext)
{
    return inContext ? AColour::ParseColourExpression(*inContext, std::string(inText))
                     : AColour::ColourFromText(inText);
}
} // namespace

// Empty text gives no stops and text without a semicolon gives one. ToColourGradient completes
// both from the base colour. A list such as "0,red;0.25,blue;1,green" must start at exactly 0 and
// end at exactly 1, or it throws.
std::vector<Gradient::Stop> Gradient::ReadColourStops(std::string_view inText, const BasicShared* inContext)
{
    std::vector<Stop> stops;
    if (inText.empty())
        return stops;
    if (inText.find(';') == std::string_view::npos)
    {
        // A lone colour sits at 1, the far end; the base colour takes position 0 when the fill is
        // made.
        stops.push_back({1.0f, ReadStopColour(inText, inContext)});
        return stops;
    }
    static const std::map<std::string, double, std::less<>> kNoConstants;
    std::vector<std::string_view> pieces;
    SplitStringViews(inText, pieces, ";");
    for (const std::string_view piece : pieces)
    {
        // Just the first comma separates the position, so the colour part may itself contain
        // commas.
        const std::size_t comma = piece.find(',');
        if (comma == std::string_view::npos)
            KYV_THROW("Bad syntax for gradient-color attribute. Expected \"rel_pos,color;rel_pos,color;...\"");
        // The expression reader does not depend on LC_NUMERIC: "0.5" stays one half.
        const std::string_view position = piece.substr(0, comma);
        const double value = inContext ? ArithmeticExpression::Evaluate(position, inContext->mDoubleConstants)
                                       : ArithmeticExpression::Evaluate(position, kNoConstants);
        stops.push_back({static_cast<float>(value), ReadStopColour(piece.substr(comma + 1), inContext)});
    }
    if (stops.size() < 2 || stops.front().mPosition != 0.0f || stops.back().mPosition != 1.0f)
        KYV_THROW("gradient-color attribute malformed. You must define at least 2 positions & colors. First "
                  "position must be 0.0 and last one must be 1.0.");
    return stops;
}

// Overwrites all fields, so absent attributes bring back the defaults: no stops, size 1, no
// mirror, direction down and linear type.
void Gradient::ReadType(const XmlNode* inNode, const XmlNode* inStyleNode, const BasicShared& inContext,
                        std::string_view inComponentName, std::string_view inPrefix)
{
    const std::string prefix(inPrefix);
    const auto text = [&](const char* inSuffix) -> std::optional<std::string> {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(prefix + inSuffix, inNode, inStyleNode);
        if (attribute == nullptr)
            return std::nullopt;
        return inContext.ExpandBase(std::string(XmlValue(attribute)));
    };
    mStops = ReadColourStops(text("gradient-color").value_or(""), &inContext);
    mSize = XMLUtils::GetAttributeWithMax<float>(prefix + "gradient-size", inNode, inStyleNode, 1.0f,
                                                 inContext.mDoubleConstants, std::numeric_limits<float>::max());
    const XmlAttribute* mirror = XMLUtils::GetAttribute(prefix + "mirror-gradient", inNode, inStyleNode);
    mMirror = mirror != nullptr && GetBoolAttributeWithConstants(mirror, XmlName(inNode), inContext.mDoubleConstants);
    const auto direction = ReadDirection(text("gradient-direction").value_or("down"), inComponentName);
    mX0 = direction[0];
    mY0 = direction[1];
    mX1 = direction[2];
    mY1 = direction[3];
    const std::string type = text("gradient-type").value_or("");
    if (type == "linear")
        mType = kLinear;
    else if (type == "radial")
        mType = kRadial;
    else if (type == "angular")
        mType = kAngular;
    else if (!type.empty())
        KYV_THROW("Unknown gradient-type value. Authorized values are: linear, radial & angular.");
    else
    {
        // The radial-gradient flag is consulted just when gradient-type is absent or empty; a
        // given type wins over it.
        const XmlAttribute* radial = XMLUtils::GetAttribute(prefix + "radial-gradient", inNode, inStyleNode);
        const bool isRadial =
            radial != nullptr && GetBoolAttributeWithConstants(radial, XmlName(inNode), inContext.mDoubleConstants);
        mType = isRadial ? kRadial : kLinear;
    }
}

// Looks for presence alone and parses nothing, so a malformed value still counts as present and
// throws later in ReadType.
bool Gradient::HasAttributes(const XmlNode* inNode, const XmlNode* inStyleNode, std::string_view inPrefix)
{
    for (const char* suffix : {"gradient-color", "gradient-direction", "gradient-size", "gradient-type",
                               "mirror-gradient", "radial-gradient"})
        if (XMLUtils::GetAttribute(std::string(inPrefix) + suffix, inNode, inStyleNode) != nullptr)
            return true;
    return false;
}

// No attribute at all gives an empty optional, which lets a caller tell an unset gradient from one
// that spells out the defaults.
std::optional<Gradient> Gradient::ReadOptional(const XmlNode* inNode, const XmlNode* inStyleNode,
                                               const BasicShared& inContext, std::string_view inPrefix)
{
    if (!HasAttributes(inNode, inStyleNode, inPrefix))
        return std::nullopt;
    Gradient gradient;
    gradient.ReadType(inNode, inStyleNode, inContext, {}, inPrefix);
    return gradient;
}

// Places the gradient line in the area and settles the stops. With no stops it shades the base
// colour from 0.9 to 1.1 times its brightness, capped at 1: brightness 0.5 gives 0.45 to 0.55.
juce::ColourGradient Gradient::ToColourGradient(juce::Rectangle<float> inArea, juce::Colour inBase) const
{
    std::vector<Stop> colours;
    if (mStops.empty())
    {
        const float brightness = inBase.getBrightness();
        colours.push_back({0.0f, inBase.withBrightness(std::min(1.0f, brightness * 0.9f))});
        colours.push_back({1.0f, inBase.withBrightness(std::min(1.0f, brightness * 1.1f))});
    }
    else if (mStops.size() == 1)
        colours = {{0.0f, inBase}, {1.0f, mStops.front().mColour}};
    else
        colours = mStops;

    const juce::Point<float> end(inArea.getX() + inArea.getWidth() * mX1, inArea.getY() + inArea.getHeight() * mY1);
    juce::Point<float> start(inArea.getX() + inArea.getWidth() * mX0, inArea.getY() + inArea.getHeight() * mY0);
    juce::ColourGradient result;
    result.isRadial = mType == kRadial;
    if (!mMirror)
    {
        // The size scales the line from its fixed end. From y = 0 to y = 100, size 2 moves the
        // start to -100 and size 0.5 moves it to 50.
        start = end - (end - start) * mSize;
        for (const Stop& stop : colours)
            result.addColour(std::clamp(static_cast<double>(stop.mPosition), 0.0, 1.0), stop.mColour);
    }
    else
    {
        // Places each stop twice, at equal distances from the middle. At size 1, position 0 gives
        // m = 0 and lands on 0.5, while position 1 gives m = 0.5 and lands on 0 and 1. At size 0.5
        // the first colour lands on 0.25 and 0.75. Going backwards adds the colour at position 0
        // first.
        for (auto it = colours.rbegin(); it != colours.rend(); ++it)
        {
            const double m = 0.5 - mSize * 0.5 + it->mPosition * static_cast<double>(mSize) * 0.5;
            result.addColour(std::clamp(0.5 - m, 0.0, 1.0), it->mColour);
            result.addColour(std::clamp(0.5 + m, 0.0, 1.0), it->mColour);
        }
        // Doubles the line so that the original start becomes its middle, where the two halves
        // meet.
        start = start - (end - start);
    }
    result.point1 = start;
    result.point2 = end;
    return result;
}

// JUCE gradients are linear or radial, so the angular type is painted into an image and used as an
// image fill.
juce::FillType Gradient::MakeFill(juce::Rectangle<float> inArea, juce::Colour inBase) const
{
    juce::ColourGradient gradient = ToColourGradient(inArea, inBase);
    if (mType != kAngular)
        return juce::FillType(gradient);
    return AngularFill(gradient, inArea, inBase);
}

// Sweeps the colours around point1, with position 0 in the direction of point2. Size and mirroring
// have already moved point1, so they move the centre as well. An empty area gets the plain
// fallback colour. The image is rebuilt per call, at a cost that grows with the area.
juce::FillType Gradient::AngularFill(const juce::ColourGradient& inGradient, juce::Rectangle<float> inArea,
                                     juce::Colour inFallback)
{
    const juce::Rectangle<int> box = inArea.getSmallestIntegerContainer();
    if (box.isEmpty())
        return juce::FillType(inFallback);
    // The image is not cleared, because the loops below write all its pixels.
    juce::Image image(juce::Image::ARGB, box.getWidth(), box.getHeight(), false);
    const juce::Point<float> centre = inGradient.point1;
    const float reference = std::atan2(inGradient.point2.y - centre.y, inGradient.point2.x - centre.x);
    constexpr float kTurn = juce::MathConstants<float>::twoPi;
    juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < box.getHeight(); ++y)
        for (int x = 0; x < box.getWidth(); ++x)
        {
            // Half a pixel is added to measure from the pixel's centre.
            const float px = static_cast<float>(box.getX() + x) + 0.5f - centre.x;
            const float py = static_cast<float>(box.getY() + y) + 0.5f - centre.y;
            float angle = std::atan2(py, px) - reference;
            // Wraps the angle into one turn. With point2 to the right, a pixel straight above has
            // -pi/2, which becomes three quarters of a turn and takes the colour at 0.75.
            angle -= kTurn * std::floor(angle / kTurn);
            pixels.setPixelColour(x, y, inGradient.getColourAtPosition(angle / kTurn));
        }
    // The image has its own origin at 0, 0; the translation puts it back over the area.
    return juce::FillType(
        image, juce::AffineTransform::translation(static_cast<float>(box.getX()), static_cast<float>(box.getY())));
}

// Writes the layout that ReadColourStops splits: nothing for no stops, a bare colour for one,
// otherwise position,colour pairs joined by semicolons. Colours are hexadecimal with alpha.
std::string Gradient::StopsText() const
{
    const auto hex = [](juce::Colour inColour) { return inColour.toDisplayString(true).toStdString(); };
    if (mStops.empty())
        return {};
    if (mStops.size() == 1)
        return hex(mStops.front().mColour);
    std::string text;
    for (const Stop& stop : mStops)
    {
        if (!text.empty())
            text += ";";
        text += FormatFixed(stop.mPosition) + "," + hex(stop.mColour);
    }
    return text;
}

std::string Gradient::DirectionText() const
{
    return FormatFixed(mX0) + "," + FormatFixed(mY0) + "," + FormatFixed(mX1) + "," + FormatFixed(mY1);
}

// Tells whether two gradients would paint differently, field by field and then stop by stop.
bool Gradient::operator!=(const Gradient& inOther) const
{
    // NaN coordinates compare as equal so that an unset value does not force a repaint forever.
    const auto differ = [](float inA, float inB) { return inA != inB && !(std::isnan(inA) && std::isnan(inB)); };
    if (differ(mX0, inOther.mX0) || differ(mY0, inOther.mY0) || differ(mX1, inOther.mX1) || differ(mY1, inOther.mY1) ||
        differ(mSize, inOther.mSize) || mMirror != inOther.mMirror || mType != inOther.mType)
        return true;
    const std::size_t a = mStops.size();
    const std::size_t b = inOther.mStops.size();
    // A single stop is compared by colour alone, since its position is ignored when the fill is
    // made. The counts are compared first, which also keeps front() from being called on an empty
    // list.
    if (a == 1 || b == 1)
        return a != b || mStops.front().mColour != inOther.mStops.front().mColour;
    // Any other difference in the number of stops changes the paint, an empty
    // list against a full one included.
    if (a != b)
        return true;
    for (std::size_t i = 0; i < a; ++i)
        if (mStops[i].mPosition != inOther.mStops[i].mPosition || mStops[i].mColour != inOther.mStops[i].mColour)
            return true;
    return false;
}

} // namespace Vorlake::JuceVorlakeLib
