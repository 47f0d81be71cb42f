// The composite drawable widgets are made of: its shape and border read from
// GUI XML and checked on software-painted pixels, its corner and side masks,
// its hover look inheriting from the normal one, and its attribute table.
#include "DrawableTestSupport.h"

#include "graphics/ADrawable.h"

#include <cmath>

using namespace drawabletest;
using guitest::MessageOf;

namespace
{
// On the diagonal of a corner of radius r the curve is r (1 - 1/sqrt2) in from both edges.
float CornerInset(float inRadius)
{
    return inRadius * (1.0f - 1.0f / std::sqrt(2.0f));
}

using CompositeDrawable = DrawableTest;

// A thickness passed in is used as it is, however thin; the drawable's own
// thickness is raised to 0.1 (a thinner line would not show).
TEST_F(CompositeDrawable, ABorderOutlineInsetsByHalfTheThicknessGiven)
{
    ADrawable drawable("box");
    Read(drawable, R"(<w bg-color="red" border-thickness="0.02" border-color="white"/>)");
    drawable.SetReferenceBounds({0, 0, 100, 40});
    const struct
    {
        std::optional<float> mGiven;
        float mInset;
    } cases[] = {{0.04f, 0.02f}, {2.0f, 1.0f}, {std::nullopt, 0.05f}};
    for (const auto& c : cases)
    {
        const juce::Rectangle<float> line = drawable.GetBorderOutline(std::nullopt, c.mGiven).ToPath().getBounds();
        EXPECT_NEAR(line.getX(), c.mInset, 1e-4f) << c.mGiven.value_or(-1.0f);
        EXPECT_NEAR(line.getRight(), 100.0f - c.mInset, 1e-4f) << c.mGiven.value_or(-1.0f);
    }
}

TEST_F(CompositeDrawable, RoundedBackgroundFollowsTheOuterEdgeOfTheBorder)
{
    ADrawable drawable("box");
    Read(drawable, R"(<w bg-color="red" border-thickness="2" border-color="white" rounded-corners-size="6"/>)");
    drawable.SetReferenceBounds({0, 0, 100, 40});

    // A corner size alone rounds all four corners; the thickness alone turns the border on.
    EXPECT_EQ(drawable.GetRoundedCorners(), ADrawable::kAllSides);
    EXPECT_TRUE(drawable.IsBorderVisible());
    const juce::Path shape = drawable.GetShape().ToPath();
    const juce::Path outline = drawable.GetBorderOutline(std::nullopt, std::nullopt).ToPath();
    EXPECT_TRUE(shape.contains(CornerInset(8) + 0.3f, CornerInset(8) + 0.3f));
    EXPECT_FALSE(shape.contains(CornerInset(8) - 0.3f, CornerInset(8) - 0.3f));
    EXPECT_TRUE(outline.contains(1 + CornerInset(6) + 0.3f, 1 + CornerInset(6) + 0.3f));
    EXPECT_FALSE(outline.contains(1 + CornerInset(6) - 0.3f, 1 + CornerInset(6) - 0.3f));

    const juce::Image image = Paint(drawable, 100, 40, "drawable_composite_red_border.png");
    EXPECT_EQ(Pixel(image, 50, 20), kRed);  // inside
    EXPECT_EQ(Pixel(image, 50, 0), kWhite); // the border along the top edge
    EXPECT_EQ(Pixel(image, 50, 1), kWhite);
    EXPECT_EQ(Pixel(image, 50, 2), kRed);            // just inside the border
    EXPECT_EQ(Pixel(image, 0, 20), kWhite);          // left edge
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0); // the rounded-off corner
}

