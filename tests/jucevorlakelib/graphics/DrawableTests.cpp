// What every drawable shares (inheritance through the parent chain, bounds,
// render scale, repaint notification, the attribute tables), and the fill,
// stroke, line and image drawables, checked on painted pixels.
#include "DrawableTestSupport.h"

#include "graphics/DrawableImage.h"
#include "graphics/DrawableLine.h"
#include "graphics/FilledDrawable.h"
#include "graphics/StrokeDrawable.h"
#include "graphics/TextDrawable.h"

#include "VorlakeImageManager.h"

#include <filesystem>
#include <unistd.h>

using namespace drawabletest;
using guitest::MessageOf;

namespace
{
using DrawableBase = DrawableTest;

TEST_F(DrawableBase, NothingSetPaintsNothingOverTheWholeReference)
{
    FilledDrawable fill;
    fill.SetReferenceBounds({5, 5, 30, 20});
    EXPECT_EQ(fill.GetDrawBounds(), juce::Rectangle<float>(0, 0, 30, 20));
    EXPECT_EQ(fill.GetColour().getARGB(), 0u);
    const juce::Image image = Paint(fill, 30, 20, "drawable_fill_default.png");
    EXPECT_EQ(image.getPixelAt(15, 10).getAlpha(), 0);
}

TEST_F(DrawableBase, BoundsBeforeAndAfterTheReference)
{
    StrokeDrawable drawable;
    drawable.SetBounds({20, 10, 0, 0});
    EXPECT_EQ(drawable.GetDrawBounds(), juce::Rectangle<float>(20, 10, 0, 0));
    // Zero sizes take the reference's before the bounds become relative.
    drawable.SetReferenceBounds({0, 0, 200, 100});
    EXPECT_EQ(drawable.GetDrawBounds(), juce::Rectangle<float>(20, 10, 200, 100));
    drawable.SetReferenceBounds({0, 0, 400, 200});
    EXPECT_EQ(drawable.GetDrawBounds(), juce::Rectangle<float>(40, 20, 400, 200));

    // A missing width reaches the reference's right edge.
    FilledDrawable fill;
    fill.SetReferenceBounds({0, 0, 100, 50});
    Read(fill, R"(<w bg-x="10"/>)", "bg-", true);
    EXPECT_EQ(fill.GetDrawBounds(), juce::Rectangle<float>(10, 0, 90, 50));
    // Children inherit relative bounds and their parent's reference.
    FilledDrawable child;
    child.SetParentDrawable(&fill);
    EXPECT_EQ(child.GetDrawBounds(), juce::Rectangle<float>(10, 0, 90, 50));

    EXPECT_EQ(MessageOf([&] {
                  Read(fill, R"(<w bg-w="2 ^ 200" bg-color="red"/>)", "bg-", true);
              }).rfind("attribute w too big: ", 0),
              0u);
    EXPECT_EQ(fill.GetDrawBounds(), juce::Rectangle<float>(10, 0, 90, 50));
}

TEST_F(DrawableBase, SettersNotifyOnlyRealChanges)
{
    RecordingHandler handler;
    StrokeDrawable parent;
    parent.SetRepaintHandler(&handler);
    StrokeDrawable child;
    child.SetParentDrawable(&parent);

    // An unset property is stored and notified even when the value is the
    // inherited one; the same value again is not.
    child.SetColour(juce::Colour());
    child.SetColour(juce::Colour());
    child.SetThickness(2);
    child.SetThickness(3);
    ASSERT_EQ(handler.mChanged.size(), 3u);
    EXPECT_EQ(handler.mChanged[0], &child); // the handler is found up the chain

    // Without a handler anywhere, setters store silently.
    StrokeDrawable alone;
    alone.SetThickness(4);
    EXPECT_FLOAT_EQ(alone.GetThickness(), 4.0f);
}

TEST_F(DrawableBase, LengthsAreDesignUnitsScaledWhenRead)
{
    RenderContext context;
    context.SetScaleFactor(2.0f);
    StrokeDrawable drawable;
    drawable.SetRenderContext(&context);
    drawable.SetAttributeValue("thickness", 4.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(drawable.GetAttributeValue("thickness")), 4.0);
    context.SetScaleFactor(1.0f);
    EXPECT_FLOAT_EQ(drawable.GetThickness(), 2.0f); // stored as 2 design units

    // The value is scaled by the context of the drawable that supplies it.
    RenderContext other;
    other.SetScaleFactor(3.0f);
    StrokeDrawable child;
    child.SetParentDrawable(&drawable);
    child.SetRenderContext(&other);
    EXPECT_FLOAT_EQ(child.GetThickness(), 2.0f);
    // The default font size is a design size as well.
    TextDrawable text;
    text.SetRenderContext(&other);
    EXPECT_FLOAT_EQ(text.GetFontSize(), 42.0f);
}

TEST_F(DrawableBase, AttributeTablesAndColourTexts)
{
    const TextDrawable text;
    EXPECT_EQ(text.GetAttributes().GetName(), "text-drawable");
    EXPECT_EQ(FilledDrawable().GetAttributes().GetName(), "filled-drawable");
    EXPECT_EQ(StrokeDrawable().GetAttributes().GetName(), "stroke-drawable");
    try
    {
        IDrawable::GetAttribute(text.GetAttributes(), "bg-color");
        ADD_FAILURE() << "bg-color found on a text drawable";
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ(error.what(), "attribute bg-color not found.");
    }

    struct Case
    {
        const char* mText;
        juce::uint32 mArgb;
    };
    const Case cases[] = {
        {"ff336699", 0xFF336699u}, {"0xff336699", 0xFF336699u}, {"  80ff0000", 0x80FF0000u},
        {"zz", 0x00FFFFFFu},       {"", 0x00FFFFFFu},           {"1ffffffff", 0x00FFFFFFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColourFromHexText(c.mText).getARGB(), c.mArgb) << c.mText;
}

TEST_F(DrawableBase, GradientRowsGiveTheDrawableItsOwnCopy)
{
    FilledDrawable parent;
    Read(parent, R"(<w bg-gradient-color="0,red;1,blue" bg-gradient-direction="right"/>)", "bg-");
    FilledDrawable child;
    child.SetParentDrawable(&parent);
    EXPECT_EQ(static_cast<const std::string&>(child.GetAttributeValue("gradient-color")),
              "0.000000,FFFF0000;1.000000,FF0000FF");
    child.SetAttributeValue("gradient-size", 0.5);
    EXPECT_FLOAT_EQ(child.GetGradient().mSize, 0.5f);
    EXPECT_FLOAT_EQ(parent.GetGradient().mSize, 1.0f);
    EXPECT_EQ(child.GetGradient().mStops.size(), 2u);
    // Every text a getter gives reads back to the same gradient.
    const Gradient before = child.GetGradient();
    child.SetAttributeValue("gradient-direction",
                            static_cast<const std::string&>(child.GetAttributeValue("gradient-direction")));
    child.SetAttributeValue("gradient-color",
                            static_cast<const std::string&>(child.GetAttributeValue("gradient-color")));
    EXPECT_EQ(child.GetGradient(), before);
    EXPECT_FLOAT_EQ(child.GetGradient().mX1, 1.0f);
    EXPECT_THROW(child.SetAttributeValue("gradient-size", std::string("big")), std::exception);
    EXPECT_FLOAT_EQ(child.GetGradient().mSize, 0.5f);
}

using FillAndStroke = DrawableTest;

TEST_F(FillAndStroke, TransparentColourDrawsNothingButAGradientDraws)
{
    FilledDrawable fill;
    fill.SetReferenceBounds({0, 0, 20, 20});
    Read(fill, R"(<w color="#00ff0000"/>)");
    EXPECT_EQ(Paint(fill, 20, 20, "drawable_fill_transparent.png").getPixelAt(10, 10).getAlpha(), 0);

    // One gradient colour runs from the drawable's own colour to it.
    Read(fill, R"(<w color="#00ff0000" gradient="true" gradient-color="blue" gradient-direction="right"/>)");
    const juce::Image image = Paint(fill, 20, 20, "drawable_fill_single_stop_gradient.png");
    EXPECT_LT(image.getPixelAt(0, 10).getAlpha(), 40);
    EXPECT_GT(image.getPixelAt(19, 10).getAlpha(), 220);
    EXPECT_GT(image.getPixelAt(19, 10).getBlue(), 220);

    // Reading again without the colour clears it: it is inherited again.
    FilledDrawable parent;
    parent.SetColour(juce::Colours::lime);
    fill.SetParentDrawable(&parent);
    Read(fill, R"(<w gradient="false"/>)");
    EXPECT_EQ(fill.GetColour(), juce::Colours::lime);
}

TEST_F(FillAndStroke, ThinAndZeroThickness)
{
    StrokeDrawable stroke;
    stroke.SetColour(juce::Colours::white);
    stroke.SetReferenceBounds({0, 0, 20, 20});
    stroke.SetThickness(0.0f);
    EXPECT_EQ(Paint(stroke, 20, 20, "drawable_stroke_zero.png").getPixelAt(0, 10).getAlpha(), 0);
    // Raised to a tenth of a pixel: a faint line, not nothing.
    stroke.SetThickness(0.05f);
    const juce::Image thin = Paint(stroke, 20, 20, "drawable_stroke_thin.png");
    EXPECT_GT(thin.getPixelAt(0, 10).getAlpha(), 0);
    EXPECT_LT(thin.getPixelAt(0, 10).getAlpha(), 60);
}

TEST_F(FillAndStroke, DashesAreScaledLikeTheThickness)
{
    RenderContext context;
    context.SetScaleFactor(2.0f);
    DrawableLine line;
    line.SetRenderContext(&context);
    line.SetReferenceBounds({0, 0, 100, 20});
    Read(line, R"(<line line-thickness="2" line-color="white" line-dash-length="4" x1="0" y1="10" x2="100" y2="10"/>)");
    const juce::Image image = Paint(line, 100, 20, "drawable_line_dashed_scale2.png");
    // Dash, gap, dash of 8 pixels each along the line.
    EXPECT_EQ(RunLength(image, 0, 10, 1, 0, kWhite), 8);
    EXPECT_EQ(image.getPixelAt(12, 10).getAlpha(), 0);
    EXPECT_EQ(RunLength(image, 16, 10, 1, 0, kWhite), 8);
}

using LineAndImage = DrawableTest;

TEST_F(LineAndImage, LineFollowsItsReference)
{
    DrawableLine line;
    line.SetReferenceBounds({0, 0, 200, 20});
    Read(line, R"(<line line-thickness="2" line-color="white" x1="0" y1="10" x2="100" y2="10"/>)");
    const DrawableLine::Line stored = line.GetLine();
    EXPECT_FLOAT_EQ(stored[0], 0.0f);
    EXPECT_FLOAT_EQ(stored[1], 0.5f);
    EXPECT_FLOAT_EQ(stored[2], 0.5f);
    EXPECT_FLOAT_EQ(stored[3], 0.5f);
    juce::Image image = Paint(line, 200, 20, "drawable_line.png");
    EXPECT_EQ(RunLength(image, 0, 10, 1, 0, kWhite), 100);

    line.SetReferenceBounds({0, 0, 400, 40});
    EXPECT_FLOAT_EQ(line.GetX1(), 0.0f);
    image = Paint(line, 400, 40, "drawable_line_resized.png");
    EXPECT_EQ(RunLength(image, 0, 20, 1, 0, kWhite), 200);
    EXPECT_EQ(image.getPixelAt(5, 10).getAlpha(), 0);

    // Only y2 given: the others are 0.
    Read(line, R"(<line y2="20"/>)");
    EXPECT_FLOAT_EQ(line.GetLine()[3], 0.5f);
    EXPECT_FLOAT_EQ(line.GetLine()[2], 0.0f);
    // Without a reference the line is stored as zeros.
    DrawableLine early;
    early.SetLine(0, 10, 100, 10);
    EXPECT_EQ(early.GetLine(), (DrawableLine::Line{0, 0, 0, 0}));
    // A copy keeps the line geometry.
    const DrawableLine copy(line);
    EXPECT_EQ(copy.GetLine(), line.GetLine());
}

class ImageDrawable : public DrawableTest
{
protected:
    ImageDrawable()
    {
        mDir = std::filesystem::temp_directory_path() / ("kyv_drawable_image_" + std::to_string(::getpid()));
        std::filesystem::create_directories(mDir);
        juce::Image green(juce::Image::ARGB, 8, 8, true);
        green.clear(green.getBounds(), juce::Colours::lime);
        juce::FileOutputStream out(juce::File((mDir / "green.png").string()));
        juce::PNGImageFormat().writeImageToStream(green, out);
        VorlakeImageManager::GetInstance()->Clear();
    }
    ~ImageDrawable() override
    {
        std::error_code error;
        std::filesystem::remove_all(mDir, error);
    }
    std::filesystem::path mDir;
};

TEST_F(ImageDrawable, ImageIsStretchedAndClippedToTheRoundedShape)
{
    const std::string path = (mDir / "green.png").string();
    DrawableImage drawable("picture");
    drawable.SetReferenceBounds({0, 0, 40, 40});
    Read(drawable, R"(<img bg-color="red" rounded-corners="a" rounded-corners-size="8" bg-image=")" + path + R"("/>)");
    EXPECT_EQ(drawable.GetImageName(), path);
    juce::Image image = Paint(drawable, 40, 40, "drawable_image_rounded.png");
    EXPECT_EQ(image.getPixelAt(20, 20), juce::Colours::lime);
    EXPECT_EQ(image.getPixelAt(35, 20), juce::Colours::lime); // stretched over the width
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);          // clipped corner

    // Without a corner size the image covers the whole draw bounds.
    Read(drawable, R"(<img bg-color="red" border-thickness="2" border-color="white"/>)");
    image = Paint(drawable, 40, 40, "drawable_image_square.png");
    EXPECT_EQ(image.getPixelAt(3, 3), juce::Colours::lime);
    EXPECT_EQ(Pixel(image, 20, 0), kWhite); // the border goes over the image

    // A missing file keeps the image; an empty constant clears it.
    Read(drawable, R"(<img bg-image="/nowhere/missing.png"/>)");
    EXPECT_EQ(drawable.GetImageName(), path);
    const guitest::Xml xml(R"(<img bg-color="red" bg-image="NONE"/>)");
    DeclarativeUI::SShared shared = guitest::MakeShared(1);
    shared.AddStringConstant("NONE", "", false);
    drawable.InitFromXML(xml.Root(), nullptr, shared, "", false);
    EXPECT_EQ(drawable.GetImageName(), "");
    EXPECT_EQ(Pixel(Paint(drawable, 40, 40, "drawable_image_cleared.png"), 20, 20), kRed);
    // A copy keeps the image name.
    drawable.SetImageName(path);
    EXPECT_EQ(DrawableImage(drawable).GetImageName(), path);
}
} // namespace
