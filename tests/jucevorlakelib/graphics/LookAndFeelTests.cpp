/*
 * Checks BaseLookAndFeel and its singleton form ALookAndFeel: reading settings, colours and
 * included files from XML, the errors this raises, and what the look then draws. Most input goes
 * through the fixture's Read, which turns an exception into its message so that an empty string
 * means success. Drawing tests paint into transparent images and compare single pixels or the
 * extent of the ink. Include files and fonts are found through a temporary folder that the fixture
 * registers as a resources path, and the font and look singletons are destroyed where a test
 * needs, or leaves behind, a particular state.
 */
#include "../DeclarativeUI/GuiXmlTestSupport.h"
#include "ALookAndFeel.h"
#include "basictools/Resources.h"
#include "graphics/AColour.h"
#include "graphics/AFont.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Vorlake::JuceVorlakeLib::BaseLookAndFeel;
using namespace guitest;

namespace
{
class LookAndFeelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDir = fs::temp_directory_path() / ("kyv_laf_" + std::to_string(::getpid()));
        fs::create_directories(mDir);
        // Lets an xmlfile element name a file of this folder by its bare name, and lets the font
        // test supply its own "fonts" folder.
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(mDir.string() + "/");
    }
    void TearDown() override { fs::remove_all(mDir); }

    // Replaces a file that already exists, which the include chain test relies on to break its
    // loop.
    void WriteFile(const std::string& inName, const std::string& inText) { std::ofstream(mDir / inName) << inText; }
    // Feeds the XML to the look and returns the error text, or an empty string if nothing was
    // thrown. Settings add up on the look passed in, so cases that must not affect each other need
    // a look of their own.
    std::string Read(BaseLookAndFeel& ioLook, const std::string& inXml)
    {
        Xml xml(inXml);
        return MessageOf([&] { ioLook.InitFromXML(xml.Root(), mShared); });
    }

    // The first member, so JUCE is up before the other members are built and goes down after they
    // are gone.
    juce::ScopedJuceInitialiser_GUI mJuce;
    fs::path mDir;
    SShared mShared = MakeShared(1);
};

TEST_F(LookAndFeelTest, SettingsAndColours)
{
    BaseLookAndFeel look("panel");
    // Covers a number with a unit, a value that is no number, a string, a colour and the toggle
    // button switch in one section. None of them is an error, not even "abc".
    EXPECT_EQ(Read(look, R"(<lookandfeel>
        <constants name="combo-roundedcorner" value="7.5px"/>
        <constants name="popupmenu-item-height" value="abc"/>
        <string name="popupmenu-tick-icon" value="T"/>
        <colour name="combobox-text" value="#ff102030"/>
        <user_togglebutton/>
      </lookandfeel>)"),
              "");
    EXPECT_FLOAT_EQ(look.GetConstant("combo-roundedcorner"), 7.5f);
    // Text without a leading number reads as 0 instead of being refused.
    EXPECT_FLOAT_EQ(look.GetConstant("popupmenu-item-height"), 0.0f);
    EXPECT_EQ(look.GetString("popupmenu-tick-icon"), "T");
    EXPECT_FALSE(look.UsesToolkitToggleButton());
    // The single name "combobox-text" sets three JUCE colours: text, button and arrow.
    for (int id : {juce::ComboBox::textColourId, juce::ComboBox::buttonColourId, juce::ComboBox::arrowColourId})
        EXPECT_EQ(look.findColour(id).getARGB(), 0xFF102030u);

    // The longest leading number is taken, whatever follows it.
    struct Case
    {
        const char* mText;
        float mValue;
    };
    // An exponent without digits is left out, so "1e" is 1 and "1.5e+" is 1.5. Hexadecimal is
    // understood (0x10 is 16), leading blanks are skipped, and text that doesn't begin with a
    // number gives 0.
    for (const Case c : {Case{"1e", 1.0f}, Case{"1.5e+", 1.5f}, Case{"0x10", 16.0f}, Case{" -2.25em", -2.25f},
                         Case{"", 0.0f}, Case{"px2", 0.0f}})
    {
        // A new look for each case, so that a value left by the case before cannot make this one
        // pass.
        BaseLookAndFeel numbers("numbers");
        EXPECT_EQ(Read(numbers, std::string(R"(<lookandfeel><constants name="combo-txt-padding" value=")") + c.mText +
                                    R"("/></lookandfeel>)"),
                  "");
        EXPECT_FLOAT_EQ(numbers.GetConstant("combo-txt-padding"), c.mValue) << '"' << c.mText << '"';
    }

    // A per-component copy takes over settings and colours.
    BaseLookAndFeel copy("child", look);
    EXPECT_FLOAT_EQ(copy.GetConstant("combo-roundedcorner"), 7.5f);
    EXPECT_EQ(copy.findColour(juce::ComboBox::textColourId).getARGB(), 0xFF102030u);
}