TEST_F(CompositeDrawable, BorderThicknessIsScaledByTheRenderContext)
{
    RenderContext context;
    context.SetScaleFactor(2.0f);
    ADrawable drawable;
    drawable.SetRenderContext(&context);
    Read(drawable, R"(<w bg-color="red" border-thickness="4" border-color="white"/>)");
    drawable.SetReferenceBounds({0, 0, 200, 80});

    const juce::Image image = Paint(drawable, 200, 80, "drawable_composite_scale2_border.png");
    EXPECT_EQ(RunLength(image, 100, 0, 0, 1, kWhite), 8);   // top
    EXPECT_EQ(RunLength(image, 0, 40, 1, 0, kWhite), 8);    // left
    EXPECT_EQ(RunLength(image, 199, 40, -1, 0, kWhite), 8); // right
    EXPECT_EQ(Pixel(image, 100, 8), kRed);

    // The table reads and writes rendered pixels, the drawable keeps design units.
    EXPECT_DOUBLE_EQ(static_cast<double>(drawable.GetAttributeValue("border-thickness")), 8.0);
    drawable.SetAttributeValue("border-thickness", 4.0);
    EXPECT_FLOAT_EQ(drawable.GetBorder().GetThickness(), 4.0f);
    context.SetScaleFactor(1.0f);
    EXPECT_FLOAT_EQ(drawable.GetBorder().GetThickness(), 2.0f);
}

TEST_F(CompositeDrawable, CornerAndSideMasks)
{
    struct Case
    {
        const char* mText;
        int mMaxLetters;
        int mMask;
        std::string mError;
    };
    const Case cases[] = {
        {"tl", 2, 5, ""},
        {"a", 2, 15, ""},
        {"lr", 2, 12, ""},
        {"T", 2, 1, ""},
        {"1", 2, 15, ""},
        {"2", 2, 0, ""},
        {"0", 2, 0, ""},
        {"tlr", 3, 13, ""},
        {"abc", 2, 0, "Bad corner flag for drawable knob: \"abc\"."},
        {"", 2, 0, "Bad corner flag for drawable knob: \"\"."},
        {"x", 2, 0, "Unknown Corner flag 'x' for drawable knob: \"x\"."},
    };
    for (const Case& c : cases)
    {
        int mask = -1;
        EXPECT_EQ(MessageOf([&] { mask = ADrawable::GetSidesFromAttribute(c.mText, "knob", c.mMaxLetters); }), c.mError)
            << c.mText;
        if (c.mError.empty())
        {
            EXPECT_EQ(mask, c.mMask) << c.mText;
        }
    }
    // The table's parser gives the same, with the drawable's name in messages.
    const auto& row = IDrawable::GetAttribute(ADrawable().GetAttributes(), "rounded-corners");
    EXPECT_EQ(static_cast<int>(row.mParser("tr", "k")), 9);
}

TEST_F(CompositeDrawable, RoundedCornersChooseTheCornersTouchingTheirSides)
{
    // "t" rounds the two corners of the top side and leaves the bottom square.
    ADrawable drawable;
    Read(drawable, R"(<w bg-color="red" rounded-corners="t" rounded-corners-size="10"/>)");
    drawable.SetReferenceBounds({0, 0, 60, 40});
    const juce::Image image = Paint(drawable, 60, 40, "drawable_composite_top_corners.png");
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(59, 0).getAlpha(), 0);
    EXPECT_EQ(Pixel(image, 0, 39), kRed);
    EXPECT_TRUE(Near(image, 59, 39, kRed));
}

