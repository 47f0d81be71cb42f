#include "../DeclarativeUI/GuiXmlTestSupport.h"
#include "ALookAndFeel.h"
#include "basictools/Resources.h"
#include "graphics/AColour.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(mDir.string() + "/");
    }
    void TearDown() override { fs::remove_all(mDir); }

    void WriteFile(const std::string& inName, const std::string& inText) { std::ofstream(mDir / inName) << inText; }
    std::string Read(BaseLookAndFeel& ioLook, const std::string& inXml)
    {
        Xml xml(inXml);
        return MessageOf([&] { ioLook.InitFromXML(xml.Root(), mShared); });
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    fs::path mDir;
    SShared mShared = MakeShared(1);
};

TEST_F(LookAndFeelTest, SettingsAndColours)
{
    BaseLookAndFeel look("panel");
    EXPECT_EQ(Read(look, R"(<lookandfeel>
        <constants name="combo-roundedcorner" value="7.5px"/>
        <constants name="popupmenu-item-height" value="abc"/>
        <string name="popupmenu-tick-icon" value="T"/>
        <colour name="combobox-text" value="#ff102030"/>
        <user_togglebutton/>
      </lookandfeel>)"),
              "");
    EXPECT_FLOAT_EQ(look.GetConstant("combo-roundedcorner"), 7.5f);
    EXPECT_FLOAT_EQ(look.GetConstant("popupmenu-item-height"), 0.0f);
    EXPECT_EQ(look.GetString("popupmenu-tick-icon"), "T");
    EXPECT_FALSE(look.UsesToolkitToggleButton());
    for (int id : {juce::ComboBox::textColourId, juce::ComboBox::buttonColourId, juce::ComboBox::arrowColourId})
        EXPECT_EQ(look.findColour(id).getARGB(), 0xFF102030u);

    // A per-component copy takes over settings and colours.
    BaseLookAndFeel copy("child", look);
    EXPECT_FLOAT_EQ(copy.GetConstant("combo-roundedcorner"), 7.5f);
    EXPECT_EQ(copy.findColour(juce::ComboBox::textColourId).getARGB(), 0xFF102030u);
}

TEST_F(LookAndFeelTest, Errors)
{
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
}

TEST_F(LookAndFeelTest, IncludedFiles)
{
    WriteFile("laf_inner.xml", R"(<rootnode><lookandfeel>
        <constants name="combo-txt-padding" value="4"/></lookandfeel></rootnode>)");
    WriteFile("laf_outer.xml", R"(<rootnode><lookandfeel><xmlfile filename="laf_inner.xml"/>
        <constants name="combo-two-triangles" value="1"/></lookandfeel></rootnode>)");
    WriteFile("laf_norootnode.xml", "<other/>");
    WriteFile("laf_nolook.xml", "<rootnode/>");

    BaseLookAndFeel look("x");
    EXPECT_EQ(Read(look, R"(<lookandfeel><xmlfile filename="laf_outer.xml"/>
        <xmlfile filename="laf_nolook.xml"/><xmlfile filename="laf_missing.xml"/></lookandfeel>)"),
              "");
    EXPECT_FLOAT_EQ(look.GetConstant("combo-txt-padding"), 4.0f);
    EXPECT_FLOAT_EQ(look.GetConstant("combo-two-triangles"), 1.0f);

    const std::string message = Read(look, R"(<lookandfeel><xmlfile filename="laf_norootnode.xml"/></lookandfeel>)");
    EXPECT_NE(message.find("rootnode in file "), std::string::npos) << message;
}

TEST_F(LookAndFeelTest, IncludeChainBackToAFileBeingReadIsRefused)
{
    WriteFile("laf_a.xml", R"(<rootnode><lookandfeel><xmlfile filename="laf_b.xml"/></lookandfeel></rootnode>)");
    WriteFile("laf_b.xml", R"(<rootnode><lookandfeel><xmlfile filename="laf_a.xml"/></lookandfeel></rootnode>)");
    BaseLookAndFeel look("x");
    const std::string message = Read(look, R"(<lookandfeel><xmlfile filename="laf_a.xml"/></lookandfeel>)");
    const std::string a = (mDir / "laf_a.xml").string();
    const std::string b = (mDir / "laf_b.xml").string();
    EXPECT_EQ(message, "[XML] lookandfeel xmlfile includes a file being read: " + a + " -> " + b + " -> " + a);
    // The look-and-feel stays usable: the same file read again on its own works.
    WriteFile("laf_b.xml", R"(<rootnode><lookandfeel/></rootnode>)");
    EXPECT_EQ(Read(look, R"(<lookandfeel><xmlfile filename="laf_a.xml"/></lookandfeel>)"), "");
}

