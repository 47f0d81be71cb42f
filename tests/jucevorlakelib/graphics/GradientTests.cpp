// Gradients: reading the attribute group, the toolkit fill they give, and the
// comparison that decides whether a cached paint is stale.
#include "../DeclarativeUI/GuiXmlTestSupport.h"

#include "graphics/Gradient.h"

#include <gtest/gtest.h>

#include <clocale>

using namespace Vorlake::JuceVorlakeLib;
using guitest::MessageOf;
using guitest::Xml;

namespace
{
// Compared in full by three rows below, each breaking one part of the rule: a single pair, a first
// position of 0.1, a last position of 0.9.
const std::string kStopsMessage = "gradient-color attribute malformed. You must define at least 2 positions & "
                                  "colors. First position must be 0.0 and last one must be 1.0.";

TEST(Gradient, ColourStopTextsAndTheirErrors)
{
    struct Case
    {
        const char* mText;
        std::size_t mStops;
        std::string mError;
    };
    // Empty pieces between semicolons are skipped, so "0,red;;1,blue" gives two stops. A text
    // without a semicolon is read as one plain colour, which is why "0,red" fails as a colour
    // while "0,red;" fails as a list that is too short.
    const Case cases[] = {
        {"", 0, ""},
        {"0,red;1,blue", 2, ""},
        {"0,red;;1,blue", 2, ""},
        {"0,red;0.7,green;0.3,yellow;1,blue", 4, ""},
        {"blue", 1, ""},
        {"0,red", 0, "Attribute color malformed 0,red"},
        {"0,red;", 0, kStopsMessage},
        {"0.1,red;1,blue", 0, kStopsMessage},
        {"0,red;0.9,blue", 0, kStopsMessage},
        {"0,red;blue", 0, "Bad syntax for gradient-color attribute. Expected \"rel_pos,color;rel_pos,color;...\""},
    };
    for (const Case& c : cases)
    {
        std::vector<Gradient::Stop> stops;
        // A throwing call never reaches the assignment, so stops stays empty and the error rows
        // expect a size of 0.
        EXPECT_EQ(MessageOf([&] { stops = Gradient::ReadColourStops(c.mText, nullptr); }), c.mError) << c.mText;
        EXPECT_EQ(stops.size(), c.mStops) << c.mText;
    }
    // Stops keep the order they are written in: 0.7 stays ahead of 0.3 and is not sorted behind
    // it.
    const auto ordered = Gradient::ReadColourStops("0,red;0.7,green;0.3,yellow;1,blue", nullptr);
    EXPECT_FLOAT_EQ(ordered[1].mPosition, 0.7f);
    EXPECT_FLOAT_EQ(ordered[2].mPosition, 0.3f);
    // A lone colour is put at position 1, the end of the ramp.
    const auto single = Gradient::ReadColourStops("blue", nullptr);
    EXPECT_FLOAT_EQ(single[0].mPosition, 1.0f);
}

TEST(Gradient, PositionsIgnoreTheDecimalCommaLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string behind the returned pointer.
    const std::string saved = previous ? previous : "C";
    // The second locale is tried only if the first is not installed. When both fail the locale is
    // unchanged, so the skip has nothing to restore.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr && std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr)
        GTEST_SKIP() << "no decimal-comma locale installed (the kyvui .comma cases cover it)";
    const auto stops = Gradient::ReadColourStops("0,red;0.25,green;1,blue", nullptr);
    Gradient gradient;
    gradient.mStops = stops;
    // Written while the comma locale is still active, so both directions are covered. Locale-bound
    // formatting would give "0,250000", whose comma is also the separator between position and
    // colour.
    const std::string text = gradient.StopsText();
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_FLOAT_EQ(stops[1].mPosition, 0.25f);
    EXPECT_EQ(text, "0.000000,FFFF0000;0.250000,FF008000;1.000000,FF0000FF");
}

TEST(Gradient, DirectionsAndTypesFromAttributes)
{
    DeclarativeUI::SShared shared = guitest::MakeShared(1);
    struct Case
    {
        const char* mAttributes;
        std::array<float, 4> mDirection;
        int mType;
        std::string mError;
    };
    const std::string directionError =
        "[Gradient] GradientDirection must explicit x0, y0, x1 & y1 coordinates for component C";
    // The direction is x0, y0, x1, y1, and rows that leave it out expect top to bottom, 0,0,0,1.
    // Empty pieces are dropped, so "0,,0,1,1" still has four coordinates, while "0, 0, 1" has too
    // few. An empty type falls back to the radial-gradient flag, and a capital in "Linear" is
    // enough to be refused.
    const Case cases[] = {
        {R"(bg-gradient-type="radial")", {0, 0, 0, 1}, Gradient::kRadial, ""},
        {R"(bg-gradient-direction="0,,0,1,1")", {0, 0, 1, 1}, Gradient::kLinear, ""},
        {R"(bg-gradient-direction="left" bg-gradient-type="angular")", {1, 0, 0, 0}, Gradient::kAngular, ""},
        {R"(bg-gradient-type="" bg-radial-gradient="true")", {0, 0, 0, 1}, Gradient::kRadial, ""},
        {R"(bg-gradient-direction="Down")", {}, 0, directionError},
        {R"(bg-gradient-direction="0, 0, 1")", {}, 0, directionError},
        {R"(bg-gradient-type="Linear")",
         {},
         0,
         "Unknown gradient-type value. Authorized values are: linear, radial & angular."},
    };
    for (const Case& c : cases)
    {
        const Xml xml(std::string("<w ") + c.mAttributes + "/>");
        Gradient gradient;
        EXPECT_EQ(MessageOf([&] { gradient.ReadType(xml.Root(), nullptr, shared, "C", "bg-"); }), c.mError)
            << c.mAttributes;
        // The direction and type of an error row are only fillers, so they are not compared.
        if (!c.mError.empty())
            continue;
        // The outer parentheses keep the macro from splitting its arguments at the commas of the
        // array.
        EXPECT_EQ((std::array<float, 4>{gradient.mX0, gradient.mY0, gradient.mX1, gradient.mY1}), c.mDirection)
            << c.mAttributes;
        EXPECT_EQ(gradient.mType, c.mType) << c.mAttributes;
    }
    // Only attributes under the requested prefix count: the border type leaves the bg- group
    // absent, yet is enough by itself to make the border- group present.
    const Xml none("<w border-gradient-type=\"radial\"/>");
    EXPECT_FALSE(Gradient::ReadOptional(none.Root(), nullptr, shared, "bg-").has_value());
    EXPECT_TRUE(Gradient::ReadOptional(none.Root(), nullptr, shared, "border-").has_value());
}

TEST(Gradient, TextFormsReadBackToTheSameGradient)
{
    Gradient gradient;
    // 0.333333 has the six decimals that StopsText writes, so the trip through text loses no
    // digits. The first colour also checks that a partial alpha survives.
    gradient.mStops = Gradient::ReadColourStops("0,#80ff0000;0.333333,green;1,blue", nullptr);
    const auto direction = Gradient::ReadDirection("0.5,0,0.25,1", "");
    // Only the x values are copied, as the y values 0 and 1 in the text are the defaults already.
    gradient.mX0 = direction[0];
    gradient.mX1 = direction[2];
    Gradient copy;
    copy.mStops = Gradient::ReadColourStops(gradient.StopsText(), nullptr);
    const auto back = Gradient::ReadDirection(gradient.DirectionText(), "");
    copy.mX0 = back[0];
    copy.mY0 = back[1];
    copy.mX1 = back[2];
    copy.mY1 = back[3];
    EXPECT_FALSE(copy != gradient) << gradient.StopsText() << " " << gradient.DirectionText();
}

TEST(Gradient, ComparisonSeesEveryChangeThatRepaints)
{
    Gradient empty;
    Gradient two;
    two.mStops = Gradient::ReadColourStops("0,red;1,blue", nullptr);
    // An empty list against a full one paints differently, in both orders.
    EXPECT_TRUE(empty != two);
    EXPECT_TRUE(two != empty);
    Gradient single;
    single.mStops = Gradient::ReadColourStops("red", nullptr);
    // With one stop the position does not count, so 1 and 0.5 compare equal; only the colour makes
    // a difference.
    Gradient singleElsewhere = single;
    singleElsewhere.mStops[0].mPosition = 0.5f;
    EXPECT_FALSE(single != singleElsewhere);
    Gradient singleBlue = single;
    singleBlue.mStops[0].mColour = juce::Colours::blue;
    EXPECT_TRUE(single != singleBlue);
    Gradient moved = two;
    moved.mStops[0].mColour = juce::Colours::green;
    EXPECT_TRUE(two != moved);
    // NaN differs from itself in a plain float comparison, which would make such a gradient look
    // changed every time. Two gradients with the same NaN must compare equal.
    Gradient nan;
    nan.mX0 = std::numeric_limits<float>::quiet_NaN();
    Gradient nanToo = nan;
    EXPECT_FALSE(nan != nanToo);
    Gradient mirrored = two;
    mirrored.mMirror = true;
    EXPECT_TRUE(two != mirrored);
}

// Paints a 20 x 40 rectangle with the gradient and returns the column x = 10.
juce::Image Paint(const Gradient& inGradient, juce::Colour inBase = juce::Colours::grey)
{
    juce::Image image(juce::Image::ARGB, 20, 40, true);
    juce::Graphics graphics(image);
    // The relative coordinates are mapped onto the image bounds. The base colour matters for a
    // gradient without stops of its own.
    graphics.setFillType(inGradient.MakeFill(image.getBounds().toFloat(), inBase));
    graphics.fillRect(image.getBounds());
    return image;
}

TEST(Gradient, PaintedColoursFollowSizeMirrorAndType)
{
    // Half size: the upper half keeps the first colour.
    Gradient half;
    half.mStops = Gradient::ReadColourStops("0,red;1,blue", nullptr);
    // The ramp fills y 20 to 40. Row 5 lies in the solid part and can be compared exactly; the
    // centre of row 39 is 19.5 / 20 = 0.975 along, a blue of about 249, hence the limit of 240.
    half.mSize = 0.5f;
    const juce::Image halfImage = Paint(half);
    EXPECT_EQ(halfImage.getPixelAt(10, 5).getARGB(), 0xFFFF0000u);
    EXPECT_GT(halfImage.getPixelAt(10, 39).getBlue(), 240);

    // Mirrored from the middle line: first colour in the middle, last at both edges.
    Gradient mirror = half;
    // Set back to the full size, since the copy brought along the 0.5 of the previous case.
    mirror.mSize = 1.0f;
    mirror.mMirror = true;
    const auto direction = Gradient::ReadDirection("0,0.5,0,1", "");
    // The start moves to y = 20 and the end stays at 40, so rows 0 and 39 are both 19.5 pixels
    // from the start and nearly blue.
    mirror.mY0 = direction[1];
    const juce::Image mirrorImage = Paint(mirror);
    EXPECT_GT(mirrorImage.getPixelAt(10, 20).getRed(), 240);
    EXPECT_GT(mirrorImage.getPixelAt(10, 0).getBlue(), 240);
    EXPECT_GT(mirrorImage.getPixelAt(10, 39).getBlue(), 240);

    // No stops: 90 % to 110 % of the base brightness, top to bottom.
    const juce::Image derived = Paint(Gradient(), juce::Colour(0xFF808080u));
    EXPECT_LT(derived.getPixelAt(10, 0).getBrightness(), 0.5f);
    EXPECT_GT(derived.getPixelAt(10, 39).getBrightness(), 0.5f);

    // Angular around the centre, starting towards the bottom: just clockwise of
    // the start direction is the first colour, just before it the last.
    Gradient angular;
    angular.mStops = Gradient::ReadColourStops("0,red;1,blue", nullptr);
    angular.mType = Gradient::kAngular;
    // The centre is (10, 20) and the start direction points to (10, 40). Clockwise from straight
    // down leads to the left, so x = 8 is just after the start and x = 11 just before the full
    // turn, with the jump from blue to red between them.
    const auto centre = Gradient::ReadDirection("0.5,0.5,0.5,1", "");
    angular.mX0 = centre[0];
    angular.mY0 = centre[1];
    angular.mX1 = centre[2];
    angular.mY1 = centre[3];
    const juce::Image angularImage = Paint(angular);
    EXPECT_GT(angularImage.getPixelAt(8, 38).getRed(), 200);       // just clockwise of straight down
    EXPECT_GT(angularImage.getPixelAt(11, 38).getBlue(), 200);     // just before a full turn
    EXPECT_NEAR(angularImage.getPixelAt(10, 1).getRed(), 128, 20); // half a turn
}
} // namespace