TEST_F(LookAndFeelTest, Errors)
{
    // These texts are compared whole. Node names are case sensitive: "Colour" is an invalid node
    // where "colour" is read.
    const struct
    {
        const char* xml;
        std::string message;
    } cases[] = {
        {R"(<lookandfeel><constants name="Foo" value="1"/></lookandfeel>)",
         "Attribute Foo not initialized on lookandfeel CTOR"},
        {R"(<lookandfeel><string name="Foo" value="1"/></lookandfeel>)",
         "Attribute Foo not initialized on lookandfeel <string>"},
        {R"(<lookandfeel><constants value="1"/></lookandfeel>)", "Attribute (name) required not defined"},
        {R"(<lookandfeel><colour name="knob-ring" value="#ff000000"/></lookandfeel>)",
         "Colour knob-ring is not a part of the colors available for look'n'feel customization."},
        {R"(<lookandfeel><Colour name="x" value="y"/></lookandfeel>)", "[XML] Invalid Node in LookAndFeel: Colour"},
        {R"(<lookandfeel><xmlfile/></lookandfeel>)", "Attribute (filename) required not defined"},
    };
    for (const auto& c : cases)
    {
        BaseLookAndFeel look("x");
        EXPECT_EQ(Read(look, c.xml), c.message) << c.xml;
    }
    // An unknown setting names the reader that refused it; a missing
    // attribute is placed in the look-and-feel reader, not in the generic
    // attribute reader.
    const std::string reader = "(Vorlake::JuceVorlakeLib::BaseLookAndFeel::InitFromXML:";
    // Both patterns end at a colon, in front of the line number, so moving code within the reader
    // doesn't break the test.
    const std::string placed = "jucevorlakelib/src/ALookAndFeel.cpp:";
    const struct
    {
        const char* xml;
        std::vector<std::string> parts;
    } located[] = {
        {R"(<lookandfeel><constants name="Foo" value="1"/></lookandfeel>)", {reader}},
        {R"(<lookandfeel><string name="Foo" value="1"/></lookandfeel>)", {reader}},
        {R"(<lookandfeel><colour name="popupmenu-bg"/></lookandfeel>)", {"required not defined(", placed}},
        {R"(<lookandfeel><constants value="1"/></lookandfeel>)", {"required not defined(", placed}},
        {R"(<lookandfeel><string name="Foo"/></lookandfeel>)", {"required not defined(", placed}},
        {R"(<lookandfeel><xmlfile/></lookandfeel>)", {"required not defined(", placed}},
    };
    for (const auto& c : located)
    {
        BaseLookAndFeel look("x");
        Xml node(c.xml);
        // Catches the exception directly because the place is part of what(); the messages
        // compared through Read above come without it.
        try
        {
            look.InitFromXML(node.Root(), mShared);
            ADD_FAILURE() << "no error for " << c.xml;
        }
        catch (const std::exception& error)
        {
            const std::string text = error.what();
            for (const std::string& part : c.parts)
                EXPECT_NE(text.find(part), std::string::npos) << c.xml << ": " << text;
        }
    }
}