TEST_F(LookAndFeelTest, ScrollbarThumbIsInsetByTheSetting)
{
    BaseLookAndFeel look("x");
    juce::ScrollBar bar(true);
    bar.setColour(juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
    bar.setColour(juce::ScrollBar::thumbColourId, juce::Colours::red);
    juce::Image image(juce::Image::ARGB, 10, 100, true);
    juce::Graphics g(image);
    look.drawScrollbar(g, bar, 0, 0, 10, 100, true, 20, 40, false, false);
    // thickness 10 and indent setting 2 -> 2 pixels on each side
    EXPECT_EQ(image.getPixelAt(1, 40).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(2, 40).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(image.getPixelAt(7, 40).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(image.getPixelAt(8, 40).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(5, 21).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(5, 22).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(look.getDefaultScrollbarWidth(), 5);
}
TEST_F(LookAndFeelTest, SingletonColoursRedefineTheNamedColours)
{
    using Vorlake::JuceVorlakeLib::AColour;
    using Vorlake::JuceVorlakeLib::ALookAndFeel;
    auto* look = ALookAndFeel::GetInstance();
    Xml xml(R"(<lookandfeel><colour name="scrollbar-thumb" value="#ff123456"/></lookandfeel>)");
    EXPECT_EQ(MessageOf([&] { look->InitFromXML(xml.Root(), mShared); }), "");
    EXPECT_EQ(AColour::GetInstance()->GetColour("scrollbar-thumb").getARGB(), 0xFF123456u);
    EXPECT_EQ(look->findColour(juce::ScrollBar::thumbColourId).getARGB(), 0xFF123456u);
    Xml bad(R"(<lookandfeel><colour name="no-such" value="#ff123456"/></lookandfeel>)");
    EXPECT_EQ(MessageOf([&] { look->InitFromXML(bad.Root(), mShared); }), "Colour no-such not defined.");
    ALookAndFeel::DestroyInstance();
}

TEST_F(LookAndFeelTest, GlowIsFainterThanTheStroke)
{
    BaseLookAndFeel look("x");
    juce::Image image(juce::Image::ARGB, 60, 20, true);
    juce::Graphics g(image);
    juce::Path line;
    line.startNewSubPath(10, 10);
    line.lineTo(50, 10);
    look.StrokePathWithGlow(g, line, 2.0f, 12.0f, juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(30, 10).getAlpha(), 255);
    const int glow = image.getPixelAt(30, 14).getAlpha();
    EXPECT_GT(glow, 0);
    EXPECT_LT(glow, 80);
    EXPECT_EQ(image.getPixelAt(30, 18).getAlpha(), 0);
}
TEST_F(LookAndFeelTest, HighlightedPopupMenuItemUsesTheRoundedCornerSetting)
{
    BaseLookAndFeel look("x");
    look.setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colours::red);
    const auto paint = [&](const char* inCorner) {
        Read(look, std::string(R"(<lookandfeel><constants name="popupmenu-rounded-corner-size" value=")") + inCorner +
                       "\"/></lookandfeel>");
        juce::Image image(juce::Image::ARGB, 200, 28, true);
        juce::Graphics g(image);
        look.drawPopupMenuItem(g, {0, 0, 200, 28}, false, true, true, false, false, "", "", nullptr, nullptr);
        return image;
    };
    // Row 1..26, inset by 3 (1.5 % of 200) horizontally: x 4..195.
    const auto square = paint("0");
    EXPECT_EQ(square.getPixelAt(4, 1).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(square.getPixelAt(3, 13).getAlpha(), 0);
    // Corner 26 x 0.5 = 13: the corner pixel stays clear, the middle is filled.
    const auto rounded = paint("0.5");
    EXPECT_EQ(rounded.getPixelAt(5, 2).getAlpha(), 0);
    EXPECT_EQ(rounded.getPixelAt(100, 13).getARGB(), 0xFFFF0000u);
}
} // namespace