TEST_F(CompositeDrawable, BorderFlagAndThickness)
{
    struct Case
    {
        const char* mXml;
        bool mVisible;
    };
    const Case cases[] = {
        {R"(<w border-thickness="2" border-color="white"/>)", true},
        {R"(<w border="false" border-thickness="2" border-color="white"/>)", false},
        {R"(<w border="true" border-color="white"/>)", true},
        {R"(<w border="true" border-thickness="2" border-color="#00ffffff"/>)", false},
        {R"(<w border="true" border-thickness="2" border-style="0"/>)", false},
        // A gradient border shows when a stop is visible, whatever its own colour.
        {R"(<w border-thickness="2" border-gradient="true" border-gradient-color="0,#00000000;1,#ff0000ff"/>)", true},
        {R"(<w border-thickness="2" border-gradient="true" border-gradient-color="0,#00000000;1,#000000ff"/>)", false},
    };
    for (const Case& c : cases)
    {
        ADrawable drawable;
        Read(drawable, c.mXml);
        EXPECT_EQ(drawable.IsBorderVisible(), c.mVisible) << c.mXml;
    }
}

TEST_F(CompositeDrawable, BorderStyleDrawsOnlyItsSides)
{
    // A bottom line with square corners reaches both ends of the edge.
    ADrawable drawable;
    Read(drawable, R"(<w border-thickness="4" border-color="white" border-style="b"/>)");
    drawable.SetReferenceBounds({0, 0, 50, 30});
    const juce::Image image = Paint(drawable, 50, 30, "drawable_composite_bottom_border.png");
    EXPECT_EQ(RunLength(image, 0, 29, 1, 0, kWhite), 50);
    EXPECT_EQ(RunLength(image, 25, 29, 0, -1, kWhite), 4);
    EXPECT_EQ(image.getPixelAt(25, 0).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(0, 10).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(49, 10).getAlpha(), 0);

    // Left and right with rounded corners: two open lines, no top or bottom.
    ADrawable sides;
    Read(sides, R"(<w border-thickness="2" border-color="white" border-style="lr" rounded-corners-size="6"/>)");
    sides.SetReferenceBounds({0, 0, 50, 30});
    const juce::Image both = Paint(sides, 50, 30, "drawable_composite_side_borders.png");
    EXPECT_EQ(Pixel(both, 0, 15), kWhite);
    EXPECT_TRUE(Near(both, 49, 15, kWhite));
    EXPECT_EQ(both.getPixelAt(25, 0).getAlpha(), 0);
    EXPECT_EQ(both.getPixelAt(25, 29).getAlpha(), 0);
}

TEST_F(CompositeDrawable, InnerShapeAndBorderInAnotherColour)
{
    ADrawable drawable;
    Read(drawable, R"(<w border="true" border-thickness="3" border-color="white" bg-color="red"/>)");
    drawable.SetReferenceBounds({0, 0, 100, 50});
    EXPECT_EQ(drawable.GetInnerShape().mBounds, juce::Rectangle<float>(3, 3, 94, 44));

    // A zero rectangle uses the drawable's own bounds; the colour and
    // thickness replace the border's own for this paint only.
    juce::Image image(juce::Image::ARGB, 100, 50, true);
    {
        juce::Graphics graphics(image);
        drawable.PaintBorderWithColour(graphics, juce::Colours::blue, 2.0f, {});
    }
    EXPECT_EQ(Pixel(image, 50, 0), kBlue);
    EXPECT_EQ(Pixel(image, 50, 1), kBlue);
    EXPECT_EQ(image.getPixelAt(50, 2).getAlpha(), 0);
    EXPECT_TRUE(Near(image, 99, 25, kBlue));
    EXPECT_EQ(drawable.GetBorder().GetColour().getARGB(), kWhite);
    EXPECT_FLOAT_EQ(drawable.GetBorder().GetThickness(), 3.0f);
}

TEST_F(CompositeDrawable, HoverLookInheritsWhatItDoesNotSet)
{
    const char* xml = R"(<w bg-color="red" border-thickness="2" border-color="white" text="Cutoff"
                            text-color="black" hover-bg-color="blue"/>)";
    ADrawable normal("knob");
    ADrawable hover;
    hover.SetParentDrawable(&normal);
    Read(normal, xml);
    Read(hover, xml, "hover-");
    normal.SetReferenceBounds({0, 0, 60, 30});

    EXPECT_EQ(hover.GetBackground().GetColour().getARGB(), kBlue);
    EXPECT_EQ(hover.GetText(), "Cutoff");
    EXPECT_TRUE(hover.IsBorderVisible());
    EXPECT_EQ(hover.GetDrawBounds(), juce::Rectangle<float>(0, 0, 60, 30));
    // A later change of the normal look shows in the hover look.
    normal.GetBorder().SetThickness(5);
    EXPECT_FLOAT_EQ(hover.GetBorder().GetThickness(), 5.0f);
    const juce::Image image = Paint(hover, 60, 30, "drawable_composite_hover.png");
    EXPECT_EQ(RunLength(image, 30, 0, 0, 1, kWhite), 5);
    EXPECT_EQ(Pixel(image, 7, 7), kBlue);

    // A hover look naming only bg-color leaves the other parts alone when
    // read again; a part that is reread loses what it no longer names.
    normal.GetBorder().SetColour(juce::Colours::green);
    Read(normal, R"(<w bg-color="yellow"/>)");
    EXPECT_EQ(normal.GetBorder().GetColour(), juce::Colours::green);
    EXPECT_EQ(normal.GetText(), "Cutoff");
    Read(normal, R"(<w bg-gradient="true"/>)");
    EXPECT_EQ(normal.GetBackground().GetColour().getARGB(), 0u);
}

TEST_F(CompositeDrawable, TextIsPaintedAtTheDrawBounds)
{
    // The text's own coordinates are local to the composite's draw bounds.
    ADrawable drawable;
    Read(drawable, R"(<w text="IIIIIIII" text-color="white" text-justify="lt" fontsize="20"/>)");
    drawable.SetReferenceBounds({0, 0, 140, 60});
    drawable.SetBounds({10, 20, 100, 30});
    const juce::Image image = Paint(drawable, 140, 60, "drawable_composite_text_offset.png");
    juce::Rectangle<int> ink;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 140; ++x)
            if (image.getPixelAt(x, y).getAlpha() > 128)
                ink = ink.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : ink.getUnion({x, y, 1, 1});
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.getX(), 10);
    EXPECT_LE(ink.getX(), 14);
    EXPECT_GE(ink.getY(), 20);
    EXPECT_LE(ink.getY(), 28);
}