TEST_F(LookAndFeelTest, IncludedFiles)
{
    // The outer file includes the inner one and has a setting of its own, so both values must
    // arrive in the look that reads the outer file.
    WriteFile("laf_inner.xml", R"(<rootnode><lookandfeel>
        <constants name="combo-txt-padding" value="4"/></lookandfeel></rootnode>)");
    WriteFile("laf_outer.xml", R"(<rootnode><lookandfeel><xmlfile filename="laf_inner.xml"/>
        <constants name="combo-two-triangles" value="1"/></lookandfeel></rootnode>)");
    WriteFile("laf_norootnode.xml", "<other/>");
    WriteFile("laf_nolook.xml", "<rootnode/>");

    BaseLookAndFeel look("x");
    // A file without a lookandfeel section and a file that doesn't exist are both passed over
    // without an error.
    EXPECT_EQ(Read(look, R"(<lookandfeel><xmlfile filename="laf_outer.xml"/>
        <xmlfile filename="laf_nolook.xml"/><xmlfile filename="laf_missing.xml"/></lookandfeel>)"),
              "");
    EXPECT_FLOAT_EQ(look.GetConstant("combo-txt-padding"), 4.0f);
    EXPECT_FLOAT_EQ(look.GetConstant("combo-two-triangles"), 1.0f);

    // A file whose top element is not "rootnode" is an error, unlike the two that were skipped.
    // Only the fixed part of the message is compared.
    const std::string message = Read(look, R"(<lookandfeel><xmlfile filename="laf_norootnode.xml"/></lookandfeel>)");
    EXPECT_NE(message.find("rootnode in file "), std::string::npos) << message;
}

TEST_F(LookAndFeelTest, IncludeChainBackToAFileBeingReadIsRefused)
{
    // The two files include each other, so without a check on the files being read the reader
    // would recurse without end.
    WriteFile("laf_a.xml", R"(<rootnode><lookandfeel><xmlfile filename="laf_b.xml"/></lookandfeel></rootnode>)");
    WriteFile("laf_b.xml", R"(<rootnode><lookandfeel><xmlfile filename="laf_a.xml"/></lookandfeel></rootnode>)");
    BaseLookAndFeel look("x");
    const std::string message = Read(look, R"(<lookandfeel><xmlfile filename="laf_a.xml"/></lookandfeel>)");
    const std::string a = (mDir / "laf_a.xml").string();
    const std::string b = (mDir / "laf_b.xml").string();
    // The chain is given in full paths, from the first file read to the one that would be opened a
    // second time.
    EXPECT_EQ(message, "[XML] lookandfeel xmlfile includes a file being read: " + a + " -> " + b + " -> " + a);
    // The look-and-feel stays usable: the same file read again on its own works.
    WriteFile("laf_b.xml", R"(<rootnode><lookandfeel/></rootnode>)");
    // Passes only if the files were taken off the list of those being read when the exception left
    // the reader; otherwise laf_a.xml would be refused again.
    EXPECT_EQ(Read(look, R"(<lookandfeel><xmlfile filename="laf_a.xml"/></lookandfeel>)"), "");
}

// Before any scale sets it, a menu is written in the toolkit's default font;
// a scale sets it from the look's default font.
TEST_F(LookAndFeelTest, PopupMenuFontStartsAsTheToolkitDefault)
{
    BaseLookAndFeel look("x");
    // A default-constructed font stands for the toolkit's own height and typeface.
    const juce::Font toolkit;
    EXPECT_FLOAT_EQ(look.getPopupMenuFont().getHeight(), toolkit.getHeight());
    EXPECT_EQ(look.getPopupMenuFont().getTypefaceName(), toolkit.getTypefaceName());
    look.SetFontScale(2.0f);
    EXPECT_FLOAT_EQ(look.getPopupMenuFont().getHeight(), 2.0f * look.GetDefaultFont().getHeight());
}

