// The text drawable: justification and case texts, the reading rules and their
// errors, and the three layouts (single line, wrapped, fitted) as painted.
#include "DrawableTestSupport.h"

#include "graphics/ADrawable.h"
#include "graphics/TextDrawable.h"
#include "graphics/TextLayout.h"

using namespace drawabletest;
using guitest::MessageOf;

namespace
{
using TextDrawableTest = DrawableTest;

// Reads the text back from the laid out glyphs, so that a cut and its added dots show up.
// GetText() still gives the whole source text, which is why the layout tests compare with this
// instead.
juce::String Laid(const TextDrawable& inText)
{
    juce::GlyphArrangement glyphs;
    inText.LayoutText(glyphs, inText.GetText(), true);
    return TextLayout::TextOf(glyphs);
}

TEST_F(TextDrawableTest, JustificationTexts)
{
    struct Case
    {
        const char* mText;
        // The sum of JUCE's justification flags: left 1, right 2, centred 4, top 8, bottom 16,
        // vertically centred 32, justified 64. "lt" is 1 + 8 = 9. Without a vertical letter the
        // text is centred vertically, so "L" is 1 + 32 = 33 and "j" is 64 + 32 = 96. A number is
        // taken as the flags themselves: 0x11 is 17, left and bottom.
        int mFlags;
        std::string mError;
    };
    const Case cases[] = {
        {"c", 36, ""},
        {"L", 33, ""},
        {"lt", 9, ""},
        {"rb", 18, ""},
        {"j", 96, ""},
        {"0x11", 17, ""},
        {"0", 0, ""},
        {"tb", 0, "2 vertical flags in justification type for drawable d: \"tb\"."},
        {"lr", 0, "2 horizontal flags in justification type for drawable d: \"lr\"."},
        {"abc", 0, "Bad justification type for drawable d: \"abc\"."},
        {"x", 0, "Unknown justification flag 'x' for drawable d: \"x\"."},
    };
    for (const Case& c : cases)
    {
        // No row expects -1, so a call that left the value unset could not pass as a correct
        // reading, not even in the row that expects 0.
        int flags = -1;
        EXPECT_EQ(MessageOf([&] { flags = TextDrawable::GetJustificationFromAttribute(c.mText, "d"); }), c.mError)
            << c.mText;
        if (c.mError.empty())
        {
            EXPECT_EQ(flags, c.mFlags) << c.mText;
        }
    }
}

TEST_F(TextDrawableTest, ReadingRulesAndErrors)
{
    struct Case
    {
        const char* mXml;
        std::string mError;
        std::string mShown; // the display text when it reads
    };
    // Exclusive attributes clash only when more than one is true: text-lowercase="false" beside
    // text-uppercase="true" reads without error. The message names all three case attributes
    // whichever two were set. In the justification error the drawable's name is empty, since the
    // element gives none.
    const Case cases[] = {
        {R"(<w text="hello world" text-titlecase="true"/>)", "", "Hello World"},
        {R"(<w text="hello WORLD" text-uppercase="true" text-lowercase="false"/>)", "", "HELLO WORLD"},
        {R"(<w text="Hello" text-lowercase="1"/>)", "", "hello"},
        {R"(<w text="a" text-uppercase="true" text-titlecase="true"/>)",
         "[TextDrawable] Attributes text-uppercase and text-lowercase and text-titlecase are exclusive.", ""},
        {R"(<w text="a" text-multiline="true" text-fitted="true"/>)",
         "[TextDrawable] Attributes text-multiline and text-fitted are exclusive.", ""},
        {R"(<w text="a" text-rotate-style="right"/>)", "[TextDrawable] Invalid rotation type attribute: right", ""},
        {R"(<w text="a" text-justify="q"/>)", "Unknown justification flag 'q' for drawable : \"q\".", ""},
        {R"(<w text="a" text-color="nocolour"/>)", "Attribute color malformed nocolour", ""},
    };
    for (const Case& c : cases)
    {
        // A new drawable for each row, so that no case or layout flag from one row can cause a
        // clash in the next.
        TextDrawable text;
        EXPECT_EQ(MessageOf([&] { Read(text, c.mXml); }), c.mError) << c.mXml;
        if (c.mError.empty())
            EXPECT_EQ(text.GetDisplayText(), c.mShown) << c.mXml;
        else
            EXPECT_EQ(text.GetText(), "a") << c.mXml; // read before the failure
    }

    TextDrawable rotated;
    Read(rotated, R"(<w text-rotate="90" text-rotate-style="left" text-multiline="true"/>)");
    // The attribute is written in degrees but kept in radians: 90 becomes pi / 2 = 1.5707964.
    // GetAttributeValue returns the radians too, so its result can't be written back into the XML
    // as it is.
    EXPECT_NEAR(rotated.GetRotation(), 1.5707964f, 1e-6f);
    EXPECT_NEAR(static_cast<double>(rotated.GetAttributeValue("text-rotate")), 1.5707964, 1e-6);
    EXPECT_EQ(rotated.GetRotationStyle(), TextDrawable::kAboutTopLeft);
    EXPECT_TRUE(static_cast<bool>(rotated.GetAttributeValue("text-multiline")));
    EXPECT_FALSE(static_cast<bool>(rotated.GetAttributeValue("text-fitted")));
}

TEST_F(TextDrawableTest, WrappedEllipsizedTextEndsAfterTheLastWholeWord)
{
    const std::string words = "alpha beta gamma delta epsilon zeta theta iota kappa lambda";
    ADrawable drawable;
    Read(drawable, R"(<w bg-color="white" text-color="black" text-multiline="true" text-ellipsize="true"
                        text-justify="lt" text-fontsize="14" text=")" +
                       words + R"("/>)");
    drawable.SetReferenceBounds({0, 0, 100, 40}); // two lines of 14 points
    const juce::String shown = Laid(drawable.GetTextDrawable());
    ASSERT_TRUE(shown.endsWith("...")) << shown;
    // A space may stand between the last word and the dots; it has to go before the comparison
    // with the source text.
    const juce::String kept = shown.dropLastCharacters(3).trimEnd();
    EXPECT_TRUE(juce::String(words).startsWith(kept)) << shown;
    // The source must go on with a space right where the kept part ends. "alpha beta" would pass,
    // as " gamma" follows; "alpha beta gam" would fail on the "m". An empty kept part fails as
    // well, since the source starts with a letter.
    EXPECT_TRUE(juce::String(words).substring(kept.length()).startsWithChar(' ')) << shown;
    EXPECT_LT(kept.length(), static_cast<int>(words.size()));

    const juce::Image image = Paint(drawable, 100, 40, "drawable_text_wrapped_ellipsis.png");
    // Ink in both lines.
    int inkRows = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            if (image.getPixelAt(x, y).getBrightness() < 0.5f)
            {
                // Leaving the inner loop at the first dark pixel counts a row once, however much
                // ink it holds.
                ++inkRows;
                break;
            }
    // One line of 14 points can't fill more than about 14 rows, so a higher count needs ink from
    // the second line.
    EXPECT_GT(inkRows, 14);

    // When the very first glyph already overflows, nothing is cut.
    drawable.SetReferenceBounds({0, 0, 100, 4});
    EXPECT_FALSE(Laid(drawable.GetTextDrawable()).endsWith("..."));
}

TEST_F(TextDrawableTest, SingleLineShrinksOrIsCut)
{
    const char* text = "a rather long caption for a small box";
    TextDrawable reduced;
    Read(reduced, std::string(R"(<w text-color="black" text-auto-reduce-fontsize="true" text=")") + text + R"("/>)");
    reduced.SetReferenceBounds({0, 0, 60, 20});
    // Reducing the font keeps every character; only the size gives way. The width limit below
    // allows half a pixel over the box's 60.
    EXPECT_EQ(Laid(reduced), text);
    EXPECT_LE(reduced.MeasureText(text, true).getWidth(), 60.5f);

    TextDrawable cut;
    Read(cut, std::string(R"(<w text-color="black" text-ellipsize="true" text=")") + text + R"("/>)");
    cut.SetReferenceBounds({0, 0, 60, 20});
    const juce::String shown = Laid(cut);
    EXPECT_TRUE(shown.endsWith("...")) << shown;
    // The whole caption is handed in and yet the result fits the box, so the measurement covers
    // the cut text and not the source.
    EXPECT_LE(cut.MeasureText(text, true).getRight(), 60.5f);
    EXPECT_EQ(cut.MeasureText("", true), juce::Rectangle<float>());
}

TEST_F(TextDrawableTest, FittedTextShrinksWhileItNeedsMoreLinesThanAllowed)
{
    // A line break needs two lines whatever the limit: with a limit of one
    // the font shrinks in small steps down to a height of 8; with two it keeps
    // its size.
    const auto glyphHeight = [](int inMaxLines) {
        TextDrawable fitted;
        Read(fitted, R"(<w text-color="black" text-fitted="true"/>)");
        fitted.SetFittedMaxLines(inMaxLines);
        fitted.SetText("two\nlines");
        fitted.SetReferenceBounds({0, 0, 80, 60});
        juce::GlyphArrangement glyphs;
        fitted.LayoutText(glyphs, fitted.GetText(), true);
        return glyphs.getGlyph(0).getBounds().getHeight();
    };
    const float limited = glyphHeight(1);
    // Together the two limits pin the end of the shrinking to within 0.15 below 8: stopping early
    // or overshooting by a coarse step fails.
    EXPECT_LE(limited, 8.0f);
    EXPECT_GT(limited, 7.85f);
    // The markup sets no font size, so a default drawable's font gives the height to expect.
    EXPECT_NEAR(glyphHeight(2), TextDrawable().GetFont().getHeight(), 0.01f);
}

TEST_F(TextDrawableTest, GlowAndFlip)
{
    // A glow adds a faint halo beside the glyphs; mirroring puts a left
    // justified text at the right.
    TextDrawable text;
    Read(text, R"(<w text="I" text-color="white" text-justify="l" text-fontsize="30"/>)");
    text.SetReferenceBounds({0, 0, 80, 40});
    const juce::Image plain = Paint(text, 80, 40, "drawable_text_plain.png");
    text.SetFlipHorizontally(true);
    const juce::Image flipped = Paint(text, 80, 40, "drawable_text_flipped.png");
    // Spans the columns from the first to the last with ink more than half opaque, which leaves
    // out soft edges and the glow. The first hit starts a range of its own, because joining it to
    // the empty range at 0 would stretch the result to the left edge.
    const auto inkColumns = [](const juce::Image& inImage) {
        juce::Range<int> columns;
        for (int x = 0; x < inImage.getWidth(); ++x)
            for (int y = 0; y < inImage.getHeight(); ++y)
                if (inImage.getPixelAt(x, y).getAlpha() > 128)
                    columns = columns.isEmpty() ? juce::Range<int>(x, x + 1) : columns.getUnionWith(x);
        return columns;
    };
    // The limits mirror each other in the 80 wide box: 80 - 20 = 60.
    EXPECT_LT(inkColumns(plain).getEnd(), 20);
    EXPECT_GT(inkColumns(flipped).getStart(), 60);

    // Flipping goes off first, so that the plain picture can serve as the reference for the
    // glowing one.
    text.SetFlipHorizontally(false);
    text.SetGlow(true);
    const juce::Image glowing = Paint(text, 80, 40, "drawable_text_glow.png");
    // A few columns to the right of the glyph and halfway down the box: empty in the plain
    // picture, so what shows there comes from the glow.
    const int beside = inkColumns(plain).getEnd() + 3;
    EXPECT_EQ(plain.getPixelAt(beside, 20).getAlpha(), 0);
    EXPECT_GT(glowing.getPixelAt(beside, 20).getAlpha(), 0);
    EXPECT_LT(glowing.getPixelAt(beside, 20).getAlpha(), 30);
}
} // namespace