TEST_F(CompositeDrawable, AttributeTableReachesThePartsByPrefix)
{
    RecordingHandler handler;
    ADrawable drawable("slider");
    drawable.SetRepaintHandler(&handler);
    drawable.SetReferenceBounds({0, 0, 100, 40});

    drawable.SetAttributeValue("bg-color", juce::Colours::red);
    EXPECT_EQ(drawable.GetBackground().GetColour(), juce::Colours::red);
    ASSERT_EQ(handler.mChanged.size(), 1u);
    EXPECT_EQ(handler.mChanged[0], &drawable.GetBackground());

    drawable.SetAttributeValue("fg-gradient-size", 0.5);
    EXPECT_FLOAT_EQ(drawable.GetForeground().GetGradient().mSize, 0.5f);
    drawable.SetAttributeValue("border-dash-length", 3.0);
    EXPECT_FLOAT_EQ(drawable.GetBorder().GetDashLength(), 3.0f);
    drawable.SetAttributeValue("text-fontsize", 20.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(drawable.GetAttributeValue("fontsize")), 20.0);
    drawable.SetAttributeValue("text-w", 50.0);
    drawable.SetAttributeValue("text-h", -5.0);
    EXPECT_EQ(drawable.GetTextDrawable().GetDrawBounds(), juce::Rectangle<float>(0, 0, 50, 0));
    drawable.SetAttributeValue("uppercase", true);
    EXPECT_EQ(drawable.GetTextDrawable().GetCaseMode(), TextDrawable::kUpperCase);
    drawable.SetAttributeValue("title", std::string("renamed"));
    EXPECT_EQ(drawable.GetName(), "renamed");
    EXPECT_NE(IDrawable::GetAttribute(drawable.GetAttributes(), "title").mFlags &
                  DeclarativeUI::AttributeAccessor::kNotCopied,
              0u);
    // The composite's own text-color row answers opaque black by default.
    EXPECT_EQ(IDrawable::GetAttribute(drawable.GetAttributes(), "text-color").mDefault,
              DeclarativeUI::AttributeValue(juce::Colour(0xFF000000u)));
    EXPECT_THROW(drawable.SetAttributeValue("bg-color", std::string("red")), std::exception);
}