TEST_F(LookAndFeelTest, ScrollbarThumbIsInsetByTheSetting)
{
    BaseLookAndFeel look("x");
    juce::ScrollBar bar(true);
    // With the background transparent, any pixel that has alpha belongs to the thumb.
    bar.setColour(juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
    bar.setColour(juce::ScrollBar::thumbColourId, juce::Colours::red);
    juce::Image image(juce::Image::ARGB, 10, 100, true);
    juce::Graphics g(image);
    // A vertical bar 10 wide with the thumb at 20 and 40 long. Inset by 2, it covers columns 2 to
    // 7 and begins at row 22, which the pixels on both sides of those edges show.
    look.drawScrollbar(g, bar, 0, 0, 10, 100, true, 20, 40, false, false);
    // thickness 10 and indent setting 2 -> 2 pixels on each side
    EXPECT_EQ(image.getPixelAt(1, 40).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(2, 40).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(image.getPixelAt(7, 40).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(image.getPixelAt(8, 40).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(5, 21).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(5, 22).getARGB(), 0xFFFF0000u);
    // The default width is a value of its own and does not follow the 10 pixels drawn above.
    EXPECT_EQ(look.getDefaultScrollbarWidth(), 5);
}
TEST_F(LookAndFeelTest, SingletonColoursRedefineTheNamedColours)
{
    using Vorlake::JuceVorlakeLib::AColour;
    using Vorlake::JuceVorlakeLib::ALookAndFeel;
    auto* look = ALookAndFeel::GetInstance();
    Xml xml(R"(<lookandfeel><colour name="scrollbar-thumb" value="#ff123456"/></lookandfeel>)");
    // Read through the singleton, a colour ends up in two places: under its name in AColour and
    // under its JUCE id in the look.
    EXPECT_EQ(MessageOf([&] { look->InitFromXML(xml.Root(), mShared); }), "");
    EXPECT_EQ(AColour::GetInstance()->GetColour("scrollbar-thumb").getARGB(), 0xFF123456u);
    EXPECT_EQ(look->findColour(juce::ScrollBar::thumbColourId).getARGB(), 0xFF123456u);
    // Names are looked up among the named colours here, so an unknown one gives another message
    // than it does with a plain BaseLookAndFeel.
    Xml bad(R"(<lookandfeel><colour name="no-such" value="#ff123456"/></lookandfeel>)");
    EXPECT_EQ(MessageOf([&] { look->InitFromXML(bad.Root(), mShared); }), "Colour no-such not defined.");
    // No section: the look keeps the colours it was given.
    look->setColour(juce::ScrollBar::thumbColourId, juce::Colours::red);
    // A null section counts as success and must not set the colours again from the named ones,
    // which would turn red back into 0xFF123456.
    EXPECT_TRUE(look->InitFromXML(nullptr, mShared));
    EXPECT_EQ(look->findColour(juce::ScrollBar::thumbColourId), juce::Colours::red);
    // The next user of the singleton gets a new look without the red thumb.
    ALookAndFeel::DestroyInstance();
}

TEST_F(LookAndFeelTest, HighlightedPopupMenuItemUsesTheRoundedCornerSetting)
{
    BaseLookAndFeel look("x");
    look.setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colours::red);
    // Reads the corner setting into the same look each time, then paints on a new transparent
    // image, so nothing of the previous row shows through.
    const auto paint = [&](const char* inCorner) {
        Read(look, std::string(R"(<lookandfeel><constants name="popupmenu-rounded-corner-size" value=")") + inCorner +
                       "\"/></lookandfeel>");
        juce::Image image(juce::Image::ARGB, 200, 28, true);
        juce::Graphics g(image);
        // The flags say active and highlighted, with no separator, tick or submenu. The texts are
        // empty and there is no icon, so what gets painted is the background.
        look.drawPopupMenuItem(g, {0, 0, 200, 28}, false, true, true, false, false, "", "", nullptr, nullptr);
        return image;
    };
    // Row 1..26, inset by 3 (1.5 % of 200) horizontally: x 4..195.
    const auto square = paint("0");
    EXPECT_EQ(square.getPixelAt(4, 1).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(square.getPixelAt(3, 13).getAlpha(), 0);
    // Corner 26 x 0.5 = 13: the corner pixel stays clear, the middle is filled.
    const auto rounded = paint("0.5");
    // The filled area starts at (4, 1). Pixel (5, 2) lies inside the square form, but about 16
    // pixels from the arc's centre at (17, 14), beyond the radius of 13.
    EXPECT_EQ(rounded.getPixelAt(5, 2).getAlpha(), 0);
    EXPECT_EQ(rounded.getPixelAt(100, 13).getARGB(), 0xFFFF0000u);
}

// The inked pixels, their bounding box and the brightest red.
struct Ink
{
    int count = 0, maxRed = 0;
    juce::Rectangle<int> box;
};
// Measures what was drawn without needing to know the exact shape. With no ink the count stays 0
// and the box empty, which fails the size checks of the callers.
Ink InkOf(const juce::Image& inImage)
{
    Ink ink;
    for (int y = 0; y < inImage.getHeight(); ++y)
        for (int x = 0; x < inImage.getWidth(); ++x)
        {
            const auto pixel = inImage.getPixelAt(x, y);
            // Pixels less than half opaque don't count, so soft edges neither widen the box nor
            // raise the count.
            if (pixel.getAlpha() < 128)
                continue;
            ++ink.count;
            ink.box = ink.box.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                        : ink.box.getUnion(juce::Rectangle<int>(x, y, 1, 1));
            ink.maxRed = std::max(ink.maxRed, int(pixel.getRed()));
        }
    return ink;
}

TEST_F(LookAndFeelTest, IconAndGlyphFontsComeFromTheResourceFonts)
{
    // The fonts are copied into the test's own resources folder so that they can be taken away
    // again further down. The icon font is optional, and its checks are skipped if it is not
    // there.
    fs::create_directories(mDir / "fonts");
    fs::copy_file(KYV_RESOURCE_DIR "fonts/Vorlake.ttf", mDir / "fonts/Vorlake.ttf");
    if (fs::exists(KYV_ICON_FONT))
        fs::copy_file(KYV_ICON_FONT, mDir / "fonts/fontawesome-webfont.ttf");
    // Drops an instance that may hold fonts from an earlier test, so that the lookup starts again
    // with this folder.
    Vorlake::JuceVorlakeLib::AFont::DestroyInstance();
    BaseLookAndFeel look("x");
    auto* fonts = Vorlake::JuceVorlakeLib::AFont::GetInstance();
    EXPECT_EQ(fonts->GetFontName(look.GetGlyphFont()), "Vorlake.ttf");
    if (fs::exists(KYV_ICON_FONT))
    {
        EXPECT_EQ(fonts->GetFontName(look.GetIconFont()), "fontawesome-webfont.ttf");
    }

    // The close button's cross is the glyph font's: two thin diagonals ink
    // well under half of their box, where the font's placeholder box (or a
    // missing glyph) would fill it or leave nothing. Over and pressed are darker.
    const int expectedRed[] = {255, 196, 159};
    // Index 0 is the normal state, 1 over and 2 pressed, matching the three reds.
    for (int i = 0; i < 3; ++i)
    {
        juce::Image image(juce::Image::ARGB, 60, 60, true);
        {
            // The inner block ends the drawing context before the pixels are read.
            juce::Graphics g(image);
            look.GetCloseButtonImage(i).drawAt(g, 0, 0, 1.0f);
        }
        const Ink ink = InkOf(image);
        EXPECT_GT(ink.box.getWidth(), 20) << i;
        EXPECT_NEAR(ink.box.getWidth(), ink.box.getHeight(), 3) << i;
        // For a box of 24 x 24 = 576 pixels, fewer than 288 may be inked.
        EXPECT_LT(ink.count, ink.box.getWidth() * ink.box.getHeight() / 2) << i;
        EXPECT_EQ(ink.maxRed, expectedRed[i]) << i;
        // On a dark ground, for a look at it.
        juce::Image shown(juce::Image::RGB, 60, 60, true);
        juce::Graphics(shown).fillAll(juce::Colour(0xFF202028));
        juce::Graphics(shown).drawImageAt(image, 0, 0);
        const auto folder = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory();
        juce::File file = folder.getChildFile("CloseButton" + juce::String(i) + ".png");
        // A JUCE file stream appends to an existing file, so the picture of an earlier run has to
        // go first.
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(shown.rescaled(240, 240, juce::Graphics::lowResamplingQuality), out);
    }
    // The drawing cursors (pencil, eraser) are glyphs of the glyph font: a
    // diagonal stroke from the bottom left, where the hot spot is, in the
    // colour asked, never the placeholder box or an empty picture.
    for (const juce::juce_wchar glyph : {juce::juce_wchar(0xE9FE), juce::juce_wchar(0xE9F1)})
    {
        // Shows the glyph's code in decimal with each failure, 59902 for 0xE9FE.
        SCOPED_TRACE(static_cast<int>(glyph));
        const juce::Image cursor = look.MakeGlyphCursorImage(glyph, juce::Colour(0xFFFF0000u));
        ASSERT_EQ(cursor.getWidth(), 30);
        const Ink ink = InkOf(cursor);
        EXPECT_GT(ink.box.getWidth(), 20);
        EXPECT_GT(ink.box.getHeight(), 20);
        // The bound is looser than for the cross, two thirds of the box instead of half, since
        // these strokes are thicker.
        EXPECT_LT(ink.count, ink.box.getWidth() * ink.box.getHeight() * 2 / 3) << "a stroke, not a box";
        EXPECT_LE(ink.box.getX(), 4) << "the working end at the hot spot";
        // The bottom is one past the last inked row, so 26 means that ink reaches at least row 25
        // of 30.
        EXPECT_GE(ink.box.getBottom(), 26);
        EXPECT_LT(cursor.getPixelAt(2, 2).getAlpha(), 128) << "the top left stays clear";
        EXPECT_EQ(ink.maxRed, 255);
        juce::Image shown(juce::Image::RGB, 30, 30, true);
        juce::Graphics(shown).fillAll(juce::Colour(0xFF202028));
        juce::Graphics(shown).drawImageAt(cursor, 0, 0);
        const auto folder = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory();
        juce::File file = folder.getChildFile("GlyphCursor" + juce::String::toHexString(int(glyph)) + ".png");
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(shown.rescaled(240, 240, juce::Graphics::lowResamplingQuality), out);
    }

    // The look hands over a new button that the caller has to delete, hence the unique_ptr.
    std::unique_ptr<juce::Button> close(look.createDocumentWindowButton(juce::DocumentWindow::closeButton));
    EXPECT_EQ(close->getName(), "Close");
    EXPECT_NE(dynamic_cast<juce::DrawableButton*>(close.get()), nullptr);

    // Without the files the icon font falls back and logs; the glyph font throws.
    fs::remove_all(mDir / "fonts");
    Vorlake::JuceVorlakeLib::AFont::DestroyInstance();
    BaseLookAndFeel bare("y");
    EXPECT_FLOAT_EQ(bare.GetIconFont().getHeight(), 15.0f);
    EXPECT_EQ(MessageOf([&] { bare.GetGlyphFont(); }), "Font Vorlake.ttf not existing on folder fonts/");
    // Later tests must not inherit a font instance set up while the files were gone.
    Vorlake::JuceVorlakeLib::AFont::DestroyInstance();
}

// A horizontal line at y 15 from x 10 to 90, stroked with glow.
template <typename Paint>
juce::Image StrokedLine(Paint inPaint)
{
    // Starts out transparent, so alpha shows how strongly a pixel was covered. The line runs along
    // y 15, the border between rows 14 and 15, and a stroke of thickness 2 fills both rows.
    juce::Image image(juce::Image::ARGB, 100, 30, true);
    juce::Graphics g(image);
    juce::Path line;
    line.startNewSubPath(10, 15);
    line.lineTo(90, 15);
    inPaint(g, line);
    return image;
}

TEST_F(LookAndFeelTest, GlowIsFainterThanTheStroke)
{
    BaseLookAndFeel look("x");
    const auto plain = StrokedLine([&](juce::Graphics& g, const juce::Path& inLine) {
        look.StrokePathWithGlow(g, inLine, 2.0f, 12.0f, juce::Colours::white);
    });
    EXPECT_EQ(plain.getPixelAt(50, 15).getAlpha(), 255);
    // Row 19 lies 4 to 5 from the line: outside the stroke, which ends at 1, but inside the glow
    // of width 12, which reaches 6. Row 23 starts at a distance of 8 and stays clear.
    const int glow = plain.getPixelAt(50, 19).getAlpha();
    EXPECT_GT(glow, 0);
    EXPECT_LT(glow, 80);
    EXPECT_EQ(plain.getPixelAt(50, 23).getAlpha(), 0);

    // The gradient form strokes with the gradient at full strength over a glow
    // whose stops fade pass after pass: the widest pass (20) is only
    // 0.2 x 0.5 x 0.6 x 0.8 of the alpha.
    const juce::ColourGradient gradient(juce::Colours::red, 10, 0, juce::Colours::blue, 90, 0, false);
    const auto graded = StrokedLine([&](juce::Graphics& g, const juce::Path& inLine) {
        look.StrokePathWithGlow(g, inLine, 2.0f, 20.0f, gradient);
    });
    EXPECT_EQ(graded.getPixelAt(12, 15).getAlpha(), 255);
    EXPECT_GT(graded.getPixelAt(12, 15).getRed(), 200);
    EXPECT_GT(graded.getPixelAt(88, 15).getBlue(), 200);
    // Row 18 is 3 to 4 from the line and also lies under narrower passes. Row 23, at 8 to 9, is
    // reached by the widest pass, whose half width is 10.
    const int inner = graded.getPixelAt(50, 18).getAlpha();
    const int outer = graded.getPixelAt(50, 23).getAlpha();
    EXPECT_GT(inner, outer);
    // The product of the factors is 0.048, and 0.048 x 255 is about 12, within the tolerance of 2
    // around 13.
    EXPECT_NEAR(outer, 13, 2);
    EXPECT_EQ(graded.getPixelAt(50, 27).getAlpha(), 0);
}

// The curves of the equaliser and envelope editors end round: past the line's
// end by less than half its thickness the stroke itself shows, not only glow.
TEST_F(LookAndFeelTest, TheRoundGlowingStrokeEndsRoundWhereThePlainOneEndsFlat)
{
    BaseLookAndFeel look("x");
    // Both calls get the same line, thickness 8 and glow 12, so the shape of the end is what the
    // comparison shows.
    const auto flat = StrokedLine([&](juce::Graphics& g, const juce::Path& inLine) {
        look.StrokePathWithGlow(g, inLine, 8.0f, 12.0f, juce::Colours::white);
    });
    const auto round = StrokedLine([&](juce::Graphics& g, const juce::Path& inLine) {
        look.DrawPathWithGlow(g, inLine, 8.0f, 12.0f, juce::Colours::white);
    });
    EXPECT_EQ(round.getPixelAt(50, 15).getAlpha(), 255);
    EXPECT_LT(flat.getPixelAt(92, 15).getAlpha(), 80) << "a butt end: only glow past the end";
    // The line ends at x 90. The far corner of pixel (92, 15) is about 3.2 from that end, inside
    // the cap's radius of 4, so the pixel is fully covered.
    EXPECT_EQ(round.getPixelAt(92, 15).getAlpha(), 255) << "a round end";
    EXPECT_LT(round.getPixelAt(92, 19).getAlpha(), 80) << "but not a square one";
}
} // namespace