TEST_F(CompositeDrawable, OlderAttributeNamesOfTheTopLevel)
{
    ADrawable drawable;
    Read(drawable, R"(<w text="mix" fontsize="18" uppercase="1" underline="1" ellipsize="true" text-spacing="0.1"
                        gradient-color="0,red;1,blue"/>)");
    const TextDrawable& text = drawable.GetTextDrawable();
    EXPECT_FLOAT_EQ(text.GetFontSize(), 18.0f);
    EXPECT_EQ(text.GetDisplayText(), "MIX");
    EXPECT_TRUE(text.GetUnderline());
    EXPECT_TRUE(text.GetEllipsize());
    EXPECT_FLOAT_EQ(text.GetCharSpacing(), 0.1f);
    EXPECT_EQ(drawable.GetBackground().GetGradient().mStops.size(), 2u);
    EXPECT_FALSE(drawable.GetBackground().GetGradientEnabled());

    // Prefixed looks do not read them.
    ADrawable hover;
    Read(hover, R"(<w fontsize="30" hover-text="x"/>)", "hover-");
    EXPECT_FLOAT_EQ(hover.GetTextDrawable().GetFontSize(), 14.0f);
}

TEST_F(CompositeDrawable, CopiesAreIndependent)
{
    ADrawable parent;
    ADrawable original("row");
    original.SetParentDrawable(&parent);
    Read(original, R"(<w bg-color="red" text="one" rounded-corners-size="4"/>)");
    ADrawable copy(original);
    copy.SetBackgroundColour(juce::Colours::blue);
    copy.SetText("two");
    EXPECT_EQ(original.GetBackground().GetColour(), juce::Colours::red);
    EXPECT_EQ(original.GetText(), "one");
    EXPECT_FLOAT_EQ(copy.GetRoundedCornersSize(), 4.0f);
    EXPECT_EQ(copy.GetName(), "row");
    // The copy keeps the parent: what neither sets still comes from it.
    parent.SetTextColour(juce::Colours::green);
    EXPECT_EQ(copy.GetTextDrawable().GetTextColour(), juce::Colours::green);
}

TEST_F(CompositeDrawable, CopyingEveryAttributeGivesTheSameLook)
{
    // Every row of the table read from one drawable and written to another
    // (as widget cloning does) reproduces the look, pixel for pixel.
    ADrawable source("source");
    Read(source, R"(<w bg-color="red" bg-gradient="true" bg-gradient-color="0,red;1,blue" bg-gradient-direction="right"
                      border-thickness="3" border-color="white" border-style="tb" rounded-corners="tl"
                      rounded-corners-size="7" fg-color="#40000000" text="Gain" text-color="yellow"
                      text-justify="r" text-fontsize="16" text-uppercase="true"/>)");
    source.SetReferenceBounds({0, 0, 80, 40});
    ADrawable target("target");
    target.SetReferenceBounds({0, 0, 80, 40});
    target.CopyAttributesFrom(source);
    EXPECT_EQ(target.GetName(), "target"); // the title is not copied

    const juce::Image expected = Paint(source, 80, 40, "drawable_composite_copy_source.png");
    const juce::Image copied = Paint(target, 80, 40, "drawable_composite_copy_target.png");
    int differing = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x)
            differing += expected.getPixelAt(x, y) != copied.getPixelAt(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

TEST_F(CompositeDrawable, MalformedAttributesKeepWhatWasReadBefore)
{
    ADrawable drawable("knob");
    EXPECT_EQ(MessageOf([&] { Read(drawable, R"(<w bg-color="red" rounded-corners="x"/>)"); }),
              "Unknown Corner flag 'x' for drawable knob: \"x\".");
    EXPECT_EQ(drawable.GetBackground().GetColour(), juce::Colours::red);
    EXPECT_EQ(MessageOf([&] { Read(drawable, R"(<w border-style="tblr"/>)"); }),
              "Bad corner flag for drawable knob: \"tblr\".");
    EXPECT_EQ(MessageOf([&] {
                  Read(drawable, R"(<w rounded-corners-size="2 ^ 200"/>)");
              }).rfind("attribute rounded-corners-size too big: ", 0),
              0u);
    EXPECT_EQ(MessageOf([&] { Read(drawable, R"(<w bg-color="White"/>)"); }), "Attribute color malformed White");
}
} // namespace
